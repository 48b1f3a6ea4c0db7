#include "core/backup_age.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/option_error.h"

namespace larkspan {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

struct Unit {
    char letter;
    seconds length;
};

// Largest first: duration_text writes them in this order.
constexpr std::array<Unit, 4> units{{
    {'w', hours{24 * 7}},
    {'d', hours{24}},
    {'h', hours{1}},
    {'m', minutes{1}},
}};

constexpr seconds longest_duration = hours{24 * 3653};

}  // namespace

seconds parse_duration(std::string_view option, std::string_view text) {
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
    while (position != end) {
        if (*position == '-' || *position == '+') {
            throw bad("is no duration");
        }
        long long count = 0;
        const auto [after, error] = std::from_chars(position, end, count);
        if (after == position) {
            throw bad("is no duration");
        }
        if (error != std::errc{} || count > longest_duration / minutes{1}) {
            throw bad("is too long");
        }
        if (after == end) {
            throw bad("has no unit");
        }
        const auto unit = std::find_if(units.begin(), units.end(),
                                       [&](const Unit& u) { return u.letter == *after; });
        if (unit == units.end()) {
            throw bad("has an unknown unit");
        }
        // Each part is checked before it is added, so nothing can overflow.
        if (count > longest_duration / unit->length) {
            throw bad("is too long");
        }
        total += unit->length * count;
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

std::string duration_text(seconds duration) {
    auto rest = std::chrono::duration_cast<minutes>(duration);
    if (rest <= minutes{0}) {
        return "0m";
    }
    std::string text;
    for (const Unit& unit : units) {
        const auto count = rest / unit.length;
        if (count > 0) {
            text += std::to_string(count) + unit.letter;
            rest -= std::chrono::duration_cast<minutes>(unit.length * count);
        }
    }
    return text;
}

seconds backup_age(Clock::time_point made, Clock::time_point now) {
    return std::chrono::duration_cast<seconds>(now - made);
}

bool backup_due(const std::optional<Clock::time_point>& newest_made, Clock::time_point now,
                seconds interval) {
    if (!newest_made) {
        return true;
    }
    const seconds age = backup_age(*newest_made, now);
    return age >= interval || age < -future_stamp_slack;
}

std::string not_due_note(const std::string& newest_name, seconds age, seconds interval) {
    const seconds shown = age < seconds{0} ? seconds{0} : age;
    return "No backup taken: the newest, " + newest_name + ", is " +
           (shown < minutes{1} ? std::string("less than a minute") : duration_text(shown)) +
           " old, newer than " + duration_text(interval) + ".";
}

std::string browser_open_note() {
    return "No backup taken: the browser is open, and this backup is only taken while it is "
           "closed. Nothing was ended.";
}

}  // namespace larkspan
