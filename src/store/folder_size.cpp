#include "store/folder_size.h"

#include <atomic>

#include "store/tree_walk.h"

namespace larkspan::store {

std::optional<std::uintmax_t> folder_size_bytes(const std::filesystem::path& folder,
                                                std::stop_token stop) {
    return sum_tree(
        folder,
        [](const native::FolderScan& scan, std::size_t first, std::size_t last) {
            std::uintmax_t total = 0;
            const auto& entries = scan.entries();
            for (std::size_t i = first; i < last; ++i) {
                if (entries[i].is_file()) {
                    total += scan.file_size(i).value_or(0);
                }
            }
            return total;
        },
        std::move(stop));
}

std::optional<TreeTotals> tree_totals(const std::filesystem::path& folder, std::stop_token stop) {
    std::atomic<std::uintmax_t> files{0};
    const auto bytes = sum_tree(
        folder,
        [&files](const native::FolderScan& scan, std::size_t first, std::size_t last) {
            std::uintmax_t total = 0;
            std::uintmax_t counted = 0;
            const auto& entries = scan.entries();
            for (std::size_t i = first; i < last; ++i) {
                if (entries[i].is_file()) {
                    ++counted;
                    total += scan.file_size(i).value_or(0);
                }
            }
            files += counted;
            return total;
        },
        std::move(stop));
    if (!bytes) {
        return std::nullopt;
    }
    return TreeTotals{files.load(), *bytes};
}

std::uintmax_t folder_size_bytes(const std::filesystem::path& folder) {
    return folder_size_bytes(folder, std::stop_token()).value_or(0);
}

}  // namespace larkspan::store
