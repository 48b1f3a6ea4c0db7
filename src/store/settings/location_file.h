#pragma once

#include <filesystem>
#include <optional>

#include "store/fs/file_system.h"

// The saved backup root: one UTF-8 path, no byte-order mark, no line break after it.
namespace larkspan::store {

// Why the saved location cannot be used, where the file is there but holds no path.
enum class LocationProblem {
    unreadable,  // the file cannot be read
    not_text,    // its bytes are not UTF-8 text
    too_large,   // it is larger than any path could be
};

struct SavedLocation {
    std::filesystem::path root;              // the saved root, or the default
    std::optional<LocationProblem> problem;  // why the default stands in, if the file is bad
};

// The backup root held in `file`, as read_backup_location gives it, and why the default
// stands in where the file is there but unusable (missing or blank is no problem: the
// default is meant then).
SavedLocation read_saved_location(FileSystem& fs, const std::filesystem::path& file,
                                  const std::filesystem::path& default_root);

// The backup root held in `file`, trimmed of white space at both ends and taken as
// written (relative or absolute, existing or not). Returns `default_root` when the file
// is missing, unreadable, blank, not valid UTF-8, or larger than any path (64 KB). Never
// throws for a bad file.
std::filesystem::path read_backup_location(FileSystem& fs, const std::filesystem::path& file,
                                           const std::filesystem::path& default_root);

// Replaces the content of `file` with `root` as UTF-8, in one step: a temporary file beside
// it is flushed and renamed over it. Throws std::filesystem::filesystem_error when it cannot,
// or when `root` has a name UTF-8 cannot give back (std::errc::illegal_byte_sequence); the
// file then keeps what it held.
void write_backup_location(FileSystem& fs, const std::filesystem::path& file,
                           const std::filesystem::path& root);

}  // namespace larkspan::store
