#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace larkspan::store {

// "Chrome_" and the time formatted with "%Y-%m-%d_%H-%M-%S".
std::string backup_folder_name(const std::tm& local_time);

// Whether `name` has the form backup_folder_name gives: a backup this program made.
bool is_made_backup_name(const std::string& name);

// Waits until the local clock has moved to its next second.
void wait_for_next_second();

}  // namespace larkspan::store
