#include "platform/executable_path.h"

namespace larkspan::platform {

std::filesystem::path executable_path() noexcept {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

}  // namespace larkspan::platform
