#include "platform/local_time_at.h"

namespace larkspan::platform {

std::tm local_time_at(std::time_t time) {
    std::tm result{};
    localtime_r(&time, &result);
    return result;
}

}  // namespace larkspan::platform
