#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/error.h"
#include "store/file_lock.h"
#include "store/file_system.h"

// Replacing the browser's data folder `D` with a copy of a backup without ever leaving it
// incomplete. The copy is made beside it, in D's parent (so on the same disk), under names
// this program recognises:
//   D.larkspan-restoring  the copy being made
//   D.larkspan-restored   the copy, complete and on the disk
//   D.larkspan-previous   the data folder that was replaced, until it is removed
//   D.larkspan-lock       held by the program that is restoring
// The swap itself is three renames. Whenever the program ends, D, or the copy that was to
// replace it, is complete under one of these names, and recover_restore brings it back.
namespace larkspan::store {

class StagedRestore {
  public:
    // Claims the restore of `data_folder`, making its parent where missing, and clears
    // what an earlier restore left unfinished. Throws Error (Fault::restore_running) when
    // another program is restoring it, (Fault::cut_off_restore) when what an earlier one
    // left cannot be sorted out, std::filesystem::filesystem_error when the parent cannot
    // be made.
    StagedRestore(FileSystem& fs, const std::filesystem::path& data_folder);
    // Removes the copy unless it was swapped in: the data folder is then as it was. When
    // the data folder could not be put back after a failed swap, the copy stays too.
    ~StagedRestore();
    StagedRestore(const StagedRestore&) = delete;
    StagedRestore& operator=(const StagedRestore&) = delete;

    // The empty folder to copy the backup into.
    const std::filesystem::path& folder() const { return restoring_; }

    // Puts the complete copy (its data on the disk) in place of the data folder. A failure
    // before the swap leaves the data folder as it was, and throws; one after it is no
    // failure of the restore. Should the data folder, once set aside, not go back under its
    // name, it throws Error (Fault::data_folder_not_put_back) with both folders; a data
    // folder left by an earlier restore that cannot be removed, Error
    // (Fault::earlier_not_removed). Returns the previous data folder when it could not be
    // removed entirely (recover_restore tries again), otherwise an empty path.
    std::filesystem::path swap_in();

  private:
    FileSystem& fs_;
    std::filesystem::path data_folder_;
    std::filesystem::path restoring_;
    std::filesystem::path restored_;
    std::filesystem::path previous_;
    std::unique_ptr<FileLock> claim_;
    bool set_aside_ = false;  // the data folder carries its previous name
    bool swapped_ = false;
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
};

// The folders a restore of `data_folder` works in beside it: the copy being made, the
// complete copy, and the data folder set aside.
std::vector<std::filesystem::path> restore_work_folders(const std::filesystem::path& data_folder);

// Brings a restore of `data_folder` that was cut off (the program ended, the power went)
// to an end, leaving either the old or the new data folder in place, complete, and
// removing the rest. Touches nothing while another program holds the restore. Throws
// std::filesystem::filesystem_error when it cannot tell what stands where or cannot claim
// the restore: then nothing was changed.
Recovery recover_restore(FileSystem& fs, const std::filesystem::path& data_folder);

}  // namespace larkspan::store
