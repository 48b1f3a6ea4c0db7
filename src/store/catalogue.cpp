#include "store/catalogue.h"

#include <algorithm>

#include "store/backup_name.h"
#include "store/folder_size.h"
#include "store/locations.h"
#include "store/path_text.h"
#include "store/work_folders.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::vector<BackupFolder> list_backup_folders(const fs::path& backup_root) {
    ensure_folder(backup_root);
    std::vector<BackupFolder> found;
    for (const auto& entry : fs::directory_iterator(backup_root)) {
        std::error_code error;
        if (is_work_folder_name(entry.path().filename())) {
            continue;  // an unfinished backup, or a deleted one on its way out
        }
        if (entry.is_directory(error)) {  // follows links: a link to a folder counts
            found.push_back({entry.path().filename(), entry.path()});
        }
    }
    // Descending by code points, which UTF-8 bytes compare as; UTF-16 units would not
    // beyond U+FFFF. A name sorts after the longer names it begins.
    std::sort(found.begin(), found.end(), [](const BackupFolder& a, const BackupFolder& b) {
        return utf8(a.name) > utf8(b.name);
    });
    return found;
}

std::optional<fs::path> newest_made_backup(const fs::path& backup_root) {
    try {
        for (const auto& folder : list_backup_folders(backup_root)) {
            std::error_code error;
            if (is_made_backup_name(utf8(folder.name)) &&
                fs::is_directory(fs::symlink_status(folder.path, error))) {
                return folder.path;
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
