#pragma once

#include <ctime>

namespace larkspan::platform {

// The local date and time of the moment `time`, broken down; safe on any thread.
std::tm local_time_at(std::time_t time);

}  // namespace larkspan::platform
