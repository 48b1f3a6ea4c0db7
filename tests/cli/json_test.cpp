#include "cli/json.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/json_reader.h"

namespace larkspan::cli {
namespace {

TEST(Json, StringsReadBackAsWritten) {
    const std::string texts[] = {
        "Chrome_2025-01-31_08-05-09",
        "quote \" and backslash \\",
        "C:\\Users\\Jos\xC3\xA9\\Chrome_Backups",
        "line\nbreak\ttab\r\x01\x1f",
        "\xF0\x9F\x98\x80 emoji",
    };
    for (const auto& text : texts) {
        const auto back = test::parse_json(json::string(text));
        ASSERT_TRUE(back) << json::string(text);
        EXPECT_EQ(back->string(), text);
    }
}

TEST(Json, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A Linux file name may hold any bytes; the output must stay valid JSON.
    const std::string names[] = {"caf\xE9", "\xC3", "\xED\xA0\x80 surrogate", "\xF5\x80\x80\x80"};
    for (const auto& name : names) {
        const auto back = test::parse_json(json::string(name));
        ASSERT_TRUE(back) << json::string(name);
        EXPECT_NE(back->string().find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST(Json, StampsAreLocalTimesWithTheirOffset) {
    const auto text = json::local_time({2025, 1, 31, 8, 5, 9});
    ASSERT_TRUE(text);
    EXPECT_TRUE(std::regex_match(*text, std::regex(R"(2025-01-31T08:05:09[+-]\d\d:\d\d)")))
        << *text;
    const auto summer = json::local_time({2025, 7, 1, 23, 59, 59});
    ASSERT_TRUE(summer);
    EXPECT_EQ(summer->substr(0, 19), "2025-07-01T23:59:59");
}

}  // namespace
}  // namespace larkspan::cli
