// winioctl.h needs the types windows.h declares.
#include <windows.h>

#include <winioctl.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "store/fs/native/native_calls.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

Result<std::unique_ptr<File>> adopt(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) {
        return last_error_named();
    }
    return std::unique_ptr<File>(std::make_unique<WindowsFile>(file));
}

std::error_code done_or_error(BOOL done) {
    return done ? std::error_code() : last_error();
}

// At most what one call moves.
DWORD clamp(std::size_t size) {
    return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

}  // namespace

Result<std::unique_ptr<File>> NativeFileSystem::open_file(const Folder& folder,
                                                          const fs::path& name) {
    // Opening follows a link to its target, whose content and times are read.
    return adopt(CreateFileW(join(path_of(folder), name).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

Result<NewFile> NativeFileSystem::create_file(const Folder& folder, const fs::path& name,
                                              Creation how, std::optional<std::uint32_t> bits) {
    if (how == Creation::append) {
        // Appending only: the system puts every write at the end, whole, whoever else
        // appends; others may read, append and rename over it meanwhile.
        auto file = adopt(CreateFileW(join(path_of(folder), name).c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            return file.error();
        }
        return NewFile{std::move(*file), false};
    }
    // Created writable, with the hidden and system bits an existing file may carry (which
    // replacing it insists on); the read-only bit comes with set_bits, at the end.
    const DWORD attributes = bits ? *bits & ~FILE_ATTRIBUTE_READONLY : 0;
    auto file = adopt(CreateFileW(
        join(path_of(folder), name).c_str(), GENERIC_WRITE, 0, nullptr,
        how == Creation::exclusive ? CREATE_NEW : CREATE_ALWAYS,
        (attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_SEQUENTIAL_SCAN,
        nullptr));
    if (!file) {
        return file.error();
    }
    return NewFile{std::move(*file), false};
}

Result<std::size_t> NativeFileSystem::read(File& file, std::span<char> buffer) {
    DWORD read = 0;
    if (!ReadFile(handle_of(file), buffer.data(), clamp(buffer.size()), &read, nullptr)) {
        return last_error();
    }
    return std::size_t{read};
}

Result<std::size_t> NativeFileSystem::write(File& file, std::span<const char> bytes) {
    DWORD written = 0;
    if (!WriteFile(handle_of(file), bytes.data(), clamp(bytes.size()), &written, nullptr)) {
        return last_error();
    }
    return std::size_t{written};
}

Result<std::size_t> NativeFileSystem::copy_range(File&, File&, std::size_t) {
    // No call copies between two open files here: read() and write() do.
    return std::make_error_code(std::errc::function_not_supported);
}

Result<std::vector<DataRange>> NativeFileSystem::data_ranges(File& file) {
    const HANDLE handle = handle_of(file);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) {
        return last_error();
    }
    std::vector<DataRange> ranges;
    FILE_ALLOCATED_RANGE_BUFFER asked{};
    asked.FileOffset.QuadPart = 0;
    asked.Length = size;
    std::vector<FILE_ALLOCATED_RANGE_BUFFER> found(64);
    while (asked.Length.QuadPart > 0) {
        DWORD got = 0;
        const BOOL whole = DeviceIoControl(
            handle, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, found.data(),
            static_cast<DWORD>(found.size() * sizeof found[0]), &got, nullptr);
        if (!whole && GetLastError() != ERROR_MORE_DATA) {
            return last_error();  // a file system without holes says it does not know the call
        }
        const std::size_t count = got / sizeof found[0];
        for (std::size_t i = 0; i < count; ++i) {
            ranges.push_back({static_cast<std::uint64_t>(found[i].FileOffset.QuadPart),
                              static_cast<std::uint64_t>(found[i].Length.QuadPart)});
        }
        if (whole || count == 0) {
            break;
        }
        // More than fitted: asked again from the end of the last one told.
        const LONGLONG next =
            found[count - 1].FileOffset.QuadPart + found[count - 1].Length.QuadPart;
        asked.FileOffset.QuadPart = next;
        asked.Length.QuadPart = size.QuadPart - next;
    }
    return ranges;
}

std::error_code NativeFileSystem::seek(File& file, std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return done_or_error(SetFilePointerEx(handle_of(file), to, nullptr, FILE_BEGIN));
}

std::error_code NativeFileSystem::set_size(File& file, std::uint64_t size) {
    const HANDLE handle = handle_of(file);
    // Without it, the bytes the file gains would be written out as zeros.
    DWORD returned = 0;
    if (!DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr)) {
        return last_error();
    }
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return done_or_error(SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end));
}

std::error_code NativeFileSystem::set_times(File& file, const FileTimes& times) {
    FILE_BASIC_INFO basic{};  // attributes left at 0: unchanged
    basic.LastAccessTime = large_time(times.accessed);
    basic.LastWriteTime = large_time(times.modified);
    return done_or_error(
        SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic));
}

std::error_code NativeFileSystem::set_bits(File& file, std::uint32_t bits) {
    FILE_BASIC_INFO basic{};  // times left at 0: unchanged
    // FILE_ATTRIBUTE_NORMAL stands for "no attributes".
    basic.FileAttributes = bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL;
    return done_or_error(
        SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic));
}

std::error_code NativeFileSystem::set_bits(const Folder& folder, std::uint32_t bits) {
    return done_or_error(
        SetFileAttributesW(path_of(folder).c_str(), bits != 0 ? bits : FILE_ATTRIBUTE_NORMAL));
}

std::error_code NativeFileSystem::flush(File& file, Flush) {
    // No cheaper way to start the writing only: each file is on the disk when this returns,
    // and flush_file_system has nothing left to do.
    return done_or_error(FlushFileBuffers(handle_of(file)));
}

std::error_code NativeFileSystem::close(File& file) {
    auto& windows = static_cast<WindowsFile&>(file);
    const HANDLE handle = std::exchange(windows.handle, INVALID_HANDLE_VALUE);
    return done_or_error(CloseHandle(handle));
}

}  // namespace larkspan::store::native
