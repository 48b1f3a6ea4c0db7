#include "store/tree_walk.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace larkspan::store {

namespace fs = std::filesystem;

std::size_t worker_count() {
    // Two at least: while one waits on the disk the other copies; more than four only
    // crowd the disk and the cores.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
}

void walk_tree(const fs::path& top, const FolderVisitor& visit) {
    struct Pending {
        fs::path path;
        fs::path rel_path;
        std::uint64_t parent;  // serial of the folder that listed it
    };
    std::vector<Pending> pending{{top, ".", 0}};
    std::shared_ptr<const native::FolderScan> previous;
    std::uint64_t previous_serial = 0;
    std::uint64_t serial = 0;
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        // The next folder is most often the first subfolder of the one just visited: open
        // it from there, which is cheaper and works beyond any path length limit.
        const bool inside_previous = previous && folder.parent == previous_serial;
        std::shared_ptr<const native::FolderScan> scan =
            inside_previous ? std::make_shared<const native::FolderScan>(
                                  *previous, folder.path.filename(), folder.path)
                            : std::make_shared<const native::FolderScan>(folder.path, serial == 0);
        ++serial;
        previous.reset();
        if (!scan->ok()) {
            continue;
        }
        visit({folder.path, folder.rel_path, scan, inside_previous});
        const auto& entries = scan->entries();
        // Pushed in reverse so they come off the stack in listing order.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->kind == native::EntryKind::folder) {
                pending.push_back({folder.path / it->name,
                                   folder.rel_path == "." ? it->name : folder.rel_path / it->name,
                                   serial});
            }
        }
        previous = std::move(scan);
        previous_serial = serial;
    }
}

}  // namespace larkspan::store
