#pragma once

#include <chrono>
#include <optional>
#include <string>

// A moment as text in the program's own files: UTC, to the second, "2025-03-01T09:00:05Z",
// so a clock change or a move across time zones never makes it ambiguous.
namespace larkspan::store {

std::string utc_text(std::chrono::system_clock::time_point time);

// The moment utc_text wrote; nothing for any other text, a date that does not exist, or a
// year before 1970 or after 2200, which the clock cannot hold or no run was in.
std::optional<std::chrono::system_clock::time_point> parse_utc_text(const std::string& text);

}  // namespace larkspan::store
