#pragma once

#include <ctime>

namespace larkspan::platform {

// The machine's current local date and time, broken down; safe to call from any thread.
std::tm local_time_now();

}  // namespace larkspan::platform
