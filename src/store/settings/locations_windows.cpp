#include "store/settings/locations.h"

// A portable program: the backups and the setting sit beside the executable, and the
// browser's data folder is where the browser keeps it on Windows.
namespace larkspan::store {

namespace fs = std::filesystem;

fs::path get_chrome_user_data_dir(const EnvironmentReader& environment) {
    // Unset and empty alike give the relative path, as they always have here.
    const fs::path local_app_data = environment("LOCALAPPDATA").value_or(fs::path{});
    return local_app_data / "Google" / "Chrome" / "User Data";
}

PlaceVariable data_folder_variable(const EnvironmentReader& environment) {
    std::optional<fs::path> value = environment("LOCALAPPDATA");
    if (value && value->empty()) {
        value.reset();
    }
    return {"LOCALAPPDATA", std::move(value)};
}

fs::path get_default_backup_root(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "Chrome_Backups";
}

fs::path get_backup_location_file(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "backup_location.txt";
}

fs::path get_settings_file(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "settings.txt";
}

fs::path get_run_log_file(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "larkspan.log";
}

fs::path get_schedule_file(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "schedule.txt";
}

fs::path get_warning_marker_file(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "warned.txt";
}

fs::path get_notice_record_file(const EnvironmentReader& /*environment*/) {
    return get_base_dir() / "notices.txt";
}

}  // namespace larkspan::store
