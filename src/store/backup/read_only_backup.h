#pragma once

#include <filesystem>
#include <span>

#include "store/fs/file_system.h"
#include "store/text/path_text.h"

// Backups that cannot be changed by accident. Backups share their unchanged files through
// hard links, so a write into one would change every backup that shares the file: a
// completed backup carries no write permission on its files and folders (the read-only
// attribute on Windows). The true bits of each file are kept in its manifest.
namespace larkspan::store {

// Takes the write permission from the folder `top` and from each of `folders` (paths
// within it): the folders of a copy, which its maker knows without listing it again. Its
// files are made read-only as they are written (CopyOptions::read_only). Throws
// std::filesystem::filesystem_error when a folder cannot be read or changed.
void make_folders_read_only(FileSystem& fs, const std::filesystem::path& top,
                            std::span<const PathText> folders);

}  // namespace larkspan::store
