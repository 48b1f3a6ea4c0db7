#include "store/folder_size.h"

#include "store/native_file_system.h"
#include "store/tree_sum.h"

namespace larkspan::store {

std::optional<std::uintmax_t> folder_size_bytes(FileSystem& fs, const std::filesystem::path& folder,
                                                std::stop_token stop) {
    return sum_tree(
        fs, folder,
        [](FileSystem& fs, const ListedFolder& listed, std::size_t first, std::size_t last) {
            std::uintmax_t total = 0;
            for (std::size_t i = first; i < last; ++i) {
                const Entry& entry = listed.entries[i];
                if (!entry.is_file()) {
                    continue;
                }
                if (entry.info) {
                    total += entry.info->size;
                } else if (const auto info = fs.status(*listed.folder, entry.name, true)) {
                    total += info->size;
                }
            }
            return total;
        },
        std::move(stop));
}

std::optional<std::uintmax_t> folder_size_bytes(const std::filesystem::path& folder,
                                                std::stop_token stop) {
    return folder_size_bytes(native_file_system(), folder, std::move(stop));
}

std::uintmax_t folder_size_bytes(const std::filesystem::path& folder) {
    return folder_size_bytes(folder, std::stop_token()).value_or(0);
}

}  // namespace larkspan::store
