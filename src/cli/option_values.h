#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "core/keep_policy.h"

// The values the command line's options take, read from their text.
namespace larkspan::cli {

// A value given to a command-line option that the program cannot take. what() is the
// whole message for the user, naming the option and the value.
class BadOptionValue : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// A DURATION: one or more parts of a whole number and a unit, "m" (minutes), "h", "d"
// or "w" (weeks): "20h", "1d", "7d", "1d12h". Longer than zero and at most ten years.
// Throws BadOptionValue, naming `option`, for anything else.
std::chrono::seconds parse_duration(std::string_view option, std::string_view text);

// Sets the rule of `option` ("--keep-last", "--keep-daily", "--keep-weekly",
// "--keep-monthly" or "--keep-yearly") from `value`, a whole number from 0 to
// max_keep_count. Returns false, changing nothing, for any other option. Throws
// BadOptionValue for a bad value.
bool set_keep_option(KeepRules& rules, std::string_view option, std::string_view value);

// A SIZE (core/keep_policy.h size_amount): "20GB", "1.5TB", "500MB", in bytes. Throws
// BadOptionValue, naming `option`, for anything else.
std::uintmax_t parse_size(std::string_view option, std::string_view text);

}  // namespace larkspan::cli
