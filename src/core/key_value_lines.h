#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The program's small settings files are lines of "key=value".
namespace larkspan {

// The key=value lines of `text`, in order. A line without "=" is passed over; a line's
// closing CR (a file edited on Windows) is not part of its value.
std::vector<std::pair<std::string, std::string>> key_value_lines(std::string_view text);

}  // namespace larkspan
