#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/backup/backup_name.h"
#include "store/backup/manifest_file.h"
#include "store/fs/file_system.h"

// The backups of one browser under a backup root, read from disk afresh on every call: the
// folders named with its word (store/backup_name.h), and those put there by hand, never
// another browser's backups in the same folder. Only a real folder is a backup: a link (a
// symbolic link, a junction) is never listed, so nothing lists, restores, prunes or deletes
// through one; nor is the data folder, or a folder that holds it, whatever name reaches it
// (a bind mount). Looking never changes anything: a missing backup root holds no backups.
namespace larkspan::store {

struct Backup {
    std::filesystem::path name;  // the folder's own name
    std::filesystem::path path;  // backup root joined with the name
    // The local time its name carries, for a real folder (not a link) named as the program
    // names its backups. Nothing for a folder put there by hand under any other name.
    std::optional<BackupStamp> stamp;
    // When it was made, for a folder with a stamp: the moment its manifest records, or,
    // where it records none (made by an earlier version, or by hand), the moment its stamp
    // names in the machine's time zone now (name_moment).
    std::optional<std::chrono::sys_seconds> made_at;
    // Its manifest as its first lines read, for a folder with a stamp; for any other, not
    // looked at (missing).
    ManifestState manifest;

    // Named as the program names its backups.
    bool made_by_program() const { return stamp.has_value(); }
    // Whether it carries the program's manifest, whole or damaged past its first line: a
    // backup the program made, not a folder only named like one, nor one from before
    // manifests. A manifest that cannot be read, or whose header is not the program's,
    // does not count.
    bool carries_manifest() const;
};

// The backup at `path` as a value: its name, and its stamp, moment and manifest's state
// when it is a real folder (not a link) named as the program names the backups of `word`.
Backup backup_at(FileSystem& fs, const std::filesystem::path& path, std::string_view word);

// Every immediate subfolder of `backup_root` (links, plain files, the folders of unfinished
// work, store/backup/work_folders.h, backups named for another word than `word`, and, where
// `data_folder` is given, a folder that is or holds the data folder at `data_folder`, by
// its identity, left out), newest first: the folders with a stamp by made_at, the later
// first; the others by name, each just before the first folder with a stamp whose name is
// below its own. Names (also of folders made at one moment) compare descending by Unicode
// code points, case-sensitive, a name after every longer name it is the beginning of. Reads
// the first lines of the manifest of each folder with a stamp. Nothing for a missing backup
// root; throws std::filesystem::filesystem_error when it is there but cannot be listed.
std::vector<Backup> list_backups(FileSystem& fs, const std::filesystem::path& backup_root,
                                 std::string_view word,
                                 const std::filesystem::path& data_folder = {});

// The backup named `name` under `backup_root` that list_backups would list, if there is one
// (throws as list_backups). Reads the manifest of that one only.
std::optional<Backup> find_backup(FileSystem& fs, const std::filesystem::path& backup_root,
                                  const std::filesystem::path& name, std::string_view word,
                                  const std::filesystem::path& data_folder = {});

// The newest backup of `word` under `backup_root` that list_backups lists and a backup made
// (made_by_program), by made_at: never an unfinished one or one put there by hand. Nothing
// when there is none, or the root cannot be listed.
std::optional<Backup> newest_made_backup(FileSystem& fs, const std::filesystem::path& backup_root,
                                         std::string_view word,
                                         const std::filesystem::path& data_folder = {});

}  // namespace larkspan::store
