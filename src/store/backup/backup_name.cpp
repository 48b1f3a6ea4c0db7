#include "store/backup/backup_name.h"

#include <array>
#include <chrono>
#include <string_view>
#include <thread>

#include "platform/local_time.h"

namespace larkspan::store {

namespace {

constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd";  // as the format below gives

// The stamp that `text` is, all of it.
std::optional<BackupStamp> parse_stamp(std::string_view text) {
    if (text.size() != shape.size()) {
        return std::nullopt;
    }
    std::array<int, 6> fields{};
    std::size_t field = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        if (shape[i] != 'd') {
            if (c != shape[i]) {
                return std::nullopt;
            }
            ++field;
        } else if (c < '0' || c > '9') {
            return std::nullopt;
        } else {
            fields[field] = fields[field] * 10 + (c - '0');
        }
    }
    const BackupStamp stamp{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    const auto leap = [](int year) {
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    };
    constexpr std::array<int, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (stamp.month < 1 || stamp.month > 12 || stamp.day < 1 || stamp.hour > 23 ||
        stamp.minute > 59 || stamp.second > 60) {
        return std::nullopt;
    }
    const int days = month_days[static_cast<std::size_t>(stamp.month - 1)] +
                     (stamp.month == 2 && leap(stamp.year) ? 1 : 0);
    if (stamp.day > days) {
        return std::nullopt;
    }
    return stamp;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// The seconds since 1970 of a date and time read as UTC.
std::int64_t as_utc(int year, int month, int day, int hour, int minute, int second) {
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

}  // namespace

std::string backup_folder_name(std::string_view word, const std::tm& local_time) {
    std::array<char, 64> text{};
    // Numeric fields only, so the locale cannot change the result.
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%d_%H-%M-%S", &local_time);
    return std::string(word) + "_" + std::string(text.data(), length);
}

std::optional<BackupStamp> parse_backup_stamp(const std::string& name, std::string_view word) {
    const std::string_view text = name;
    if (text.size() != word.size() + 1 + shape.size() || !text.starts_with(word) ||
        text[word.size()] != '_') {
        return std::nullopt;
    }
    return parse_stamp(text.substr(word.size() + 1));
}

bool names_other_backup(const std::string& name, std::string_view word) {
    const std::string_view text = name;
    if (text.size() < shape.size() + 2 || text[text.size() - shape.size() - 1] != '_') {
        return false;
    }
    const std::string_view other = text.substr(0, text.size() - shape.size() - 1);
    return other != word && other.find('_') == std::string_view::npos &&
           parse_stamp(text.substr(other.size() + 1)).has_value();
}

std::optional<StampMoment> stamp_moment(const BackupStamp& stamp) {
    std::tm asked{};
    asked.tm_year = stamp.year - 1900;
    asked.tm_mon = stamp.month - 1;
    asked.tm_mday = stamp.day;
    asked.tm_hour = stamp.hour;
    asked.tm_min = stamp.minute;
    asked.tm_sec = stamp.second;
    // Read as standard time and as daylight-saving time: where both give the time asked for
    // back, it came twice (the clocks went back), and the first is the one meant. Where
    // neither does (the clocks skipped it), it is read as standard time, which moves it
    // forward by the hour skipped: the same on every C library, whatever it last answered.
    std::optional<std::time_t> moment;
    std::tm settled{};
    for (const int daylight_saving : {0, 1}) {
        std::tm local = asked;
        local.tm_isdst = daylight_saving;
        const std::time_t read = std::mktime(&local);
        if (read != static_cast<std::time_t>(-1) && local.tm_isdst == daylight_saving &&
            local.tm_mday == asked.tm_mday && local.tm_hour == asked.tm_hour &&
            local.tm_min == asked.tm_min && (!moment || read < *moment)) {
            moment = read;
            settled = local;
        }
    }
    if (!moment) {
        settled = asked;
        settled.tm_isdst = 0;
        moment = std::mktime(&settled);
        if (*moment == static_cast<std::time_t>(-1)) {
            return std::nullopt;
        }
    }
    // The local time settled on, read as if it were UTC, less the moment itself: the zone's
    // offset then.
    const std::int64_t local = as_utc(settled.tm_year + 1900, settled.tm_mon + 1, settled.tm_mday,
                                      settled.tm_hour, settled.tm_min, settled.tm_sec);
    const auto seconds = static_cast<std::int64_t>(*moment);
    return StampMoment{seconds, static_cast<int>(local - seconds)};
}

std::chrono::sys_seconds name_moment(const BackupStamp& stamp) {
    if (const auto moment = stamp_moment(stamp)) {
        return std::chrono::sys_seconds(std::chrono::seconds(moment->seconds));
    }
    return std::chrono::sys_seconds(std::chrono::seconds(
        as_utc(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second)));
}

std::optional<LocalTime> local_time_of(std::chrono::sys_seconds moment) {
    const std::int64_t seconds = moment.time_since_epoch().count();
    const auto time = static_cast<std::time_t>(seconds);
    if (static_cast<std::int64_t>(time) != seconds) {
        return std::nullopt;
    }
    const std::tm local = platform::local_time_at(time);
    if (local.tm_mday < 1) {
        return std::nullopt;  // the system could not convert it
    }
    const BackupStamp stamp{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour,        local.tm_min,     local.tm_sec};
    // The local time read as if it were UTC, less the moment itself: the zone's offset.
    const std::int64_t read =
        as_utc(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
    return LocalTime{stamp, static_cast<int>(read - seconds)};
}

bool is_made_backup_name(const std::string& name, std::string_view word) {
    return parse_backup_stamp(name, word).has_value();
}

void wait_for_next_second() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto into_second = now - std::chrono::duration_cast<std::chrono::seconds>(now);
    std::this_thread::sleep_for(std::chrono::seconds(1) - into_second +
                                std::chrono::milliseconds(5));
}

}  // namespace larkspan::store
