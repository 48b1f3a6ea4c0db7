/*
 * Answers for the disk behind a folder by opening that folder briefly: fsync makes the one
 * folder's entries durable, syncfs writes out the whole file system holding it, and fstatvfs reads
 * its free space.
 */
#include <fcntl.h>
#include <sys/statvfs.h>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

using platform::FileDescriptor;

std::error_code NativeFileSystem::flush_entries(const fs::path& folder) {
    const FileDescriptor fd(open_long(folder, folder_flags));
    if (!fd.valid() || fsync(fd.get()) != 0) {
        return last_error();
    }
    return {};
}

std::error_code NativeFileSystem::flush_file_system(const fs::path& folder) {
    const FileDescriptor fd(open_long(folder, folder_flags));
    if (!fd.valid() || syncfs(fd.get()) != 0) {
        return last_error();
    }
    return {};
}

Result<std::uintmax_t> NativeFileSystem::free_space(const fs::path& folder) {
    const FileDescriptor fd(open_long(folder, folder_flags));
    struct statvfs info {};
    if (!fd.valid() || fstatvfs(fd.get(), &info) != 0) {
        return last_error();
    }
    // Blocks open to ordinary users, times the fragment size they are counted in: 1000 blocks of
    // 4096 give 4,096,000 bytes. Widening first keeps the product from overflowing a narrower
    // type.
    return static_cast<std::uintmax_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace larkspan::store::native
