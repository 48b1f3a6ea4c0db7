#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace larkspan::platform {

// The program's arguments after its own name, as UTF-8 on Windows (read from the wide
// command line, whatever the code page) and as the bytes given elsewhere.
std::vector<std::string> program_arguments(int argc, char** argv);

// A path the user gave as an argument.
std::filesystem::path path_from_argument(const std::string& argument);

}  // namespace larkspan::platform
