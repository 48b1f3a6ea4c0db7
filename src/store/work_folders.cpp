#include "store/work_folders.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/local_time.h"
#include "store/backup_name.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

const fs::path::string_type work_prefix = fs::path(".larkspan-").native();
const fs::path::string_type unfinished_prefix = fs::path(".larkspan-unfinished-").native();
const fs::path::string_type deleting_prefix = fs::path(".larkspan-deleting-").native();
const fs::path::string_type reading_prefix = fs::path(".larkspan-reading-").native();
const fs::path::string_type lock_suffix = fs::path(".lock").native();

fs::path lock_of(const fs::path& folder) {
    return fs::path(folder.native() + lock_suffix);
}

// How many seconds' names a backup tries before it gives up: enough for a few programs
// backing up at once, never an endless wait.
constexpr int name_attempts = 60;

}  // namespace

bool is_work_folder_name(const fs::path& name) {
    return name.native().starts_with(work_prefix);
}

UnfinishedBackup::UnfinishedBackup(const fs::path& backup_root) : root_(backup_root) {
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        name_ = backup_folder_name(platform::local_time_now());
        folder_ = root_ / fs::path(unfinished_prefix + name_.native());
        if (!native::something_at(root_ / name_)) {
            // The claim comes first: whoever holds it owns the folder of that name.
            claim_ = native::FileLock::try_take(lock_of(folder_));
            if (claim_) {
                native::remove_tree(folder_);  // left by a program that ended mid-backup
                std::error_code error;
                if (fs::create_directory(folder_, error)) {
                    return;
                }
                if (error) {
                    throw fs::filesystem_error("cannot create folder", folder_, error);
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
        native::remove_tree(folder_);
    }
}

fs::path UnfinishedBackup::complete() {
    for (int attempt = 0;; ++attempt) {
        const fs::path target = root_ / name_;
        const std::error_code error = native::rename_no_replace(folder_, target);
        if (!error) {
            completed_ = true;
            native::flush_folder_entries(root_);
            claim_.reset();
            return target;
        }
        if (error != std::errc::file_exists || attempt + 1 == name_attempts) {
            throw fs::filesystem_error("cannot complete the backup", folder_, target, error);
        }
        wait_for_next_second();
        name_ = backup_folder_name(platform::local_time_now());
    }
}

namespace {

fs::path reading_lock_of(const fs::path& backup) {
    return backup.parent_path() /
           fs::path(reading_prefix + backup.filename().native() + lock_suffix);
}

}  // namespace

ReadingClaim::ReadingClaim(const fs::path& backup) {
    try {
        claim_ = native::FileLock::try_take(reading_lock_of(backup));
    } catch (const fs::filesystem_error&) {
        // A backup root that cannot be written to: nothing there can be pruned either.
    }
}

ReadingClaim::~ReadingClaim() = default;

bool being_read(const fs::path& backup) noexcept {
    try {
        const fs::path lock = reading_lock_of(backup);
        if (!native::something_at(lock)) {
            return false;
        }
        return native::FileLock::try_take(lock) == nullptr;
    } catch (...) {
        return true;  // cannot tell: taken as read, so nothing is removed on a guess
    }
}

void remove_leftovers(const fs::path& backup_root) noexcept {
    try {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(backup_root, error), end; !error && it != end;
             it.increment(error)) {
            if (is_work_folder_name(it->path().filename())) {
                found.push_back(it->path());
            }
        }
        for (const auto& path : found) {
            const fs::path::string_type name = path.filename().native();
            if (name.starts_with(deleting_prefix)) {
                native::remove_tree(path);
            } else if (name.starts_with(unfinished_prefix) && !name.ends_with(lock_suffix)) {
                try {
                    // Free: its program ended without finishing. Held: still at work.
                    if (const auto claim = native::FileLock::try_take(lock_of(path))) {
                        native::remove_tree(path);
                    }
                } catch (const fs::filesystem_error&) {
                    // No claim to be had here: leave it.
                }
            } else if (name.ends_with(lock_suffix) &&
                       !native::something_at(path.parent_path() /
                                             name.substr(0, name.size() - lock_suffix.size()))) {
                try {
                    native::FileLock::try_take(path);  // taken and dropped: the file goes
                } catch (const fs::filesystem_error&) {
                }
            }
        }
    } catch (...) {
        // Best effort: what stays is never listed, and the next backup tries again.
    }
}

void delete_backup(const fs::path& folder) {
    const fs::path aside =
        folder.parent_path() / fs::path(deleting_prefix + folder.filename().native());
    native::remove_tree(aside);  // an earlier deletion of a folder of that name, cut off
    if (const std::error_code error = native::rename_no_replace(folder, aside)) {
        throw fs::filesystem_error("cannot delete", folder, error);
    }
    native::remove_tree(aside);
}

}  // namespace larkspan::store
