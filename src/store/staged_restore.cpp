#include "store/staged_restore.h"

#include <system_error>

#include "store/error.h"
#include "store/folders.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// The names a restore of `folder` works under, beside it (see the header).
struct RestoreNames {
    explicit RestoreNames(const fs::path& folder)
        : restoring(beside(folder, ".larkspan-restoring")),
          restored(beside(folder, ".larkspan-restored")),
          previous(beside(folder, ".larkspan-previous")),
          lock(beside(folder, ".larkspan-lock")) {}

    fs::path restoring, restored, previous, lock;

  private:
    static fs::path beside(const fs::path& folder, const char* suffix) {
        return fs::path(folder.native() + fs::path(suffix).native());
    }
};

void rename_or_throw(FileSystem& fs, const fs::path& from, const fs::path& to) {
    if (const std::error_code error = fs.rename(from, to, false)) {
        throw fs::filesystem_error("cannot rename", from, to, error);
    }
}

// Leaves the data folder's trailing separator out, so the names beside it come out right.
fs::path without_trailing_separator(const fs::path& path) {
    return path.has_filename() ? path : path.parent_path();
}

Recovery recover_claimed(FileSystem& fs, const fs::path& folder);

// Whether `path` may still hold something: also when the system cannot tell.
bool maybe_at(FileSystem& fs, const fs::path& path) noexcept {
    try {
        return something_at(fs, path);
    } catch (...) {
        return true;
    }
}

}  // namespace

StagedRestore::StagedRestore(FileSystem& fs, const fs::path& data_folder)
    : fs_(fs), data_folder_(without_trailing_separator(data_folder)) {
    const RestoreNames names(data_folder_);
    restoring_ = names.restoring;
    restored_ = names.restored;
    previous_ = names.previous;
    make_folders(fs_, data_folder_.parent_path());
    claim_ = FileLock::try_take(fs_, names.lock);
    if (!claim_) {
        throw Error(Fault::restore_running, data_folder_);
    }
    // Ours now: whatever stands under these names was left by a restore cut off earlier.
    // It is brought to its end first, as a start of the program would.
    const Recovery earlier = recover_claimed(fs_, data_folder_);
    if (earlier.kind == Recovery::Kind::unclear) {
        Error error(Fault::cut_off_restore, earlier.path, earlier.other);
        error.situation = earlier.situation;
        throw error;
    }
    make_folders(fs_, restoring_);
}

StagedRestore::~StagedRestore() {
    remove_tree(fs_, restoring_);
    // While the data folder is set aside, the copy may be all the user has in its place.
    if (!swapped_ && !set_aside_) {
        remove_tree(fs_, restored_);
    }
}

fs::path StagedRestore::swap_in() {
    const fs::path parent = data_folder_.parent_path();
    // A previous folder still there belongs to an earlier, finished restore.
    remove_tree(fs_, previous_);
    if (something_at(fs_, previous_)) {
        throw Error(Fault::earlier_not_removed, previous_);
    }
    rename_or_throw(fs_, restoring_, restored_);
    fs_.flush_entries(parent);
    const bool had_data_folder = something_at(fs_, data_folder_);
    if (had_data_folder) {
        rename_or_throw(fs_, data_folder_, previous_);
        set_aside_ = true;
    }
    try {
        rename_or_throw(fs_, restored_, data_folder_);
    } catch (...) {
        // Put back exactly what was there. If even that fails, both folders stay whole
        // under their names and the next start sorts them out; nothing is removed.
        if (had_data_folder) {
            if (const std::error_code error = fs_.rename(previous_, data_folder_, false)) {
                throw Error(Fault::data_folder_not_put_back, previous_, restored_, error);
            }
            set_aside_ = false;
        }
        throw;
    }
    swapped_ = true;
    fs_.flush_entries(parent);
    remove_tree(fs_, previous_);
    return maybe_at(fs_, previous_) ? previous_ : fs::path();
}

namespace {

// recover_restore's work, once the restore of `folder` is claimed.
Recovery recover_claimed(FileSystem& fs, const fs::path& folder) {
    const auto [restoring, restored, previous, lock] = RestoreNames(folder);
    const bool copying = something_at(fs, restoring);
    remove_tree(fs, restoring);
    const bool copy = something_at(fs, restored);
    const bool old = something_at(fs, previous);
    const bool current = something_at(fs, folder);
    if (!copy && !old) {
        // Cut off while copying, or nothing at all: the data folder is as it was.
        return Recovery{copying ? Recovery::Kind::undone : Recovery::Kind::none};
    }
    if (copy && !old) {
        // Cut off before the data folder was set aside: it is as it was.
        remove_tree(fs, restored);
        return Recovery{Recovery::Kind::undone};
    }
    if (copy && !current) {
        // Cut off between the two renames: the copy is complete, so finish.
        if (fs.rename(restored, folder, false)) {
            return Recovery{Recovery::Kind::unclear, CutOffSituation::copy_not_put_in_place,
                            restored};
        }
        fs.flush_entries(folder.parent_path());
        remove_tree(fs, previous);
        return Recovery{Recovery::Kind::finished};
    }
    if (copy) {
        // Something made a new data folder in between (the browser, started before this
        // program): which one the user wants cannot be told, so nothing is removed.
        return Recovery{Recovery::Kind::unclear, CutOffSituation::new_data_folder_since, previous,
                        restored};
    }
    if (current) {
        // After the swap: only the old folder was left to remove.
        remove_tree(fs, previous);
        return Recovery{Recovery::Kind::tidied};
    }
    // The data folder was set aside and nothing took its place: put it back.
    if (fs.rename(previous, folder, false)) {
        return Recovery{Recovery::Kind::unclear, CutOffSituation::data_folder_not_put_back,
                        previous};
    }
    return Recovery{Recovery::Kind::undone};
}

}  // namespace

std::vector<fs::path> restore_work_folders(const fs::path& data_folder) {
    const RestoreNames names(without_trailing_separator(data_folder));
    return {names.restoring, names.restored, names.previous};
}

Recovery recover_restore(FileSystem& fs, const fs::path& data_folder) {
    const fs::path folder = without_trailing_separator(data_folder);
    const RestoreNames names(folder);
    // A claim's file alone is also a leftover: of a restore cut off just after it claimed
    // the folder.
    if (!something_at(fs, names.restoring) && !something_at(fs, names.restored) &&
        !something_at(fs, names.previous) && !something_at(fs, names.lock)) {
        return Recovery{};
    }
    const auto claim = FileLock::try_take(fs, names.lock);
    if (!claim) {
        return Recovery{};  // a restore is running in another program
    }
    return recover_claimed(fs, folder);
}

}  // namespace larkspan::store
