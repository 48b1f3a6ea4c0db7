#include "store/tree_walk.h"

#include <vector>

namespace larkspan::store {

void walk_tree(const std::filesystem::path& top, const FolderVisitor& visit) {
    struct Pending {
        std::filesystem::path path;
        std::filesystem::path rel_path;
    };
    std::vector<Pending> pending{{top, "."}};
    bool at_top = true;
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        std::vector<Pending> subfolders;
        {
            const native::FolderScan scan(folder.path, at_top);
            at_top = false;
            if (!scan.ok()) {
                continue;
            }
            visit(folder.rel_path, scan);
            for (const auto& entry : scan.entries()) {
                if (entry.kind == native::EntryKind::folder) {
                    subfolders.push_back(
                        {folder.path / entry.name,
                         folder.rel_path == "." ? entry.name : folder.rel_path / entry.name});
                }
            }
        }
        // Pushed in reverse so they come off the stack in listing order.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
            pending.push_back(std::move(*it));
        }
    }
}

}  // namespace larkspan::store
