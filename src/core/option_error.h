#pragma once

#include <stdexcept>

namespace larkspan {

// A value given to a command-line option that the program cannot take. what() is the
// whole message for the user, naming the option and the value.
class BadOptionValue : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace larkspan
