#include <cstdlib>

#include "platform/environment.h"

namespace larkspan::platform {

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path{value};
}

}  // namespace larkspan::platform
