#pragma once

#include <cstdint>
#include <filesystem>

#include "store/fs/file_system.h"

// Permission bits (FileInfo::bits) by the system's rules: write permission taken away and
// given back. No write bit on POSIX; the read-only attribute on Windows.
namespace larkspan::store {

// `bits` with every write permission taken away.
std::uint32_t read_only_bits(std::uint32_t bits);
// `bits` that let the owner write.
std::uint32_t owner_writable_bits(std::uint32_t bits);
// Whether anyone may write to what carries `bits`.
bool lets_anyone_write(std::uint32_t bits);
// Of `bits` (a file's, or what was recorded of one), those a copy carries: the permission
// bits alone on POSIX, never setuid, setgid or sticky; the attributes FileInfo::bits names
// on Windows.
std::uint32_t carried_bits(std::uint32_t bits);
// The bits of a file of the program's own that no one may write to.
std::uint32_t read_only_file_bits();

// Gives the owner write permission on the open `folder` (at `path`) where it lacks it, so
// that entries can be removed from it. Whether the bits were changed.
bool let_owner_write(FileSystem& fs, const Folder& folder, const std::filesystem::path& path);

}  // namespace larkspan::store
