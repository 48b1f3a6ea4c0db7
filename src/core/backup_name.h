#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace larkspan {

// "Chrome_" and the time formatted with "%Y-%m-%d_%H-%M-%S".
std::string backup_folder_name(const std::tm& local_time);

// backup_root / the name for the current local time. When that name is taken (a backup
// within the same second), waits for the next second and forms the name again, so no
// backup ever replaces another.
std::filesystem::path unused_backup_folder(const std::filesystem::path& backup_root);

}  // namespace larkspan
