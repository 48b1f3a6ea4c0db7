#pragma once

#include <functional>
#include <memory>

#include "cli/arguments.h"
#include "cli/console.h"
#include "core/backup_service.h"
#include "core/job.h"
#include "core/places.h"
#include "core/scheduler.h"
#include "store/file_system.h"

// The commands of the command line, over the same operations as the window.
namespace larkspan::cli {

namespace exit_code {
inline constexpr int done = 0;
inline constexpr int failed = 1;        // nothing the user had was changed; verify: a mismatch
inline constexpr int usage = 2;         // a wrong command line, or a question refused
inline constexpr int browser_open = 3;  // --if-browser-closed, and the browser runs
inline constexpr int skipped = 4;       // a backup complete, but some files were left out
}  // namespace exit_code

// What a command works with.
struct CommandContext {
    Console& console;
    const Places& places;
    Browser& browser;
    store::FileSystem& fs;      // every call to the disk goes through it
    StopSwitch& stop;           // asked to stop by Ctrl-C, a termination signal, a closing console
    int interrupted_exit_code;  // the exit code of a job stopped that way
    // The system's scheduler, made when `schedule` needs it.
    std::function<std::unique_ptr<Scheduler>()> scheduler;
};

// The exit code of the failure in flight: what the program refuses (a wrong backup's name
// is a wrong command line), what the system refused, a stop. One table for every command.
int exit_code_of_failure(const CommandContext& context);

// Runs `invocation` (a command, not the window); returns the exit code.
int run_command(const Invocation& invocation, CommandContext& context);

// Each command (one source file each).
int backup_command(const Invocation& invocation, CommandContext& context);
int list_command(const Invocation& invocation, CommandContext& context);
int restore_command(const Invocation& invocation, CommandContext& context);
int delete_command(const Invocation& invocation, CommandContext& context);
int prune_command(const Invocation& invocation, CommandContext& context);
int schedule_command(const Invocation& invocation, CommandContext& context);
int verify_command(const Invocation& invocation, CommandContext& context);
int show_command(const Invocation& invocation, CommandContext& context);
int bookmarks_command(const Invocation& invocation, CommandContext& context);

}  // namespace larkspan::cli
