#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "store/fault/backup_reader.h"
#include "store/fs/file_lock.h"
#include "store/fs/file_system.h"

// Folders under a backup root that are not backups: a backup being made, or a deleted one
// on its way out. Their names start with ".larkspan-", which no catalogue lists, so an
// unfinished backup never passes for a backup, whatever happens to the program.
namespace larkspan::store {

// Whether `name` (a name in a backup root) is one of these folders.
bool is_work_folder_name(const std::filesystem::path& name);
// Whether `name` is the folder of a backup being made or of a deletion on its way out (not a
// claim): while one stands, what the backups share is changing.
bool is_work_in_progress_name(const std::filesystem::path& name);

// A backup being made: a folder under the backup root that only this object's program
// writes to, named after the moment it was claimed. Removed when dropped, unless complete.
class UnfinishedBackup {
  public:
    // Claims the unfinished folder for the backup of `word` named after the current local
    // time under `backup_root` (which must exist). When that name is taken, by a backup or by
    // another program's unfinished one, waits for the next second. Throws Error
    // (Fault::root_not_writable) when the backup root refuses to be written to,
    // std::filesystem::filesystem_error when the folder cannot be made otherwise.
    UnfinishedBackup(FileSystem& fs, const std::filesystem::path& backup_root,
                     std::string_view word);
    ~UnfinishedBackup();
    UnfinishedBackup(const UnfinishedBackup&) = delete;
    UnfinishedBackup& operator=(const UnfinishedBackup&) = delete;

    // The empty folder to copy into.
    const std::filesystem::path& folder() const { return folder_; }
    // The moment the name was claimed at, whose local time the name carries: when the
    // backup was made, whatever the name says once the clock or its time zone changes.
    std::chrono::sys_seconds made() const { return made_; }
    // Gives the folder its backup name in one step, once its content is on the disk: the
    // name claimed, or, when another program took that meanwhile, the first free one of a
    // later second. Returns the backup's path. Throws std::filesystem::filesystem_error;
    // Error (Fault::backup_not_confirmed) when the system cannot confirm the new name on
    // the disk: then the backup stays under it, recorded as unconfirmed
    // (store/backup/check_record.h), for no later backup to link to.
    std::filesystem::path complete();

  private:
    FileSystem& fs_;
    std::filesystem::path root_;
    std::string word_;
    std::filesystem::path name_;    // the backup's name
    std::filesystem::path folder_;  // the unfinished folder
    std::chrono::sys_seconds made_;
    std::unique_ptr<FileLock> claim_;
    bool completed_ = false;
};

// `reader` reading from the backup at `backup`, for as long as it lives: a prune or a
// deletion leaves that backup alone meanwhile. Taken where it can be; a claim another
// program holds protects the backup as well. Throws Error (Fault::backup_missing) when a
// deletion removes the backup now.
class ReadingClaim {
  public:
    ReadingClaim(FileSystem& fs, const std::filesystem::path& backup, BackupReader reader);
    ~ReadingClaim();
    ReadingClaim(const ReadingClaim&) = delete;
    ReadingClaim& operator=(const ReadingClaim&) = delete;

  private:
    std::unique_ptr<FileLock> claim_;
};

// Who, in this program or another, reads from the backup at `backup` now; nothing when no
// one does. A claim whose holder cannot be told counts as a restore's, so nothing is
// removed on a guess.
std::optional<BackupReader> reader_of(FileSystem& fs, const std::filesystem::path& backup) noexcept;
inline bool being_read(FileSystem& fs, const std::filesystem::path& backup) noexcept {
    return reader_of(fs, backup).has_value();
}

// Keeps every reader, and every other deletion, from starting on the backup at `backup`
// while it lives, for a deletion: a reader that comes meanwhile finds the backup gone, never
// half gone. Throws Error (Fault::backup_being_read, with its reader) when one reads it now;
// (Fault::backup_missing) when another deletion removes it now. Where no claim can be made
// at all (a root that takes no locks), no reader can take one either: it holds nothing.
class ReadersHeldOff {
  public:
    ReadersHeldOff(FileSystem& fs, const std::filesystem::path& backup);
    ~ReadersHeldOff();
    ReadersHeldOff(const ReadersHeldOff&) = delete;
    ReadersHeldOff& operator=(const ReadersHeldOff&) = delete;

  private:
    std::vector<std::unique_ptr<FileLock>> claims_;
};

// Removes what unfinished backups and deletions left under `backup_root` (a crash, a lost
// power), except what a running program still holds, and the records of backups that are
// gone. Best effort.
void remove_leftovers(FileSystem& fs, const std::filesystem::path& backup_root) noexcept;

// Deletes the backup `folder`: first renamed out of the catalogue in one step, so that a
// deletion cut off half way never leaves a part of a backup that could be restored, then
// removed as far as it can be, with its record. A link is removed, never what it leads to. Throws
// Error (Fault::backup_missing) when it is gone already (another program took it);
// std::filesystem::filesystem_error, with nothing changed, when it cannot be renamed;
// Error (Fault::backup_partly_removed) when a part of it stayed, out of every list, for
// remove_leftovers to take.
void delete_backup(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace larkspan::store
