#include "store/tree/folder_size.h"

#include <atomic>

#include "store/tree/tree_sum.h"

namespace larkspan::store {

std::optional<TreeTotals> tree_totals(FileSystem& fs, const std::filesystem::path& folder,
                                      std::stop_token stop, const FolderFilter& leave_out) {
    std::atomic<std::uintmax_t> files{0};
    std::atomic<std::uintmax_t> data{0};
    const auto bytes = sum_tree(
        fs, folder,
        [&files, &data](FileSystem& fs, const ListedFolder& listed, std::size_t first,
                        std::size_t last) {
            std::uintmax_t total = 0;
            std::uintmax_t total_data = 0;
            std::uintmax_t counted = 0;
            for (std::size_t i = first; i < last; ++i) {
                const Entry& entry = listed.entries[i];
                if (!entry.is_file()) {
                    continue;
                }
                ++counted;
                std::optional<FileInfo> info = entry.info;
                if (!info) {
                    if (auto looked = fs.status(*listed.folder, entry.name, true)) {
                        info = *looked;
                    }
                }
                if (info) {
                    total += info->size;
                    total_data += info->allocated.value_or(info->size);
                }
            }
            files += counted;
            data += total_data;
            return total;
        },
        std::move(stop), 0, leave_out);
    if (!bytes) {
        return std::nullopt;
    }
    return TreeTotals{files.load(), *bytes, data.load()};
}

std::optional<std::uintmax_t> folder_size_bytes(FileSystem& fs, const std::filesystem::path& folder,
                                                std::stop_token stop,
                                                const FolderFilter& leave_out) {
    const auto totals = tree_totals(fs, folder, std::move(stop), leave_out);
    return totals ? std::optional<std::uintmax_t>(totals->bytes) : std::nullopt;
}

}  // namespace larkspan::store
