#include "cli/json.h"

#include <array>
#include <cstdio>

#include "core/browser_files/browser_json.h"
#include "core/texts.h"

namespace larkspan::cli::json {

std::string text(const nlohmann::ordered_json& value) {
    return browser_files::json_text(value, 2) + "\n";
}

std::optional<std::string> local_time(std::chrono::sys_seconds moment) {
    const auto local = text::local_time_of(moment);
    if (!local) {
        return std::nullopt;
    }
    const store::BackupStamp& at = local->local;
    const int offset = local->utc_offset;
    const int offset_minutes = (offset < 0 ? -offset : offset) / 60;
    std::array<char, 48> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", at.year,
                  at.month, at.day, at.hour, at.minute, at.second, offset < 0 ? '-' : '+',
                  offset_minutes / 60, offset_minutes % 60);
    return std::string(text.data());
}

}  // namespace larkspan::cli::json
