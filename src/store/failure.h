#pragma once

#include <exception>
#include <string>

namespace larkspan::store {

// The readable description shown after an error box's fixed sentence (UTF-8): for an
// operating-system error its text and the paths concerned, otherwise the message.
std::string describe_failure(const std::exception& failure);

// The same for whatever is in flight in a catch-all handler.
std::string describe_current_failure();

}  // namespace larkspan::store
