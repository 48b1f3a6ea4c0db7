#include "core/backup_age.h"

#include <algorithm>
#include <array>

namespace larkspan {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Largest first: duration_text writes them in this order.
constexpr std::array<DurationUnit, 4> units{{
    {'w', hours{24 * 7}},
    {'d', hours{24}},
    {'h', hours{1}},
    {'m', minutes{1}},
}};

}  // namespace

std::span<const DurationUnit> duration_units() {
    return units;
}

std::string duration_text(seconds duration) {
    auto rest = std::chrono::duration_cast<minutes>(duration);
    if (rest <= minutes{0}) {
        return "0m";
    }
    std::string text;
    for (const DurationUnit& unit : units) {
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

}  // namespace larkspan
