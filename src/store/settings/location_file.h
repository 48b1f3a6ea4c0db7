#pragma once

#include <filesystem>
#include <optional>

#include "store/fs/file_system.h"

// The saved backup root: one UTF-8 path, no byte-order mark, no line break after it.
namespace larkspan::store {

// Why the saved location cannot be used, where the file is there but holds no path.
enum class LocationProblem {
    unreadable,  // the file cannot be read
    not_a_file,  // a folder, a named pipe or a device stands there (never waited on)
    not_text,    // its bytes are not UTF-8 text
    too_large,   // it is larger than any path could be
    relative,    // its path is relative even to the file's own folder (Windows: "D:backups",
                 // on another drive than the file, is of the current folder of drive D)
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

// The backup root held in `file`, trimmed of white space at both ends, existing or not:
// an absolute path as written, a relative one taken from the folder that holds `file`
// (never from the current folder, which differs from run to run). Returns `default_root`
// when the file is missing, unreadable, blank, not valid UTF-8, larger than any path
// (64 KB), or names a path that is relative still. Never throws for a bad file.
std::filesystem::path read_backup_location(FileSystem& fs, const std::filesystem::path& file,
                                           const std::filesystem::path& default_root);

// Replaces the content of `file` with `root` as UTF-8 (a relative one made absolute against
// the current folder: the folder it names now), in one step: a temporary file beside it is
// flushed and renamed over it. Throws std::filesystem::filesystem_error when it cannot,
// or when `root` has a name UTF-8 cannot give back (std::errc::illegal_byte_sequence);
// Error (Fault::not_a_file) where a folder or a pipe stands at `file`; the file then keeps
// what it held.
void write_backup_location(FileSystem& fs, const std::filesystem::path& file,
                           const std::filesystem::path& root);

}  // namespace larkspan::store
