#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// How old the newest backup is, for `backup --if-older-than DURATION`. Pure.
namespace larkspan {

using Clock = std::chrono::system_clock;

// A DURATION: one or more parts of a whole number and a unit, "m" (minutes), "h", "d"
// or "w" (weeks): "20h", "1d", "7d", "1d12h". Longer than zero and at most ten years.
// Throws BadOptionValue, naming `option`, for anything else.
std::chrono::seconds parse_duration(std::string_view option, std::string_view text);

// The shortest text parse_duration reads back as `duration` (whole minutes): "1d",
// "20h", "1d12h", "90m" is "1h30m".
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

// The note when a backup is not due: "No backup taken: the newest, NAME, is 3h old,
// newer than 20h." (`age` rounded down to minutes, never below 0.)
std::string not_due_note(const std::string& newest_name, std::chrono::seconds age,
                         std::chrono::seconds interval);

// The other condition of an automatic run, for --if-browser-closed: what it says on the
// error output when the browser runs (then it exits with code 3, having ended nothing).
std::string browser_open_note();

}  // namespace larkspan
