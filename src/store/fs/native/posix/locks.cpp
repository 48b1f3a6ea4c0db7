#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <memory>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

struct PosixLock final : Lock {
    fs::path path;
    LockKind kind = LockKind::exclusive;
    platform::FileDescriptor fd;  // the system lets the claim go when it is closed
};

}  // namespace

Result<std::unique_ptr<Lock>> NativeFileSystem::lock(const fs::path& path, LockKind kind) {
    for (;;) {
        auto held = std::make_unique<PosixLock>();
        held->path = path;
        held->kind = kind;
        held->fd = platform::FileDescriptor(
            open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!held->fd.valid()) {
            return last_error();
        }
        const int how = kind == LockKind::exclusive ? LOCK_EX : LOCK_SH;
        if (flock(held->fd.get(), how | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                return std::unique_ptr<Lock>();
            }
            return last_error();
        }
        // A holder lets go by removing the file: one opened just before that is locked
        // in vain, as the next taker makes and locks a new file. Only the file still
        // standing under the name counts.
        struct stat mine {};
        if (fstat(held->fd.get(), &mine) != 0) {
            return last_error();
        }
        struct stat named {};
        if (stat(path.c_str(), &named) != 0) {
            if (errno != ENOENT) {
                return last_error();
            }
        } else if (mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            return std::unique_ptr<Lock>(std::move(held));
        }
    }
}

std::error_code NativeFileSystem::unlock(Lock& lock) {
    auto& held = static_cast<PosixLock&>(lock);
    // Removed only while held alone, so no one takes a file about to go. A shared holder
    // asks to hold it alone first; where others share it, it leaves the file to the last.
    if (held.kind == LockKind::shared && flock(held.fd.get(), LOCK_EX | LOCK_NB) != 0) {
        held.fd.reset();
        return {};
    }
    const int status = unlink(held.path.c_str());
    const std::error_code error = status == 0 ? std::error_code() : last_error();
    held.fd.reset();
    return error;
}

}  // namespace larkspan::store::native
