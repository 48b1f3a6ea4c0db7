#include "store/fs/file_lock.h"

#include "store/fs/whole_paths.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::unique_ptr<FileLock> FileLock::try_take(FileSystem& fs, const fs::path& path, LockKind kind) {
    auto lock = fs.lock(path, kind);
    if (!lock) {
        // A link, a folder or a pipe where the claim's file belongs: said as such, rather
        // than as the system's error about it ("Too many levels of symbolic links").
        require_file_or_nothing(fs, path, false);
        throw fs::filesystem_error("cannot lock file", path, lock.error());
    }
    if (!*lock) {
        return nullptr;
    }
    return std::unique_ptr<FileLock>(new FileLock(fs, std::move(*lock)));
}

FileLock::FileLock(FileSystem& fs, std::unique_ptr<Lock> lock) : fs_(fs), lock_(std::move(lock)) {}

FileLock::~FileLock() {
    fs_.unlock(*lock_);  // what cannot be removed is a stale claim, which anyone may take
}

}  // namespace larkspan::store
