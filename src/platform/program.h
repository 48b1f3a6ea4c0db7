#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Starting other programs: each argument passed as exactly itself, never through a shell.
namespace larkspan::platform {

// How much of a program's output run_program keeps.
inline constexpr std::size_t program_output_limit = 64 * 1024;

// How a program ended.
struct ProgramEnd {
    int exit_code = 0;   // on Linux, 128 + the signal for a program a signal ended
    std::string output;  // what it wrote to its output and its error output, as written
};

// Runs `program` (a full path, never looked up on PATH) with `arguments` (UTF-8) as its
// arguments, each passed as exactly itself: no shell, nothing in an argument can split it
// or start another command. Its input is empty; no console window opens on Windows. Waits
// for it to end and returns its exit code and output (at most program_output_limit bytes
// kept). Throws std::system_error when it cannot be started.
ProgramEnd run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments);

// A program to start and leave running: what start_detached is given.
struct Launch {
    std::filesystem::path program;       // its full path, never looked up on PATH
    std::vector<std::string> arguments;  // after its name, UTF-8 on Windows
    // Linux: the name it is given as argv[0]; nothing: the program's path.
    std::optional<std::string> name;
    // Its working folder; empty: this process's.
    std::filesystem::path working_folder;
    // Linux: its whole environment, "NAME=value" each; nothing: this process's.
    std::optional<std::vector<std::string>> environment;

    bool operator==(const Launch&) const = default;
};

// Starts `launch` and leaves it running on its own: never through a shell, each argument
// passed as exactly itself; its standard streams on the null device, so its output is not
// tied to this program's; not this program's child to wait for (Linux: in a session of its
// own, with the default signal handling and mask; Windows: without a console, out of this
// program's job where the job allows it). Throws std::system_error when it cannot be
// started (on Linux also when its program cannot be run).
void start_detached(const Launch& launch);

// Joins an argument list into one Windows command line that the C runtime's parser
// (CommandLineToArgvW) splits back into exactly these arguments: no argument can
// inject another, whatever quotes, spaces or backslashes it holds. Text only: the same on
// every system.
std::wstring windows_command_line(const std::vector<std::wstring>& arguments);

#ifdef _WIN32
// Windows only: the system folder (System32), from the system itself, never from PATH or
// the environment; empty when the system cannot tell. Start the system's tools by their
// full path under it, so no program of the same name elsewhere is started instead.
std::filesystem::path system_folder();
#endif

}  // namespace larkspan::platform
