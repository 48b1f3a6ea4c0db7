#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The little JSON the command line writes.
namespace larkspan::cli::json {

// `text` as a JSON string, quotes included. Bytes that are not UTF-8 (a Linux file name may
// hold any) become U+FFFD, so the result is always valid JSON.
std::string string(std::string_view text);

// `moment` as ISO 8601 local time with the zone's offset then, e.g.
// "2025-01-31T08:05:09+01:00"; nothing where the system cannot convert it.
std::optional<std::string> local_time(std::chrono::sys_seconds moment);

}  // namespace larkspan::cli::json
