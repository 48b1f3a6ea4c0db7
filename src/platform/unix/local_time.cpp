#include "platform/local_time.h"

namespace larkspan::platform {

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm result{};
    localtime_r(&now, &result);
    return result;
}

std::tm local_time_at(std::time_t time) {
    std::tm result{};
    localtime_r(&time, &result);
    return result;
}

}  // namespace larkspan::platform
