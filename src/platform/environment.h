#pragma once

#include <filesystem>
#include <optional>

namespace larkspan::platform {

// The value of the environment variable `name` as a path, read through the wide API on
// Windows so non-ASCII values survive; nullopt when the variable is not set.
std::optional<std::filesystem::path> environment_path(const char* name);

}  // namespace larkspan::platform
