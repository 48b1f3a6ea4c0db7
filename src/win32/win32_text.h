#pragma once

#include <string>
#include <string_view>

namespace larkspan::win32 {

// Texts between the core (UTF-8) and the Win32 API (UTF-16), never through a code page.
// A malformed sequence becomes U+FFFD, so a text is always shown rather than lost.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace larkspan::win32
