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

bool is_made_backup_name(const std::string& name) {
    constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd";  // as the format above gives
    if (name.size() != prefix.size() + shape.size() || !name.starts_with(prefix)) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? c < '0' || c > '9' : c != shape[i]) {
            return false;
        }
    }
    return true;
}

void wait_for_next_second() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto into_second = now - std::chrono::duration_cast<std::chrono::seconds>(now);
    std::this_thread::sleep_for(std::chrono::seconds(1) - into_second +
                                std::chrono::milliseconds(5));
}

}  // namespace larkspan::store
