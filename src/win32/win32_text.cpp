/*
 * Converts text between UTF-8 and UTF-16 with two calls to the system: one to measure, one to
 * fill.
 */
#include "win32/win32_text.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

#include "core/texts.h"

namespace larkspan::win32 {

namespace {

// The API counts in int.
int checked_length(std::size_t length) {
    if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error(text::text_too_long);
    }
    return static_cast<int>(length);
}

}  // namespace

// An empty text returns early because the API rejects a length of 0. The length is passed
// explicitly, so no terminator is needed or counted: the two bytes of "é" give needed = 1.
std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length = checked_length(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
    return wide;
}

// The mirror of widen: "é", one unit, gives needed = 2 bytes.
std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int length = checked_length(utf16.size());
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

}  // namespace larkspan::win32
