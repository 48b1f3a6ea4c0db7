#include "store/backup_name.h"

#include <array>
#include <chrono>
#include <string_view>
#include <thread>

namespace larkspan::store {

namespace {

constexpr std::string_view prefix = "Chrome_";

}  // namespace

std::string backup_folder_name(const std::tm& local_time) {
    std::array<char, 64> text{};
    // Numeric fields only, so the locale cannot change the result.
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%d_%H-%M-%S", &local_time);
    return std::string(prefix) + std::string(text.data(), length);
}

std::optional<BackupStamp> parse_backup_stamp(const std::string& name) {
    constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd";  // as the format above gives
    if (name.size() != prefix.size() + shape.size() || !name.starts_with(prefix)) {
        return std::nullopt;
    }
    std::array<int, 6> fields{};
    std::size_t field = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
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

bool is_made_backup_name(const std::string& name) {
    return parse_backup_stamp(name).has_value();
}

void wait_for_next_second() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto into_second = now - std::chrono::duration_cast<std::chrono::seconds>(now);
    std::this_thread::sleep_for(std::chrono::seconds(1) - into_second +
                                std::chrono::milliseconds(5));
}

}  // namespace larkspan::store
