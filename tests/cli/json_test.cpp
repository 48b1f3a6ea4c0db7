#include "cli/json.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/json_reader.h"
#include "support/time_zone.h"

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
        const std::string written = json::text({{"name", text}});
        const auto back = test::parse_json(written);
        ASSERT_TRUE(back) << written;
        EXPECT_EQ((*back)["name"].string(), text);
    }
}

TEST(Json, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A Linux file name may hold any bytes; the output must stay valid JSON.
    const std::string names[] = {"caf\xE9", "\xC3", "\xED\xA0\x80 surrogate", "\xF5\x80\x80\x80"};
    for (const auto& name : names) {
        const std::string written = json::text({{"name", name}});
        const auto back = test::parse_json(written);
        ASSERT_TRUE(back) << written;
        EXPECT_NE((*back)["name"].string().find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST(Json, MomentsAreLocalTimesWithTheOffsetOfTheirMoment) {
    using namespace std::chrono;
    const sys_days night = 2026y / 11 / 1;
    {
        const test::ScopedTimeZone east("XST-5:30");
        EXPECT_EQ(json::local_time(night), "2026-11-01T05:30:00+05:30");
    }
#ifndef _WIN32
    // The Windows C runtime does not follow the clock-change rules of a zone given so.
    // New York, the night its clocks went back from 02:00 EDT to 01:00 EST.
    const test::ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(json::local_time(night + 5h + 30min), "2026-11-01T01:30:00-04:00");
    EXPECT_EQ(json::local_time(night + 6h + 10min), "2026-11-01T01:10:00-05:00");
    EXPECT_EQ(json::local_time(sys_days{2026y / 7 / 1} + 3h + 59min + 59s),
              "2026-06-30T23:59:59-04:00");
#endif
}

}  // namespace
}  // namespace larkspan::cli
