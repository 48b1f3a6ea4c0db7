#include "core/backup_name.h"

#include <array>
#include <chrono>
#include <thread>

#include "platform/local_time.h"

namespace larkspan {

namespace fs = std::filesystem;

std::string backup_folder_name(const std::tm& local_time) {
    std::array<char, 64> text{};
    // Numeric fields only, so the locale cannot change the result.
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%d_%H-%M-%S", &local_time);
    return "Chrome_" + std::string(text.data(), length);
}

fs::path unused_backup_folder(const fs::path& backup_root) {
    for (;;) {
        const fs::path candidate = backup_root / backup_folder_name(platform::local_time_now());
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error))) {
            return candidate;
        }
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto into_second = now - std::chrono::duration_cast<std::chrono::seconds>(now);
        std::this_thread::sleep_for(std::chrono::seconds(1) - into_second +
                                    std::chrono::milliseconds(5));
    }
}

}  // namespace larkspan
