// Names as 16-bit units in WTF-8: every name, lone surrogates included, is written and read
// back exactly; a valid name is written as UTF-8; nothing else reads as a name.
#include "store/text/wtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace larkspan::store {
namespace {

std::string wtf8(std::u16string_view units) {
    std::string text;
    append_wtf8(text, units);
    return text;
}

TEST(Wtf8, WritesEveryNameAndReadsItBackExactly) {
    const struct {
        const char* what;
        std::u16string units;
        std::string bytes;
    } cases[] = {
        {"ASCII", u"Local State", "Local State"},
        {"two and three bytes", u"\u00e9t\u00e9 \u4e2d", "\xc3\xa9t\xc3\xa9 \xe4\xb8\xad"},
        {"a pair, four bytes", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"a lone lead", std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xed\xa0\x80"
         "b"},
        {"a lone trail", std::u16string{char16_t(0xDFFF)}, "\xed\xbf\xbf"},
        {"a trail before a lead", std::u16string{char16_t(0xDC00), char16_t(0xD83D)},
         "\xed\xb0\x80\xed\xa0\xbd"},
        {"a lead at the end, after a pair",
         std::u16string{char16_t(0xD83D), char16_t(0xDE00), char16_t(0xD83D)},
         "\xf0\x9f\x98\x80\xed\xa0\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wtf8(c.units), c.bytes);
        EXPECT_EQ(from_wtf8<char16_t>(c.bytes), c.units);
    }
}

TEST(Wtf8, TextToShowIsUtf8WithEachLoneSurrogateReplaced) {
    const struct {
        const char* what;
        std::u16string units;
        std::string bytes;
    } cases[] = {
        {"a pair", u"a\U0001F600", "a\xf0\x9f\x98\x80"},
        {"a lone lead", std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xef\xbf\xbd"
         "b"},
        {"a lone trail, then a lead at the end", std::u16string{char16_t(0xDFFF), char16_t(0xD83D)},
         "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        append_utf8(text, std::u16string_view(c.units));
        EXPECT_EQ(text, c.bytes);
        EXPECT_TRUE(is_utf8(text));
    }
}

TEST(Wtf8, ReadsNothingThatIsNotWtf8) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a byte that starts nothing", "a\x80"},
        {"a byte no sequence starts with", "\xf8\x88\x80\x80\x80"},
        {"cut short", "\xe4\xb8"},
        {"a sequence broken off", "\xe4\x41\xad"},
        {"two bytes where one does", "\xc1\xbf"},
        {"three where two do", "\xe0\x9f\xbf"},
        {"four where three do", "\xf0\x8f\xbf\xbf"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
        {"a pair written apart", "\xed\xa0\xbd\xed\xb8\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(from_wtf8<char16_t>(c.bytes), std::nullopt);
    }
}

}  // namespace
}  // namespace larkspan::store
