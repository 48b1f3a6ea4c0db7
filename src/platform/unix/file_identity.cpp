#include <sys/stat.h>

#include "platform/file_identity.h"

namespace larkspan::platform {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace larkspan::platform
