#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/backup_name.h"

// The little JSON the command line writes.
namespace larkspan::cli::json {

// `text` as a JSON string, quotes included. Bytes that are not UTF-8 (a Linux file name may
// hold any) become U+FFFD, so the result is always valid JSON.
std::string string(std::string_view text);

// `stamp` as ISO 8601 local time with the zone's offset then, e.g.
// "2025-01-31T08:05:09+01:00"; nothing where the zone has no such local time.
std::optional<std::string> local_time(const store::BackupStamp& stamp);

}  // namespace larkspan::cli::json
