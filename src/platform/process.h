#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// This process: its number, its program's file, what it was started with (its arguments
// and its environment) and its priority.
namespace larkspan::platform {

// This process's number, as the system counts processes.
unsigned long process_id();

// The full path of the running program's executable file; empty if the system cannot
// tell, so callers fall back to paths relative to the working folder instead of failing.
std::filesystem::path executable_path() noexcept;

// The program's arguments after its own name, as UTF-8 on Windows (read from the wide
// command line, whatever the code page) and as the bytes given elsewhere.
std::vector<std::string> program_arguments(int argc, char** argv);

// A path the user gave as an argument.
std::filesystem::path path_from_argument(const std::string& argument);

// The value of the environment variable `name` as a path, read through the wide API on
// Windows so non-ASCII values survive; nullopt when the variable is not set.
std::optional<std::filesystem::path> environment_path(const char* name);

// Lowers this process to background priority for the processor and the disk, so a run
// nobody started by hand never slows the user's work. Linux: the lowest nice value and
// the idle I/O class; these hold per thread, so call it on the main thread before any
// other thread starts, and every thread started later has them too. Windows: the
// process's background mode (lower processor, disk and memory priority), or where that
// mode is unknown, the idle priority class (the processor's only). For the rest
// of the process's life; throws std::system_error when the system refuses, which a
// caller may take as "runs at normal priority" and go on.
void enter_background_priority();

}  // namespace larkspan::platform
