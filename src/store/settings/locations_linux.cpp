#include "store/settings/locations.h"

// An installed program: the browser's data folder is the browser's own Linux default, the
// setting and the backups follow the XDG base-directory rules, whatever folder the
// executable is in.
namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

constexpr const char* program_folder = "larkspan";

// An empty variable counts as unset: a shell's `VAR=` means "no value" to most programs.
std::optional<fs::path> non_empty(const EnvironmentReader& environment, const char* name) {
    std::optional<fs::path> value = environment(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

fs::path home(const EnvironmentReader& environment) {
    return non_empty(environment, "HOME").value_or(fs::path{});
}

// An XDG base folder: the variable when absolute (the rules say a relative one is
// invalid and is ignored), else the given default under HOME.
fs::path xdg_home(const EnvironmentReader& environment, const char* name,
                  const fs::path& under_home) {
    const std::optional<fs::path> value = non_empty(environment, name);
    if (value && value->is_absolute()) {
        return *value;
    }
    return home(environment) / under_home;
}

fs::path config_home(const EnvironmentReader& environment) {
    return xdg_home(environment, "XDG_CONFIG_HOME", ".config");
}

fs::path data_home(const EnvironmentReader& environment) {
    return xdg_home(environment, "XDG_DATA_HOME", fs::path(".local") / "share");
}

fs::path state_home(const EnvironmentReader& environment) {
    return xdg_home(environment, "XDG_STATE_HOME", fs::path(".local") / "state");
}

}  // namespace

fs::path get_chrome_user_data_dir(const EnvironmentReader& environment) {
    // LOCALAPPDATA first, as before this default existed: tests and users who set it rely
    // on it.
    if (const auto local_app_data = non_empty(environment, "LOCALAPPDATA")) {
        return *local_app_data / "Google" / "Chrome" / "User Data";
    }
    // The browser puts its folder under CHROME_CONFIG_HOME in place of the config home.
    const fs::path browser_config =
        non_empty(environment, "CHROME_CONFIG_HOME").value_or(config_home(environment));
    return browser_config / "google-chrome";
}

PlaceVariable data_folder_variable(const EnvironmentReader& environment) {
    for (const char* name : {"LOCALAPPDATA", "CHROME_CONFIG_HOME"}) {
        if (auto value = non_empty(environment, name)) {
            return {name, std::move(value)};
        }
    }
    if (auto value = non_empty(environment, "XDG_CONFIG_HOME"); value && value->is_absolute()) {
        return {"XDG_CONFIG_HOME", std::move(value)};
    }
    return {"HOME", non_empty(environment, "HOME")};
}

fs::path get_default_backup_root(const EnvironmentReader& environment) {
    return data_home(environment) / program_folder / "Chrome_Backups";
}

fs::path get_backup_location_file(const EnvironmentReader& environment) {
    return config_home(environment) / program_folder / "backup_location.txt";
}

fs::path get_settings_file(const EnvironmentReader& environment) {
    return config_home(environment) / program_folder / "settings.txt";
}

fs::path get_run_log_file(const EnvironmentReader& environment) {
    return state_home(environment) / program_folder / "larkspan.log";
}

fs::path get_schedule_file(const EnvironmentReader& environment) {
    return config_home(environment) / program_folder / "schedule.txt";
}

fs::path get_warning_marker_file(const EnvironmentReader& environment) {
    return state_home(environment) / program_folder / "warned.txt";
}

fs::path get_notice_record_file(const EnvironmentReader& environment) {
    return state_home(environment) / program_folder / "notices.txt";
}

fs::path get_systemd_user_folder(const EnvironmentReader& environment) {
    return config_home(environment) / "systemd" / "user";
}

}  // namespace larkspan::store
