#include "platform/windows/handle.h"
#include "store/fs/native/native_calls.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

using platform::Handle;

namespace {

std::error_code named_result(BOOL done) {
    return done ? std::error_code() : last_error_named();
}

// Deletes the file at `path` (long form), whose attributes are `attributes`. A read-only
// file must lose the attribute first; it belongs to the file, not the name, so where other
// names link to the same file (an earlier backup's) it is given back to them.
std::error_code delete_file(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return named_result(DeleteFileW(path.c_str()));
    }
    const Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    const bool shared =
        file.valid() && GetFileInformationByHandle(file.get(), &info) && info.nNumberOfLinks > 1;
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!DeleteFileW(path.c_str())) {
        const std::error_code error = last_error();
        if (shared) {
            SetFileAttributesW(path.c_str(), attributes);  // still here: as it was
        }
        return error;
    }
    if (shared) {
        FILE_BASIC_INFO basic{};  // times left at 0: unchanged
        basic.FileAttributes = info.dwFileAttributes & copied_attributes;
        SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
    }
    return {};
}

}  // namespace

std::error_code NativeFileSystem::make_folder(const Folder& parent, const fs::path& name) {
    return named_result(CreateDirectoryW(join(path_of(parent), name).c_str(), nullptr));
}

std::error_code NativeFileSystem::make_folder(const fs::path& path) {
    return named_result(CreateDirectoryW(long_form(path).c_str(), nullptr));
}

std::error_code NativeFileSystem::remove(const Folder& folder, const Entry& entry) {
    const std::wstring path = join(path_of(folder), entry.name);
    const DWORD attributes = entry.info ? entry.info->bits : GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return last_error();
    }
    if (entry.kind == EntryKind::file) {
        return delete_file(path, attributes);
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return named_result(RemoveDirectoryW(path.c_str()));  // a link to a folder goes as a link
}

std::error_code NativeFileSystem::link(const Folder& from, const Folder& to, const fs::path& name) {
    return named_result(CreateHardLinkW(join(path_of(to), name).c_str(),
                                        join(path_of(from), name).c_str(), nullptr));
}

std::error_code NativeFileSystem::rename(const fs::path& from, const fs::path& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return named_result(MoveFileExW(long_form(from).c_str(), long_form(to).c_str(), flags));
}

}  // namespace larkspan::store::native
