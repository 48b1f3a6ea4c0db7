#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/fs/file_system.h"

// A backup's summary on the disk: a small file at the top of the backup folder, beside the
// manifest, written with the backup's files before the backup gets its name, so that a
// backup that has a name has the summary its copy gave. What it says is the core's; here it
// is only text. The manifest does not list it: like the manifest, it is the program's own
// file about the backup, no file of the data folder, and a restore never copies it.
namespace larkspan::store {

// The summary's name in a backup folder.
const std::filesystem::path& summary_name();

// The program's own files at the top of a backup: the manifest and the summary. A copy of a
// backup leaves them out, a check passes over them, and a backup of the data folder leaves
// out files of these names at the data folder's top.
const std::vector<std::filesystem::path>& own_backup_files();

// Writes `text` as the summary of the backup being made in `folder` (a new file, without
// write permission), started to the disk as the manifest is (store/manifest_file.h).
// Throws std::filesystem::filesystem_error; then no part of it stays.
void write_summary(FileSystem& fs, const std::filesystem::path& folder, std::string_view text);

// The summary of the backup at `backup`; nothing when it has none, or one that cannot be
// read or is larger than any summary. Never throws.
std::optional<std::string> read_summary_text(FileSystem& fs, const std::filesystem::path& backup);

}  // namespace larkspan::store
