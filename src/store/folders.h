#pragma once

#include <filesystem>
#include <stop_token>

#include "store/file_system.h"

// Whole folders and paths, on any FileSystem.
namespace larkspan::store {

// Whether anything stands at `path`; a link counts as itself, never followed. Throws
// std::filesystem::filesystem_error when the system cannot tell (it cannot read there).
bool something_at(FileSystem& fs, const std::filesystem::path& path);

// Creates `folder` with its missing parents; an existing folder is fine. Throws
// std::filesystem::filesystem_error otherwise.
void make_folders(FileSystem& fs, const std::filesystem::path& folder);

// Removes the tree at `path` as far as it can, ignoring every failure. A link (also at
// `path` itself) is removed as a link: what it points to is never touched.
void remove_tree(FileSystem& fs, const std::filesystem::path& path) noexcept;
// The same, ending early (what is left stays) once `stop` is requested.
void remove_tree(FileSystem& fs, const std::filesystem::path& path, std::stop_token stop) noexcept;

}  // namespace larkspan::store
