#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace larkspan::platform {

// What makes a file or folder itself, whatever name reaches it: a bind mount, a second
// drive letter or a link leads to the same identity. Linux: the device and the inode;
// Windows: the volume's serial number and the file's index.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of what stands at `path` (a link is followed), or nothing when nothing
// stands there or it cannot be looked at.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path) noexcept;

}  // namespace larkspan::platform
