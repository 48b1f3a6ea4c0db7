#pragma once

#include <filesystem>

namespace larkspan::platform {

// Shows `folder` in the system's file browser through the shell's open action and
// returns without waiting for that window. The path is handed over as a path (or a
// file URL), never as part of a command line. Throws std::system_error (or
// std::runtime_error) with a readable reason when the system reports failure.
//
// Windows: ShellExecuteExW. Linux: the desktop's xdg-open, started with the path as its
// one argument and not waited for; a failure to start it is reported.
void open_folder(const std::filesystem::path& folder);

}  // namespace larkspan::platform
