#pragma once

#include <filesystem>

#include "store/fs/file_system.h"
#include "store/text/path_text.h"

// Names that differ only in letter case ("Case" and "case"), and the file systems that take
// them for one name: exFAT and FAT everywhere, NTFS by default, and what a driver makes of
// them. Where such a file system holds a copy, two such names would be one file there.
namespace larkspan::store {

// `name` in one case, as a file system that ignores case compares names: two names have the
// same key where such a file system takes them for one.
PathText case_key(const std::filesystem::path& name);

// Whether the file system that holds the folder at `folder` tells apart names that differ
// only in case, as it answers there: a file with a name of mixed case, its own, is made in
// the folder, looked up by that name in the other case, and removed. Throws
// std::filesystem::filesystem_error, naming the probe file and the system's reason, when it
// cannot be made, looked at or removed; nothing of it stays where it can be removed.
bool tells_case_apart(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace larkspan::store
