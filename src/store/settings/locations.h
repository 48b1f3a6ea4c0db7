#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Every place on disk the program starts from, derived afresh on each call from the
// executable's folder and the environment, and nothing else. Joining never checks
// existence. Which variables count differs per OS (one source file each).
namespace larkspan::store {

// Reads the environment variable `name`: nullopt when it is not set. The program passes
// platform::environment_path; tests pass a table of their own.
using EnvironmentReader = std::function<std::optional<std::filesystem::path>(const char* name)>;

// The folder that holds the running program's executable.
std::filesystem::path get_base_dir();

// The browser's data folder. A LOCALAPPDATA set to a non-empty value gives
// LOCALAPPDATA / "Google" / "Chrome" / "User Data" on every OS.
// Otherwise, on Windows: the relative path Google/Chrome/User Data.
// On Linux, the browser's own default: CHROME_CONFIG_HOME / "google-chrome" when that is
// set and non-empty (taken as written), else the config home below / "google-chrome".
std::filesystem::path get_chrome_user_data_dir(const EnvironmentReader& environment);

// The environment variable get_chrome_user_data_dir takes the data folder's place from, and
// its value (nothing where it is not set, or set empty): to say why that place is not a full
// path, where it is not. Windows: LOCALAPPDATA. Linux: LOCALAPPDATA, CHROME_CONFIG_HOME,
// XDG_CONFIG_HOME or HOME, the first that counts.
struct PlaceVariable {
    std::string name;
    std::optional<std::filesystem::path> value;
};
PlaceVariable data_folder_variable(const EnvironmentReader& environment);

// Where backups go unless the user picks another place.
// Windows (a portable program): get_base_dir() / "Chrome_Backups".
// Linux: the data home / "larkspan" / "Chrome_Backups".
std::filesystem::path get_default_backup_root(const EnvironmentReader& environment);

// The file holding the one saved setting.
// Windows: get_base_dir() / "backup_location.txt".
// Linux: the config home / "larkspan" / "backup_location.txt".
std::filesystem::path get_backup_location_file(const EnvironmentReader& environment);

// The window's choices: the browser chosen last, and how it backs up.
// Windows: get_base_dir() / "settings.txt".
// Linux: the config home / "larkspan" / "settings.txt".
std::filesystem::path get_settings_file(const EnvironmentReader& environment);

// The log of automatic runs, one line each.
// Windows: get_base_dir() / "larkspan.log".
// Linux: the state home / "larkspan" / "larkspan.log".
std::filesystem::path get_run_log_file(const EnvironmentReader& environment);

// What automatic backups were turned on with (interval, keep rules).
// Windows: get_base_dir() / "schedule.txt".
// Linux: the config home / "larkspan" / "schedule.txt".
std::filesystem::path get_schedule_file(const EnvironmentReader& environment);

// Which failed or missing automatic run the window has warned about already.
// Windows: get_base_dir() / "warned.txt".
// Linux: the state home / "larkspan" / "warned.txt".
std::filesystem::path get_warning_marker_file(const EnvironmentReader& environment);

// What the automatic runs asked of the user and told, so each is asked once.
// Windows: get_base_dir() / "notices.txt".
// Linux: the state home / "larkspan" / "notices.txt".
std::filesystem::path get_notice_record_file(const EnvironmentReader& environment);

#ifndef _WIN32
// Linux: where the user's own systemd units go, the config home / "systemd" / "user".
std::filesystem::path get_systemd_user_folder(const EnvironmentReader& environment);
#endif

// On Linux, per the XDG base-directory rules, the config home is XDG_CONFIG_HOME, the
// data home XDG_DATA_HOME and the state home XDG_STATE_HOME when set to an absolute path;
// otherwise HOME / ".config", HOME / ".local" / "share" and HOME / ".local" / "state". An
// empty HOME or none leaves those relative (".config", ...).

}  // namespace larkspan::store
