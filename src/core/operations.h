#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/stop_switch.h"
#include "store/backup/catalogue.h"
#include "store/backup/manifest_file.h"
#include "store/fault/file_problem.h"
#include "store/fault/skipped_file.h"
#include "store/fs/file_system.h"
#include "store/restore/staged_restore.h"
#include "store/tree/tree_copy.h"

// The program's operations, the same for every front end: back up the data folder,
// restore a backup in its place, delete a backup, and finish a restore that was cut off.
// Each runs on the calling thread, reports to a sink there, stops where it still can when
// asked, and returns its result. Failures come as store::Error (what the program refuses
// or cannot do), std::filesystem::filesystem_error (what the system refused) and
// store::Stopped (a stop that was asked for); nothing the user had is changed by a failure.
namespace larkspan {

// Ends the browser's processes and waits for them (bounded); never fails.
class BrowserEnder {
  public:
    virtual ~BrowserEnder() = default;
    virtual void end_browser() = 0;
};

// The steps an operation announces, in this order where they come.
enum class Stage {
    waiting_for_restore,  // a backup waits while a restore in another program replaces the
                          // data folder
    waiting_for_backup,   // a restore waits while backups in other programs read it
    closing_browser,      // a backup: before its checks and ending the browser
    backing_up,           // a backup's copy begins
    restoring,            // a restore's copy begins, once the browser is ended
    waiting_for_answer,   // a backup or a restore, copied, waits to be named or swapped in
                          // while the user is asked whether to stop it
    checking,             // a check of a backup against its manifest begins
};

// Told how an operation goes, on the thread that runs it.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void stage(Stage stage) = 0;
    // After every file of the copy, and once more when it is finished.
    virtual void copied(const store::CopyProgress& progress) = 0;
};

// What a running operation is given.
struct Job {
    ProgressSink& progress;
    StopSwitch& stop;
    BrowserEnder& browser;
    store::FileSystem& fs;  // every call to the disk goes through it
};

struct BackupResult {
    store::Backup backup;  // the new backup, complete and on the disk
    // Files and folders it could not copy, and linked folders it holds as links only.
    std::vector<store::SkippedFile> skipped;
};

// Backs up `data_folder` into a new backup under `backup_root` (made where missing): waits
// while a restore in another program replaces the data folder, and keeps any from starting
// until the copy is done; checks that backups may be kept there and that the copy fits,
// ends the browser, copies under a name no list shows, unchanged files linked to the
// newest backup (store/peer_link.h), hashing what it copies, writes the manifest, takes the
// write permission from the copy (store/read_only.h) and names it as a backup once it is
// complete and on the disk. Stoppable until then. A file at the top of the data folder
// with the manifest's name is left out, as skipped.
BackupResult back_up(const std::filesystem::path& data_folder,
                     const std::filesystem::path& backup_root, const Job& job);

struct RestoreResult {
    // The data folder from before the restore, set aside: the front end reports the restore
    // complete, then removes it (previous->remove(), on a thread of its own if need be), or
    // drops it and leaves it to the next start.
    std::unique_ptr<store::SetAsideDataFolder> previous;
    // The linked folders put back as links: what they lead to was not in the backup.
    std::vector<store::SkippedFile> links;
};

// What a restore does with a backup whose manifest cannot be trusted.
enum class DamagedManifest {
    refuse,             // throws store::Error (Fault::manifest_damaged), before anything is done
    restore_unchecked,  // restores it as a backup without a manifest
};

// Puts the backup at `backup` in place of `data_folder`: refuses a backup that is gone,
// empty or overlaps the data folder, checks the room, claims the restore (waiting while
// backups in other programs read the data folder), ends the browser, copies the backup
// beside the data folder and swaps the copy in once it is complete and on the disk; every
// file must be copied, or nothing is changed (a linked folder comes back as the link it
// was). A backup with a manifest is checked against it while it is copied, each file given
// back the bits and time the manifest recorded: a file damaged, missing or unreadable, or
// one the manifest does not have, refuses the swap (store::Error, Fault::files_damaged);
// the manifest itself is never copied. Stoppable until the swap.
RestoreResult restore_backup(const std::filesystem::path& backup,
                             const std::filesystem::path& data_folder, const Job& job,
                             DamagedManifest damaged_manifest = DamagedManifest::refuse);

struct VerifyResult {
    store::ManifestState manifest;             // only a whole one is checked against
    std::vector<store::FileProblem> problems;  // by path
    std::uintmax_t files = 0;                  // in the manifest
    std::uintmax_t bytes = 0;

    bool matches() const {
        return manifest.kind == store::ManifestState::Kind::whole && problems.empty();
    }
};

// Reads every file of the backup at `backup` and holds it against the backup's manifest,
// reporting each file read to `progress` (from one thread at a time). Throws
// store::Stopped once `stop` is requested, std::filesystem::filesystem_error when the
// backup cannot be read at all.
VerifyResult verify_backup(store::FileSystem& fs, const std::filesystem::path& backup,
                           ProgressSink& progress, std::stop_token stop);

// Throws store::Error (Fault::backup_overlaps_data) when `backup` is, holds or lies inside
// `data_folder`, whatever names lead there.
void check_deletable(const std::filesystem::path& backup, const std::filesystem::path& data_folder);

// Deletes the backup at `backup`: out of every list first, then removed. Refuses what
// check_deletable refuses.
void delete_backup(store::FileSystem& fs, const std::filesystem::path& backup,
                   const std::filesystem::path& data_folder);

// Throws store::Error (Fault::root_overlaps_data) when backups cannot be kept at `root`: it
// is, holds or lies inside the data folder, where every backup would be copied into the
// next and wiped by a restore; (Fault::root_in_restore_work) when it lies in a folder a
// restore works in beside the data folder, which a restore or the next start removes.
void check_backup_root(const std::filesystem::path& root, const std::filesystem::path& data_folder);

// Brings a restore of `data_folder` that was cut off to its end (store::recover_restore).
store::Recovery recover_cut_off_restore(store::FileSystem& fs,
                                        const std::filesystem::path& data_folder);

}  // namespace larkspan
