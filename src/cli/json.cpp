#include "cli/json.h"

#include <array>
#include <cstdio>

#include "store/backup/backup_name.h"

namespace larkspan::cli::json {

namespace {

// The length of the valid UTF-8 sequence at `text[at]`, or 0 when there is none.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[at + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string string(std::string_view text) {
    std::string result = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(text, i);
        if (length == 0) {
            result += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        const char c = text[i];
        if (length == 1) {
            switch (c) {
                case '"':
                    result += "\\\"";
                    break;
                case '\\':
                    result += "\\\\";
                    break;
                case '\n':
                    result += "\\n";
                    break;
                case '\r':
                    result += "\\r";
                    break;
                case '\t':
                    result += "\\t";
                    break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) {
                        std::array<char, 8> escaped{};
                        std::snprintf(escaped.data(), escaped.size(), "\\u%04x",
                                      static_cast<unsigned>(static_cast<unsigned char>(c)));
                        result += escaped.data();
                    } else {
                        result += c;
                    }
            }
        } else {
            result.append(text.substr(i, length));
        }
        i += length;
    }
    return result + "\"";
}

std::optional<std::string> local_time(std::chrono::sys_seconds moment) {
    const auto local = store::local_time_of(moment);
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
