#include "store/folder_size.h"

#include "store/tree_walk.h"

namespace larkspan::store {

std::uintmax_t folder_size_bytes(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    walk_tree(folder, [&total](const auto&, const native::FolderScan& scan) {
        const auto& entries = scan.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].is_file()) {
                total += scan.file_size(i).value_or(0);
            }
        }
    });
    return total;
}

}  // namespace larkspan::store
