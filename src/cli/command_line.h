#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "core/places.h"

namespace larkspan::cli {

// Whether the program's arguments (after its name) ask for the window: none at all.
bool wants_window(const std::vector<std::string>& arguments);

// Runs the command line `arguments` with the program's places, the system's console and
// the system's browser; returns the exit code. A job stops where it still can on Ctrl-C,
// a termination signal or a closing console.
int run_command_line(const std::vector<std::string>& arguments);

// The same with the given console, places, browser, scheduler and file system, without
// watching for Ctrl-C and without changing the process's priority.
using SchedulerMaker = std::function<std::unique_ptr<Scheduler>()>;
int run_command_line(const std::vector<std::string>& arguments, Console& console,
                     const Places& places, Browser& browser, const SchedulerMaker& scheduler,
                     store::FileSystem& fs);

}  // namespace larkspan::cli
