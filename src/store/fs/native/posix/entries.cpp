/*
 * Makes, removes, hard-links and renames entries. Calls with a Folder work relative to its
 * descriptor, while those with a path go through PathAt, which must be ok() before its folder and
 * name are used. Failures come back as last_error(), read straight after the failing call while
 * errno still holds.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

std::error_code result_of(int status) {
    return status == 0 ? std::error_code() : last_error();
}

}  // namespace

std::error_code NativeFileSystem::make_folder(const Folder& parent, const fs::path& name) {
    return result_of(mkdirat(fd_of(parent), name.c_str(), 0777));
}

std::error_code NativeFileSystem::make_folder(const fs::path& path) {
    const PathAt at(path);
    // The -1 stands in for a failed mkdirat, so result_of reports the error for a path that could
    // not be resolved.
    return result_of(at.ok() ? mkdirat(at.folder(), at.name(), 0777) : -1);
}

std::error_code NativeFileSystem::remove(const Folder& folder, const Entry& entry) {
    // A link to a folder goes as a link.
    const int flags = entry.kind == EntryKind::folder ? AT_REMOVEDIR : 0;
    return result_of(unlinkat(fd_of(folder), entry.name.c_str(), flags));
}

std::error_code NativeFileSystem::link(const Folder& from, const Folder& to, const fs::path& name) {
    // With flags 0, a symbolic link is hard-linked itself, not the file it points to.
    return result_of(linkat(fd_of(from), name.c_str(), fd_of(to), name.c_str(), 0));
}

std::error_code NativeFileSystem::rename(const fs::path& from, const fs::path& to, bool replace) {
    const PathAt source(from);
    const PathAt target(to);
    if (!source.ok() || !target.ok()) {
        return last_error();
    }
    if (replace) {
        return result_of(renameat(source.folder(), source.name(), target.folder(), target.name()));
    }
    if (renameat2(source.folder(), source.name(), target.folder(), target.name(),
                  RENAME_NOREPLACE) == 0) {
        return {};
    }
    // Only these two mean that the no-replace form isn't offered. Others, such as EEXIST for a
    // taken target, are the real answer and must not reach the plain rename below, which replaces.
    if (errno != EINVAL && errno != ENOSYS) {
        return last_error();
    }
    // A file system without the one-step form: look first, then rename.
    struct stat info {};
    // Doesn't follow links, so even a dangling link counts as a taken name.
    if (fstatat(target.folder(), target.name(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    return result_of(renameat(source.folder(), source.name(), target.folder(), target.name()));
}

}  // namespace larkspan::store::native
