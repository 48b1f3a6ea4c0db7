/*
 * Checks how option values are read from text and written back: durations, keep counts, sizes and
 * whole sets of keep rules. Tables pair each text with its value or its refusal, and a refused
 * value must throw BadOptionValue with a message that starts with the option and the text as
 * typed. Writers are checked by reading their result back, so a change to a reader usually needs
 * the same change in its writer.
 */
#include "cli/option_values.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/backup_age.h"
#include "core/keep_policy.h"

namespace larkspan::cli {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(Duration, ReadsNumbersWithUnits) {
    struct Case {
        const char* text;
        seconds expected;
    };
    // Parts are added up, so "1d12h" is 24 + 12 = 36 hours. A part may be zero as long as the
    // total is not, as in "0d5h".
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
    // Units are lower case and seconds are not among them. 522 weeks are 3654 days, just over the
    // limit, while 3650 days pass above. "3000d3000d" shows that the limit holds for the sum, and
    // the twenty-digit number must be caught before it overflows 64 bits.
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
            // Position 0 means the message begins with this text, not merely that it contains it.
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
    // Seconds are dropped, so a length under a minute does not read back and has no place in the
    // loop above.
    EXPECT_EQ(duration_text(59s), "0m");
}

TEST(KeepPolicy, OptionValuesAreWholeNumbersInRange) {
    struct ValueCase {
        const char* value;
        std::optional<int> count;
    };
    // An empty count marks a refused value. Leading zeros are accepted, but signs, spaces,
    // fractions and units are not, and 100000 is the largest count.
    const ValueCase values[] = {
        {"7", 7},       {"0", 0},   {"007", 7},  {"100000", 100000},
        {"100001", {}}, {"-1", {}}, {"", {}},    {"7d", {}},
        {" 7", {}},     {"+7", {}}, {"1.5", {}}, {"99999999999999999999", {}},
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.value);
        // Starting from values already set shows both that daily is replaced, not added to, and
        // that last is left alone.
        KeepRules rules{.last = 1, .daily = 2};
        if (v.count) {
            EXPECT_TRUE(set_keep_option(rules, "--keep-daily", v.value));
            EXPECT_EQ(rules, (KeepRules{.last = 1, .daily = *v.count}));
        } else {
            try {
                set_keep_option(rules, "--keep-daily", v.value);
                ADD_FAILURE() << "taken";
            } catch (const BadOptionValue& error) {
                EXPECT_EQ(std::string(error.what())
                              .find("--keep-daily: \"" + std::string(v.value) + "\""),
                          0u)
                    << error.what();
            }
            EXPECT_EQ(rules, (KeepRules{.last = 1, .daily = 2})) << "unchanged";
        }
    }
    KeepRules rules;
    // An option that is no count rule returns false and does not throw, even with a value like
    // "x", so a caller can tell a foreign option from a bad value.
    EXPECT_FALSE(set_keep_option(rules, "--keep-hourly", "3"));
    EXPECT_FALSE(set_keep_option(rules, "--yes", "x"));
    EXPECT_FALSE(rules.any());
}

TEST(KeepPolicy, ASizeIsANumberAndAUnitOf1024) {
    constexpr std::uintmax_t GB = 1ULL << 30;
    struct SizeCase {
        const char* text;
        std::optional<std::uintmax_t> bytes;
    };
    // Units are powers of 1024, in either case: 1.5TB is 1.5 * 1024 = 1536 GB. The upper limit is
    // 1048576TB, 2^20 * 2^40 = 2^60 bytes, and an amount below one byte counts as nothing and is
    // refused.
    const SizeCase sizes[] = {
        {"20GB", 20 * GB},
        {"20gb", 20 * GB},
        {"20G", 20 * GB},
        {"20GiB", 20 * GB},
        {"20 GB", 20 * GB},
        {"1.5TB", 1536 * GB},
        {"0.5K", 512},
        {"500MB", 500ULL << 20},
        {"100B", 100},
        {"1024PB", {}},  // no such unit
        {"1048576TB", 1ULL << 60},
        {"1048577TB", {}},  // more than 1024 PB
        {"20", {}},         // no unit: bytes by mistake
        {"0GB", {}},
        {"0.0001B", {}},  // nothing
        {"GB", {}},
        {"-1GB", {}},
        {"1.GB", {}},
        {"1..5GB", {}},
        {"1,5GB", {}},
        {"20 G B", {}},
        {"", {}},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.text);
        // size_amount reports a bad text as an empty optional; parse_size below throws for the
        // same text and names the option.
        EXPECT_EQ(size_amount(s.text), s.bytes);
        if (s.bytes) {
            EXPECT_EQ(parse_size("--keep-free", s.text), *s.bytes);
            EXPECT_EQ(size_amount(size_argument(*s.bytes)), s.bytes) << "read back exactly";
        } else {
            try {
                parse_size("--keep-free", s.text);
                ADD_FAILURE() << "taken";
            } catch (const BadOptionValue& error) {
                EXPECT_EQ(std::string(error.what()).find("--keep-free: \"" + std::string(s.text)),
                          0u)
                    << error.what();
            }
        }
    }
    // The writer takes the largest unit that divides the amount exactly. 1536 MB is not a whole
    // number of GB, and 1000 is no multiple of 1024, so it stays in bytes.
    EXPECT_EQ(size_argument(20 * GB), "20GB");
    EXPECT_EQ(size_argument(1536ULL << 20), "1536MB");
    EXPECT_EQ(size_argument(1000), "1000B");
}

TEST(KeepPolicy, RulesGoIntoArgumentsAndComeBack) {
    const KeepRules rules{.last = 3, .weekly = 4, .yearly = 10, .free = 20ULL << 30};
    const std::vector<std::string> arguments = keep_arguments(rules);
    // Rules that are not set leave no argument, and the rest keep a fixed order.
    EXPECT_EQ(arguments, (std::vector<std::string>{"--keep-last", "3", "--keep-weekly", "4",
                                                   "--keep-yearly", "10", "--keep-free", "20GB"}));
    KeepRules back;
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2) {
        // The free space is a size and not a count, so it is read with parse_size here, while the
        // other options go through set_keep_option.
        if (arguments[i] == keep_free_option) {
            back.free = parse_size(arguments[i], arguments[i + 1]);
        } else {
            EXPECT_TRUE(set_keep_option(back, arguments[i], arguments[i + 1]));
        }
    }
    EXPECT_EQ(back, rules);
    EXPECT_EQ(keep_rules_text(rules), "the last 3, 4 weekly, 10 yearly, 20.0 GB free");
    EXPECT_TRUE((KeepRules{.free = 1}).any()) << "the space rule alone is a rule";
    // counts() looks only at the rules that keep a number of backups, whereas any() includes the
    // free space too.
    EXPECT_FALSE((KeepRules{.free = 1}).counts());
    EXPECT_EQ(keep_rules_text({}), "no keep rule");
    EXPECT_TRUE(keep_arguments({}).empty());
}

}  // namespace
}  // namespace larkspan::cli
