#include "store/catalogue.h"

#include <algorithm>

#include "store/folder_size.h"
#include "store/locations.h"
#include "store/path_text.h"

namespace larkspan::store {

namespace fs = std::filesystem;

bool shown_before(const fs::path& a, const fs::path& b) {
    // UTF-8 bytes compare as code points do; UTF-16 units would not beyond U+FFFF.
    return utf8(a) > utf8(b);
}

std::vector<BackupFolder> list_backup_folders(const fs::path& backup_root) {
    ensure_folder(backup_root);
    struct Keyed {
        std::string key;
        BackupFolder folder;
    };
    std::vector<Keyed> found;
    for (const auto& entry : fs::directory_iterator(backup_root)) {
        std::error_code error;
        if (entry.is_directory(error)) {  // follows links: a link to a folder counts
            fs::path name = entry.path().filename();
            found.push_back({utf8(name), {name, entry.path()}});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    std::vector<BackupFolder> result;
    result.reserve(found.size());
    for (auto& item : found) {
        result.push_back(std::move(item.folder));
    }
    return result;
}

std::string list_entry(const fs::path& name, std::uintmax_t size_bytes) {
    return utf8(name) + " [" + format_size(size_bytes) + "]";
}

}  // namespace larkspan::store
