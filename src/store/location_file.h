#pragma once

#include <filesystem>

// The saved backup root: one UTF-8 path, no byte-order mark, no line break after it.
namespace larkspan::store {

// The backup root held in `file`, trimmed of white space at both ends and taken as
// written (relative or absolute, existing or not). Returns `default_root` when the file
// is missing, unreadable, blank, not valid UTF-8, or larger than any path (64 KB). Never
// throws for a bad file.
std::filesystem::path read_backup_location(const std::filesystem::path& file,
                                           const std::filesystem::path& default_root);

// Replaces the content of `file` with `root` as UTF-8, in one step: a temporary file beside
// it is flushed and renamed over it. Throws std::filesystem::filesystem_error when it cannot;
// the file then keeps what it held.
void write_backup_location(const std::filesystem::path& file, const std::filesystem::path& root);

}  // namespace larkspan::store
