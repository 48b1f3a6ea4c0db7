#pragma once

#include <cstdint>
#include <filesystem>

#include "store/fs/file_system.h"

namespace larkspan::store {

// The space this user may still fill on the disk that holds `folder` (which must exist).
// Throws std::filesystem::filesystem_error.
std::uintmax_t free_space(FileSystem& fs, const std::filesystem::path& folder);

// Throws Error (Fault::not_enough_space, with both figures) unless
// `needed` bytes fit into `available` on the disk of `destination`.
void require_room(std::uintmax_t needed, std::uintmax_t available,
                  const std::filesystem::path& destination);

}  // namespace larkspan::store
