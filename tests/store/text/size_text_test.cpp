#include <gtest/gtest.h>

#include "store/text/number_text.h"
#include "store/text/size_text.h"
#include "support/comma_locale.h"

namespace larkspan::store {
namespace {

constexpr std::uintmax_t KiB = 1024;
constexpr std::uintmax_t TiB = KiB * KiB * KiB * KiB;

struct SizeCase {
    std::uintmax_t bytes;
    const char* text;
};

const SizeCase size_cases[] = {
    {0, "0.0 B"},
    {1, "1.0 B"},
    {1023, "1023.0 B"},
    {1024, "1.0 KB"},
    {1536, "1.5 KB"},
    {1'048'575, "1024.0 KB"},  // below the unit boundary: lower unit, rounded up
    {1'048'576, "1.0 MB"},
    {1'073'741'824, "1.0 GB"},
    {TiB, "1.0 TB"},
    {TiB * KiB, "1.0 PB"},
    {2048 * TiB * KiB, "2048.0 PB"},  // PB is the last unit, however large
    {UINTMAX_MAX, "16384.0 PB"},
    {1126, "1.1 KB"},  // 1.099609375: round to nearest
    {1178, "1.2 KB"},  // 1.150390625: just above the tie, on the exact binary value
    {1280, "1.2 KB"},  // 1.25 exactly: a tie goes to the even digit
    {1792, "1.8 KB"},  // 1.75 exactly
};

void expect_sizes() {
    for (const auto& c : size_cases) {
        EXPECT_EQ(format_size(c.bytes), c.text) << c.bytes;
    }
}

TEST(FormatSize, UnitBoundariesAndRounding) {
    expect_sizes();
}

TEST(FormatSize, IgnoresACommaDecimalLocale) {
    const test::CommaDecimalLocale locale;
#ifdef _WIN32
    if (!locale.ok()) {
        GTEST_SKIP() << "no comma-decimal locale on this Windows";
    }
#endif
    ASSERT_TRUE(locale.ok()) << "run `make deps` to generate de_DE.UTF-8";
    expect_sizes();
    EXPECT_EQ(group_thousands(1'250), "1,250");
}

TEST(GroupThousands, CommaEveryThreeDigits) {
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1'250, "1,250"},
        {999'999, "999,999"},
        {1'000'000, "1,000,000"},
        {UINTMAX_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(group_thousands(value), text);
    }
}

}  // namespace
}  // namespace larkspan::store
