#include "store/fs/native/windows/windows_handles.h"

namespace larkspan::store::native {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t ticks_per_second = 10'000'000;

}  // namespace

std::wstring long_form(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    std::wstring text = absolute.lexically_normal().wstring();
    for (auto& c : text) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (text.rfind(L"\\\\?\\", 0) == 0) {
        return text;
    }
    while (text.size() > 3 && text.back() == L'\\') {
        text.pop_back();
    }
    if (text.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + text.substr(2);
    }
    return L"\\\\?\\" + text;
}

std::wstring join(const std::wstring& folder, const fs::path& name) {
    std::wstring result = folder;
    if (!result.empty() && result.back() != L'\\') {
        result += L'\\';
    }
    result += name.native();
    return result;
}

FileTime file_time(const FILETIME& time) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return {static_cast<std::int64_t>(ticks / ticks_per_second),
            static_cast<std::uint32_t>(ticks % ticks_per_second * 100)};
}

LARGE_INTEGER large_time(const FileTime& time) {
    LARGE_INTEGER result{};
    result.QuadPart = static_cast<LONGLONG>(
        static_cast<std::uint64_t>(time.seconds) * ticks_per_second + time.nanoseconds / 100);
    return result;
}

}  // namespace larkspan::store::native
