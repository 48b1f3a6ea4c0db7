#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace larkspan::test {

using Variables = std::map<std::string, std::filesystem::path>;

// An environment of the test's own, for the functions that take an environment reader:
// the variables given are set (an empty path is a variable set to the empty text), every
// other one is unset. The real environment is never read.
inline std::function<std::optional<std::filesystem::path>(const char*)> environment_of(
    Variables variables) {
    return [variables = std::move(variables)](const char* name) {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt
                                        : std::optional<std::filesystem::path>(found->second);
    };
}

}  // namespace larkspan::test
