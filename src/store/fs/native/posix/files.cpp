#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/posix/posix_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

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

Result<std::unique_ptr<File>> adopt(int fd) {
    if (fd < 0) {
        return last_error();
    }
    return std::unique_ptr<File>(std::make_unique<PosixFile>(fd));
}

Result<std::size_t> size_or_error(ssize_t n) {
    if (n < 0) {
        return last_error();
    }
    return static_cast<std::size_t>(n);
}

std::error_code result_of(int status) {
    return status == 0 ? std::error_code() : last_error();
}

}  // namespace

Result<std::unique_ptr<File>> NativeFileSystem::open_file(const Folder& folder,
                                                          const fs::path& name) {
    // O_NONBLOCK keeps a named pipe from hanging the open; only regular files are read.
    return adopt(openat(fd_of(folder), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

Result<NewFile> NativeFileSystem::create_file(const Folder& folder, const fs::path& name,
                                              Creation how, std::optional<std::uint32_t> bits) {
    // Where the mask lets the new file take its bits at once, that saves a call per file;
    // otherwise it starts private and gets its bits once written.
    const mode_t mode = bits ? static_cast<mode_t>(*bits) : 0666;
    const bool exact = bits && how == Creation::exclusive && (mode & ~mode_t{0777}) == 0 &&
                       (mode & creation_mask()) == 0;
    // O_NONBLOCK keeps a named pipe from hanging the open (no reader: ENXIO at once); for a
    // regular file it changes nothing.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    switch (how) {
        case Creation::exclusive:
            flags |= O_EXCL;
            break;
        case Creation::replace:
            flags |= O_TRUNC | O_NOFOLLOW | O_NONBLOCK;
            break;
        case Creation::append:
            flags |= O_APPEND | O_NOCTTY | O_NONBLOCK;
            break;
    }
    auto file = adopt(openat(fd_of(folder), name.c_str(), flags, exact || !bits ? mode : 0600));
    if (!file) {
        return file.error();
    }
    return NewFile{std::move(*file), exact};
}

Result<std::size_t> NativeFileSystem::read(File& file, std::span<char> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd_of(file), buffer.data(), buffer.size());
        if (n >= 0 || errno != EINTR) {
            return size_or_error(n);
        }
    }
}

Result<std::size_t> NativeFileSystem::write(File& file, std::span<const char> bytes) {
    for (;;) {
        const ssize_t n = ::write(fd_of(file), bytes.data(), bytes.size());
        if (n >= 0 || errno != EINTR) {
            return size_or_error(n);
        }
    }
}

Result<std::size_t> NativeFileSystem::copy_range(File& from, File& to, std::size_t length) {
    for (;;) {
        const ssize_t n = copy_file_range(fd_of(from), nullptr, fd_of(to), nullptr, length, 0);
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EPERM) {
            // Not offered between these two files; the offsets stand where they were.
            return std::make_error_code(std::errc::function_not_supported);
        }
        if (errno != EINTR) {
            return last_error();
        }
    }
}

Result<std::vector<DataRange>> NativeFileSystem::data_ranges(File& file) {
    const int fd = fd_of(file);
    const off_t here = lseek(fd, 0, SEEK_CUR);
    if (here < 0) {
        return last_error();
    }
    std::vector<DataRange> ranges;
    std::error_code error;
    off_t at = 0;
    for (;;) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) {  // ENXIO: no data from `at` to the end
                error = errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS
                            ? std::make_error_code(std::errc::function_not_supported)
                            : last_error();
            }
            break;
        }
        const off_t hole = lseek(fd, data, SEEK_HOLE);
        if (hole < 0) {
            error = last_error();
            break;
        }
        if (hole <= data) {
            break;  // the file was cut short meanwhile
        }
        ranges.push_back(
            {static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole - data)});
        at = hole;
    }
    if (lseek(fd, here, SEEK_SET) < 0 && !error) {
        error = last_error();
    }
    if (error) {
        return error;
    }
    return ranges;
}

std::error_code NativeFileSystem::seek(File& file, std::uint64_t offset) {
    return result_of(lseek(fd_of(file), static_cast<off_t>(offset), SEEK_SET) < 0 ? -1 : 0);
}

std::error_code NativeFileSystem::set_size(File& file, std::uint64_t size) {
    for (;;) {
        if (ftruncate(fd_of(file), static_cast<off_t>(size)) == 0) {
            return {};
        }
        if (errno != EINTR) {
            return last_error();
        }
    }
}

std::error_code NativeFileSystem::set_times(File& file, const FileTimes& times) {
    const timespec both[2] = {{static_cast<time_t>(times.accessed.seconds),
                               static_cast<long>(times.accessed.nanoseconds)},
                              {static_cast<time_t>(times.modified.seconds),
                               static_cast<long>(times.modified.nanoseconds)}};
    return result_of(futimens(fd_of(file), both));
}

std::error_code NativeFileSystem::set_bits(File& file, std::uint32_t bits) {
    return result_of(fchmod(fd_of(file), static_cast<mode_t>(bits)));
}

std::error_code NativeFileSystem::set_bits(const Folder& folder, std::uint32_t bits) {
    return result_of(fchmod(fd_of(folder), static_cast<mode_t>(bits)));
}

std::error_code NativeFileSystem::flush(File& file, Flush how) {
    if (how == Flush::begin) {
        // Starts the file's way to the disk now, while the next files are copied; the
        // flush of the whole file system at the end then has little left to wait for.
        return result_of(sync_file_range(fd_of(file), 0, 0, SYNC_FILE_RANGE_WRITE));
    }
    return result_of(fsync(fd_of(file)));
}

std::error_code NativeFileSystem::close(File& file) {
    // Closed whatever the outcome; an interrupted close has closed too.
    if (::close(static_cast<PosixFile&>(file).fd.release()) != 0 && errno != EINTR) {
        return last_error();
    }
    return {};
}

}  // namespace larkspan::store::native
