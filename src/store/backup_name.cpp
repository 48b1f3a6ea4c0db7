#include "store/backup_name.h"

#include <array>
#include <chrono>
#include <thread>

namespace larkspan::store {

std::string backup_folder_name(const std::tm& local_time) {
    std::array<char, 64> text{};
    // Numeric fields only, so the locale cannot change the result.
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%d_%H-%M-%S", &local_time);
    return "Chrome_" + std::string(text.data(), length);
}

void wait_for_next_second() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto into_second = now - std::chrono::duration_cast<std::chrono::seconds>(now);
    std::this_thread::sleep_for(std::chrono::seconds(1) - into_second +
                                std::chrono::milliseconds(5));
}

}  // namespace larkspan::store
