#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/keep_policy.h"

// What the command line asks for, read from the program's arguments alone.
namespace larkspan::cli {

enum class Command {
    window,
    help,
    version,
    backup,
    list,
    restore,
    remove,
    prune,
    schedule,
    verify,
    show,
    bookmarks,
    browsers
};

struct Invocation {
    Command command = Command::window;
    // For `help`: the command whose help is asked for, or nothing for the program's.
    std::optional<Command> help_for;
    bool quiet = false;                                // only errors
    bool yes = false;                                  // no question
    bool json = false;                                 // list, show, bookmarks diff, browsers
    bool latest = false;                               // restore, show: the newest backup
    bool all = false;                                  // verify: every backup
    std::optional<std::filesystem::path> backup_root;  // for this run only
    // The browser whose backups the command works on, by its id; nothing: the window's
    // choice, else as core/machine.h chooses.
    std::optional<std::string> browser;
    // Its data folder, where it is not found by itself (a portable browser's).
    std::optional<std::filesystem::path> data_folder;
    bool with_caches = false;                   // backup: the caches too
    bool no_reopen = false;                     // backup, restore: leave an ended browser closed
    std::optional<std::filesystem::path> name;  // restore, delete, verify, show, bookmarks: the
                                                // backup (for a diff, the older one)
    // restore, bookmarks: one profile folder ("Profile 1") of the backup.
    std::optional<std::string> profile;
    // bookmarks: the file to write the bookmarks HTML to.
    std::optional<std::filesystem::path> html;
    // bookmarks diff: the bookmarks changed since `name`, up to `newer` (nothing: the data
    // folder today).
    bool diff = false;
    std::optional<std::filesystem::path> newer;
    // backup: take none, end nothing, when the browser runs.
    bool if_browser_closed = false;
    // backup: take none while the newest backup the program made is younger than this.
    std::optional<std::chrono::seconds> if_older_than;
    // backup: a run the system's scheduler started, not a person: background priority,
    // and a line in the run log.
    bool scheduled = false;
    // backup: the run at the end of the session (with --scheduled).
    bool at_log_out = false;
    // backup (after a backup), prune, schedule: which backups to keep.
    KeepRules keep;
    bool dry_run = false;  // prune: say what would go, remove nothing
    // schedule: "hourly", "daily", "weekly" or "off"; nothing: say how it stands.
    std::optional<std::string> schedule;
};

// A command line that cannot be run, and why (one line, UTF-8).
struct UsageError {
    std::string message;
    // The command it concerns, for the hint at its help; nothing for the program.
    std::optional<Command> command;
};

// Reads `arguments` (without the program's own name). No arguments: the window. Options
// may stand before or after the command; "--" ends them; "--option=VALUE" and
// "--option VALUE" are alike.
std::variant<Invocation, UsageError> parse_arguments(const std::vector<std::string>& arguments);

// The command's name as typed: "backup", "delete".
const char* command_name(Command command);

}  // namespace larkspan::cli
