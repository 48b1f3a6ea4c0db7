#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

#include "store/tree/tree_walk.h"

namespace larkspan::store {

// A count over the entries [first, last) of one listed folder.
using FolderSum = std::function<std::uintmax_t(FileSystem& fs, const ListedFolder& folder,
                                               std::size_t first, std::size_t last)>;

// Adds up `per_folder` over every folder of the tree at `top`, by the rules of walk_tree,
// on `threads` threads (0: as many as the file system takes): `per_folder` must then be
// safe to call concurrently. What cannot
// be listed counts nothing, and nor do the folders `leave_out` leaves out. Nothing when
// `stop` is requested before the end. A failure inside `per_folder` stops the walk and
// reaches the caller.
std::optional<std::uintmax_t> sum_tree(FileSystem& fs, const std::filesystem::path& top,
                                       const FolderSum& per_folder, std::stop_token stop = {},
                                       std::size_t threads = 0, const FolderFilter& leave_out = {});

}  // namespace larkspan::store
