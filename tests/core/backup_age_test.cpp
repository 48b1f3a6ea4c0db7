#include "core/backup_age.h"

#include <gtest/gtest.h>

#include <string>

#include "core/option_error.h"

namespace larkspan {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(Duration, ReadsNumbersWithUnits) {
    struct Case {
        const char* text;
        seconds expected;
    };
    const Case cases[] = {
        {"20h", 20h},   {"1d", 24h},      {"7d", 7 * 24h}, {"2w", 14 * 24h},      {"90m", 90min},
        {"1d12h", 36h}, {"1h30m", 90min}, {"0d5h", 5h},    {"3650d", 3650 * 24h},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_duration("--if-older-than", c.text), c.expected) << c.text;
    }
}

TEST(Duration, RefusesAnythingElseSayingWhy) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"", "is no duration"},
        {"h", "is no duration"},
        {"20", "has no unit"},
        {"1d12", "has no unit"},
        {"20 h", "has an unknown unit"},
        {"20s", "has an unknown unit"},
        {"20H", "has an unknown unit"},
        {"1y", "has an unknown unit"},
        {"-5h", "is no duration"},
        {"1d-5h", "is no duration"},
        {"0h", "is not longer than zero"},
        {"0d0h", "is not longer than zero"},
        {"3654d", "is too long"},
        {"522w", "is too long"},
        {"99999999999999999999m", "is too long"},
        {"3000d3000d", "is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_duration("--if-older-than", c.text);
            ADD_FAILURE() << "taken";
        } catch (const BadOptionValue& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.find("--if-older-than: \"" + std::string(c.text) + "\" " + c.why), 0u)
                << message;
            EXPECT_NE(message.find("such as 20h, 1d or 7d"), std::string::npos) << message;
        }
    }
}

TEST(Duration, TextReadsBackAsTheSameDuration) {
    for (const seconds duration : {seconds{1h}, seconds{20h}, seconds{24h}, seconds{36h},
                                   seconds{7 * 24h}, seconds{90min}, seconds{15 * 24h + 1min}}) {
        const std::string text = duration_text(duration);
        EXPECT_EQ(parse_duration("-", text), duration) << text;
    }
    EXPECT_EQ(duration_text(24h), "1d");
    EXPECT_EQ(duration_text(7 * 24h), "1w");
    EXPECT_EQ(duration_text(90min), "1h30m");
    EXPECT_EQ(duration_text(59s), "0m");
}

TEST(BackupAge, DueWhenOlderThanTheIntervalOrUnknown) {
    const system_clock::time_point made = sys_days{2025y / 3 / 1};
    struct Case {
        const char* what;
        std::optional<system_clock::time_point> newest;
        system_clock::time_point now;
        bool due;
    };
    const Case cases[] = {
        {"no backup yet", std::nullopt, made, true},
        {"just as old as the interval", made, made + 20h, true},
        {"a second younger", made, made + 20h - 1s, false},
        {"much older", made, made + 24h * 400, true},
        {"made this very second", made, made, false},
        {"a little in the future: a clock set back", made, made - 1h, false},
        {"far in the future: a wrong clock must not stop backups", made, made - 3h, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backup_due(c.newest, c.now, 20h), c.due) << c.what;
    }
    EXPECT_EQ(backup_age(made, made + 20h + 30min), seconds{20h + 30min});
}

TEST(BackupAge, NoteSaysHowOldAndTheInterval) {
    EXPECT_EQ(not_due_note("Chrome_2025-03-01_00-00-00", 3h + 20min + 10s, 20h),
              "No backup taken: the newest, Chrome_2025-03-01_00-00-00, is 3h20m old, newer "
              "than 20h.");
    EXPECT_EQ(not_due_note("Chrome_2025-03-01_00-00-00", -1h, 24h),
              "No backup taken: the newest, Chrome_2025-03-01_00-00-00, is less than a minute "
              "old, newer than 1d.");
}

}  // namespace
}  // namespace larkspan
