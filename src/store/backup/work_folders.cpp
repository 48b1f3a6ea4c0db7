#include "store/backup/work_folders.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/local_time.h"
#include "store/backup/backup_name.h"
#include "store/backup/check_record.h"
#include "store/fault/error.h"
#include "store/fs/error_kinds.h"
#include "store/fs/whole_paths.h"
#include "store/tree/remove_tree.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

const fs::path::string_type work_prefix = fs::path(".larkspan-").native();
const fs::path::string_type unfinished_prefix = fs::path(".larkspan-unfinished-").native();
const fs::path::string_type deleting_prefix = fs::path(".larkspan-deleting-").native();
// A restore's claim keeps the name it has always had; a verify's has one of its own, so a
// refused deletion can say who reads.
const fs::path::string_type reading_prefix = fs::path(".larkspan-reading-").native();
const fs::path::string_type verifying_prefix = fs::path(".larkspan-verifying-").native();
// Held by a deletion from before it holds the readers' claims until the backup is gone.
const fs::path::string_type removing_prefix = fs::path(".larkspan-removing-").native();
const fs::path::string_type lock_suffix = fs::path(".lock").native();

fs::path lock_of(const fs::path& folder) {
    return fs::path(folder.native() + lock_suffix);
}

// How many seconds' names a backup tries before it gives up: enough for a few programs
// backing up at once, never an endless wait.
constexpr int name_attempts = 60;

// Now, to the second, and the backup name its local time gives.
struct NamedMoment {
    std::chrono::sys_seconds moment;
    fs::path name;
};
NamedMoment named_now(std::string_view word) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return {now, backup_folder_name(
                     word, platform::local_time_at(std::chrono::system_clock::to_time_t(now)))};
}

}  // namespace

bool is_work_folder_name(const fs::path& name) {
    return name.native().starts_with(work_prefix);
}

bool is_work_in_progress_name(const fs::path& name) {
    const fs::path::string_type& text = name.native();
    return (text.starts_with(unfinished_prefix) || text.starts_with(deleting_prefix)) &&
           !text.ends_with(lock_suffix);
}

UnfinishedBackup::UnfinishedBackup(FileSystem& fs, const fs::path& backup_root,
                                   std::string_view word)
    : fs_(fs), root_(backup_root), word_(word) {
    // The first things a backup writes into the root: where they are refused, the root is.
    const auto refused = [this](const fs::filesystem_error& failure) {
        if (says_not_writable(failure.code())) {
            throw Error(fault::RootNotWritable{root_, failure.code()});
        }
        throw failure;
    };
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        auto [moment, name] = named_now(word_);
        made_ = moment;
        name_ = std::move(name);
        folder_ = root_ / fs::path(unfinished_prefix + name_.native());
        if (!something_at(fs_, root_ / name_)) {
            // The claim comes first: whoever holds it owns the folder of that name.
            try {
                claim_ = FileLock::try_take(fs_, lock_of(folder_));
            } catch (const fs::filesystem_error& failure) {
                refused(failure);
            }
            if (claim_) {
                remove_tree(fs_, folder_);  // left by a program that ended mid-backup
                const std::error_code error = fs_.make_folder(folder_);
                if (!error) {
                    return;
                }
                if (error != std::errc::file_exists) {
                    refused(fs::filesystem_error("cannot create folder", folder_, error));
                }
                claim_.reset();
            }
        }
        wait_for_next_second();
    }
    throw fs::filesystem_error("cannot claim a name for the backup", root_ / name_,
                               std::make_error_code(std::errc::file_exists));
}

UnfinishedBackup::~UnfinishedBackup() {
    if (!completed_) {
        remove_tree(fs_, folder_);
    }
}

fs::path UnfinishedBackup::complete() {
    for (int attempt = 0;; ++attempt) {
        const fs::path target = root_ / name_;
        const std::error_code error = fs_.rename(folder_, target, false);
        if (!error) {
            completed_ = true;
            claim_.reset();
            if (const std::error_code flushed = fs_.flush_entries(root_)) {
                // The name may not be on the disk: the backup stays, its record saying so,
                // and no later backup links to it.
                try {
                    write_check_record(
                        fs_, target,
                        {CheckRecord::State::unconfirmed, std::chrono::floor<std::chrono::seconds>(
                                                              std::chrono::system_clock::now())});
                } catch (...) {
                    // Then the disk fails to take even that: the failure below is said all the
                    // same.
                }
                throw Error(fault::BackupNotConfirmed{target, flushed});
            }
            return target;
        }
        if (error != std::errc::file_exists || attempt + 1 == name_attempts) {
            throw fs::filesystem_error("cannot complete the backup", folder_, target, error);
        }
        wait_for_next_second();
        name_ = named_now(word_).name;  // its manifest, written, keeps the moment claimed
    }
}

namespace {

constexpr BackupReader every_reader[] = {BackupReader::restore, BackupReader::verify};

fs::path reading_lock_of(const fs::path& backup, BackupReader reader) {
    return backup.parent_path() /
           fs::path((reader == BackupReader::restore ? reading_prefix : verifying_prefix) +
                    backup.filename().native() + lock_suffix);
}

fs::path removal_lock_of(const fs::path& backup) {
    return backup.parent_path() /
           fs::path(removing_prefix + backup.filename().native() + lock_suffix);
}

// Whether a deletion, in this program or another, removes the backup now.
bool being_removed(FileSystem& fs, const fs::path& backup) {
    const fs::path lock = removal_lock_of(backup);
    return something_at(fs, lock) && FileLock::try_take(fs, lock) == nullptr;
}

// The backup, which a deletion removes now: as good as gone.
Error going(const fs::path& backup) {
    return Error(fault::BackupMissing{backup});
}

}  // namespace

ReadingClaim::ReadingClaim(FileSystem& fs, const fs::path& backup, BackupReader reader) {
    try {
        claim_ = FileLock::try_take(fs, reading_lock_of(backup, reader));
        if (!claim_ && being_removed(fs, backup)) {
            throw going(backup);  // held by the deletion, not by another reader
        }
    } catch (const fs::filesystem_error&) {
        // A backup root that cannot be written to: nothing there can be removed either.
    } catch (const Error& error) {
        if (!error.is<fault::NotAFile>()) {
            throw;
        }
        // What stands in the claim's place is no file: no deletion can claim it either.
    }
}

ReadingClaim::~ReadingClaim() = default;

std::optional<BackupReader> reader_of(FileSystem& fs, const fs::path& backup) noexcept {
    try {
        if (being_removed(fs, backup)) {
            return std::nullopt;  // the readers' claims are the deletion's
        }
    } catch (...) {
        return BackupReader::restore;
    }
    for (const BackupReader reader : every_reader) {
        try {
            const fs::path lock = reading_lock_of(backup, reader);
            if (something_at(fs, lock) && FileLock::try_take(fs, lock) == nullptr) {
                return reader;
            }
        } catch (...) {
            return BackupReader::restore;  // cannot tell: taken as read
        }
    }
    return std::nullopt;
}

ReadersHeldOff::ReadersHeldOff(FileSystem& fs, const fs::path& backup) {
    try {
        claims_.push_back(FileLock::try_take(fs, removal_lock_of(backup)));
        if (!claims_.back()) {
            throw going(backup);  // another deletion has it
        }
    } catch (const fs::filesystem_error&) {
        claims_.clear();  // no claim to be had there: none for another deletion either
    } catch (const Error& error) {
        if (!error.is<fault::NotAFile>()) {
            throw;
        }
        claims_.clear();
    }
    for (const BackupReader reader : every_reader) {
        std::unique_ptr<FileLock> claim;
        try {
            claim = FileLock::try_take(fs, reading_lock_of(backup, reader));
        } catch (const std::exception&) {
            continue;  // no claim to be had there, by a reader either
        }
        if (!claim) {
            throw Error(fault::BackupBeingRead{backup, reader});
        }
        claims_.push_back(std::move(claim));
    }
}

ReadersHeldOff::~ReadersHeldOff() = default;

void remove_leftovers(FileSystem& fs, const fs::path& backup_root) noexcept {
    try {
        std::vector<fs::path> found;
        if (const auto root = fs.open_folder(backup_root, true)) {
            if (const auto entries = fs.list(**root)) {
                for (const auto& entry : *entries) {
                    if (is_work_folder_name(entry.name)) {
                        found.push_back(backup_root / entry.name);
                    }
                }
            }
        }
        for (const auto& path : found) {
            const fs::path::string_type name = path.filename().native();
            fs::path recorded;
            if (is_check_record_name(path.filename(), recorded)) {
                try {
                    if (!something_at(fs, backup_root / recorded)) {
                        remove_tree(fs, path);  // of a backup gone, or cut off while written
                    }
                } catch (const std::exception&) {
                    // Cannot tell: kept.
                }
            } else if (name.starts_with(deleting_prefix)) {
                remove_tree(fs, path);
            } else if (name.starts_with(unfinished_prefix) && !name.ends_with(lock_suffix)) {
                try {
                    // Free: its program ended without finishing. Held: still at work.
                    if (const auto claim = FileLock::try_take(fs, lock_of(path))) {
                        remove_tree(fs, path);
                    }
                } catch (const std::exception&) {
                    // No claim to be had here: leave it.
                }
            } else if (name.ends_with(lock_suffix) &&
                       (name.starts_with(reading_prefix) || name.starts_with(verifying_prefix) ||
                        !something_at(fs, path.parent_path() /
                                              name.substr(0, name.size() - lock_suffix.size())))) {
                // A claim whose folder is gone, or a reading claim its reader left on a
                // crash: free ones go, held ones stay.
                try {
                    FileLock::try_take(fs, path);  // taken and dropped: the file goes
                } catch (const std::exception&) {
                }
            }
        }
    } catch (...) {
        // Best effort: what stays is never listed, and the next backup tries again.
    }
}

void delete_backup(FileSystem& fs, const fs::path& folder) {
    const fs::path aside =
        folder.parent_path() / fs::path(deleting_prefix + folder.filename().native());
    remove_tree(fs, aside);  // an earlier deletion of a folder of that name, cut off
    if (const std::error_code error = fs.rename(folder, aside, false)) {
        if (error == std::errc::no_such_file_or_directory) {
            throw Error(fault::BackupMissing{folder});  // another program took it meanwhile
        }
        throw fs::filesystem_error("cannot delete", folder, error);
    }
    remove_check_record(fs, folder);
    if (const auto remains = remove_tree(fs, aside)) {
        throw Error(fault::BackupPartlyRemoved{remains->path, folder, remains->error});
    }
}

}  // namespace larkspan::store
