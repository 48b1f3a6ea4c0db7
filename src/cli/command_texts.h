#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "core/keep_policy.h"
#include "core/machine.h"
#include "core/schedule_file.h"
#include "core/scheduler.h"
#include "store/settings/run_log.h"

// What only the command line says: its notes, its prune and schedule lines, its verify
// report. UTF-8. The words every front end shares are the core's (core/texts.h).
namespace larkspan::cli {

// Why the command line names no browser to work on: an id no browser has, or several
// found and none chosen; with the ids to choose from.
std::string no_browser_chosen(const NoBrowserChosen& none);

// What `browsers` says where it finds none.
inline constexpr const char* no_browsers_found =
    "No browser's data folder was found here. Give one with --browser ID and --data-folder "
    "DIR.";

// For a dry run, one line per backup: "keep    NAME  (daily, weekly)", "remove  NAME", or
// "remove  NAME  (for free space)" for one the space rule takes.
std::string dry_run_line(const std::string& name, const KeepDecision& decision);

// After a real run: "Removed NAME".
std::string removed_line(const std::string& name);

// The closing line of a real run, from the disk's free space before and after:
// "Removed 3 backups; 1.2 GB freed." Shared files mean the freed space is not the sum of
// the sizes; free space that shrank meanwhile (another program wrote) counts as 0.
std::string prune_summary(std::size_t removed, std::uintmax_t free_before,
                          std::uintmax_t free_after);

// The note when a backup is not due: "No backup taken: the newest, NAME, is 3h old,
// newer than 20h." (`age` rounded down to minutes, never below 0.)
std::string not_due_note(const std::string& newest_name, std::chrono::seconds age,
                         std::chrono::seconds interval);

// The other condition of an automatic run, for --if-browser-closed: what it says on the
// error output when the browser runs (then it exits with code 3, having ended nothing).
std::string browser_open_note();

// What `larkspan schedule daily|...` says once done: "Automatic backups are on: ..." and,
// for a crontab, why and the line to add.
std::string install_text(const ScheduleInstall& install, const ScheduleRecord& record);

// What `schedule off` says, from how they stand once turned off: a line in the user's
// crontab is the user's to remove, and runs until then.
std::string off_text(const ScheduleStatus& off);

// For `larkspan schedule`, as the system runs them: "Automatic backups are on: daily,
// keeping the last 3, 7 daily, by a systemd user timer.", or "Automatic backups are off.",
// and where the record and the system differ, how and what to do.
std::string schedule_status_text(const ScheduleStatus& status);

// For `larkspan schedule`: "Last automatic run: " and store::run_text of the last run,
// or "No automatic run yet."
std::string last_run_text(const std::vector<store::RunRecord>& runs);

// Why the results of a command did not reach standard output, as `error` says:
// "larkspan: the results could not be written: No space left on device", or "...: standard
// output was closed" for an output closed (or open for reading only) at the start.
std::string results_not_written(const std::error_code& error);

// How the check of `backup` went, one line, then a line for each file that differs:
// "Chrome_...: all 1,234 files match", "Chrome_...: 2 of 1,234 files do not match" and
// "  damaged     Default/History".
std::string verify_report(const std::filesystem::path& backup, const VerifyResult& result);

// What `larkspan show` prints of a backup: its name and time, each profile on a line
// ("  Profile 1  Work (ada@example.com)  12 bookmarks, 3 extensions"), the browser's line and
// whether the passwords will open here; and that its summary was read from its files now,
// where it kept none.
std::string show_text(const store::Backup& backup, const BackupContents& contents,
                      const BrowserKind& browser);

// What `larkspan bookmarks diff` prints: a line for each change ("added    Bookmarks bar/Work
// Title <url>", "moved    Other bookmarks -> Bookmarks bar  Title <url>"), then the count;
// or that nothing changed.
std::string bookmark_diff_text(const std::string& profile, const std::string& older,
                               const std::string& newer, const browser_files::BookmarkDiff& diff);

// The question before restoring one profile of a backup, and the warning where its key is
// another.
std::string restore_profile_question(const store::Backup& backup, const std::string& profile,
                                     const std::filesystem::path& data_folder,
                                     const BrowserKind& browser, std::optional<bool> key_matches);

}  // namespace larkspan::cli
