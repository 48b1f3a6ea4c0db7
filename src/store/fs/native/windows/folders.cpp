#include <memory>

#include "platform/windows/handle.h"
#include "store/fs/native/native_calls.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

using platform::FindHandle;
using platform::Handle;

namespace {

// The folder at `long_path`, when a folder stands there; a link to one only when
// `follow_link`.
Result<std::unique_ptr<Folder>> folder_at(std::wstring long_path, bool follow_link) {
    const DWORD attributes = GetFileAttributesW(long_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return last_error();
    }
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (link && !follow_link)) {
        return std::error_code(ERROR_DIRECTORY, std::system_category());
    }
    return std::unique_ptr<Folder>(std::make_unique<WindowsFolder>(std::move(long_path)));
}

EntryKind kind_of(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return EntryKind::file;
    }
    // Symbolic links and junctions to folders are listed but never entered.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? EntryKind::folder_link
                                                            : EntryKind::folder;
}

std::uint64_t combine(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// What a listing or a look at a name tells, a link taken as itself.
template <class Data>
FileInfo info_of(const Data& data) {
    FileInfo info;
    info.kind = kind_of(data.dwFileAttributes);
    info.regular =
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    info.size = combine(data.nFileSizeHigh, data.nFileSizeLow);
    info.times = {file_time(data.ftLastAccessTime), file_time(data.ftLastWriteTime)};
    info.bits = data.dwFileAttributes & copied_attributes;
    return info;
}

// Whether `attributes` are those of a sparse file, which may take less room than its size.
bool sparse(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_SPARSE_FILE) != 0 &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Sets what `info` (of a sparse file) takes on the disk, where less than its size.
void note_allocated(FileInfo& info, std::uint64_t on_disk) {
    if (on_disk < info.size) {
        info.allocated = on_disk;
    }
}

// What the open `file` is: a file with content only on a disk.
Result<FileInfo> info_through(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION data{};
    if (!GetFileInformationByHandle(file, &data)) {
        return last_error();
    }
    FileInfo info = info_of(data);
    info.regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                   GetFileType(file) == FILE_TYPE_DISK;
    info.links = data.nNumberOfLinks;
    FILE_STANDARD_INFO standard{};
    if (info.regular && sparse(data.dwFileAttributes) &&
        GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard)) {
        note_allocated(info, static_cast<std::uint64_t>(standard.AllocationSize.QuadPart));
    }
    return info;
}

Result<FileInfo> status_at(const std::wstring& long_path, bool follow_link) {
    if (!follow_link) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(long_path.c_str(), GetFileExInfoStandard, &data)) {
            return last_error();
        }
        FileInfo info = info_of(data);
        if (sparse(data.dwFileAttributes)) {
            DWORD high = 0;
            const DWORD low = GetCompressedFileSizeW(long_path.c_str(), &high);
            if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR) {
                note_allocated(info, combine(high, low));
            }
        }
        return info;
    }
    const Handle file(CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return last_error();
    }
    return info_through(file.get());
}

}  // namespace

Result<std::unique_ptr<Folder>> NativeFileSystem::open_folder(const fs::path& path,
                                                              bool follow_link) {
    return folder_at(long_form(path), follow_link);
}

Result<std::unique_ptr<Folder>> NativeFileSystem::open_folder(const Folder& parent,
                                                              const fs::path& name) {
    return folder_at(join(path_of(parent), name), false);
}

Result<std::unique_ptr<Folder>> NativeFileSystem::open_parent(const Folder& folder) {
    const std::wstring& path = path_of(folder);
    const auto last = path.find_last_of(L'\\');
    if (last == std::wstring::npos || last < 7) {  // nothing above "\\?\C:\"
        return std::error_code(ERROR_PATH_NOT_FOUND, std::system_category());
    }
    std::wstring parent = path.substr(0, last);
    if (parent.back() == L':') {
        parent += L'\\';  // a drive's root
    }
    return folder_at(std::move(parent), true);
}

Result<std::vector<Entry>> NativeFileSystem::list(const Folder& folder) {
    const std::wstring& path = path_of(folder);
    WIN32_FIND_DATAW data{};
    const FindHandle find(FindFirstFileExW(join(path, L"*").c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH));
    std::vector<Entry> entries;
    if (!find.valid()) {
        // An empty drive root lists nothing at all, not even "." and "..".
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return entries;
        }
        return last_error();
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        Entry entry{fs::path(name), kind_of(data.dwFileAttributes), std::nullopt};
        // A link's listing shows the link, not the file a copy reads; nor does it tell
        // what a sparse file takes on the disk.
        if (entry.kind == EntryKind::file &&
            (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
            !sparse(data.dwFileAttributes)) {
            entry.info = info_of(data);
        }
        entries.push_back(std::move(entry));
    } while (FindNextFileW(find.get(), &data));
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        return last_error();  // a listing cut short is no listing
    }
    return entries;
}

Result<FileInfo> NativeFileSystem::status(const Folder& folder, const fs::path& name,
                                          bool follow_link) {
    return status_at(join(path_of(folder), name), follow_link);
}

Result<FileInfo> NativeFileSystem::status(const fs::path& path, bool follow_link) {
    return status_at(long_form(path), follow_link);
}

Result<FileInfo> NativeFileSystem::status(const File& file) {
    return info_through(handle_of(file));
}

}  // namespace larkspan::store::native
