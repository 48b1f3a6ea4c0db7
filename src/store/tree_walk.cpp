#include "store/tree_walk.h"

#include <vector>

namespace larkspan::store {

namespace fs = std::filesystem;

std::size_t worker_count() {
    // Fixed, not per core: the threads mostly wait on the disk, and with a cold cache
    // four requests in flight copy twice as fast as two, even on two cores; more only
    // crowd the disk.
    return 4;
}

PathText join_text(const PathText& folder, const fs::path& name) {
    PathText result;
    result.reserve(folder.size() + 1 + name.native().size());
    result = folder;
    if (!result.empty() && result.back() != fs::path::preferred_separator) {
        result += fs::path::preferred_separator;
    }
    result += name.native();
    return result;
}

void walk_tree(const fs::path& top, const FolderVisitor& visit) {
    struct Pending {
        PathText path;
        PathText rel_path;
        fs::path name;
        std::uint64_t parent;  // serial of the folder that listed it
    };
    std::vector<Pending> pending{{top.native(), {}, {}, 0}};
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
            inside_previous
                ? std::make_shared<const native::FolderScan>(*previous, folder.name)
                : std::make_shared<const native::FolderScan>(fs::path(folder.path), serial == 0);
        ++serial;
        previous.reset();
        if (!scan->ok()) {
            continue;
        }
        visit({folder.path, folder.rel_path, folder.name, scan, inside_previous});
        const auto& entries = scan->entries();
        // Pushed in reverse so they come off the stack in listing order.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->kind == native::EntryKind::folder) {
                pending.push_back({join_text(folder.path, it->name),
                                   folder.rel_path.empty() ? it->name.native()
                                                           : join_text(folder.rel_path, it->name),
                                   it->name, serial});
            }
        }
        previous = std::move(scan);
        previous_serial = serial;
    }
}

}  // namespace larkspan::store
