#pragma once

#include <string>
#include <vector>

namespace larkspan::platform {

// Joins an argument list into one Windows command line that the C runtime's parser
// (CommandLineToArgvW) splits back into exactly these arguments: no argument can
// inject another, whatever quotes, spaces or backslashes it holds.
std::wstring windows_command_line(const std::vector<std::wstring>& arguments);

}  // namespace larkspan::platform
