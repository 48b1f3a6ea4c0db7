#pragma once

#include <filesystem>

namespace larkspan::platform {

// The full path of the running program's executable file; empty if the system cannot
// tell, so callers fall back to paths relative to the working folder instead of failing.
std::filesystem::path executable_path() noexcept;

}  // namespace larkspan::platform
