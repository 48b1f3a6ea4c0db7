#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The JSON the command line writes, all of it through the JSON library.
namespace larkspan::cli::json {

// `value` as text, indented by two spaces a level and ended by a line break, the keys of
// each object in the order they were put in. Text that is not UTF-8 (a Linux file name may
// hold any bytes) is written as U+FFFD, so the result is always valid JSON.
std::string text(const nlohmann::ordered_json& value);

// `moment` as ISO 8601 local time with the zone's offset then, e.g.
// "2025-01-31T08:05:09+01:00"; nothing where the system cannot convert it.
std::optional<std::string> local_time(std::chrono::sys_seconds moment);

}  // namespace larkspan::cli::json
