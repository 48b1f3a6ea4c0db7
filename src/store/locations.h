#pragma once

#include <filesystem>

// Every place on disk the program works with, derived afresh on each call from the
// executable's folder, LOCALAPPDATA and nothing else. Joining never checks existence.
namespace larkspan::store {

// The folder that holds the running program's executable.
std::filesystem::path get_base_dir();

// LOCALAPPDATA / "Google" / "Chrome" / "User Data". An unset LOCALAPPDATA counts as
// empty, which leaves the relative path Google/Chrome/User Data.
std::filesystem::path get_chrome_user_data_dir();

// get_base_dir() / "Chrome_Backups".
std::filesystem::path get_default_backup_root();

// get_base_dir() / "backup_location.txt": the one saved setting.
std::filesystem::path get_backup_location_file();

// Creates `folder` and every missing parent; an existing folder is success. Any other
// failure (a plain file in the way, no permission, no such drive, an invalid or empty
// name) throws std::filesystem::filesystem_error.
void ensure_folder(const std::filesystem::path& folder);

}  // namespace larkspan::store
