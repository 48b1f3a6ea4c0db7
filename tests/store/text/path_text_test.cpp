#include "store/text/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace larkspan::store {
namespace {

bool valid_utf8_boundaries(const std::string& text) {
    // No character cut: every lead byte is followed by exactly its continuation bytes.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead & 0xC0) == 0x80 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(DisplayPath, ShortPathsInFullLongOnesByStartAndEnd) {
    EXPECT_EQ(shortened("C:\\Backups", 240), "C:\\Backups");
    const std::string start = "/home/user/";
    const std::string end = "/Default/Cookies";
    const std::string long_path = start + std::string(5000, 'x') + end;
    const std::string shown = shortened(long_path, 240);
    EXPECT_LE(shown.size(), 243u);
    EXPECT_EQ(shown.rfind(start, 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
    EXPECT_NE(shown.find("..."), std::string::npos);
}

TEST(DisplayPath, NeverCutsACharacter) {
    // Two-, three- and four-byte characters at every offset around the cuts.
    for (const std::string unit : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        for (std::size_t pad = 0; pad < 4; ++pad) {
            std::string text(pad, 'a');
            while (text.size() < 1000) {
                text += unit;
            }
            SCOPED_TRACE(unit + " after " + std::to_string(pad));
            EXPECT_TRUE(valid_utf8_boundaries(shortened(text, 100)));
        }
    }
}

TEST(PathText, OnlyANameThatReadsBackIsExactText) {
    const std::filesystem::path valid = u8"Jos\u00e9/\U0001F600";
    EXPECT_EQ(exact_utf8(valid), "Jos\xc3\xa9/\xf0\x9f\x98\x80");
    EXPECT_EQ(utf8(valid), "Jos\xc3\xa9/\xf0\x9f\x98\x80");
    // What each system allows in a name and UTF-8 cannot hold: shown, never written exactly.
#ifdef _WIN32
    const std::filesystem::path odd = std::wstring{L'a', wchar_t(0xDC00)};
    const std::string shown = "a\xef\xbf\xbd";
#else
    const std::filesystem::path odd = "a\xed\xa0\x80";  // a surrogate's code, as bytes
    const std::string shown = "a\xed\xa0\x80";
#endif
    EXPECT_EQ(exact_utf8(odd), std::nullopt);
    EXPECT_EQ(utf8(odd), shown);
    EXPECT_EQ(display_path(odd), shown);
}

}  // namespace
}  // namespace larkspan::store
