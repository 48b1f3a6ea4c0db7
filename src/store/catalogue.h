#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/backup_name.h"
#include "store/file_system.h"

// The backups under a backup root, read from disk afresh on every call. Looking never
// changes anything: a missing backup root holds no backups.
namespace larkspan::store {

struct Backup {
    std::filesystem::path name;  // the folder's own name
    std::filesystem::path path;  // backup root joined with the name
    // When the program made it: the local time its name carries. Nothing for a folder put
    // there by hand: any other name, or a link to a folder.
    std::optional<BackupStamp> made_at;

    bool made_by_program() const { return made_at.has_value(); }
};

// The backup at `path` as a value: its name, and its stamp when it is a real folder (not a
// link) named as the program names its backups.
Backup backup_at(FileSystem& fs, const std::filesystem::path& path);

// Every immediate subfolder of `backup_root` (links to folders included, plain files and
// the folders of unfinished work, store/work_folders.h, left out), newest first: descending by
// Unicode code points, case-sensitive, a name after every longer name it is the beginning of.
// Nothing for a missing backup root; throws std::filesystem::filesystem_error when it is
// there but cannot be listed.
std::vector<Backup> list_backups(FileSystem& fs, const std::filesystem::path& backup_root);

// The backup named `name` under `backup_root`, if there is one (throws as list_backups).
std::optional<Backup> find_backup(FileSystem& fs, const std::filesystem::path& backup_root,
                                  const std::filesystem::path& name);

// The newest backup under `backup_root` that a backup made: a real folder (not a link)
// named "Chrome_" and a stamp, never an unfinished one or one put there by hand. Nothing
// when there is none, or the root cannot be listed.
std::optional<std::filesystem::path> newest_made_backup(FileSystem& fs,
                                                        const std::filesystem::path& backup_root);

// One row of the list: name, " [", size text, "]". UTF-8.
std::string list_entry(const std::filesystem::path& name, std::uintmax_t size_bytes);

}  // namespace larkspan::store
