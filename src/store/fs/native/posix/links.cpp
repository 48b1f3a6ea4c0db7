/*
 * Reads and makes symbolic links, and tells which file a path names. Link calls run relative to an
 * open folder's descriptor. The identity goes through PathAt, which also serves paths too long for
 * one call.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

Result<FolderLink> NativeFileSystem::read_link(const Folder& folder, const fs::path& name) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlinkat(fd_of(folder), name.c_str(), target.data(), target.size());
        if (n < 0) {
            return last_error();
        }
        // A full buffer may hold a cut target, as readlinkat gives no error for that: 256 bytes in
        // the first buffer are read again with 512.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return FolderLink{fs::path(target), FolderLink::Kind::symbolic};
        }
        target.resize(target.size() * 2);  // it may have been cut short
    }
}

std::error_code NativeFileSystem::make_link(const Folder& folder, const fs::path& name,
                                            const FolderLink& link) {
    // A junction's absolute target makes an equal symbolic link here.
    if (symlinkat(link.target.c_str(), fd_of(folder), name.c_str()) != 0) {
        return last_error();
    }
    return {};
}

Result<platform::FileIdentity> NativeFileSystem::identity(const fs::path& path, bool follow_link) {
    const PathAt at(path);
    struct stat info {};
    // Without an opened parent, folder() would fall back to the current folder, so ok() is tested
    // first.
    if (!at.ok() ||
        fstatat(at.folder(), at.name(), &info, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return last_error();
    }
    return platform::FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                  static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace larkspan::store::native
