#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "store/fault/error.h"
#include "store/fs/file_lock.h"
#include "store/fs/file_system.h"
#include "store/restore/data_folder_use.h"
#include "store/restore/restore_journal.h"

// Replacing the browser's data folder `D` with a copy of a backup without ever leaving it
// incomplete. The copy is made beside it, in D's parent (so on the same disk), under names
// this program recognises:
//   D.larkspan-restoring  the copy being made
//   D.larkspan-restored   the copy, complete and on the disk
//   D.larkspan-previous   the data folder that was replaced, until it is removed
//   D.larkspan-lock       held by the program that is restoring
//   D.larkspan-use        held alone while the restore may change D (data_folder_use.h)
//   D.larkspan-journal    the identities of the folders the restore made and set aside
//                         (restore_journal.h), each on the disk before the step it allows
// The swap itself is three renames. Whenever the program ends, D, or the copy that was to
// replace it, is complete under one of these names, and recover_restore brings it back;
// it acts on what the journal names only, and leaves anything else as it is.
//
// A restore of one folder of D, `P` (a profile), works the same way beside that folder,
// inside D (D/P.larkspan-restoring, D/P.larkspan-restored, D/P.larkspan-previous), so its
// renames never leave D's disk, while the claims and the journal stay beside D: a whole
// restore, a restore of a part, backups and the recovery exclude each other as before. It
// may put one file of D (`F`) in place with its swap: written beside it as
// D/F.larkspan-restored, on the disk and in the journal before the swap begins, and renamed
// over D/F once P is in place.
namespace larkspan::store {

class SetAsideDataFolder;

class StagedRestore {
  public:
    // Claims the restore of `data_folder`, making its parent where missing; waits (calling
    // `wait` between tries) while backups in other programs read it; clears what an earlier
    // restore left unfinished, and starts the journal. Throws Error (Fault::restore_running)
    // when another program is restoring it, (Fault::data_folder_in_use) when backups read
    // it and there is no `wait`, (Fault::cut_off_restore) when what an earlier one left
    // cannot be sorted out or a restore's name is taken by a folder it did not leave,
    // (Fault::earlier_not_removed) when what an earlier one left cannot be removed,
    // std::filesystem::filesystem_error when the parent cannot be made or written to.
    StagedRestore(FileSystem& fs, const std::filesystem::path& data_folder,
                  const DataFolderUse::Wait& wait = {});
    // The same for the restore of the folder `part` (one name) of the data folder alone:
    // nothing else of it changes, but the file given to replace_file_with_swap.
    StagedRestore(FileSystem& fs, const std::filesystem::path& data_folder,
                  const std::filesystem::path& part, const DataFolderUse::Wait& wait = {});
    // Removes the copy unless it was swapped in: the data folder is then as it was. When
    // the data folder could not be put back after a failed swap, the copy stays too.
    ~StagedRestore();
    StagedRestore(const StagedRestore&) = delete;
    StagedRestore& operator=(const StagedRestore&) = delete;

    // The empty folder to copy the backup (or the part of it) into.
    const std::filesystem::path& folder() const { return restoring_; }

    // For a restore of a part: the file `name` (one name) at the top of the data folder is
    // to hold `content` once the part is swapped in. Written by swap_in before the swap
    // begins; the file keeps the permission bits it has, where it is there.
    void replace_file_with_swap(const std::filesystem::path& name, std::string content);

    // Puts the complete copy (its data on the disk) in place of the data folder (or its
    // part, and then the file to replace), and returns once that is on the disk too: the
    // restore is done. A failure before the swap ends leaves the data folder as it was, and
    // throws; one after it is no failure of the restore. Should what was set aside not go
    // back under its name, it throws Error (Fault::data_folder_not_put_back) with both
    // folders, and the next start finishes the restore. Should the system not confirm the
    // swap on the disk, it throws Error (Fault::swap_not_confirmed): the copy is in place,
    // and what was set aside stays, never removed by this program (the next start names
    // it). What is returned holds the data folder (or the part) from before, if there was
    // one, until it is removed.
    std::unique_ptr<SetAsideDataFolder> swap_in();

  private:
    // Removes what the restore made so far, when it cannot go on.
    void abandon() noexcept;
    // Keeps what was set aside from every removal, the next start's included.
    void keep_set_aside() noexcept;
    // Writes the file to replace beside it, on the disk and in the journal.
    void stage_file();
    // Takes the copy out of the data folder again after a failure to put the file in place,
    // and the part from before back; throws Error when that cannot be done.
    void take_back(const std::error_code& why);

    FileSystem& fs_;
    std::filesystem::path data_folder_;
    std::filesystem::path part_;    // empty for the whole data folder
    std::filesystem::path target_;  // what is replaced: the data folder, or its part
    std::filesystem::path restoring_;
    std::filesystem::path restored_;
    std::filesystem::path previous_;
    std::unique_ptr<FileLock> claim_;
    std::unique_ptr<DataFolderUse> use_;
    std::optional<RestoreJournal> journal_;
    // The file to replace with the swap, where a restore of a part has one.
    std::filesystem::path file_name_;
    std::optional<std::string> file_content_;
    std::filesystem::path staged_file_;  // beside it, once written
    bool set_aside_ = false;             // the data folder (or part) carries its previous name
    bool copy_in_place_ = false;         // the copy is in place, though the swap is not done
    bool swapped_ = false;
};

// The data folder (or part) a restore replaced, set aside beside the new one. The restore is
// complete whatever becomes of it; removing it takes a while for a large profile, so it may happen
// after the restore was reported, on a thread of its own. While this lives, the restore of
// the data folder stays claimed.
class SetAsideDataFolder {
  public:
    ~SetAsideDataFolder();  // leaves what was not removed to the next start
    SetAsideDataFolder(const SetAsideDataFolder&) = delete;
    SetAsideDataFolder& operator=(const SetAsideDataFolder&) = delete;

    // Removes it, then the journal; stops early once `stop` is requested. Returns its path
    // when it could not be removed entirely (recover_restore removes the rest at the next
    // start), otherwise an empty path. Removes nothing where the journal could not record
    // the swap as done: the next start removes it whole.
    std::filesystem::path remove(std::stop_token stop = {});

  private:
    friend class StagedRestore;
    SetAsideDataFolder(FileSystem& fs, std::filesystem::path data_folder,
                       std::filesystem::path previous, std::unique_ptr<FileLock> claim,
                       std::unique_ptr<DataFolderUse> use, bool removable);

    FileSystem& fs_;
    std::filesystem::path data_folder_;
    std::filesystem::path previous_;
    std::unique_ptr<FileLock> claim_;
    // A part set aside lies inside the data folder: backups wait until it is gone, so that
    // none copies it.
    std::unique_ptr<DataFolderUse> use_;
    bool removable_;
};

struct Recovery {
    enum class Kind {
        none,      // there was nothing to recover, or a running program is restoring
        undone,    // an unfinished copy was removed; the data folder is as it was
        finished,  // a restore cut off in its swap was finished
        tidied,    // a restore had swapped; the data folder it replaced was removed now
        unclear,   // both the data folder and a complete copy stand beside the previous one
    };
    explicit Recovery(Kind kind = Kind::none, CutOffSituation situation = CutOffSituation::none,
                      std::filesystem::path path = {}, std::filesystem::path other = {})
        : kind(kind), situation(situation), path(std::move(path)), other(std::move(other)) {}

    Kind kind;
    // For `unclear`: what was found, and where.
    CutOffSituation situation;
    std::filesystem::path path;
    std::filesystem::path other;
    // What stands under a restore's names but was not left there by a restore of this
    // program (no journal names it): left as it is, and to be said.
    std::vector<std::filesystem::path> not_in_journal;
};

// The folders a restore of `data_folder` works in beside it: the copy being made, the
// complete copy, and the data folder set aside.
std::vector<std::filesystem::path> restore_work_folders(const std::filesystem::path& data_folder);

// Whether a restore of `data_folder` left what it works in beside it (its copy, the data
// folder set aside, its journal): a restore was cut off, or runs now. True where that
// cannot be told. Claim files alone are no restore's.
bool cut_off_restore_left(FileSystem& fs, const std::filesystem::path& data_folder) noexcept;

// Brings a restore of `data_folder` that was cut off (the program ended, the power went)
// to an end, leaving either the old or the new data folder in place, complete, and
// removing the rest, as far as the journal names it. Touches nothing while another program
// holds the restore or reads the data folder. Throws std::filesystem::filesystem_error
// when it cannot tell what stands where or cannot claim the restore: then nothing was
// changed.
Recovery recover_restore(FileSystem& fs, const std::filesystem::path& data_folder);

}  // namespace larkspan::store
