#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "store/fs/file_system.h"
#include "store/tree/tree_walk.h"

namespace larkspan::store {

// What a tree holds: its files (entries that are not folders), the sum of their sizes
// (a link to a file counts its target's size) and of the data they hold on the disk (their
// sizes, less the holes of sparse files: what a copy, which keeps the holes, writes). Links
// to folders are not entered; what cannot be listed or sized is skipped. Nothing in an
// empty or missing folder. Never throws for disk trouble; the folders are listed on a few
// threads at once. Nothing at all when `stop` is requested before the end. The folders
// `leave_out` leaves out count nothing.
struct TreeTotals {
    std::uintmax_t files = 0;
    std::uintmax_t bytes = 0;
    std::uintmax_t data_bytes = 0;
};
std::optional<TreeTotals> tree_totals(FileSystem& fs, const std::filesystem::path& folder,
                                      std::stop_token stop = {},
                                      const FolderFilter& leave_out = {});

// The bytes of tree_totals.
std::optional<std::uintmax_t> folder_size_bytes(FileSystem& fs, const std::filesystem::path& folder,
                                                std::stop_token stop = {},
                                                const FolderFilter& leave_out = {});

}  // namespace larkspan::store
