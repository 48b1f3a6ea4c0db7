#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "store/file_system.h"
#include "store/tree_walk.h"

// Backups that cannot be changed by accident. Backups share their unchanged files through
// hard links, so a write into one would change every backup that shares the file: a
// completed backup carries no write permission on its files and folders (the read-only
// attribute on Windows). The true bits of each file are kept in its manifest.
namespace larkspan::store {

// `bits` (FileInfo::bits) with every write permission taken away: no write bit on POSIX,
// the read-only attribute on Windows.
std::uint32_t read_only_bits(std::uint32_t bits);
// `bits` that let the owner write.
std::uint32_t owner_writable_bits(std::uint32_t bits);
// Whether anyone may write to what carries `bits`.
bool lets_anyone_write(std::uint32_t bits);
// The bits of a file of the program's own that no one may write to.
std::uint32_t read_only_file_bits();

// Takes the write permission from the folder `top` and from each of `folders` (paths
// within it): the folders of a copy, which its maker knows without listing it again. Its
// files are made read-only as they are written (CopyOptions::read_only). Throws
// std::filesystem::filesystem_error when a folder cannot be read or changed.
void make_folders_read_only(FileSystem& fs, const std::filesystem::path& top,
                            std::span<const PathText> folders);

// Gives the owner write permission on the open `folder` (at `path`) where it lacks it, so
// that entries can be removed from it. Whether the bits were changed.
bool let_owner_write(FileSystem& fs, const Folder& folder, const std::filesystem::path& path);

}  // namespace larkspan::store
