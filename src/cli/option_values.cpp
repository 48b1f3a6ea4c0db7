/*
 * Turns the text of option values into durations, keep counts and byte sizes, and turns bad text
 * into a BadOptionValue that quotes the option and the value. Durations are read here, part by
 * part; keep counts and sizes are read by keep_count and size_amount, and only their messages are
 * made here. No state is held between calls.
 */
#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "core/backup_age.h"

namespace larkspan::cli {

namespace {

using std::chrono::minutes;
using std::chrono::seconds;

constexpr seconds longest_duration = std::chrono::hours{24 * 3653};

}  // namespace

std::chrono::seconds parse_duration(std::string_view option, std::string_view text) {
    const auto bad = [&](const char* why) {
        return BadOptionValue(std::string(option) + ": \"" + std::string(text) + "\" " + why +
                              "; give a number and a unit, m, h, d or w, such as 20h, 1d or "
                              "7d.");
    };
    if (text.empty()) {
        throw bad("is no duration");
    }
    seconds total{0};
    const char* position = text.data();
    const char* const end = text.data() + text.size();
    // Each pass takes one number and its unit letter: "1d12h" adds 86,400 and then 43,200 seconds.
    // Units may come in any order and may repeat, so "1h1h" is two hours.
    while (position != end) {
        // from_chars reads a minus sign, so without this test "1d-12h" would subtract.
        if (*position == '-' || *position == '+') {
            throw bad("is no duration");
        }
        long long count = 0;
        const auto [after, error] = std::from_chars(position, end, count);
        if (after == position) {
            throw bad("is no duration");
        }
        // A number too big for long long still moves `after` past its digits and sets `error`, so
        // it is reported as too long. The other bound, 5,260,320 minutes, holds for the smallest
        // unit.
        if (error != std::errc{} || count > longest_duration / minutes{1}) {
            throw bad("is too long");
        }
        // Must come before the unit lookup, which reads *after.
        if (after == end) {
            throw bad("has no unit");
        }
        const auto unit = std::find_if(duration_units().begin(), duration_units().end(),
                                       [&](const DurationUnit& u) { return u.letter == *after; });
        if (unit == duration_units().end()) {
            throw bad("has an unknown unit");
        }
        // Each part is checked before it is added, so nothing can overflow.
        if (count > longest_duration / unit->length) {
            throw bad("is too long");
        }
        total += unit->length * count;
        // Parts that fit alone can exceed the limit together: "521w6d" is exactly 3653 days and
        // passes, "521w7d" does not.
        if (total > longest_duration) {
            throw bad("is too long");
        }
        position = after + 1;
    }
    if (total <= seconds{0}) {
        throw bad("is not longer than zero");
    }
    return total;
}

bool set_keep_option(KeepRules& rules, std::string_view option, std::string_view value) {
    if (!is_keep_option(option)) {
        return false;
    }
    const std::optional<int> count = keep_count(value);
    if (!count) {
        throw BadOptionValue(std::string(option) + ": \"" + std::string(value) +
                             "\" is not a number of backups; give a whole number from 0 to " +
                             std::to_string(max_keep_count) + ".");
    }
    // Reached only with a good count, so a throw leaves `rules` as they were.
    set_keep_rule(rules, option, *count);
    return true;
}

std::uintmax_t parse_size(std::string_view option, std::string_view text) {
    if (const auto bytes = size_amount(text)) {
        return *bytes;
    }
    throw BadOptionValue(std::string(option) + ": \"" + std::string(text) +
                         "\" is not a size; give a number and a unit, B, KB, MB, GB or TB, such "
                         "as 20GB or 1.5TB.");
}

}  // namespace larkspan::cli
