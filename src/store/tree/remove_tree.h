#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <system_error>

#include "store/fs/file_system.h"

// The removal of a whole tree, by the one walk of the tree (tree_walk.h).
namespace larkspan::store {

// What a removal left: the first entry that stayed, and why.
struct Remains {
    std::filesystem::path path;
    std::error_code error;
};

// Removes the tree at `path` as far as it can, on several threads where the file system
// takes more than one call at once, and returns the first entry that stayed, if any (with several
// threads, the first one found); never throws. A link (also at `path` itself) is removed as a link:
// what it points to is never touched. An entry that another program held for the whole wait
// (store/fs/retry_rule.h) ends the removal there, so that a tree costs that wait once; the
// rest stays for the next removal.
std::optional<Remains> remove_tree(FileSystem& fs, const std::filesystem::path& path) noexcept;
// The same, ending early (what is left stays, and is not reported) once `stop` is requested.
std::optional<Remains> remove_tree(FileSystem& fs, const std::filesystem::path& path,
                                   std::stop_token stop) noexcept;

}  // namespace larkspan::store
