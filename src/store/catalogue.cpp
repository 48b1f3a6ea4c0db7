#include "store/catalogue.h"

#include <algorithm>

#include "store/folder_size.h"
#include "store/path_text.h"
#include "store/work_folders.h"

namespace larkspan::store {

namespace fs = std::filesystem;

Backup backup_at(FileSystem& fs, const fs::path& path) {
    Backup backup{path.filename(), path, std::nullopt};
    const auto info = fs.status(path, false);
    if (info && info->kind == EntryKind::folder) {
        backup.made_at = parse_backup_stamp(utf8(backup.name));
    }
    return backup;
}

std::vector<Backup> list_backups(FileSystem& fs, const fs::path& backup_root) {
    std::vector<Backup> found;
    auto folder = fs.open_folder(backup_root, true);
    if (!folder) {
        // Missing is empty; a file in the way, or any other trouble, is said.
        if (folder.error() == std::errc::no_such_file_or_directory) {
            return found;
        }
        throw fs::filesystem_error("cannot read folder", backup_root, folder.error());
    }
    auto entries = fs.list(**folder);
    if (!entries) {
        throw fs::filesystem_error("cannot read folder", backup_root, entries.error());
    }
    for (auto& entry : *entries) {
        if (is_work_folder_name(entry.name) || entry.is_file()) {
            continue;  // plain files, and an unfinished backup or a deleted one on its way out
        }
        Backup backup{entry.name, backup_root / entry.name, std::nullopt};
        if (entry.kind == EntryKind::folder) {  // a link to a folder is put there by hand
            backup.made_at = parse_backup_stamp(utf8(entry.name));
        }
        found.push_back(std::move(backup));
    }
    // Descending by code points, which UTF-8 bytes compare as; UTF-16 units would not
    // beyond U+FFFF. A name sorts after the longer names it begins.
    std::sort(found.begin(), found.end(),
              [](const Backup& a, const Backup& b) { return utf8(a.name) > utf8(b.name); });
    return found;
}

std::optional<Backup> find_backup(FileSystem& fs, const fs::path& backup_root,
                                  const fs::path& name) {
    for (auto& backup : list_backups(fs, backup_root)) {
        if (backup.name == name) {
            return std::move(backup);
        }
    }
    return std::nullopt;
}

std::optional<fs::path> newest_made_backup(FileSystem& fs, const fs::path& backup_root) {
    try {
        for (const auto& backup : list_backups(fs, backup_root)) {
            if (backup.made_by_program()) {
                return backup.path;
            }
        }
    } catch (const fs::filesystem_error&) {
        // No earlier backup to be had: everything is copied.
    }
    return std::nullopt;
}

std::string list_entry(const fs::path& name, std::uintmax_t size_bytes) {
    return utf8(name) + " [" + format_size(size_bytes) + "]";
}

}  // namespace larkspan::store
