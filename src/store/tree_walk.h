#pragma once

#include <filesystem>
#include <functional>

#include "store/native_fs.h"

namespace larkspan::store {

using FolderVisitor =
    std::function<void(const std::filesystem::path& rel_path, const native::FolderScan& scan)>;

// Walks the tree at `top` top-down: each folder is visited before the folders inside it,
// entries in the order the file system lists them. A link at `top` itself is followed;
// links to folders below it are listed but not entered; a folder that cannot be listed is
// skipped with everything below it. `rel_path` is "." for `top`. Only one folder is held
// open at a time, however deep the tree.
void walk_tree(const std::filesystem::path& top, const FolderVisitor& visit);

}  // namespace larkspan::store
