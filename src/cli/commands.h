#pragma once

#include <functional>
#include <memory>

#include "cli/arguments.h"
#include "cli/console.h"
#include "core/backup_service.h"
#include "core/job.h"
#include "core/machine.h"
#include "core/places.h"
#include "core/scheduler.h"
#include "platform/notification.h"
#include "store/fs/file_system.h"

// The commands of the command line, over the same operations as the window.
namespace larkspan::cli {

namespace exit_code {
inline constexpr int done = 0;
inline constexpr int failed = 1;        // nothing the user had was changed; verify: a mismatch
inline constexpr int usage = 2;         // a wrong command line, or a question refused
inline constexpr int browser_open = 3;  // --if-browser-closed, and the browser runs
inline constexpr int skipped = 4;       // a backup complete, but some files were left out
}  // namespace exit_code

// The Browser of a browser found here: the system's, or a test's stand-in.
using BrowserMaker = std::function<std::unique_ptr<Browser>(const FoundBrowser& found)>;
// The scheduler of a browser's automatic backups: the system's, or a test's stand-in.
using SchedulerMaker = std::function<std::unique_ptr<Scheduler>(const BrowserKind& browser)>;
// What shows a scheduled run's notifications: the desktop's, or a test's stand-in.
using NotifierMaker = std::function<std::unique_ptr<platform::Notifier>()>;

// What a command works with.
struct CommandContext {
    Console& console;
    const Places& places;       // of the browser chosen
    Browser& browser;           // the browser chosen
    store::FileSystem& fs;      // every call to the disk goes through it
    StopSwitch& stop;           // asked to stop by Ctrl-C, a termination signal, a closing console
    int interrupted_exit_code;  // the exit code of a job stopped that way
    // The system's scheduler, made when `schedule` needs it.
    std::function<std::unique_ptr<Scheduler>()> scheduler;
    // Whether a browser a job ended is started again after it (no --no-reopen).
    bool reopen_browser = true;
    // What shows a scheduled run's notifications; none: a scheduled run asks nothing.
    NotifierMaker notifier = {};
};

// What `browsers` works with: every browser here, not one chosen.
struct MachineContext {
    Console& console;
    const Machine& machine;
    const BrowserMaker& browser;
    store::FileSystem& fs;
};

// The exit code of the failure in flight: what the program refuses (a wrong backup's name
// is a wrong command line), what the system refused, a stop. One table for every command.
int exit_code_of_failure(const CommandContext& context);

// Runs `invocation` (a command, not the window); returns the exit code. Every command
// first brings a restore that was cut off to its end, as the window does at its start,
// before it reads or changes anything, and says so on the error stream.
int run_command(const Invocation& invocation, CommandContext& context);

// Each command (one source file each), over the backup service of this run.
int backup_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service);
int list_command(const Invocation& invocation, CommandContext& context,
                 const BackupService& service);
int restore_command(const Invocation& invocation, CommandContext& context,
                    const BackupService& service);
int delete_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service);
int prune_command(const Invocation& invocation, CommandContext& context,
                  const BackupService& service);
int schedule_command(const Invocation& invocation, CommandContext& context,
                     const BackupService& service);
int verify_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service);
int show_command(const Invocation& invocation, CommandContext& context,
                 const BackupService& service);
int bookmarks_command(const Invocation& invocation, CommandContext& context,
                      const BackupService& service);
// Of every browser here, before one is chosen.
int browsers_command(const Invocation& invocation, MachineContext& context);

}  // namespace larkspan::cli
