/*
 * Turns a clock time into fixed-width UTC text and back. Writing drops the fraction of a second,
 * so a time read back is the start of its second. Reading checks the length and separators first,
 * then the numbers at their fixed places, then their ranges and the calendar; the first check that
 * fails gives nothing.
 */
#include "store/text/utc_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace larkspan::store {

using std::chrono::system_clock;

namespace {

// Reads `digits` digits at `position`.
std::optional<int> number_at(const std::string& text, std::size_t position, std::size_t digits) {
    int value = 0;
    const char* begin = text.data() + position;
    // from_chars reports no error when it stops early: "1x" gives 1, and only the end falling
    // short of the full width refuses it.
    const auto [end, error] = std::from_chars(begin, begin + digits, value);
    if (error != std::errc{} || end != begin + digits) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string utc_text(system_clock::time_point time) {
    // Floored, not cut toward zero, so the time of day is never negative: one second before 1970
    // is 1969-12-31 and 23:59:59.
    const auto day = std::chrono::floor<std::chrono::days>(time);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss clock{std::chrono::floor<std::chrono::seconds>(time - day)};
    std::array<char, 32> text{};
    const int length = std::snprintf(
        text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()));
    // snprintf gives a negative length on failure, which becomes an empty text.
    return std::string(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

std::optional<system_clock::time_point> parse_utc_text(const std::string& text) {
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != shape.size()) {
        return std::nullopt;
    }
    // Only the separators are compared here; the equal length keeps the fixed offsets below inside
    // the text.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] != 'd' && text[i] != shape[i]) {
            return std::nullopt;
        }
    }
    const auto year = number_at(text, 0, 4);
    const auto month = number_at(text, 5, 2);
    const auto day = number_at(text, 8, 2);
    const auto hour = number_at(text, 11, 2);
    const auto minute = number_at(text, 14, 2);
    const auto second = number_at(text, 17, 2);
    // Second 60 passes, as in a leap second, and the sum at the end carries it over: 23:59:60
    // becomes 00:00:00 of the next day.
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 60) {
        return std::nullopt;
    }
    // Nothing this program wrote is older, and the clock counts nanoseconds: a year far
    // from 1970 would overflow it, and read as some other time.
    if (*year < 1970 || *year > 2200) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // Without this, the conversion to sys_days would roll 2025-02-30 over to 2025-03-02.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date} + std::chrono::hours{*hour} + std::chrono::minutes{*minute} +
           std::chrono::seconds{*second};
}

}  // namespace larkspan::store
