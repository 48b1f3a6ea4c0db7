/*
 * Opens folders as descriptors, lists them and turns stat results into FileInfo. Opening by handle
 * and then naming entries relative to it keeps later calls on the same folder even if its path is
 * renamed. Links take a second look: the first stat or the listing shows the link, and
 * is_folder_at follows it to learn whether it leads to a folder.
 */
#include <sys/stat.h>

#include <memory>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

Result<std::unique_ptr<Folder>> adopt(int fd) {
    if (fd < 0) {
        return last_error();
    }
    return std::unique_ptr<Folder>(std::make_unique<PosixFolder>(fd));
}

// Flags 0 follow links to their end. A dangling link, or any other failure, gives false, so such a
// link is treated as a file.
bool is_folder_at(int dir_fd, const char* name) {
    struct stat info {};
    return fstatat(dir_fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// Sets the kind only for folders and leaves the default otherwise; a link to a folder can't be
// told from `info` alone, so the caller has to settle that.
FileInfo info_of(const struct stat& info) {
    FileInfo result;
    if (S_ISDIR(info.st_mode)) {
        result.kind = EntryKind::folder;
    }
    result.regular = S_ISREG(info.st_mode);
    result.size = static_cast<std::uint64_t>(info.st_size);
    result.times.accessed = {info.st_atim.tv_sec, static_cast<std::uint32_t>(info.st_atim.tv_nsec)};
    result.times.modified = {info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
    result.bits = info.st_mode & 07777;
    result.links = static_cast<std::uint32_t>(info.st_nlink);
    // Blocks of 512 bytes, whatever the file system's own.
    const auto on_disk = static_cast<std::uint64_t>(info.st_blocks) * 512;
    // Set only for a regular file that takes less room than its size, as a sparse one does: size
    // 1,048,576 with 8 blocks gives 4096. A 100-byte file in 8 blocks leaves it unset.
    if (result.regular && on_disk < result.size) {
        result.allocated = on_disk;
    }
    return result;
}

// The kind of the listed entry `name` of `fd`, asking the disk only where the listing's
// own type field cannot say whether it is a folder.
EntryKind kind_of(int fd, const dirent& item) {
    switch (item.d_type) {
        case DT_DIR:
            return EntryKind::folder;
        case DT_LNK:
            return is_folder_at(fd, item.d_name) ? EntryKind::folder_link : EntryKind::file;
        case DT_UNKNOWN: {
            struct stat info {};
            // Some file systems don't fill in the type. An entry that can't be examined, perhaps
            // removed since it was read, is listed as a file and doesn't fail the whole listing.
            if (fstatat(fd, item.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                return EntryKind::file;
            }
            if (S_ISDIR(info.st_mode)) {
                return EntryKind::folder;
            }
            return S_ISLNK(info.st_mode) && is_folder_at(fd, item.d_name) ? EntryKind::folder_link
                                                                          : EntryKind::file;
        }
        default:
            return EntryKind::file;
    }
}

}  // namespace

Result<std::unique_ptr<Folder>> NativeFileSystem::open_folder(const fs::path& path,
                                                              bool follow_link) {
    return adopt(open_long(path, folder_flags | (follow_link ? 0 : O_NOFOLLOW)));
}

Result<std::unique_ptr<Folder>> NativeFileSystem::open_folder(const Folder& parent,
                                                              const fs::path& name) {
    // A link under `name` makes the open fail, so going down a tree by handle doesn't leave it
    // through a link.
    return adopt(openat(fd_of(parent), name.c_str(), folder_flags | O_NOFOLLOW));
}

Result<std::unique_ptr<Folder>> NativeFileSystem::open_parent(const Folder& folder) {
    // Asks the system for the parent of the open folder itself, which can differ from cutting the
    // last part off a path that went through a link.
    return adopt(openat(fd_of(folder), "..", folder_flags));
}

Result<std::vector<Entry>> NativeFileSystem::list(const Folder& folder) {
    const auto& posix = static_cast<const PosixFolder&>(folder);
    if (posix.dir == nullptr) {
        // On success the stream takes over the descriptor, which from then on must not be closed
        // separately. It stays usable for the lookups in kind_of.
        posix.dir = fdopendir(posix.fd);
        if (posix.dir == nullptr) {
            return last_error();
        }
    } else {
        // An earlier listing left the stream at its end; without this the next would come back
        // empty.
        rewinddir(posix.dir);
    }
    std::vector<Entry> entries;
    for (;;) {
        errno = 0;  // readdir's end and its failure differ only by errno
        const dirent* item = readdir(posix.dir);
        if (item == nullptr) {
            if (errno != 0) {
                return last_error();  // a listing cut short is no listing
            }
            return entries;
        }
        const char* name = item->d_name;
        // Drops just "." and "..", which would lead a walk back to itself or upwards. Names such
        // as ".config" and "..." stay.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        entries.push_back({fs::path(name), kind_of(posix.fd, *item), std::nullopt});
    }
}

Result<FileInfo> NativeFileSystem::status(const Folder& folder, const fs::path& name,
                                          bool follow_link) {
    struct stat info {};
    if (fstatat(fd_of(folder), name.c_str(), &info, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return last_error();
    }
    return info_of(info);
}

Result<FileInfo> NativeFileSystem::status(const fs::path& path, bool follow_link) {
    const PathAt at(path);
    struct stat info {};
    if (!at.ok() ||
        fstatat(at.folder(), at.name(), &info, follow_link ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        return last_error();
    }
    FileInfo result = info_of(info);
    // Can hold only when the link wasn't followed, since a followed stat describes the target.
    // This path form alone reports folder_link; the form by folder handle leaves the default kind
    // for a link.
    if (S_ISLNK(info.st_mode) && is_folder_at(at.folder(), at.name())) {
        result.kind = EntryKind::folder_link;
    }
    return result;
}

Result<FileInfo> NativeFileSystem::status(const File& file) {
    struct stat info {};
    if (fstat(fd_of(file), &info) != 0) {
        return last_error();
    }
    return info_of(info);
}

}  // namespace larkspan::store::native
