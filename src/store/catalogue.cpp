#include "store/catalogue.h"

#include <algorithm>

#include "store/folder_size.h"
#include "store/path_text.h"
#include "store/work_folders.h"

namespace larkspan::store {

namespace fs = std::filesystem;

Backup backup_at(const fs::path& path) {
    Backup backup{path.filename(), path, std::nullopt};
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        backup.made_at = parse_backup_stamp(utf8(backup.name));
    }
    return backup;
}

std::vector<Backup> list_backups(const fs::path& backup_root) {
    std::vector<Backup> found;
    std::error_code error;
    fs::directory_iterator it(backup_root, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) {
            return found;
        }
        throw fs::filesystem_error("cannot read folder", backup_root, error);
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const fs::path name = it->path().filename();
        if (is_work_folder_name(name)) {
            continue;  // an unfinished backup, or a deleted one on its way out
        }
        std::error_code ignored;
        if (!it->is_directory(ignored)) {  // follows links: a link to a folder counts
            continue;
        }
        Backup backup{name, it->path(), std::nullopt};
        if (!it->is_symlink(ignored)) {
            backup.made_at = parse_backup_stamp(utf8(name));
        }
        found.push_back(std::move(backup));
    }
    if (error) {
        throw fs::filesystem_error("cannot read folder", backup_root, error);
    }
    // Descending by code points, which UTF-8 bytes compare as; UTF-16 units would not
    // beyond U+FFFF. A name sorts after the longer names it begins.
    std::sort(found.begin(), found.end(),
              [](const Backup& a, const Backup& b) { return utf8(a.name) > utf8(b.name); });
    return found;
}

std::optional<Backup> find_backup(const fs::path& backup_root, const fs::path& name) {
    for (auto& backup : list_backups(backup_root)) {
        if (backup.name == name) {
            return std::move(backup);
        }
    }
    return std::nullopt;
}

std::optional<fs::path> newest_made_backup(const fs::path& backup_root) {
    try {
        for (const auto& backup : list_backups(backup_root)) {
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
