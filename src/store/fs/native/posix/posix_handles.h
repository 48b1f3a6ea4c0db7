#pragma once

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/unix/file_descriptor.h"
#include "store/fs/file_system.h"

// The POSIX forms of the store's handles, and the helpers every POSIX call shares.
// Internal to the native file system.
namespace larkspan::store::native {

// An open folder. Listing turns the descriptor into a directory stream, which then owns
// it; its number stays the same, so relative calls may go on meanwhile.
struct PosixFolder final : Folder {
    explicit PosixFolder(int descriptor) : fd(descriptor) {}
    ~PosixFolder() override {
        if (dir != nullptr) {
            closedir(dir);
        } else {
            ::close(fd);
        }
    }
    int fd;
    mutable DIR* dir = nullptr;  // made by the first listing, from one thread
};

struct PosixFile final : File {
    explicit PosixFile(int descriptor) : fd(descriptor) {}
    platform::FileDescriptor fd;
};

inline int fd_of(const Folder& folder) {
    return static_cast<const PosixFolder&>(folder).fd;
}

inline int fd_of(const File& file) {
    return static_cast<const PosixFile&>(file).fd.get();
}

// The error errno holds now.
inline std::error_code last_error() {
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens `path` however long it is: whole where the system takes it, otherwise piece by
// piece below PATH_MAX, each piece relative to the last, two descriptors at most. A
// negative result leaves the reason in errno.
int open_long(const std::filesystem::path& path, int flags);

// A path as a folder to start from and a name relative to it: the current folder and the
// whole path where the system takes that, otherwise the opened parent and the last name.
class PathAt {
  public:
    explicit PathAt(const std::filesystem::path& path);
    int folder() const { return parent_.valid() ? parent_.get() : AT_FDCWD; }
    const char* name() const { return name_.c_str(); }
    // False when the parent of a long path could not be opened (errno says why).
    bool ok() const { return ok_; }

  private:
    platform::FileDescriptor parent_;
    std::string name_;
    bool ok_ = true;
};

}  // namespace larkspan::store::native
