#pragma once

#include <filesystem>
#include <optional>

#include "store/fault/error.h"
#include "store/fs/file_system.h"

// Whole folders and paths, on any FileSystem.
namespace larkspan::store {

// Whether anything stands at `path`; a link counts as itself, never followed. Throws
// std::filesystem::filesystem_error when the system cannot tell (it cannot read there).
bool something_at(FileSystem& fs, const std::filesystem::path& path);

// Whether a folder stands at `path`, a link followed to where it leads. Throws as
// something_at does.
bool folder_at(FileSystem& fs, const std::filesystem::path& path);

// What stands at `path` (a link followed with `follow_link`, else taken as itself) where it
// is there but no regular file; nothing where it is one or nothing is there (a link that
// leads nowhere, followed). Throws as something_at does.
std::optional<StandsInstead> not_a_file_at(FileSystem& fs, const std::filesystem::path& path,
                                           bool follow_link);
// Throws Error (fault::NotAFile) where not_a_file_at finds something; for a file of the
// program's own that is read or written in place of what stands there.
void require_file_or_nothing(FileSystem& fs, const std::filesystem::path& path, bool follow_link);

// Creates `folder` with its missing parents; an existing folder is fine. Throws
// std::filesystem::filesystem_error otherwise.
void make_folders(FileSystem& fs, const std::filesystem::path& folder);

}  // namespace larkspan::store
