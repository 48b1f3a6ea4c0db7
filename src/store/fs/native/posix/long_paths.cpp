/*
 * Opens paths too long for one call by walking them in pieces. Each piece but the last ends before
 * a slash and becomes the folder the next one starts from. PathAt uses this walk for a long path's
 * parent and keeps the last name apart.
 */
#include <fcntl.h>

#include <climits>
#include <string>

#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

using platform::FileDescriptor;

int open_long(const fs::path& path, int flags) {
    const std::string& text = path.native();
    const int fd = openat(AT_FDCWD, text.c_str(), flags);
    if (fd >= 0 || errno != ENAMETOOLONG) {
        return fd;
    }
    constexpr std::size_t piece_limit = PATH_MAX - 1;
    FileDescriptor base;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.size();
        if (end - start > piece_limit) {
            end = text.rfind('/', start + piece_limit);
            if (end == std::string::npos || end <= start) {
                errno = ENAMETOOLONG;  // a single name longer than any path
                return -1;
            }
        }
        const std::string piece = text.substr(start, end - start);
        const int at = base.valid() ? base.get() : AT_FDCWD;
        if (end == text.size()) {
            return openat(at, piece.c_str(), flags);
        }
        const int next = openat(at, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            return -1;
        }
        // The old base is closed only now, as next was opened relative to it.
        base = FileDescriptor(next);
        start = end;
        // A piece starting with a slash would be absolute, and openat would ignore base.
        while (start < text.size() && text[start] == '/') {
            ++start;
        }
        // Only slashes followed the cut: the folder in base is opened again, this time with the
        // caller's flags.
        if (start == text.size()) {
            return openat(base.get(), ".", flags);
        }
    }
}

PathAt::PathAt(const fs::path& path) {
    if (path.native().size() < PATH_MAX) {
        name_ = path.native();
        return;
    }
    const fs::path parent = path.parent_path();
    parent_ = FileDescriptor(open_long(parent, O_PATH | O_DIRECTORY | O_CLOEXEC));
    ok_ = parent_.valid();
    name_ = path.filename().native();
}

}  // namespace larkspan::store::native
