#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <system_error>

#include "store/error.h"
#include "store/file_system.h"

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
// Throws Error (Fault::not_a_file) where not_a_file_at finds something; for a file of the
// program's own that is read or written in place of what stands there.
void require_file_or_nothing(FileSystem& fs, const std::filesystem::path& path, bool follow_link);

// Creates `folder` with its missing parents; an existing folder is fine. Throws
// std::filesystem::filesystem_error otherwise.
void make_folders(FileSystem& fs, const std::filesystem::path& folder);

// What a removal left: the first entry that stayed, and why.
struct Remains {
    std::filesystem::path path;
    std::error_code error;
};

// Removes the tree at `path` as far as it can, and returns the first entry that stayed, if
// any; never throws. A link (also at `path` itself) is removed as a link: what it points to
// is never touched. An entry that another program held for the whole wait
// (store/held_retry.h) ends the removal there, so that a tree costs that wait once; the
// rest stays for the next removal.
std::optional<Remains> remove_tree(FileSystem& fs, const std::filesystem::path& path) noexcept;
// The same, ending early (what is left stays, and is not reported) once `stop` is requested.
std::optional<Remains> remove_tree(FileSystem& fs, const std::filesystem::path& path,
                                   std::stop_token stop) noexcept;

}  // namespace larkspan::store
