/*
 * Checks that widen and narrow turn UTF-8 into UTF-16 and back without loss, and that malformed
 * input on either side yields U+FFFD instead of an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "win32/win32_text.h"

namespace larkspan::win32 {
namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
    struct Case {
        std::string utf8;
        std::wstring utf16;
    };
    // The last case gives its length, 10, because a string built from the bare literal would stop
    // at the nul.
    const Case cases[] = {
        {"", L""},
        {"Chrome_2025-01-31_08-05-09 [1.5 MB]", L"Chrome_2025-01-31_08-05-09 [1.5 MB]"},
        {"C:\\Users\\Jos\xc3\xa9\\Chrome_Backups", L"C:\\Users\\Jos\u00e9\\Chrome_Backups"},
        {"\xe6\x97\xa5\xe6\x9c\xac", L"\u65e5\u672c"},
        {"\xf0\x9f\x98\x80 outside the BMP", L"\U0001F600 outside the BMP"},
        {std::string("nul\0inside", 10), std::wstring(L"nul\0inside", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(widen(c.utf8), c.utf16);
        EXPECT_EQ(narrow(c.utf16), c.utf8);
    }
}

TEST(Text, MalformedInputShowsAReplacementCharacter) {
    // The literal is split because the b would otherwise be read as another hex digit of \xff.
    EXPECT_EQ(widen("a\xff"
                    "b"),
              L"a\uFFFD"
              L"b");
    EXPECT_EQ(widen("cut \xe6\x97"), L"cut \uFFFD");
    EXPECT_EQ(narrow(std::wstring(L"lone ") + wchar_t(0xD800)), "lone \xef\xbf\xbd");
}

}  // namespace
}  // namespace larkspan::win32
