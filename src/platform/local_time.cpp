#include "platform/local_time.h"

// The same on every system but for the name of the C library's thread-safe conversion.
namespace larkspan::platform {

std::tm local_time_now() {
    return local_time_at(std::time(nullptr));
}

std::tm local_time_at(std::time_t time) {
    std::tm result{};
#ifdef _WIN32
    localtime_s(&result, &time);
#else
    localtime_r(&time, &result);
#endif
    return result;
}

}  // namespace larkspan::platform
