#include "store/backup/backup_totals.h"

#include <algorithm>

#include "store/backup/summary_file.h"
#include "store/tree/folder_size.h"
#include "store/tree/tree_sum.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::optional<BackupTotals> backup_totals(FileSystem& fs, const fs::path& backup,
                                          std::stop_token stop) {
    const HeadRead read = read_manifest_head(fs, backup);
    if (read.state.kind == ManifestState::Kind::whole) {
        return BackupTotals{read.totals.files, read.totals.bytes, read.state, read.left_out};
    }
    const auto walked = tree_totals(fs, backup, std::move(stop));
    if (!walked) {
        return std::nullopt;
    }
    BackupTotals totals{walked->files, walked->bytes, read.state};
    // A manifest that cannot be trusted, and the summary beside it, are still no files of
    // the backup.
    if (read.state.kind == ManifestState::Kind::damaged) {
        for (const fs::path& own : own_backup_files()) {
            const auto info = fs.status(backup / own, false);
            if (info && info->regular && totals.files > 0) {
                totals.files -= 1;
                totals.bytes -= std::min<std::uintmax_t>(totals.bytes, info->size);
            }
        }
    }
    return totals;
}

std::optional<std::uintmax_t> unique_bytes(FileSystem& fs, const fs::path& backup,
                                           std::stop_token stop) {
    return sum_tree(
        fs, backup,
        [](FileSystem& fs, const ListedFolder& listed, std::size_t first, std::size_t last) {
            std::uintmax_t total = 0;
            for (std::size_t i = first; i < last; ++i) {
                const Entry& entry = listed.entries[i];
                if (!entry.is_file()) {
                    continue;
                }
                // Followed, so that every system counts the names of the file itself.
                const auto info = fs.status(*listed.folder, entry.name, true);
                if (info && info->regular && info->links == 1) {
                    total += info->size;
                }
            }
            return total;
        },
        std::move(stop));
}

}  // namespace larkspan::store
