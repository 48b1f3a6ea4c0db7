#pragma once

#include "cli/arguments.h"
#include "cli/console.h"
#include "core/operations.h"
#include "core/places.h"

// The commands of the command line, over the same operations as the window.
namespace larkspan::cli {

namespace exit_code {
inline constexpr int done = 0;
inline constexpr int failed = 1;   // nothing the user had was changed
inline constexpr int usage = 2;    // a wrong command line, or a question refused
inline constexpr int skipped = 4;  // a backup complete, but some files were left out
}  // namespace exit_code

// What a command works with.
struct CommandContext {
    Console& console;
    const Places& places;
    BrowserEnder& browser;
    StopSwitch& stop;           // asked to stop by Ctrl-C, a termination signal, a closing console
    int interrupted_exit_code;  // the exit code of a job stopped that way
};

// Runs `invocation` (a command, not the window); returns the exit code.
int run_command(const Invocation& invocation, CommandContext& context);

}  // namespace larkspan::cli
