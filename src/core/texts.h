#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "core/browser_files/backup_summary.h"
#include "core/job.h"
#include "store/backup/backup_name.h"
#include "store/backup/backup_totals.h"
#include "store/backup/catalogue.h"
#include "store/fault/file_problem.h"
#include "store/fault/skipped_file.h"
#include "store/restore/staged_restore.h"
#include "store/settings/location_file.h"
#include "store/settings/run_log.h"
#include "store/text/number_text.h"
#include "store/text/path_text.h"
#include "store/text/size_text.h"

// Everything the program says to the user, in one place for every front end: statuses,
// box titles and sentences, and the wording of every failure. UTF-8.
namespace larkspan::text {

// Paths, numbers, sizes and times as text, the store's ways, for the front ends' own words.
using store::display_path;
using store::format_size;
using store::group_thousands;
using store::local_time_of;
using store::utf8;

// One row of the list: name, " [", size text, "]".
std::string list_entry(const std::filesystem::path& name, std::uintmax_t size_bytes);
// One automatic run as a line: "2025-03-01 09:00:05  backed up Chrome_2025-03-01_10-00-00,
// 2 files skipped, removed 3 old backups" or "... failed: why", in local time.
std::string run_text(const store::RunRecord& record);

// Statuses.
inline constexpr const char* ready = "Ready.";
inline constexpr const char* backup_complete = "Backup complete";
inline constexpr const char* restore_complete = "Restore complete";
inline constexpr const char* restore_not_started = "Restore not started, data folder unchanged";
inline constexpr const char* deleting = "Deleting...";
inline constexpr const char* backup_deleted = "Backup deleted";
inline constexpr const char* stopping = "Stopping...";
inline constexpr const char* location_reset = "Backup location reset to default.";
inline constexpr const char* finished_cut_off_restore = "Finished a restore that was cut off";
inline constexpr const char* tidied_cut_off_restore =
    "Removed the data folder from before the last restore";

// "the Chrome User Data folder": `browser`'s data folder in words, by its short name; for no
// browser, "the browser's User Data folder".
std::string data_folder_words(const BrowserKind* browser);

// The status of an operation's stage: "Closing Chrome...", "Backing up...", "Restoring...",
// naming `browser` by its short name.
std::string stage(Stage stage, const BrowserKind& browser);
// The status every 50th file of a copy: "Copied 1,250 of 2,000 files...".
std::string copied(std::uintmax_t files_done, std::uintmax_t files_total);
// The same for a check of a backup against its manifest.
std::string checked(std::uintmax_t files_done, std::uintmax_t files_total);
// Whether the copy's status changes with this report (every 50th file).
bool copied_changes(const store::CopyProgress& progress);
// The copy's percentage: files done of the total, truncated; 100 once finished.
int percent(const store::CopyProgress& progress);
// "Backup complete", or "Backup complete, 3 files skipped", or with linked folders kept as
// links "Backup complete, contents of 1 linked folder not included"; and where it left out
// caches, "caches left out" after that.
std::string backup_complete_status(const std::vector<store::SkippedFile>& skipped,
                                   std::size_t caches_left_out = 0);
// "Restore complete", or with linked folders put back as links "Restore complete,
// contents of 1 linked folder not restored"; and for a backup that left the caches out,
// that the browser makes them anew, so nothing is missing.
std::string restore_complete_status(const std::vector<store::SkippedFile>& links,
                                    std::size_t caches_left_out = 0);
// "Backup location changed to: " and the folder.
std::string location_changed(const std::filesystem::path& root);

// "1 file", "1,234 files".
std::string files(std::size_t count);
// "1 linked folder", "2 linked folders".
std::string linked_folders(std::size_t count);
// The first 20 files left out, each on a line of its own after a line break, as
// "path: reason"; with `count_rest`, a last line counts the others.
std::string skipped_lines(const std::vector<store::SkippedFile>& skipped, bool count_rest);
// One left-out entry on a line of its own: "path: reason", for a linked folder "path: a
// link to TARGET", for a case twin "path: its name differs only in letter case from ...".
std::string skipped_line(const store::SkippedFile& file);
// "The backup is complete, but 3 files could not be copied:" and the files; and the
// linked folders it holds as links only.
std::string skipped_warning(const std::vector<store::SkippedFile>& skipped);
// The restore put linked folders back as links: what is in the folders they lead to was
// not in the backup.
std::string links_restored_warning(const std::vector<store::SkippedFile>& links);
// The restore is complete, but the data folder from before could not be removed entirely.
std::string leftover_warning(const std::filesystem::path& leftover);

// The first 20 files that differ from a backup's manifest, each on a line of its own after
// a line break, as "path: what is wrong"; with `count_rest`, a last line counts the others.
std::string problem_lines(const std::vector<store::FileProblem>& problems, bool count_rest);
// Why a manifest cannot be trusted: "it is cut short", "it cannot be read (...)".
std::string manifest_problem(store::ManifestProblem problem, const std::error_code& error);
// Said of a backup in the list whose manifest cannot be trusted.
std::string untrusted_manifest_note(const std::filesystem::path& backup,
                                    const store::ManifestState& manifest);
// The list's row of a backup: its name and size, a word when its manifest cannot be
// trusted (its size was then counted on the disk), and one when it left the caches out.
std::string list_row(const std::filesystem::path& name, const store::BackupTotals& totals);
// What a row says of a backup that left caches out.
inline constexpr const char* caches_left_out_note = " (caches left out)";

// Checking a backup against its manifest: "Checking Chrome_2025-01-31_08-05-09...".
std::string checking(const std::filesystem::path& backup);
// What to do about a damaged backup.
inline constexpr const char* damaged_backup_advice =
    "A damaged backup cannot be repaired: delete it. The newest backup that matches restores "
    "your data.";

// A restore of a backup whose manifest cannot be trusted, asked before anything is done.
inline constexpr const char* damaged_manifest_title = "Damaged Manifest";
std::string restore_unchecked_question(const std::filesystem::path& backup,
                                       store::ManifestProblem problem, const std::error_code& error,
                                       const BrowserKind& browser);

// A backup as a question names it: its name, and when it was made (the local time now of
// the moment it was made, store::Backup::made_at) or that it was put there by hand.
std::string backup_and_time(const store::Backup& backup);
// "Restore ... in place of the Chrome User Data folder ...?"
std::string restore_question(const store::Backup& backup, const std::filesystem::path& data_folder,
                             const BrowserKind& browser);
// "Delete Chrome_2025-01-31_08-05-09 (made 2025-01-31 08:05:09)?"
std::string delete_question(const store::Backup& backup);

// What a backup holds, and whether its passwords will open here.

// Whether the passwords and cookies of a backup will open here (BackupContents::key_matches).
inline constexpr const char* key_opens = "Passwords and cookies: will open here";
inline constexpr const char* key_differs =
    "Made with another key: passwords and cookies will not open on this account";
inline constexpr const char* key_unknown =
    "Passwords and cookies: cannot tell (no key in the backup or in the data folder)";
std::string key_line(std::optional<bool> matches);
// Said in the question before a restore of a backup whose key is another.
inline constexpr const char* key_warning =
    "Passwords and cookies in this backup were saved on another account or machine and will "
    "not open here.";
// A restore's question, with the key warning where `key_matches` is false.
std::string restore_question(const store::Backup& backup, const std::filesystem::path& data_folder,
                             const BrowserKind& browser, std::optional<bool> key_matches);
// A profile as a person knows it: its name and account, "Work (ada@example.com)", or its
// folder where it has no name.
std::string profile_label(const browser_files::ProfileSummary& profile);
// "12 bookmarks, 3 extensions" (with "?" for what is not known).
std::string profile_counts(const browser_files::ProfileSummary& profile);
// "Chromium 120.0.6099.109, closed cleanly", "..., last closed by a crash" or the parts
// known; empty where nothing is.
std::string browser_line(const browser_files::BackupSummary& summary, const BrowserKind& browser);
// The window's panel for the selected backup: the browser's line and the key line first,
// then the profiles with their counts.
std::string contents_panel(const BackupContents& contents, const BrowserKind& browser);

// Restore Selected asks what to restore.
inline constexpr const char* restore_choice_title = "Restore Selected";
std::string restore_choice_question(const store::Backup& backup,
                                    const std::filesystem::path& data_folder,
                                    const BrowserKind& browser, std::optional<bool> key_matches);
inline constexpr const char* whole_data_folder_choice = "The whole data folder, every profile";
// "Only the profile Work (ada@example.com), folder Profile 1".
std::string profile_choice(const browser_files::ProfileSummary& profile);
// "Restore complete: Work (Profile 1)".
std::string profile_restore_complete_status(const std::string& profile_label,
                                            const std::vector<store::SkippedFile>& links,
                                            std::size_t caches_left_out = 0);

// How a file of the browser's does not read as the browser writes it.
std::string browser_file_fault(const BrowserFileError& error);

// Exporting a backup's bookmarks.
inline constexpr const char* export_bookmarks_button = "Export Bookmarks...";
inline constexpr const char* export_bookmarks_title = "Export Bookmarks";
inline constexpr const char* export_choice_question = "Whose bookmarks should be exported?";
// What a save dialog offers to write: its description and its pattern.
inline constexpr const char* bookmarks_file_kind = "Bookmarks HTML file";
inline constexpr const char* bookmarks_file_pattern = "*.html";
inline constexpr const char* cannot_export_bookmarks = "Could not export the bookmarks.";
// The file a save dialog suggests: "Bookmarks Chrome_2025-01-31_08-05-09 Default.html".
std::string bookmarks_file_name(const store::Backup& backup, const std::string& profile);
// "Exported 12 bookmarks to FILE. Import them with the browser's Import bookmarks, which adds
// and never removes."
std::string bookmarks_exported(std::size_t links, const std::filesystem::path& file);

// What each job says when it fails or is stopped.
struct JobTexts {
    const char* failure_status;
    const char* failure_title;
    const char* failure_sentence;  // before a blank line and the failure's description
    const char* stopped_status;
};
inline constexpr JobTexts backup_job{"Backup failed", "Backup Failed", "An error occurred.",
                                     "Backup stopped"};
inline constexpr JobTexts restore_job{"Restore failed", "Restore Failed", "An error occurred.",
                                      "Restore stopped, data folder unchanged"};
inline constexpr JobTexts delete_job{"Delete failed", "Delete Failed", "Could not delete backup.",
                                     "Delete failed"};
inline constexpr JobTexts verify_job{"Verify failed", "Verify Failed",
                                     "Could not check the backup.", "Verify stopped"};
inline constexpr JobTexts prune_job{"Prune failed", "Prune Failed", "Could not remove old backups.",
                                    "Prune stopped; every backup left is whole"};

// Box titles, and the sentences boxes begin with.
inline constexpr const char* error_title = "Error";
inline constexpr const char* quit_title = "Quit";
inline constexpr const char* files_skipped_title = "Files Skipped";
inline constexpr const char* restore_complete_title = "Restore Complete";
inline constexpr const char* pick_location_title = "Select Backup Location";
inline constexpr const char* cannot_read_root = "Could not read the backup folder.";
inline constexpr const char* cannot_open_root = "Could not open backup folder.";
inline constexpr const char* cannot_set_location = "Could not set backup location.";
inline constexpr const char* cannot_reset_location = "Could not reset backup location.";
inline constexpr const char* cannot_start_job = "Could not start the job.";

// A box of a title and a text.
struct Box {
    const char* title;
    const char* text;
};
inline constexpr Box no_selection{"No Selection", "Select a backup first."};
inline constexpr Box no_backups{"No Backups", "No backups found."};
inline constexpr const char* delete_title = "Delete";
inline constexpr const char* restore_latest_title = "Restore Latest";
inline constexpr const char* restore_selected_title = "Restore Selected";

// The data folder is not there: a title ("Chrome Not Found"), and a text naming it.
std::string not_found_title(const BrowserKind& browser);
std::string not_found(const std::filesystem::path& data_folder, const BrowserKind& browser);
// The saved location `file` holds no usable path for `problem`, so `default_root` is used;
// `choose` says how to choose another (the window's button, the command line's option).
inline constexpr const char* choose_with_set_location = "Choose another place with Set Location.";
inline constexpr const char* choose_with_backup_root =
    "Give another place with --backup-root, or choose one with Set Location in the window.";
std::string saved_location_unusable(const std::filesystem::path& file,
                                    store::LocationProblem problem,
                                    const std::filesystem::path& default_root, const char* choose);
// The backup folder cannot be used at start-up, as `description` says.
std::string cannot_use_root(const std::filesystem::path& root, const std::string& description);

// Closing the window while a job runs.
inline constexpr const char* quit_during_backup =
    "A backup is still running.\n\nStop it and quit? The unfinished backup folder will be "
    "removed.";
std::string quit_during_restore(const BrowserKind& browser);

// The readable description of a failure, shown after a fixed sentence: for what the system
// refused its message and the paths concerned, for what the program refuses its reason,
// naming the data folder as `browser`'s (data_folder_words).
std::string describe(const std::exception& failure, const BrowserKind* browser = nullptr);
// The same for whatever is in flight in a catch-all handler.
std::string describe_current_failure(const BrowserKind* browser = nullptr);

// What the start-up recovery found, for each front end to show: a status line, or a box.
struct Notice {
    enum class Kind { status, error, warning };
    Kind kind = Kind::status;
    std::string title;  // a box's
    std::string text;
};
// Nothing when there was nothing to do or the restore was undone (the data folder is as the
// user left it).
std::vector<Notice> recovery_notices(const store::Recovery& recovery, const BrowserKind& browser);
// The recovery itself failed, as `description` says: nothing was changed. Whether a
// restore was cut off (`cut_off`: its folders or journal stand beside the data folder) or
// only what claims it could not be read or taken, so whether there was one is not known.
Notice recovery_failed_notice(const std::string& description, bool cut_off,
                              const BrowserKind& browser);

// A backup did not link its unchanged files to the newest backup before it, found unfit for
// that: why, and that every file was copied from the data folder instead.
inline constexpr const char* not_linked_title = "Earlier Backup Not Used";
std::string not_linked_warning(const NotLinked& not_linked);

// After a backup that left files out, in place of its prune.
inline constexpr const char* prune_withheld =
    "No backup was removed: this backup left files out, and older ones may hold them.";

// How a restore that was cut off could not be brought to an end.
std::string cut_off_restore(const store::Recovery& recovery);
// Folders under a restore's names that no restore of this program left: not touched.
inline constexpr const char* not_in_journal_title = "Folders Left Alone";
std::string not_in_journal_left(const std::vector<std::filesystem::path>& folders,
                                const BrowserKind& browser);
// The same when the recovery itself failed, as `description` says, where a restore was cut
// off (`cut_off`), or where that cannot be told.
std::string cut_off_restore_failed(const std::string& description, bool cut_off,
                                   const BrowserKind& browser);

// The windows' own words, the same in each: the program's name (their heading), their title,
// the labels, the settings and the buttons' captions.
inline constexpr const char* program_name = "Larkspan";
// "Larkspan - Google Chrome": the program and the browser it works on.
std::string window_title(const BrowserKind& browser);
inline constexpr const char* browser_label = "Browser:";
inline constexpr const char* leave_out_caches_setting = "Leave out caches";
inline constexpr const char* reopen_browser_setting = "Reopen the browser";
inline constexpr const char* automatic_label = "Automatic backups:";
inline constexpr const char* automatic_off = "Off";
inline constexpr const char* automatic_daily = "Daily";
inline constexpr const char* automatic_weekly = "Weekly";
inline constexpr const char* automatic_hourly = "Hourly";
inline constexpr const char* cannot_change_automatic = "Could not change the automatic backups.";
inline constexpr const char* changing_automatic = "Changing the automatic backups...";
inline constexpr const char* cannot_save_settings = "Could not save the setting.";
inline constexpr const char* backup_folder_label = "Backup Folder:";
inline constexpr const char* backup_button = "Backup";
inline constexpr const char* restore_selected_button = "Restore Selected";
inline constexpr const char* restore_latest_button = "Restore Latest";
inline constexpr const char* delete_selected_button = "Delete Selected";
inline constexpr const char* open_backup_button = "Open Backup";
inline constexpr const char* set_location_button = "Set Location";
inline constexpr const char* reset_location_button = "Reset Default";
// Where the panel below the list says nothing of a backup: none is selected.
inline constexpr const char* no_backup_selected = "Select a backup to see what it holds.";
inline constexpr const char* cannot_read_backup = "Could not read the backup.";

// A window that could not be made, or a failure that escaped it, in a box titled with the
// program's name: the sentence, a blank line and the failure's description.
inline constexpr const char* cannot_start = "Larkspan could not start.";
inline constexpr const char* something_went_wrong = "Something went wrong.";
// Why a window could not be made: the description of its failure.
inline constexpr const char* cannot_register_window = "Could not register the window class.";
inline constexpr const char* cannot_create_window = "Could not create the window.";
inline constexpr const char* cannot_create_controls = "Could not create the window's controls.";
inline constexpr const char* cannot_create_fonts = "Could not create the window's fonts.";
// The console form on Windows (larkspan.com) opens the window by starting larkspan.exe,
// which is not there.
inline constexpr const char* no_window_program =
    "larkspan: could not open the window: larkspan.exe was not found beside larkspan.com";
// A text too long for the system's calls.
inline constexpr const char* text_too_long = "text too long to convert";
// The system's folder picker failed: the sentence, a blank line and its system_failure.
inline constexpr const char* cannot_show_folder_picker = "The folder picker could not be shown.";
inline constexpr const char* cannot_show_save_dialog = "The save dialog could not be shown.";
inline constexpr const char* cannot_show_choice = "The choice could not be shown.";
// A failure the system gives a code for: its `message` and the code in hex, "Access is
// denied. (0x80070005)", or without a message "Error 0x80070005".
std::string system_failure(const std::string& message, std::uint32_t code);

}  // namespace larkspan::text
