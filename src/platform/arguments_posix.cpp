#include "platform/arguments.h"

namespace larkspan::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

std::filesystem::path path_from_argument(const std::string& argument) {
    return std::filesystem::path(argument);  // the system's own bytes, whatever they are
}

}  // namespace larkspan::platform
