#include "cli/json.h"

#include <array>
#include <cstdio>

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

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civil_from_days(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned month_index = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    year =
        static_cast<int>(static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0));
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

std::optional<std::string> local_time(const store::BackupStamp& stamp) {
    const auto moment = store::stamp_moment(stamp);
    if (!moment) {
        return std::nullopt;
    }
    // The local time the moment has (as the zone settles a time it skips), with its offset.
    const std::int64_t local = moment->seconds + moment->utc_offset;
    const std::int64_t days = (local >= 0 ? local : local - 86399) / 86400;
    const std::int64_t in_day = local - days * 86400;
    int year = 0;
    int month = 0;
    int day = 0;
    civil_from_days(days, year, month, day);
    const int offset = moment->utc_offset;
    const int offset_minutes = (offset < 0 ? -offset : offset) / 60;
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", year, month,
                  day, static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60),
                  static_cast<int>(in_day % 60), offset < 0 ? '-' : '+', offset_minutes / 60,
                  offset_minutes % 60);
    return std::string(text.data());
}

}  // namespace larkspan::cli::json
