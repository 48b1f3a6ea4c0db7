#include "store/backup/read_only_backup.h"

#include "store/fs/permission_bits.h"

namespace larkspan::store {

namespace fs = std::filesystem;

void make_folders_read_only(FileSystem& fs, const fs::path& top,
                            std::span<const PathText> folders) {
    const auto make_read_only = [&fs](const fs::path& path) {
        const auto folder = fs.open_folder(path, false);
        if (!folder) {
            throw fs::filesystem_error("cannot open folder", path, folder.error());
        }
        const auto info = fs.status(path, false);
        if (!info) {
            throw fs::filesystem_error("cannot read", path, info.error());
        }
        if (const std::error_code error = fs.set_bits(**folder, read_only_bits(info->bits))) {
            throw fs::filesystem_error("cannot make read-only", path, error);
        }
    };
    make_read_only(top);
    for (const PathText& folder : folders) {
        make_read_only(top / fs::path(folder));
    }
}

}  // namespace larkspan::store
