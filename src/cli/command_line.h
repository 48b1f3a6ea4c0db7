#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "core/machine.h"

namespace larkspan::cli {

// Whether the program's arguments (after its name) ask for the window: none at all.
bool wants_window(const std::vector<std::string>& arguments);

// Runs the command line `arguments` on this machine (Machine::of_this_program) with the
// system's console, browsers and scheduler; returns the exit code. A job stops where it
// still can on Ctrl-C, a termination signal or a closing console.
int run_command_line(const std::vector<std::string>& arguments);

// The same with the given console, machine, browsers, schedulers and file system, without
// watching for Ctrl-C and without changing the process's priority.
int run_command_line(const std::vector<std::string>& arguments, Console& console,
                     const Machine& machine, const BrowserMaker& browser,
                     const SchedulerMaker& scheduler, store::FileSystem& fs);

}  // namespace larkspan::cli
