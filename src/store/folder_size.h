#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>

#include "store/file_system.h"

namespace larkspan::store {

// The sum of the sizes of all files in the tree below `folder` (a link to a file counts
// its target's size). Links to folders are not entered; what cannot be listed or sized
// is skipped. 0 for an empty or missing folder. Never throws for disk trouble.
// The folders are listed on a few threads at once.
std::uintmax_t folder_size_bytes(const std::filesystem::path& folder);
// The same, given up when `stop` is requested: then nothing is returned.
std::optional<std::uintmax_t> folder_size_bytes(FileSystem& fs, const std::filesystem::path& folder,
                                                std::stop_token stop);
// The two above on the native file system.
std::optional<std::uintmax_t> folder_size_bytes(const std::filesystem::path& folder,
                                                std::stop_token stop);

// The size text: one decimal digit and the largest unit (B, KB, MB, GB, TB, PB) under
// which the value is below 1024, e.g. "1.5 KB". The same in every locale.
std::string format_size(std::uintmax_t num_bytes);

}  // namespace larkspan::store
