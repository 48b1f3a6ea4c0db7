#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/posix_descriptor.h"
#include "store/native_fs.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

using platform::FileDescriptor;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

[[noreturn]] void throw_error(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

bool is_folder_at(int dir_fd, const char* name, bool follow) {
    struct stat info {};
    return fstatat(dir_fd, name, &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

// Reads every entry but "." and "..", asking the disk only where the listing's own
// type field cannot say whether an entry is a folder. Without `resolve_links`, a link
// is left a file (removal takes links away as they are and need not look behind them).
// `error` is set when the listing broke off before its end.
std::vector<Entry> read_entries(DIR* dir, bool resolve_links, int& error) {
    std::vector<Entry> entries;
    const int fd = dirfd(dir);
    for (;;) {
        errno = 0;  // readdir's end and its failure differ only by errno
        const dirent* item = readdir(dir);
        if (item == nullptr) {
            error = errno;
            break;
        }
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        EntryKind kind = EntryKind::file;
        switch (item->d_type) {
            case DT_DIR:
                kind = EntryKind::folder;
                break;
            case DT_LNK:
                kind = resolve_links && is_folder_at(fd, name, true) ? EntryKind::folder_link
                                                                     : EntryKind::file;
                break;
            case DT_UNKNOWN: {
                struct stat info {};
                if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                    if (S_ISDIR(info.st_mode)) {
                        kind = EntryKind::folder;
                    } else if (resolve_links && S_ISLNK(info.st_mode) &&
                               is_folder_at(fd, name, true)) {
                        kind = EntryKind::folder_link;
                    }
                }
                break;
            }
            default:
                break;
        }
        entries.push_back({fs::path(name), kind});
    }
    return entries;
}

// Opens `path` however long it is: whole where the system takes it, otherwise piece by
// piece below PATH_MAX, each piece relative to the last, two descriptors at most.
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
        base = FileDescriptor(next);
        start = end;
        while (start < text.size() && text[start] == '/') {
            ++start;
        }
        if (start == text.size()) {
            return openat(base.get(), ".", flags);
        }
    }
}

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

DirHandle adopt_folder(int fd) {
    if (fd < 0) {
        return nullptr;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;  // kept for the caller, past close
        close(fd);
        errno = error;
    }
    return DirHandle(dir);
}

DirHandle open_folder(const fs::path& folder, bool follow_link) {
    return adopt_folder(open_long(folder, folder_flags | (follow_link ? 0 : O_NOFOLLOW)));
}

// A failure while copying, and on which side it happened.
struct CopyError {
    int error = 0;
    bool destination = false;
};

// Copies the content of `in` to `out`; the error, if any, and its side.
CopyError copy_content(int in, int out, off_t size) {
    off_t done = 0;
    bool in_kernel = true;
    while (done < size && in_kernel) {
        const ssize_t n =
            copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(size - done), 0);
        if (n > 0) {
            done += n;
        } else if (n == 0) {
            return {};  // the file shrank since it was measured
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                   errno == EPERM) {
            in_kernel = false;  // not offered between these two files: copy through memory
        } else {
            // Either side: a full or vanished destination is what matters, and only the
            // destination reports those.
            const int error = errno;
            const bool destination = error == ENOSPC || error == EDQUOT || error == EROFS ||
                                     error == EFBIG || error == ENOENT || error == ESTALE;
            return {error, destination};
        }
    }
    if (done >= size) {
        return {};
    }
    // The descriptors' offsets stand where copy_file_range left them.
    constexpr std::size_t buffer_size = 256 * 1024;
    const auto buffer = std::make_unique<char[]>(buffer_size);
    for (;;) {
        const ssize_t n = read(in, buffer.get(), buffer_size);
        if (n == 0) {
            return {};
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {errno, false};
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w =
                write(out, buffer.get() + written, static_cast<std::size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return {errno, true};
            }
            written += w;
        }
    }
}

}  // namespace

struct FolderScan::State {
    DirHandle dir;
    std::vector<Entry> entries;
    int error = 0;
};

struct TargetFolder::State {
    // Text, not fs::path: kept for messages only, and cheap to extend however deep.
    fs::path::string_type path;
    FileDescriptor fd;
};

namespace {

// Reads the folder `state.dir` was opened on, or keeps why it could not be opened.
void scan(FolderScan::State& state) {
    if (!state.dir) {
        state.error = errno != 0 ? errno : EIO;
        return;
    }
    state.entries = read_entries(state.dir.get(), true, state.error);
    if (state.error != 0) {
        state.dir.reset();  // a listing cut short is no listing
        state.entries.clear();
    }
}

}  // namespace

FolderScan::FolderScan(const fs::path& folder, bool follow_link)
    : state_(std::make_unique<State>()) {
    state_->dir = open_folder(folder, follow_link);
    scan(*state_);
}

FolderScan::FolderScan(const FolderScan& parent, const fs::path& name)
    : state_(std::make_unique<State>()) {
    state_->dir = adopt_folder(
        openat(dirfd(parent.state().dir.get()), name.c_str(), folder_flags | O_NOFOLLOW));
    scan(*state_);
}

FolderScan::~FolderScan() = default;

bool FolderScan::ok() const {
    return state_->dir != nullptr;
}

std::error_code FolderScan::error() const {
    return {state_->error, std::generic_category()};
}

bool FolderScan::gone() const {
    // Removed, or replaced by a file or a link, since it was listed as a folder.
    return state_->error == ENOENT || state_->error == ENOTDIR || state_->error == ELOOP;
}

const std::vector<Entry>& FolderScan::entries() const {
    return state_->entries;
}

std::optional<std::uintmax_t> FolderScan::file_size(std::size_t index) const {
    struct stat info {};
    if (fstatat(dirfd(state_->dir.get()), state_->entries[index].name.c_str(), &info, 0) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(info.st_size);
}

TargetFolder::TargetFolder(const fs::path& folder) : state_(std::make_unique<State>()) {
    state_->path = folder.native();
    // Usually the folder was just made by its parent's step: open it straight away.
    int fd = open_long(folder, folder_flags);
    if (fd < 0 && errno == ENOENT) {
        make_folders(folder);
        fd = open_long(folder, folder_flags);
    }
    if (fd < 0) {
        throw_error("cannot open folder", folder, errno);
    }
    state_->fd = FileDescriptor(fd);
}

TargetFolder::TargetFolder(const TargetFolder& parent, const fs::path& name)
    : state_(std::make_unique<State>()) {
    state_->path = parent.state().path + '/' + name.native();
    const int fd = openat(parent.state().fd.get(), name.c_str(), folder_flags);
    if (fd < 0) {
        throw_error("cannot open folder", state_->path, errno);
    }
    state_->fd = FileDescriptor(fd);
}

TargetFolder::~TargetFolder() = default;

void TargetFolder::create_subfolder(const fs::path& name) const {
    if (mkdirat(state_->fd.get(), name.c_str(), 0777) == 0) {
        return;
    }
    const int error = errno;
    if (error == EEXIST && is_folder_at(state_->fd.get(), name.c_str(), true)) {
        return;
    }
    throw_error("cannot create folder", fs::path(state_->path) / name,
                error == EEXIST ? ENOTDIR : error);
}

void TargetFolder::remove_file(const fs::path& name) const noexcept {
    unlinkat(state_->fd.get(), name.c_str(), 0);
}

namespace {

// The file-creation mask, read once without changing it (umask() would change it, racing
// other threads); all bits when it cannot be read, so every copy sets its bits itself.
mode_t creation_mask() {
    static const mode_t mask = [] {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("Umask:", 0) == 0) {
                try {
                    return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
                } catch (const std::exception&) {
                    break;
                }
            }
        }
        return mode_t{07777};
    }();
    return mask;
}

}  // namespace

bool repeats_for_every_file(const std::error_code& error) {
    using std::errc;
    for (const errc repeating :
         {errc::no_space_on_device, errc::read_only_file_system, errc::no_such_file_or_directory,
          errc::not_a_directory, errc::no_such_device, errc::no_such_device_or_address,
          errc::io_error}) {
        if (error == repeating) {
            return true;
        }
    }
    return error == std::error_condition(EDQUOT, std::generic_category()) ||
           error == std::error_condition(ESTALE, std::generic_category());
}

namespace {

using native::failed;  // the error_code form, beside the system's numbers here

FileOutcome failed(int error, bool destination) {
    return failed(std::error_code(error, std::generic_category()), destination);
}

// One attempt at copying a file; `with_times` adds the access and modification times.
FileOutcome copy_once(int src_dir, const char* name, int dst_dir, bool with_times, bool flush,
                      const WriteFault& fault) {
    // O_NONBLOCK keeps a named pipe from hanging the open; only regular files are copied.
    const FileDescriptor in(openat(src_dir, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in.valid()) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENXIO) {
            return {FileOutcome::Kind::gone, {}, false};  // gone, or a link that leads nowhere
        }
        return failed(errno, false);
    }
    struct stat info {};
    if (fstat(in.get(), &info) != 0) {
        return failed(errno, false);
    }
    if (!S_ISREG(info.st_mode)) {
        return {FileOutcome::Kind::gone, {}, false};  // a pipe, socket or device: no content
    }
    // Where the mask lets the new file take the source's bits at once, that saves a call
    // per file; otherwise it starts private and gets its bits once written.
    const mode_t mode = info.st_mode & 07777;
    const bool exact = (mode & ~mode_t{0777}) == 0 && (mode & creation_mask()) == 0;
    FileDescriptor out(
        openat(dst_dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exact ? mode : 0600));
    bool set_mode = !exact;
    if (!out.valid() && errno == EEXIST) {
        out = FileDescriptor(openat(dst_dir, name, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
        set_mode = true;
    }
    if (!out.valid()) {
        return failed(errno, true);
    }
    // From here on a failure must not leave a part of the file under its name.
    const auto discard = [&](auto error, bool destination) {
        unlinkat(dst_dir, name, 0);
        return failed(error, destination);
    };
    if (const CopyError error = copy_content(in.get(), out.get(), info.st_size); error.error != 0) {
        return discard(error.error, error.destination);
    }
    if (fault) {
        if (const std::error_code injected = fault()) {
            return discard(injected, true);
        }
    }
    if (flush) {
        // Starts the file's way to the disk now, while the next files are copied; the
        // flush of the whole copy at its end then has little left to wait for.
        sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (set_mode && fchmod(out.get(), mode) != 0) {
        return discard(errno, true);
    }
    if (with_times) {
        const timespec times[2] = {info.st_atim, info.st_mtim};
        if (futimens(out.get(), times) != 0) {
            return discard(errno, true);
        }
    }
    // A write the system held back can still fail when the file is closed.
    if (close(out.release()) != 0 && errno != EINTR) {
        return discard(errno, true);
    }
    return {FileOutcome::Kind::copied, {}, false, static_cast<std::uintmax_t>(info.st_size)};
}

}  // namespace

FileOutcome copy_file_into(const FolderScan& from, std::size_t index, const TargetFolder& to,
                           bool flush, const WriteFault& fault) {
    const int src_dir = dirfd(from.state().dir.get());
    const char* name = from.entries()[index].name.c_str();
    const int dst_dir = to.state().fd.get();
    const FileOutcome first = copy_once(src_dir, name, dst_dir, true, flush, fault);
    if (first.kind != FileOutcome::Kind::failed || first.fatal) {
        return first;
    }
    return copy_once(src_dir, name, dst_dir, false, flush, fault);
}

struct PeerFolder::State {
    FileDescriptor fd;  // O_PATH: only ever the base of names
};

namespace {

constexpr int peer_flags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

// A file system that keeps whole seconds only stores no nanoseconds at all.
bool same_time(const timespec& peer, const timespec& source) {
    return peer.tv_sec == source.tv_sec && (peer.tv_nsec == source.tv_nsec || peer.tv_nsec == 0);
}

}  // namespace

PeerFolder::PeerFolder(const fs::path& folder) : state_(std::make_unique<State>()) {
    state_->fd = FileDescriptor(open_long(folder, peer_flags));
}

PeerFolder::PeerFolder(const PeerFolder& parent, const fs::path& name)
    : state_(std::make_unique<State>()) {
    if (parent.ok()) {
        state_->fd = FileDescriptor(openat(parent.state().fd.get(), name.c_str(), peer_flags));
    }
}

PeerFolder::~PeerFolder() = default;

bool PeerFolder::ok() const {
    return state_->fd.valid();
}

namespace {

// The source entry `index` as the copy reads it (through a link).
bool stat_source(const FolderScan& from, std::size_t index, struct stat& source) {
    return fstatat(dirfd(from.state().dir.get()), from.entries()[index].name.c_str(), &source, 0) ==
           0;
}

// Whether the file `name`, read as `source`, stands unchanged in `peer` (as it stands there).
bool unchanged_as(const struct stat& source, const char* name, const PeerFolder& peer) {
    struct stat earlier {};
    return peer.ok() && fstatat(peer.state().fd.get(), name, &earlier, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(source.st_mode) && S_ISREG(earlier.st_mode) &&
           source.st_size == earlier.st_size &&
           (source.st_mode & 07777) == (earlier.st_mode & 07777) &&
           same_time(earlier.st_mtim, source.st_mtim);
}

}  // namespace

bool unchanged_in(const FolderScan& from, std::size_t index, const PeerFolder& peer) {
    struct stat source {};
    return peer.ok() && stat_source(from, index, source) &&
           unchanged_as(source, from.entries()[index].name.c_str(), peer);
}

std::uintmax_t bytes_to_copy(const FolderScan& from, std::size_t index, const PeerFolder& peer) {
    struct stat source {};
    if (!stat_source(from, index, source) ||
        unchanged_as(source, from.entries()[index].name.c_str(), peer)) {
        return 0;
    }
    return static_cast<std::uintmax_t>(source.st_size);
}

std::optional<std::uintmax_t> link_if_unchanged(const FolderScan& from, std::size_t index,
                                                const PeerFolder& peer, const TargetFolder& to,
                                                const LinkFault& fault) {
    const char* name = from.entries()[index].name.c_str();
    struct stat source {};
    if (!peer.ok() || !stat_source(from, index, source) || !unchanged_as(source, name, peer)) {
        return std::nullopt;
    }
    if (fault && fault()) {
        return std::nullopt;
    }
    if (linkat(peer.state().fd.get(), name, to.state().fd.get(), name, 0) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(source.st_size);
}

void flush_file_system(const fs::path& folder) {
    const FileDescriptor fd(open_long(folder, folder_flags));
    if (!fd.valid()) {
        throw_error("cannot open folder", folder, errno);
    }
    if (syncfs(fd.get()) != 0) {
        throw_error("cannot write the copy to the disk", folder, errno);
    }
}

void flush_folder_entries(const fs::path& folder) noexcept {
    const FileDescriptor fd(open_long(folder, folder_flags));
    if (fd.valid()) {
        fsync(fd.get());
    }
}

std::error_code rename_no_replace(const fs::path& from, const fs::path& to) noexcept {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return std::error_code(errno, std::generic_category());
    }
    // A file system without the one-step form: look first, then rename.
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        return std::error_code(errno, std::generic_category());
    }
    return {};
}

void replace_file_content(const fs::path& file, std::string_view bytes) {
    const fs::path temporary = file.native() + ".new-" + std::to_string(getpid());
    const auto fail = [&temporary](const char* what, int error) {
        unlink(temporary.c_str());
        throw_error(what, temporary, error);
    };
    FileDescriptor out(
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!out.valid()) {
        throw_error("cannot create file", temporary, errno);
    }
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(out.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) {
            fail("cannot write file", errno);
        }
        done += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    if (fsync(out.get()) != 0 || close(out.release()) != 0) {
        fail("cannot write file", errno);
    }
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        fail("cannot replace file", errno);
    }
    flush_folder_entries(file.parent_path().empty() ? fs::path(".") : file.parent_path());
}

struct FileLock::State {
    fs::path path;
    FileDescriptor fd;
};

FileLock::FileLock(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<FileLock> FileLock::try_take(const fs::path& path) {
    for (;;) {
        auto state = std::make_unique<State>();
        state->path = path;
        state->fd =
            FileDescriptor(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!state->fd.valid()) {
            throw_error("cannot create file", path, errno);
        }
        if (flock(state->fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                return nullptr;
            }
            throw_error("cannot lock file", path, errno);
        }
        // A holder lets go by removing the file: one opened just before that is locked
        // in vain, as the next taker makes and locks a new file. Only the file still
        // standing under the name counts.
        struct stat held {};
        if (fstat(state->fd.get(), &held) != 0) {
            throw_error("cannot lock file", path, errno);
        }
        struct stat named {};
        if (stat(path.c_str(), &named) != 0) {
            if (errno != ENOENT) {
                throw_error("cannot lock file", path, errno);
            }
        } else if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return std::unique_ptr<FileLock>(new FileLock(std::move(state)));
        }
    }
}

FileLock::~FileLock() {
    unlink(state_->path.c_str());  // while still held, so no one takes a file about to go
}

void make_folders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw fs::filesystem_error("cannot create folder", folder, error);
    }
}

namespace {

// Removes `folder` itself once it is empty, however long its path.
void remove_empty_folder(const fs::path& folder) {
    if (rmdir(folder.c_str()) == 0 || errno != ENAMETOOLONG) {
        return;
    }
    const FileDescriptor parent(open_long(folder.parent_path(), folder_flags));
    if (parent.valid()) {
        unlinkat(parent.get(), folder.filename().c_str(), AT_REMOVEDIR);
    }
}

// Empties and removes the real folder `top` without recursion (a deep tree must not
// exhaust the stack), with three folders open at most. Each folder is reached from the
// one handled just before it, its parent or its child, so however deep the tree no whole
// path is needed; a whole path is the fallback when that folder could not be opened.
void remove_folder(const fs::path& top) {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct Pending {
        fs::path name;
        std::size_t parent;  // index in `pending`; `none` for the top
        bool emptied;
    };
    std::vector<Pending> pending{{{}, none, false}};
    FileDescriptor cursor;  // the folder at index `cursor_at` of `pending`, open
    std::size_t cursor_at = none;
    const auto path_of = [&pending, &top](std::size_t index) {
        std::vector<const fs::path*> names;
        for (; index != 0; index = pending[index].parent) {
            names.push_back(&pending[index].name);
        }
        fs::path path = top;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            path /= **it;
        }
        return path;
    };
    while (!pending.empty()) {
        const std::size_t at = pending.size() - 1;
        const std::size_t parent = pending[at].parent;
        if (pending[at].emptied) {
            if (at == 0) {
                cursor = FileDescriptor();
                remove_empty_folder(top);
            } else {
                FileDescriptor parent_fd;
                if (cursor_at == parent) {
                    parent_fd = std::move(cursor);
                } else if (cursor_at == at) {
                    parent_fd = FileDescriptor(openat(cursor.get(), "..", folder_flags));
                } else {
                    parent_fd = FileDescriptor(open_long(path_of(parent), folder_flags));
                }
                unlinkat(parent_fd.get(), pending[at].name.c_str(), AT_REMOVEDIR);
                cursor = std::move(parent_fd);
                cursor_at = cursor.valid() ? parent : none;
            }
            pending.pop_back();
            continue;
        }
        pending[at].emptied = true;
        const int fd =
            at != 0 && cursor_at == parent
                ? openat(cursor.get(), pending[at].name.c_str(), folder_flags | O_NOFOLLOW)
                : open_long(path_of(at), folder_flags | O_NOFOLLOW);
        const DirHandle dir = adopt_folder(fd);
        if (!dir) {
            continue;
        }
        const int dir_fd = dirfd(dir.get());
        int list_error = 0;  // what cannot be listed stays, as what cannot be removed does
        for (auto& entry : read_entries(dir.get(), false, list_error)) {
            if (entry.kind == EntryKind::folder) {
                pending.push_back({std::move(entry.name), at, false});
            } else {
                unlinkat(dir_fd, entry.name.c_str(), 0);
            }
        }
        cursor = FileDescriptor(fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
        cursor_at = cursor.valid() ? at : none;
    }
}

}  // namespace

void remove_tree(const fs::path& path) noexcept {
    try {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            return;
        }
        if (!S_ISDIR(info.st_mode)) {
            unlink(path.c_str());
            return;
        }
        remove_folder(path);
    } catch (...) {
        // Removal is best effort by contract: what stays, stays.
    }
}

bool same_component(const fs::path& a, const fs::path& b) {
    return a.native() == b.native();
}

}  // namespace larkspan::store::native
