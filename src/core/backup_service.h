#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/browser_files/backup_summary.h"
#include "core/browser_files/bookmark_diff.h"
#include "core/browser_files/bookmark_tree.h"
#include "core/browser_files/browser_json.h"
#include "core/job.h"
#include "core/keep_policy.h"
#include "core/places.h"
#include "core/prune.h"
#include "core/schedule_file.h"
#include "core/scheduler.h"
#include "core/startup_warning.h"
#include "platform/notification.h"
#include "store/backup/backup_totals.h"
#include "store/backup/catalogue.h"
#include "store/backup/manifest_file.h"
#include "store/fault/file_problem.h"
#include "store/fault/skipped_file.h"
#include "store/fs/file_system.h"
#include "store/restore/staged_restore.h"
#include "store/settings/location_file.h"
#include "store/settings/run_log.h"

// The one way in: what every front end (the windows, the command line) asks of the program,
// asked the same way. One browser's data folder and the backups of it under one backup
// root, with the program's settings and logs, over one FileSystem through which every call
// to the disk goes. The front ends put its values and failures into words (core/texts.h).
namespace larkspan {

// How long a check of the newest backup against its manifest vouches for it: a backup
// links its unchanged files to the newest only once that was read whole within this time
// (store/backup/link_source.h), so a damaged file spreads to later backups for no longer.
inline constexpr std::chrono::seconds link_check_interval = std::chrono::days(7);

// The newest backup, which a backup did not link its unchanged files to: every file was
// copied from the data folder instead.
struct NotLinked {
    std::filesystem::path name;  // the newest backup's
    enum class Why {
        damaged,      // read against its manifest, `problems` of its files do not match
        unconfirmed,  // its name was never confirmed on the disk
        unreadable,   // its folder could not be read to check it
    };
    Why why = Why::damaged;
    std::size_t problems = 0;
};

struct BackupResult {
    store::Backup backup;  // the new backup, complete and on the disk
    // Files and folders it could not copy, and linked folders it holds as links only.
    std::vector<store::SkippedFile> skipped;
    // The cache folders it left out, by path within the data folder, as its manifest names
    // them.
    std::vector<std::filesystem::path> left_out;

    // Where it did not link to the newest backup, found unfit for it.
    std::optional<NotLinked> not_linked;

    // Whether it left files out (linked folders kept as links are no loss).
    bool left_files_out() const { return skipped.size() > store::kept_links(skipped); }
};

// What a backup holds.
struct BackupOptions {
    // The browser's caches too (CacheFolders): by default they are left out, as the browser
    // makes them anew and they are the largest part of a profile that changes the most.
    bool with_caches = false;
};

// What an automatic run, or a backup with keep rules, asks of a backup.
struct BackupRequest {
    // Take none, and end nothing, while the browser runs.
    bool if_browser_closed = false;
    // Take none while the newest backup the program made is younger than this.
    std::optional<std::chrono::seconds> if_older_than;
    // Which backups to keep once the backup is made; none: no prune.
    KeepRules keep;
    // A run the system's scheduler started: its outcome goes into the log of automatic runs.
    bool scheduled = false;
    // The run as the user's session ends: none is taken once automatic backups are no longer
    // remembered as on (turning them off stops it), and the user is asked nothing.
    bool at_log_out = false;
    BackupOptions options = {};
};

struct BackupRun {
    enum class Outcome {
        backed_up,     // `made` is the new backup
        not_due,       // the newest backup (`newest`, `age` old) is young enough
        browser_open,  // nothing done: the browser runs
        turned_off,    // at log-out, with automatic backups off: nothing done, nothing logged
    };
    Outcome outcome = Outcome::backed_up;
    BackupResult made;
    std::optional<store::Backup> newest;
    std::chrono::seconds age{0};
    // Keep rules were given, but the backup left files out, which older backups may hold:
    // none was pruned.
    bool prune_withheld = false;
    PruneResult pruned;
    // Why the prune after the backup failed; the backup stands.
    std::exception_ptr prune_failure;
};

// What a run of backup tells its caller besides its result, as it happens.
struct BackupEvents {
    // A backup the prune after it removed.
    std::function<void(const store::Backup& backup)> removed;
    // The log of automatic runs could not be written, as `why` says; the run goes on.
    std::function<void(const std::string& why)> log_failed;
    // The run found the browser open: told before its line is written in the log of
    // automatic runs, it returns the line's note (empty: none).
    std::function<std::string()> browser_open;
};

// What a scheduled run did.
struct ScheduledRun {
    BackupRun run;  // as the schedule asked for it: browser open, not due, or backed up
    // The browser was open and a backup due: how asking the user went.
    std::optional<platform::NotificationReply> asked;
    // Made at the user's "Back up now", the browser ended and started again.
    std::optional<BackupRun> asked_backup;
};

// How automatic backups stand: what they were turned on with, as remembered, and who runs
// them now, as the system says. They are on only where the system runs them.
struct ScheduleStatus {
    std::optional<ScheduleRecord> record;
    std::optional<ScheduleVia> running;
};

// A backup whose manifest cannot be trusted, and why: its files cannot be checked.
struct UncheckedRestore {
    std::filesystem::path backup;  // its name
    store::ManifestProblem problem = store::ManifestProblem::damaged;
    std::error_code code;
};

// Asked, before anything is changed or ended, whether the backup of `question` may be
// restored without its check; true for yes. On the thread that runs the restore.
using AskUnchecked = std::function<bool(const UncheckedRestore& question)>;

struct RestoreResult {
    // The user chose not to restore a backup whose manifest cannot be trusted: nothing was
    // done, and nothing below is set.
    bool declined = false;
    // The data folder from before the restore, set aside: the front end reports the
    // restore complete, then has it removed (remove_set_aside, on a thread of its own if
    // need be), or drops it and leaves it to the next start.
    std::unique_ptr<store::SetAsideDataFolder> previous;
    // The linked folders put back as links: what they lead to was not in the backup.
    std::vector<store::SkippedFile> links;
    // How many cache folders the backup left out, as its manifest says: not put back, the
    // browser makes them anew.
    std::size_t caches_left_out = 0;
};

// What a backup holds, as its summary says (core/browser_files/backup_summary.h).
struct BackupContents {
    browser_files::BackupSummary summary;
    // Read from the summary the backup keeps; false: read now from its files (a backup made
    // before backups kept one, or whose summary cannot be read).
    bool recorded = false;
    // Whether its password key is the one in the data folder's `Local State` today: where
    // it is not, saved passwords and cookies will not open after a restore. Nothing where
    // either side has no key.
    std::optional<bool> key_matches;
};

// A profile's bookmarks, from a backup or from the data folder.
struct ProfileBookmarks {
    std::string profile;  // its folder
    browser_files::BookmarkTree tree;
};

// A file of the browser's that does not read as the browser writes it (broken, cut short,
// of another shape): which, and how (browser_files::FileFault).
class BrowserFileError final : public std::exception {
  public:
    BrowserFileError(std::filesystem::path file, browser_files::FileFault fault);
    const char* what() const noexcept override { return summary_.c_str(); }

    std::filesystem::path file;
    browser_files::FileFault fault;

  private:
    std::string summary_;
};

struct VerifyResult {
    store::ManifestState manifest;             // only a whole one is checked against
    std::vector<store::FileProblem> problems;  // by path
    std::uintmax_t files = 0;                  // in the manifest
    std::uintmax_t bytes = 0;

    bool matches() const {
        return manifest.kind == store::ManifestState::Kind::whole && problems.empty();
    }
    // Whether it shows damage: files that differ, or a manifest that cannot be trusted.
    bool damaged() const {
        return !problems.empty() || manifest.kind == store::ManifestState::Kind::damaged;
    }
};

// Failures come as store::Error (what the program refuses or cannot do),
// std::filesystem::filesystem_error (what the system refused) and store::Stopped (a stop
// that was asked for); nothing the user had is changed by a failure. A service is a value:
// another backup root is another service (moved_to). Its calls may run on several threads
// at once.
class BackupService {
  public:
    // With `root`: the backups are kept there (a command's --backup-root). Without: at the
    // saved location, or the default one where none is saved or the saved one cannot be
    // read (saved_location_problem says why).
    BackupService(Places places, store::FileSystem& fs,
                  std::optional<std::filesystem::path> root = std::nullopt);

    const Places& places() const { return places_; }
    const BrowserKind& browser() const { return *places_.browser; }
    const std::filesystem::path& data_folder() const { return places_.data_folder; }
    const std::filesystem::path& backup_root() const { return root_; }
    // Why the default backup root stands in for the saved one, when the location file is
    // there but holds no usable path.
    std::optional<store::LocationProblem> saved_location_problem() const {
        return location_problem_;
    }

    // Whether anything stands at the data folder; false also when that cannot be told.
    bool has_data_folder() const;

    // The backup root's rules.

    // Throws store::Error (Fault::root_overlaps_data) when backups cannot be kept at the
    // root: it is, holds or lies inside the data folder, where every backup would be copied
    // into the next and wiped by a restore; (Fault::root_in_restore_work) when it lies in a
    // folder a restore works in beside the data folder.
    void check_root() const;
    // check_root, then makes the root where it is missing.
    void prepare_root() const;
    // The service over `root`, once it is checked, made, listed and saved as the location,
    // with the backups it lists: a place whose backups could not be listed, or that would
    // not be remembered at the next start, is refused (throws) and the saved one stays.
    struct Moved;
    Moved moved_to(const std::filesystem::path& root) const;
    Moved moved_to_default() const;

    // Brings a restore of the data folder that was cut off to its end, before anything else
    // reads or replaces it; says what it found. Throws std::filesystem::filesystem_error
    // when it cannot tell, having changed nothing.
    store::Recovery recover() const;
    // Whether a restore that was cut off (or runs now) left its folders or its journal
    // beside the data folder; true where that cannot be told. For the words of a recovery
    // that failed: whether there was a restore to recover at all.
    bool cut_off_restore_left() const noexcept;

    // The backups.

    // Every backup under the root, newest first (store::list_backups: never a link, the data
    // folder or a folder that holds it), once the root passes check_root. Throws when it
    // cannot be used or listed.
    std::vector<store::Backup> list() const;
    // The backup of that name, if the root holds one; the same, or store::Error
    // (Fault::no_such_backup); the newest, or store::Error (Fault::no_backups).
    std::optional<store::Backup> find(const std::filesystem::path& name) const;
    store::Backup named(const std::filesystem::path& name) const;
    store::Backup latest() const;
    // The newest backup the program made, if any and if the root can be read; never throws.
    std::optional<store::Backup> newest_made() const;
    // The backup at `path` as a value (store::backup_at).
    store::Backup backup_at(const std::filesystem::path& path) const;
    // A backup's size and files, from its manifest's first lines where it has one, else
    // summed on the disk; nothing once `stop` is requested.
    std::optional<store::BackupTotals> totals(const std::filesystem::path& backup,
                                              std::stop_token stop = {}) const;
    // What each of `backups` (as list() gave them) alone holds, in their order: what
    // deleting it frees (store/backup/unique_bytes_cache.h).
    std::vector<std::uintmax_t> unique_bytes(const std::vector<store::Backup>& backups) const;

    // The operations.

    // A backup of the data folder as `request` asks: the conditions of an automatic run
    // first, then back_up, then the prune of the keep rules unless the backup left files
    // out. A scheduled run writes its outcome in the log of automatic runs, failures and
    // stops included; a log that cannot be written changes nothing of the run.
    BackupRun run_backup(const BackupRequest& request, const Job& job,
                         const BackupEvents& events = {}) const;
    // Backs up the data folder into a new backup under the root (made where missing): waits
    // while a restore in another program replaces the data folder, and keeps any from
    // starting until the copy is done; checks that backups may be kept there and that the
    // copy fits, ends the browser, copies under a name no list shows, unchanged files linked
    // to the newest backup (read against its manifest first, while the browser still runs,
    // unless a check within link_check_interval vouches for it; one found damaged, or whose
    // name was not confirmed on the disk, is not linked to: BackupResult::not_linked),
    // hashing what it copies, writes the manifest, takes the write
    // permission from the copy and names it as a backup once it is complete and on the
    // disk, with the summary of what it holds (contents) read from the copy beside the
    // manifest (fault::BackupNotConfirmed where the disk does not confirm that name: the
    // backup stays, and no later backup links to it). Stoppable until then. A file at the
    // top of the data folder with the name of the manifest or the summary is left out, as
    // skipped; so is, where the backup folder takes names that differ only in case for one
    // (asked of it once per backup, store::tells_case_apart), each such name but the first
    // of its kind. Unless `options` asks for them, the browser's cache folders (CacheFolders,
    // with the profiles `Local State` lists) are left out: neither copied nor counted for
    // the room and the progress, and named in the manifest. Where it ended the browser, it
    // starts it again as it ran once the copy is done with the data folder, whether the
    // backup succeeded or not, unless the job says otherwise.
    BackupResult back_up(const Job& job, const BackupOptions& options = {}) const;
    // Puts `backup` in place of the data folder: refuses a backup that is gone (or a link
    // now), empty or overlaps the data folder, checks the room, claims the restore (waiting
    // while backups in other programs read the data folder), ends the browser, copies the
    // backup beside the data folder and swaps the copy in once it is complete and on the
    // disk; every file must be copied, or nothing is changed (a linked folder comes back as
    // the link it was). A backup with a manifest is checked against it while it is copied,
    // each file given back the bits and time the manifest recorded: a file damaged, missing
    // or unreadable, or one the manifest does not have, refuses the swap (store::Error,
    // Fault::files_damaged). One whose manifest cannot be trusted is restored unchecked
    // only when `ask` says yes; without `ask` it is refused (Fault::manifest_damaged).
    // Stoppable until the swap. Cache folders the backup left out stay absent: the browser
    // makes them anew. Where it ended the browser, it starts it again as it ran once the
    // data folder is swapped in or the restore failed, unless the job says otherwise.
    RestoreResult restore(const store::Backup& backup, const Job& job,
                          const AskUnchecked& ask = {}) const;
    // Removes the data folder a restore set aside, then its journal; ends early once `stop`
    // is requested. The path of what could not be removed (the next start removes the
    // rest), or an empty path.
    std::filesystem::path remove_set_aside(store::SetAsideDataFolder& previous,
                                           std::stop_token stop = {}) const;
    // Throws store::Error (Fault::backup_missing) when no real folder stands under its name
    // (a link put there since it was listed is no backup); (Fault::backup_overlaps_data) when
    // `backup` is, holds or lies inside the data folder, whatever names lead there;
    // (Fault::backup_being_read) while a restore or a verify, in this program or another,
    // reads it.
    void check_deletable(const store::Backup& backup) const;
    // Deletes `backup`: out of every list first, then removed. Refuses what
    // check_deletable refuses; no restore or verify starts on it meanwhile.
    void delete_backup(const store::Backup& backup, const Job& job) const;
    // What `rules` keep of the backups (core/prune.h); `just_made` stays whatever else says.
    PrunePlan plan_prune(const KeepRules& rules, const std::filesystem::path& just_made = {}) const;
    // Removes what `plan` does not keep, each as delete_backup removes one, but for one a
    // reader took up since the plan, which stays, and one another program removes or has
    // removed, which is not there: neither counts as removed nor fails the prune.
    // `removed_one` hears of each this prune removed, once it is gone. Stops between two
    // backups once a stop is asked for.
    PruneResult prune(const PrunePlan& plan, const Job& job,
                      const std::function<void(const store::Backup&)>& removed_one = {}) const;
    // Reads every file of `backup` and holds it against its manifest, reporting each file
    // read; no deletion or prune removes it meanwhile. The check of the newest backup is
    // recorded, as a backup's check before linking is. Throws store::Stopped once a stop is asked
    // for, filesystem_error when the backup cannot be read at all.
    VerifyResult verify(const store::Backup& backup, const Job& job) const;

    // What a backup holds.

    // The summary of `backup`: the one it recorded, or else read now from its files (so
    // never for want of a summary), with whether its password key matches the data
    // folder's today. Never throws for what the files hold; a broken file's facts are
    // nothing.
    BackupContents contents(const store::Backup& backup) const;
    // Whether the password key of `backup` is the data folder's today (as
    // BackupContents::key_matches), read from its summary.
    std::optional<bool> key_matches(const store::Backup& backup) const;
    // Puts the profile folder `profile` of `backup` (one name, such as "Profile 1") in place
    // of the data folder's, as restore puts a whole backup in place, and changes nothing
    // else of the data folder: the copy, checked against the backup's manifest where it has
    // one, is made inside the data folder beside the profile and swapped in by renaming,
    // under the same claims, journal and start-up recovery (store/staged_restore.h). A
    // profile that today's `Local State` does not keep (gone, or removed in the browser)
    // gets its entry from the backup's `Local State`, written with the swap. Throws
    // store::Error (Fault::no_such_profile) when the backup holds no such profile folder,
    // (Fault::profile_is_link) when it holds it as a link to a folder elsewhere,
    // (Fault::profile_not_listed) when the profile must be listed and the backup's
    // `Local State` does not list it, BrowserFileError when today's `Local State` cannot be
    // changed safely; otherwise as restore.
    RestoreResult restore_profile(const store::Backup& backup, const std::string& profile,
                                  const Job& job, const AskUnchecked& ask = {}) const;

    // Bookmarks.

    // The bookmarks of `profile` in `backup`, or in the data folder today; without
    // `profile`: "Default" where it has one, else the first profile the browser lists.
    // Throws store::Error (Fault::no_such_profile), BrowserFileError for a `Bookmarks` file
    // that is broken, filesystem_error for one that cannot be read. A profile without the
    // file has no bookmarks.
    ProfileBookmarks bookmarks(const store::Backup& backup,
                               const std::optional<std::string>& profile = std::nullopt) const;
    ProfileBookmarks bookmarks_today(
        const std::optional<std::string>& profile = std::nullopt) const;
    // What changed in the bookmarks of `profile` from `older` to `newer`, or to the data
    // folder today; throws as bookmarks does.
    struct BookmarkChanges {
        std::string profile;
        browser_files::BookmarkDiff diff;
    };
    BookmarkChanges bookmark_changes(const store::Backup& older,
                                     const std::optional<store::Backup>& newer,
                                     const std::optional<std::string>& profile) const;
    // Writes the bookmarks of `profile` in `backup` into `file` as the bookmarks HTML every
    // browser imports (written to a new file beside it, flushed, renamed into place). An
    // existing `file` is replaced only with `replace`; otherwise it stays and this throws
    // std::filesystem::filesystem_error (std::errc::file_exists). Returns what it wrote.
    ProfileBookmarks export_bookmarks(const store::Backup& backup,
                                      const std::optional<std::string>& profile,
                                      const std::filesystem::path& file, bool replace) const;

    // Automatic backups.

    // The newest `count` runs of the log of automatic runs, oldest first.
    std::vector<store::RunRecord> runs(std::size_t count) const;
    // What automatic backups were turned on with, as remembered; nothing when they were
    // turned off, or never on. Whether they run, only the system can say: schedule_status.
    std::optional<ScheduleRecord> schedule() const;
    // The record, and who runs them now as `scheduler` reads it from the system, afresh:
    // never the record alone (a timer disabled by hand, a crontab line never added). Throws
    // ScheduleError where the system cannot tell.
    ScheduleStatus schedule_status(Scheduler& scheduler) const;
    // Turns automatic backups on with `settings` through `scheduler`, and remembers them;
    // where they cannot be remembered, the earlier schedule is put back (or none) and the
    // failure goes on. Throws ScheduleError or std::filesystem::filesystem_error.
    struct ScheduleOn {
        ScheduleInstall install;
        ScheduleRecord record;  // as remembered
    };
    ScheduleOn turn_on_schedule(Scheduler& scheduler, const ScheduleSettings& settings) const;
    // Turns them off, and forgets them; returns what they were, and who runs them still (a
    // line in the user's crontab is the user's to remove), where the system can tell.
    ScheduleStatus turn_off_schedule(Scheduler& scheduler) const;
    // A run the system's scheduler started: run_backup as `request` asks. Where it finds the
    // browser open and a backup due (backup_asked_for, by the schedule as remembered), but
    // for the run at log-out, it
    // asks the user through `notifier` and notes the answer in its line of the log; at "Back
    // up now" it backs up at once, ending the browser gently and starting it again as it
    // ran, whatever job.reopen_browser says. Where it fails (not stopped), it tells the
    // user through `notifier`, once per failure, and the failure goes on. What was asked
    // and told, and a notification that could not be shown, go into places.notice_record;
    // a record that cannot be written changes nothing of the run.
    ScheduledRun run_scheduled(const BackupRequest& request, const Job& job,
                               platform::Notifier& notifier, const BackupEvents& events = {}) const;
    // The warning the window owes at its start that automatic backups stopped working, once
    // per failure: given, it is marked as given (a mark that cannot be written means it is
    // given again next time). Where none is owed, that a scheduled run could not ask for a
    // due backup (no notification could be shown), once.
    std::optional<StartupWarning> take_startup_warning(
        std::chrono::system_clock::time_point now) const;

  private:
    std::optional<bool> key_matches_today(const browser_files::BackupSummary& summary) const;
    ProfileBookmarks bookmarks_in(const std::filesystem::path& folder,
                                  const std::optional<std::string>& profile, bool in_backup) const;
    BackupRun backed_up_and_pruned(const BackupRequest& request, const Job& job,
                                   const BackupEvents& events, store::RunRecord& record) const;

    Places places_;
    store::FileSystem* fs_;
    std::filesystem::path root_;
    std::optional<store::LocationProblem> location_problem_;
};

struct BackupService::Moved {
    BackupService service;
    std::vector<store::Backup> backups;
};

}  // namespace larkspan
