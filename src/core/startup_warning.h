#pragma once

#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/browser_kinds.h"
#include "core/schedule_file.h"
#include "store/fs/file_system.h"
#include "store/settings/run_log.h"

// Whether the window warns at start-up that automatic backups stopped working: a silent
// schedule that stopped is the worst outcome. Pure, but for the marker file. It goes by
// what they were turned on with and by the log of their runs, not by the system's
// scheduler: a timer disabled or a crontab line never added is exactly the stop it must
// tell of (three intervals without a run), which a scheduler that says "off" would hide;
// the runs also show the stops no scheduler reports (a manager that never starts them).
namespace larkspan {

struct StartupWarning {
    std::string key;    // names the failure; kept in the marker once the user was told
    std::string title;  // for the box's title bar
    std::string text;   // the reason and the log's path
};

// How many intervals without a successful run (store::run_succeeded) make a warning.
inline constexpr int missed_intervals_limit = 3;

// The warning due now, or nothing. Nothing when automatic backups are off (`schedule`
// empty). Otherwise a warning when the last run (the last of `runs`, oldest first) failed
// or was stopped, else when no run succeeded for more than missed_intervals_limit
// intervals since the last success or, with none, since the schedule was turned on; the
// reason says whether the browser was open at every try or no run started at all. A
// warning whose key is `warned` was given already: nothing, so the user is told once
// per failure, not at every start.
std::optional<StartupWarning> startup_warning(const std::optional<ScheduleRecord>& schedule,
                                              const std::vector<store::RunRecord>& runs,
                                              std::chrono::system_clock::time_point now,
                                              const std::optional<std::string>& warned,
                                              const std::filesystem::path& log_file);

// A scheduled run found a backup of `browser` due while the browser was open, but could not
// ask for it: no notification could be shown, as `why` says.
StartupWarning unshown_warning(const BrowserKind& browser, const std::string& why,
                               const std::filesystem::path& log_file);

// How many runs of the log startup_warning needs to see: all it holds. The scheduler tries
// every hour, so three weekly intervals are some 500 runs, and the log is bounded and read
// whole anyway.
inline constexpr std::size_t warning_runs_needed = std::numeric_limits<std::size_t>::max();

// The key of the warning last given, from `file`; nothing when there is none or it
// cannot be read (or is no regular file, never waited on). Never throws.
std::optional<std::string> read_warned_marker(store::FileSystem& fs,
                                              const std::filesystem::path& file) noexcept;
// Remembers that the warning `key` was given: written in one step (temporary file,
// flushed, renamed). Throws std::filesystem::filesystem_error, or store::Error
// (Fault::not_a_file) where a folder or a pipe stands at `file`.
void write_warned_marker(store::FileSystem& fs, const std::filesystem::path& file,
                         const std::string& key);

}  // namespace larkspan
