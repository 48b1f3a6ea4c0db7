#include <windows.h>

#include "store/fs/native/system_rules.h"
#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

const SystemCodes& system_codes() {
    constexpr unsigned full = repeats | destination_only;
    constexpr int disk_quota_exceeded = 1295;  // not in every SDK's headers
    static constexpr SystemCode codes[] = {
        {ERROR_DISK_FULL, full},
        {ERROR_HANDLE_DISK_FULL, full},
        {disk_quota_exceeded, full},
        {ERROR_NOT_ENOUGH_QUOTA, full},
        {ERROR_WRITE_PROTECT, full | write_protected},
        {ERROR_PATH_NOT_FOUND, repeats | gone},
        {ERROR_NOT_READY, repeats},
        {ERROR_DEV_NOT_EXIST, repeats},
        {ERROR_BAD_NETPATH, repeats},
        {ERROR_NETNAME_DELETED, repeats},
        {ERROR_UNEXP_NET_ERR, repeats},
        {ERROR_IO_DEVICE, repeats},
        {ERROR_DEVICE_NOT_CONNECTED, repeats},
        {ERROR_FILE_NOT_FOUND, gone},
        {ERROR_DIRECTORY, gone},
        {ERROR_CANT_RESOLVE_FILENAME, gone},
        {ERROR_CANT_ACCESS_FILE, gone},
        // What a scanner, the search indexer or a sync client causes while it holds a
        // file just written (access denied also stands for a folder that refuses, and for
        // a read-only file).
        {ERROR_ACCESS_DENIED, held | denied},
        {ERROR_SHARING_VIOLATION, held},
        {ERROR_LOCK_VIOLATION, held},
        {ERROR_NOT_SUPPORTED, unsupported},
        {ERROR_INVALID_FUNCTION, unsupported},
    };
    static const SystemCodes table{std::system_category(), codes};
    return table;
}

bool open_files_block_changes() {
    return true;
}

bool same_component(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::wstring& x = a.native();
    const std::wstring& y = b.native();
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

std::wstring case_key(const std::filesystem::path& name) {
    // The file system's rules of case (LCMAP_LINGUISTIC_CASING not asked), as NTFS compares.
    const std::wstring& text = name.native();
    if (text.empty()) {
        return text;
    }
    std::wstring key(text.size(), L'\0');
    const int made = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(),
                                   static_cast<int>(text.size()), key.data(),
                                   static_cast<int>(key.size()), nullptr, nullptr, 0);
    if (made <= 0) {
        key = text;
        CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
        return key;
    }
    key.resize(static_cast<std::size_t>(made));
    return key;
}

// The read-only attribute is Windows' one permission bit.
std::uint32_t without_write(std::uint32_t bits) {
    return bits | FILE_ATTRIBUTE_READONLY;
}

std::uint32_t with_owner_write(std::uint32_t bits) {
    return bits & ~std::uint32_t{FILE_ATTRIBUTE_READONLY};
}

bool lets_write(std::uint32_t bits) {
    return (bits & FILE_ATTRIBUTE_READONLY) == 0;
}

std::uint32_t plain_file_bits() {
    return 0;  // no attributes
}

std::uint32_t carried(std::uint32_t bits) {
    return bits & copied_attributes;
}

}  // namespace larkspan::store::native
