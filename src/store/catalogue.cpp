#include "store/catalogue.h"

#include <algorithm>
#include <string_view>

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

namespace {

// "Chrome_" and a stamp of the form 2025-01-31_08-05-09.
bool is_made_backup_name(const std::string& name) {
    constexpr std::string_view prefix = "Chrome_";
    constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd";
    if (name.size() != prefix.size() + shape.size() || name.rfind(prefix, 0) != 0) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? c < '0' || c > '9' : c != shape[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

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
