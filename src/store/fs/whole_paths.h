#pragma once

#include <filesystem>

#include "store/fs/file_system.h"

// Whole folders and paths, on any FileSystem.
namespace larkspan::store {

// Whether anything stands at `path`; a link counts as itself, never followed. Throws
// std::filesystem::filesystem_error when the system cannot tell (it cannot read there).
bool something_at(FileSystem& fs, const std::filesystem::path& path);

// Whether a folder stands at `path`, a link followed to where it leads. Throws as
// something_at does.
bool folder_at(FileSystem& fs, const std::filesystem::path& path);

// Creates `folder` with its missing parents; an existing folder is fine. Throws
// std::filesystem::filesystem_error otherwise.
void make_folders(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace larkspan::store
