#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The backups under a backup root, read from disk afresh on every call.
namespace larkspan::store {

struct BackupFolder {
    std::filesystem::path name;  // the subfolder's own name
    std::filesystem::path path;  // backup root joined with the name
};

// Every immediate subfolder of `backup_root` (links to folders included, plain files and
// the folders of unfinished work, store/work_folders.h, left out), newest first: descending by
// Unicode code points, case-sensitive, a name after every longer name it is the beginning of.
// Creates a missing backup root first; throws std::filesystem::filesystem_error when it cannot be
// created or listed.
std::vector<BackupFolder> list_backup_folders(const std::filesystem::path& backup_root);

// The newest backup under `backup_root` that a backup made: a real folder (not a link)
// named "Chrome_" and a stamp, never an unfinished one or one put there by hand. Nothing
// when there is none, or the root cannot be listed.
std::optional<std::filesystem::path> newest_made_backup(const std::filesystem::path& backup_root);

// One row of the list: name, " [", size text, "]". UTF-8.
std::string list_entry(const std::filesystem::path& name, std::uintmax_t size_bytes);

}  // namespace larkspan::store
