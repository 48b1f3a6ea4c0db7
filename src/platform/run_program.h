#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace larkspan::platform {

// How a program ended.
struct ProgramEnd {
    int exit_code = 0;   // on Linux, 128 + the signal for a program a signal ended
    std::string output;  // what it wrote to its output and its error output, as written
};

// Runs `program` (a full path, never looked up on PATH) with `arguments` (UTF-8) as its
// arguments, each passed as exactly itself: no shell, nothing in an argument can split it
// or start another command. Its input is empty; no console window opens on Windows. Waits
// for it to end and returns its exit code and output (at most 64 KB kept). Throws
// std::system_error when it cannot be started.
ProgramEnd run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments);

}  // namespace larkspan::platform
