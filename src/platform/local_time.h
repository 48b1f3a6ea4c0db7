#pragma once

#include <ctime>

namespace larkspan::platform {

// The machine's current local date and time, broken down; safe to call from any thread.
std::tm local_time_now();

// The local date and time of the moment `time`, broken down; safe on any thread.
std::tm local_time_at(std::time_t time);

}  // namespace larkspan::platform
