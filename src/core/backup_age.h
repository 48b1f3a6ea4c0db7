#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// How old the newest backup is, for a backup due after a while. Pure.
namespace larkspan {

using Clock = std::chrono::system_clock;

// A unit of a duration's text: "w" (weeks), "d", "h", "m" (minutes).
struct DurationUnit {
    char letter;
    std::chrono::seconds length;
};
// Every unit, the longest first.
std::span<const DurationUnit> duration_units();

// The shortest text the command line's --if-older-than reads back as `duration` (whole minutes):
// "1d", "20h", "1d12h", "90m" is "1h30m".
std::string duration_text(std::chrono::seconds duration);

// The time from `made` to `now` (negative for a moment in the future).
std::chrono::seconds backup_age(Clock::time_point made, Clock::time_point now);

// How far a backup may seem to lie in the future and still count as just made: a clock
// set back, or the name of a backup that records no moment, read in the hour a clock
// change repeats.
inline constexpr std::chrono::hours future_stamp_slack{2};

// Whether a backup is due under --if-older-than `interval`: true when there is no made
// backup (`newest_made`: when the newest was made), when the newest is `interval`
// old or older at `now`, or when it lies further in the future than future_stamp_slack
// (a wrong clock must never stop backups for good).
bool backup_due(const std::optional<Clock::time_point>& newest_made, Clock::time_point now,
                std::chrono::seconds interval);

}  // namespace larkspan
