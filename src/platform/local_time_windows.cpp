#include "platform/local_time.h"

namespace larkspan::platform {

std::tm local_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm result{};
    localtime_s(&result, &now);
    return result;
}

}  // namespace larkspan::platform
