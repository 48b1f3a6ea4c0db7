#include "store/restore/staged_restore.h"

#include <system_error>

#include "store/fault/error.h"
#include "store/fs/error_kinds.h"
#include "store/fs/whole_paths.h"
#include "store/tree/remove_tree.h"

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

platform::FileIdentity identity_or_throw(FileSystem& fs, const fs::path& path) {
    auto identity = fs.identity(path, false);
    if (!identity) {
        throw fs::filesystem_error("cannot read", path, identity.error());
    }
    return *identity;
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

StagedRestore::StagedRestore(FileSystem& fs, const fs::path& data_folder,
                             const DataFolderUse::Wait& wait)
    : StagedRestore(fs, data_folder, fs::path(), wait) {}

StagedRestore::StagedRestore(FileSystem& fs, const fs::path& data_folder, const fs::path& part,
                             const DataFolderUse::Wait& wait)
    : fs_(fs),
      data_folder_(without_trailing_separator(data_folder)),
      part_(part),
      target_(part.empty() ? data_folder_ : data_folder_ / part) {
    const RestoreNames names(target_);
    restoring_ = names.restoring;
    restored_ = names.restored;
    previous_ = names.previous;
    make_folders(fs_, data_folder_.parent_path());
    claim_ = FileLock::try_take(fs_, RestoreNames(data_folder_).lock);
    if (!claim_) {
        throw Error(fault::RestoreRunning{data_folder_});
    }
    use_ = std::make_unique<DataFolderUse>(fs_, data_folder_, DataFolderUse::Kind::replacing, wait);
    // Ours now: what an earlier restore left under these names is brought to its end
    // first, as a start of the program would.
    const Recovery earlier = recover_claimed(fs_, data_folder_);
    if (earlier.kind == Recovery::Kind::unclear) {
        throw Error(fault::CutOffRestore{earlier.situation, earlier.path, earlier.other});
    }
    if (!earlier.not_in_journal.empty()) {
        throw Error(fault::CutOffRestore{
            CutOffSituation::not_left_by_a_restore, earlier.not_in_journal.front(), {}});
    }
    for (const fs::path& name : {restoring_, restored_, previous_}) {
        if (something_at(fs_, name)) {
            throw Error(fault::EarlierNotRemoved{name});
        }
    }
    try {
        journal_.emplace(fs_, data_folder_, part_);
        make_folders(fs_, restoring_);
        journal_->record_copy(identity_or_throw(fs_, restoring_));
    } catch (...) {
        abandon();
        throw;
    }
}

void StagedRestore::replace_file_with_swap(const fs::path& name, std::string content) {
    file_name_ = name;
    file_content_ = std::move(content);
}

StagedRestore::~StagedRestore() {
    // While the data folder is set aside, or the copy in its place short of the swap's end,
    // the copy may be all the user has there: then everything stays, the journal too, for
    // the next start.
    if (!swapped_ && !set_aside_ && !copy_in_place_) {
        abandon();
    }
}

void StagedRestore::abandon() noexcept {
    remove_tree(fs_, restoring_);
    remove_tree(fs_, restored_);
    if (!staged_file_.empty()) {
        remove_tree(fs_, staged_file_);
    }
    journal_.reset();
    // What could not be removed stays known for the program's, for the next start.
    if (!maybe_at(fs_, restoring_) && !maybe_at(fs_, restored_) &&
        (staged_file_.empty() || !maybe_at(fs_, staged_file_))) {
        remove_restore_journal(fs_, data_folder_);
    }
}

void StagedRestore::stage_file() {
    const fs::path staged = RestoreNames(data_folder_ / file_name_).restored;
    if (something_at(fs_, staged)) {
        throw Error(fault::EarlierNotRemoved{staged});
    }
    // Named before it is made: whatever stands there from now on is this restore's.
    journal_->record_file_name(file_name_);
    staged_file_ = staged;
    auto folder = fs_.open_folder(data_folder_, false);
    if (!folder) {
        throw fs::filesystem_error("cannot open folder", data_folder_, folder.error());
    }
    // The bits of the file it replaces: the browser keeps its own files to itself.
    std::optional<std::uint32_t> bits;
    if (const auto info = fs_.status(data_folder_ / file_name_, false); info && info->regular) {
        bits = info->bits;
    }
    auto made = fs_.create_file(**folder, staged.filename(), Creation::exclusive, bits);
    if (!made) {
        throw fs::filesystem_error("cannot create file", staged, made.error());
    }
    const auto check = [&](const std::error_code& error) {
        if (error) {
            throw fs::filesystem_error("cannot write file", staged, error);
        }
    };
    check(write_all(fs_, *made->file, *file_content_));
    if (bits && !made->has_bits) {
        check(fs_.set_bits(*made->file, *bits));
    }
    check(fs_.flush(*made->file, Flush::complete));
    check(fs_.close(*made->file));
    check(fs_.flush_entries(data_folder_));
    journal_->record_file(identity_or_throw(fs_, staged));
}

void StagedRestore::take_back(const std::error_code& why) {
    if (const std::error_code error = fs_.rename(target_, restored_, false)) {
        // The copy stays in place and the data folder is not as it was: the next start
        // finishes the restore from the journal.
        throw Error(fault::DataFolderNotPutBack{set_aside_ ? previous_ : target_, target_, error});
    }
    copy_in_place_ = false;
    if (set_aside_) {
        if (const std::error_code error = fs_.rename(previous_, target_, false)) {
            throw Error(fault::DataFolderNotPutBack{previous_, restored_, error});
        }
        set_aside_ = false;
    }
    throw fs::filesystem_error("cannot replace file", staged_file_, data_folder_ / file_name_, why);
}

std::unique_ptr<SetAsideDataFolder> StagedRestore::swap_in() {
    const fs::path parent = target_.parent_path();
    rename_or_throw(fs_, restoring_, restored_);
    if (const std::error_code error = fs_.flush_entries(parent)) {
        // Before anything of the data folder moved: it stays as it was.
        throw fs::filesystem_error("cannot write the restored copy to the disk", restored_, error);
    }
    if (file_content_) {
        stage_file();
    }
    const bool had_target = something_at(fs_, target_);
    journal_->record_swap(had_target ? std::optional(identity_or_throw(fs_, target_))
                                     : std::nullopt);
    if (had_target) {
        rename_or_throw(fs_, target_, previous_);
        set_aside_ = true;
    }
    try {
        rename_or_throw(fs_, restored_, target_);
    } catch (...) {
        // Put back exactly what was there. If even that fails, both folders stay whole
        // under their names and the next start sorts them out; nothing is removed.
        if (had_target) {
            if (const std::error_code error = fs_.rename(previous_, target_, false)) {
                throw Error(fault::DataFolderNotPutBack{previous_, restored_, error});
            }
            set_aside_ = false;
        }
        throw;
    }
    if (!staged_file_.empty()) {
        copy_in_place_ = true;
        if (const std::error_code error =
                fs_.rename(staged_file_, data_folder_ / file_name_, true)) {
            take_back(error);
        }
    }
    swapped_ = true;
    if (const std::error_code error = fs_.flush_entries(parent)) {
        keep_set_aside();
        throw Error(
            fault::SwapNotConfirmed{data_folder_, had_target ? previous_ : fs::path(), error});
    }
    // On the disk before any of the old folder goes, so that the next start never puts a
    // part of it back. Unsaid, the old folder stays whole for the next start to remove.
    bool removable = true;
    try {
        journal_->record_swap_done();
    } catch (...) {
        removable = false;
    }
    journal_.reset();
    if (part_.empty()) {
        use_.reset();  // backups may read the new data folder now
    }
    return std::unique_ptr<SetAsideDataFolder>(new SetAsideDataFolder(
        fs_, data_folder_, previous_, std::move(claim_), std::move(use_), removable));
}

void StagedRestore::keep_set_aside() noexcept {
    // The swap may not be on the disk: the data folder from before is never removed, neither
    // now nor by the next start, which names it instead. Where the journal cannot say so, it
    // goes, and the folder is then one no journal names: left as it is, and named too.
    try {
        journal_->record_kept();
        journal_.reset();
    } catch (...) {
        journal_.reset();
        remove_restore_journal(fs_, data_folder_);
    }
}

SetAsideDataFolder::SetAsideDataFolder(FileSystem& fs, fs::path data_folder, fs::path previous,
                                       std::unique_ptr<FileLock> claim,
                                       std::unique_ptr<DataFolderUse> use, bool removable)
    : fs_(fs),
      data_folder_(std::move(data_folder)),
      previous_(std::move(previous)),
      claim_(std::move(claim)),
      use_(std::move(use)),
      removable_(removable) {}

SetAsideDataFolder::~SetAsideDataFolder() = default;

fs::path SetAsideDataFolder::remove(std::stop_token stop) {
    if (!removable_) {
        return maybe_at(fs_, previous_) ? previous_ : fs::path();
    }
    remove_tree(fs_, previous_, stop);
    if (maybe_at(fs_, previous_)) {
        return previous_;  // the journal stays, so the next start knows it for ours
    }
    remove_restore_journal(fs_, data_folder_);
    return {};
}

namespace {

// What stands under a name: nothing, a folder (with its identity), or something else.
struct Standing {
    bool there = false;
    std::optional<platform::FileIdentity> folder;

    bool is(const std::optional<platform::FileIdentity>& identity) const {
        return identity && folder == identity;
    }
};

Standing standing_at(FileSystem& fs, const fs::path& path) {
    const auto info = fs.status(path, false);
    if (!info) {
        if (says_gone(info.error())) {
            return {};
        }
        throw fs::filesystem_error("cannot read", path, info.error());
    }
    if (info->kind != EntryKind::folder) {
        return {true, std::nullopt};
    }
    return {true, identity_or_throw(fs, path)};
}

bool is_empty_folder(FileSystem& fs, const fs::path& path) {
    const auto folder = fs.open_folder(path, false);
    if (!folder) {
        return false;
    }
    const auto entries = fs.list(**folder);
    return entries && entries->empty();
}

// recover_restore's work, once the restore of `data_folder` is claimed and no one reads it.
Recovery recover_claimed(FileSystem& fs, const fs::path& data_folder) {
    const std::optional<JournalFacts> journal = read_restore_journal(fs, data_folder);
    const JournalFacts facts = journal && journal->ours ? *journal : JournalFacts{};
    // What the restore replaced: the data folder, or the part of it the journal names.
    const fs::path folder = facts.part ? data_folder / *facts.part : data_folder;
    const auto [restoring, restored, previous, lock] = RestoreNames(folder);
    Recovery outcome;
    if (facts.part) {
        // A whole restore's names beside the data folder are then none of this one's.
        const RestoreNames whole(data_folder);
        for (const fs::path& name : {whole.restoring, whole.restored, whole.previous}) {
            if (maybe_at(fs, name)) {
                outcome.not_in_journal.push_back(name);
            }
        }
    }
    // The journal goes only once all it names that is to go is gone: a folder removed in
    // part must still be known for the program's at the next start.
    bool removed_all = true;
    const auto remove_ours = [&](const fs::path& path) {
        remove_tree(fs, path);
        removed_all = removed_all && !maybe_at(fs, path);
    };
    // The copy being made: ours when the journal names it, or when it was made just before
    // the journal could (then it is still empty).
    const Standing copying = standing_at(fs, restoring);
    const bool copying_ours =
        copying.is(facts.copy) ||
        (copying.folder && facts.ours && !facts.copy && is_empty_folder(fs, restoring));
    if (copying_ours) {
        remove_ours(restoring);
    } else if (copying.there) {
        outcome.not_in_journal.push_back(restoring);
    }
    const Standing copy = standing_at(fs, restored);
    const bool copy_ours = copy.is(facts.copy);
    if (copy.there && !copy_ours) {
        outcome.not_in_journal.push_back(restored);
    }
    const Standing old = standing_at(fs, previous);
    const bool old_ours = old.is(facts.previous);
    if (old.there && !old_ours) {
        outcome.not_in_journal.push_back(previous);
    }
    if (journal && !journal->ours) {
        outcome.not_in_journal.push_back(restore_journal_path(data_folder));
    }
    // The file a restore of a part puts in place with its swap, written beside it.
    // Ours when the journal names it; named but not yet made whole (its identity is not
    // in the journal), whatever stands there is, as the restore made sure the name was free.
    const fs::path staged_file =
        facts.file_name.empty() ? fs::path() : RestoreNames(data_folder / facts.file_name).restored;
    bool file_ours = false;
    if (!staged_file.empty()) {
        const auto info = fs.status(staged_file, false);
        if (!info && !says_gone(info.error())) {
            throw fs::filesystem_error("cannot read", staged_file, info.error());
        }
        const auto identity =
            info ? fs.identity(staged_file, false) : Result<platform::FileIdentity>(info.error());
        file_ours = info && info->kind == EntryKind::file &&
                    (facts.file ? identity && *identity == *facts.file : !facts.swap_begun);
        if (info && !file_ours) {
            outcome.not_in_journal.push_back(staged_file);
        }
    }
    const Standing current = standing_at(fs, folder);
    const auto unclear = [&](CutOffSituation situation, const fs::path& path,
                             const fs::path& other = {}) {
        // The journal stays: once the user has moved what is in the way, the next start
        // can still tell what is the program's.
        outcome.kind = Recovery::Kind::unclear;
        outcome.situation = situation;
        outcome.path = path;
        outcome.other = other;
        return outcome;
    };
    const auto settled = [&](Recovery::Kind kind) {
        if (file_ours) {
            if (kind == Recovery::Kind::finished || kind == Recovery::Kind::tidied) {
                // The part is the copy now: the file that goes with it follows.
                if (fs.rename(staged_file, data_folder / facts.file_name, true)) {
                    return unclear(CutOffSituation::copy_not_put_in_place, staged_file);
                }
                fs.flush_entries(data_folder);
            } else {
                remove_ours(staged_file);
            }
        }
        outcome.kind = kind;
        if (journal && journal->ours && removed_all) {
            remove_restore_journal(fs, data_folder);
        }
        return outcome;
    };

    if (copy_ours && (!facts.swap_begun || current.is(facts.previous))) {
        // Cut off before the data folder was set aside: it is as it was.
        remove_ours(restored);
        return settled(Recovery::Kind::undone);
    }
    if (copy_ours && !current.there) {
        // Cut off between the renames: the copy is complete, so finish.
        if (fs.rename(restored, folder, false)) {
            return unclear(CutOffSituation::copy_not_put_in_place, restored);
        }
        fs.flush_entries(folder.parent_path());
        if (old_ours && facts.kept) {
            return unclear(CutOffSituation::swap_not_confirmed, previous);
        }
        if (old_ours) {
            remove_ours(previous);
        }
        return settled(Recovery::Kind::finished);
    }
    if (copy_ours) {
        // Something made a new data folder in between (the browser, started before this
        // program): which one the user wants cannot be told, so nothing is removed.
        return old_ours ? unclear(CutOffSituation::new_data_folder_since, previous, restored)
                        : unclear(CutOffSituation::copy_not_put_in_place, restored);
    }
    if (old_ours && facts.swap_done && !current.is(facts.copy)) {
        // The restore was done and the old folder's removal may have begun: never put a
        // part of it back, and never remove what may be all the user has of it.
        return unclear(CutOffSituation::replaced_folder_left, previous);
    }
    if (old_ours && facts.kept) {
        // The swap was not confirmed on the disk: what it set aside is the user's to remove.
        return unclear(CutOffSituation::swap_not_confirmed, previous);
    }
    if (old_ours && current.is(facts.copy)) {
        // After the swap: only the old folder was left to remove.
        remove_ours(previous);
        return settled(facts.swap_done || !file_ours ? Recovery::Kind::tidied
                                                     : Recovery::Kind::finished);
    }
    if (old_ours && !current.there) {
        // The data folder was set aside and nothing took its place: put it back.
        if (fs.rename(previous, folder, false)) {
            return unclear(CutOffSituation::data_folder_not_put_back, previous);
        }
        return settled(Recovery::Kind::undone);
    }
    if (old_ours) {
        return unclear(CutOffSituation::data_folder_not_put_back, previous);
    }
    if (file_ours && facts.swap_begun && current.is(facts.copy)) {
        // A part that was not there before is in place; only its file was left to put.
        return settled(Recovery::Kind::finished);
    }
    return settled(copying_ours ? Recovery::Kind::undone : Recovery::Kind::none);
}

}  // namespace

std::vector<fs::path> restore_work_folders(const fs::path& data_folder) {
    const RestoreNames names(without_trailing_separator(data_folder));
    return {names.restoring, names.restored, names.previous};
}

bool cut_off_restore_left(FileSystem& fs, const fs::path& data_folder) noexcept {
    try {
        const fs::path folder = without_trailing_separator(data_folder);
        const RestoreNames names(folder);
        for (const fs::path& path :
             {names.restoring, names.restored, names.previous, restore_journal_path(folder)}) {
            if (something_at(fs, path)) {
                return true;
            }
        }
    } catch (...) {
        return true;  // cannot tell: as if there were one
    }
    return false;
}

Recovery recover_restore(FileSystem& fs, const fs::path& data_folder) {
    const fs::path folder = without_trailing_separator(data_folder);
    const RestoreNames names(folder);
    // A restore of a part leaves its folders inside the data folder, and its journal beside
    // it, written before any of them is made.
    // A claim's file alone is also a leftover: of a restore cut off just after it claimed
    // the folder, or of a backup cut off while it read it.
    if (!something_at(fs, names.restoring) && !something_at(fs, names.restored) &&
        !something_at(fs, names.previous) && !something_at(fs, names.lock) &&
        !something_at(fs, restore_journal_path(folder)) &&
        !something_at(fs, data_folder_use_path(folder))) {
        return Recovery{};
    }
    const auto claim = FileLock::try_take(fs, names.lock);
    if (!claim) {
        return Recovery{};  // a restore is running in another program
    }
    const auto use = DataFolderUse::try_take(fs, folder, DataFolderUse::Kind::replacing);
    if (!use) {
        return Recovery{};  // backups read the data folder now; the next start sees to it
    }
    return recover_claimed(fs, folder);
}

}  // namespace larkspan::store
