#pragma once

#include <exception>

namespace larkspan::store {

// Thrown by a long operation whose stop token was triggered, at the next point where it
// can stop cleanly. Not a failure: the caller asked for it.
class Stopped final : public std::exception {
  public:
    const char* what() const noexcept override { return "Stopped on request."; }
};

}  // namespace larkspan::store
