// winioctl.h needs the types windows.h declares.
#include <windows.h>

#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/windows/handle.h"
#include "store/fs/native/native_calls.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

using platform::Handle;

namespace {

// The reparse data of a symbolic link or a junction, as the system lays it out (the
// driver kit's REPARSE_DATA_BUFFER, which not every SDK declares).
struct LinkHeader {
    ULONG tag;
    USHORT data_length;
    USHORT reserved;
    USHORT substitute_offset;
    USHORT substitute_length;
    USHORT print_offset;
    USHORT print_length;
};
constexpr std::size_t symbolic_names_at = sizeof(LinkHeader) + sizeof(ULONG);  // after its flags
constexpr std::size_t junction_names_at = sizeof(LinkHeader);
constexpr DWORD unprivileged_link = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
const std::wstring nt_prefix = L"\\??\\";

std::wstring name_at(const std::vector<char>& data, std::size_t names_at, USHORT offset,
                     USHORT length) {
    std::wstring name(length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), data.data() + names_at + offset, length);
    return name;
}

// The entry at `path` (long form), a link opened as itself unless `follow_link`.
Handle open_entry(const std::wstring& path, DWORD access, bool follow_link) {
    return Handle(CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr));
}

// The link at `path` (long form), opened as itself.
Handle open_link(const std::wstring& path, DWORD access) {
    return open_entry(path, access, false);
}

// Turns the empty folder at `path` into a junction to the absolute `target`.
std::error_code make_junction(const std::wstring& path, const fs::path& target) {
    std::wstring substitute = target.native();
    if (substitute.rfind(L"\\\\?\\", 0) == 0) {
        substitute = substitute.substr(4);
    }
    const std::wstring print = substitute;
    substitute = nt_prefix + substitute;
    const std::size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    std::vector<char> data(junction_names_at + names, '\0');
    LinkHeader header{};
    header.tag = IO_REPARSE_TAG_MOUNT_POINT;
    header.data_length = static_cast<USHORT>(data.size() - 8);
    header.substitute_offset = 0;
    header.substitute_length = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
    header.print_offset = static_cast<USHORT>(header.substitute_length + sizeof(wchar_t));
    header.print_length = static_cast<USHORT>(print.size() * sizeof(wchar_t));
    std::memcpy(data.data(), &header, sizeof header);
    std::memcpy(data.data() + junction_names_at, substitute.c_str(), header.substitute_length);
    std::memcpy(data.data() + junction_names_at + header.print_offset, print.c_str(),
                header.print_length);
    if (!CreateDirectoryW(path.c_str(), nullptr)) {
        return last_error_named();
    }
    const Handle folder = open_link(path, GENERIC_WRITE);
    DWORD returned = 0;
    if (!folder.valid() ||
        !DeviceIoControl(folder.get(), FSCTL_SET_REPARSE_POINT, data.data(),
                         static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr)) {
        const std::error_code error = last_error();
        RemoveDirectoryW(path.c_str());
        return error;
    }
    return {};
}

}  // namespace

Result<FolderLink> NativeFileSystem::read_link(const Folder& folder, const fs::path& name) {
    const Handle link = open_link(join(path_of(folder), name), FILE_READ_ATTRIBUTES);
    if (!link.valid()) {
        return last_error();
    }
    std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!DeviceIoControl(link.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &got, nullptr)) {
        return last_error();
    }
    LinkHeader header{};
    std::memcpy(&header, data.data(), sizeof header);
    const bool symbolic = header.tag == IO_REPARSE_TAG_SYMLINK;
    if (!symbolic && header.tag != IO_REPARSE_TAG_MOUNT_POINT) {
        // Some other kind of stand-in (a cloud file, a deduplicated one): no link to keep.
        return std::error_code(ERROR_NOT_A_REPARSE_POINT, std::system_category());
    }
    const std::size_t names_at = symbolic ? symbolic_names_at : junction_names_at;
    std::wstring target = name_at(data, names_at, header.print_offset, header.print_length);
    if (target.empty()) {
        target = name_at(data, names_at, header.substitute_offset, header.substitute_length);
        if (target.rfind(nt_prefix, 0) == 0) {
            target = target.substr(nt_prefix.size());
        }
    }
    // A relative target is kept as written, relative to the link's folder.
    return FolderLink{fs::path(target),
                      symbolic ? FolderLink::Kind::symbolic : FolderLink::Kind::junction};
}

std::error_code NativeFileSystem::make_link(const Folder& folder, const fs::path& name,
                                            const FolderLink& link) {
    const std::wstring path = join(path_of(folder), name);
    if (link.kind == FolderLink::Kind::junction) {
        return make_junction(path, link.target);
    }
    if (CreateSymbolicLinkW(path.c_str(), link.target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged_link)) {
        return {};
    }
    const DWORD why = GetLastError();
    const std::error_code refused = last_error_named();
    // Without the right to make symbolic links (or a system that does not know the flag
    // that asks for none), a junction leads to the same folder.
    if (link.target.is_absolute() &&
        (why == ERROR_PRIVILEGE_NOT_HELD || why == ERROR_INVALID_PARAMETER)) {
        return make_junction(path, link.target);
    }
    return refused;
}

Result<platform::FileIdentity> NativeFileSystem::identity(const fs::path& path, bool follow_link) {
    const Handle entry = open_entry(long_form(path), 0, follow_link);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry.valid() || !GetFileInformationByHandle(entry.get(), &info)) {
        return last_error();
    }
    return platform::FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace larkspan::store::native
