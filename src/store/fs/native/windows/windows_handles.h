#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "store/fs/file_system.h"

// The Windows forms of the store's handles, and the helpers every Windows call shares.
// Every call goes through the wide API with the "\\?\" prefix, so paths longer than
// MAX_PATH (260 characters) work without the system's long-path setting. Internal to the
// native file system.
namespace larkspan::store::native {

// A folder is its long path: the system reaches what is in it by path anyway, and no
// handle is held open for it.
struct WindowsFolder final : Folder {
    explicit WindowsFolder(std::wstring long_path) : path(std::move(long_path)) {}
    std::wstring path;
};

struct WindowsFile final : File {
    explicit WindowsFile(HANDLE file) : handle(file) {}
    ~WindowsFile() override {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    HANDLE handle;
};

inline const std::wstring& path_of(const Folder& folder) {
    return static_cast<const WindowsFolder&>(folder).path;
}

inline HANDLE handle_of(const File& file) {
    return static_cast<const WindowsFile&>(file).handle;
}

// The error GetLastError holds now.
inline std::error_code last_error() {
    const DWORD error = GetLastError();
    return {static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE),
            std::system_category()};
}

// The same, with the system's "that name is taken" codes as the portable one.
inline std::error_code last_error_named() {
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return std::make_error_code(std::errc::file_exists);
    }
    return last_error();
}

// The attributes a copy carries over (and a removal gives back to other links);
// FILE_ATTRIBUTE_READONLY is Windows' permission bit.
constexpr DWORD copied_attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The absolute, normalised form of `path` with the extended-length prefix.
std::wstring long_form(const std::filesystem::path& path);

// `name` in the folder at `folder` (long form).
std::wstring join(const std::wstring& folder, const std::filesystem::path& name);

// A file time (100 ns units since 1601) as seconds and nanoseconds, and back.
FileTime file_time(const FILETIME& time);
LARGE_INTEGER large_time(const FileTime& time);

}  // namespace larkspan::store::native
