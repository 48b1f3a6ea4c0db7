#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/fs/file_system.h"

// The log of automatic runs: one line per run, newest last, kept to a bounded size. A
// person can read it; the program reads it back for `larkspan schedule` and for the
// window's warning at start-up. Lines are tab-separated fields:
//   time (UTC, "2025-03-01T09:00:05Z"), outcome, backup, files skipped, pruned, message
// with "-" for an empty field, the pruned backups' names separated by ", ", and tabs and
// line breaks inside a field turned into spaces.
namespace larkspan::store {

enum class RunOutcome {
    backed_up,        // "backed-up": a backup was made
    backed_up_skips,  // "backed-up-with-skips": made, with files left out
    not_due,          // "not-due": the newest backup is recent enough
    browser_open,     // "browser-open": nothing done, the browser was running
    failed,           // "failed": the message says why
    stopped,          // "stopped": interrupted before the end
};

struct RunRecord {
    std::chrono::system_clock::time_point time;  // to the second
    RunOutcome outcome = RunOutcome::failed;
    std::string backup;  // the backup made (or the newest, when not due); may be empty
    std::size_t files_skipped = 0;
    std::vector<std::string> pruned;  // the backups removed after it
    std::string message;              // the error, or a note; may be empty

    bool operator==(const RunRecord&) const = default;
};

// Whether a run of this outcome leaves the user with a recent backup: made (with or
// without skipped files) or not due.
bool run_succeeded(RunOutcome outcome);

// The outcome's word in the log ("backed-up", ...).
std::string outcome_word(RunOutcome outcome);

// The size past which the log drops its oldest lines, down to half of it.
inline constexpr std::size_t run_log_limit = 64 * 1024;

// Appends `record` to the log `file` (made with its folder when missing), then, when the
// log has grown past `limit`, rewrites it whole (new file, flushed, renamed over it) with
// only its newest lines, at most half of `limit`. Several programs may append at once.
// A last line a crash left unfinished is ended first, so it cannot spoil the new one.
// Never waits on what stands at `file`: throws Error (Fault::not_a_file) where it is no
// regular file (a folder, a named pipe, a device, a link to one) and leaves it as it is;
// std::filesystem::filesystem_error, naming the log, when the line cannot be written.
void append_run(FileSystem& fs, const std::filesystem::path& file, const RunRecord& record,
                std::size_t limit = run_log_limit);

// The newest `count` runs in the log, oldest first. Lines that cannot be read (broken,
// cut off, written by hand) are passed over; a missing or unreadable log, or one that is
// no regular file (never waited on), has none. Never throws for the log's content.
std::vector<RunRecord> read_runs(FileSystem& fs, const std::filesystem::path& file,
                                 std::size_t count);

}  // namespace larkspan::store
