/*
 * Converts paths between the prefixed long form and the plain form the shell takes. A path too
 * long for the shell goes through long_name to ask the system for its short name, and plain then
 * strips the prefix again. When that fails, the plain name comes back unshortened.
 */
#include "platform/windows/long_name.h"

#include <windows.h>

namespace larkspan::platform {

namespace fs = std::filesystem;

namespace {

const std::wstring long_prefix = L"\\\\?\\";
const std::wstring long_unc_prefix = L"\\\\?\\UNC\\";

// `name` without the long form's prefix, as the shell takes it.
std::wstring plain(const std::wstring& name) {
    // Tested first because it also begins with long_prefix, which would leave "UNC\server\share"
    // instead of "\\server\share".
    if (name.rfind(long_unc_prefix, 0) == 0) {
        return L"\\\\" + name.substr(long_unc_prefix.size());
    }
    if (name.rfind(long_prefix, 0) == 0) {
        return name.substr(long_prefix.size());
    }
    return name;
}

}  // namespace

std::wstring long_name(const fs::path& path) {
    // Behind the prefix the system takes a name literally, so dots and forward slashes must be
    // resolved beforehand.
    std::wstring text = fs::absolute(path).lexically_normal().wstring();
    for (auto& c : text) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (text.rfind(L"\\\\", 0) == 0) {
        return text.rfind(long_prefix, 0) == 0 ? text : long_unc_prefix + text.substr(2);
    }
    return long_prefix + text;
}

fs::path shell_name(const fs::path& folder) {
    try {
        const std::wstring text = plain(folder.wstring());
        if (text.size() < MAX_PATH) {
            return text;
        }
        const std::wstring name = long_name(folder);
        const DWORD size = GetShortPathNameW(name.c_str(), nullptr, 0);
        if (size == 0) {
            return text;
        }
        std::wstring shorter(size, L'\0');
        const DWORD written = GetShortPathNameW(name.c_str(), shorter.data(), size);
        // The size counts the terminating zero but written does not, so written >= size means the
        // name no longer fitted.
        if (written == 0 || written >= size) {
            return text;
        }
        shorter.resize(written);
        shorter = plain(shorter);
        return shorter.size() < text.size() ? shorter : text;
    } catch (...) {
        return folder;  // the shell says why it cannot open it
    }
}

}  // namespace larkspan::platform
