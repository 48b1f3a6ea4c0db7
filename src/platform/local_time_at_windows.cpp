#include "platform/local_time_at.h"

namespace larkspan::platform {

std::tm local_time_at(std::time_t time) {
    std::tm result{};
    localtime_s(&result, &time);
    return result;
}

}  // namespace larkspan::platform
