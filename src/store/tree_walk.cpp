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

LastFolder::Opened LastFolder::open(const PathText& path, const fs::path& name,
                                    std::uint64_t parent, std::uint64_t serial) {
    const bool inside_previous = scan_ && parent != 0 && parent == serial_;
    auto scan = inside_previous
                    ? std::make_shared<const native::FolderScan>(*scan_, name)
                    : std::make_shared<const native::FolderScan>(fs::path(path), parent == 0);
    scan_.reset();  // one folder open per thread between visits
    return {std::move(scan), serial, inside_previous};
}

void LastFolder::keep(Opened&& opened) {
    scan_ = std::move(opened.scan);
    serial_ = opened.serial;
}

void walk_tree(const fs::path& top, const FolderVisitor& visit, const UnlistedVisitor& unlisted,
               const ListFault& fault) {
    struct Pending {
        PathText path;
        PathText rel_path;
        fs::path name;
        std::uint64_t parent;  // serial of the folder that listed it; 0 for the top
    };
    std::vector<Pending> pending{{top.native(), {}, {}, 0}};
    LastFolder last;
    std::uint64_t serial = 0;
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        if (const std::error_code injected = fault ? fault(folder.rel_path) : std::error_code()) {
            if (unlisted) {
                unlisted({folder.rel_path, injected, false});
            }
            continue;
        }
        LastFolder::Opened opened = last.open(folder.path, folder.name, folder.parent, ++serial);
        if (!opened.scan->ok()) {
            if (unlisted) {
                unlisted({folder.rel_path, opened.scan->error(), opened.scan->gone()});
            }
            continue;
        }
        visit({folder.path, folder.rel_path, folder.name, opened.scan, opened.inside_previous});
        const auto& entries = opened.scan->entries();
        // Pushed in reverse so they come off the stack in listing order.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->kind == native::EntryKind::folder) {
                pending.push_back({join_text(folder.path, it->name),
                                   folder.rel_path.empty() ? it->name.native()
                                                           : join_text(folder.rel_path, it->name),
                                   it->name, serial});
            }
        }
        last.keep(std::move(opened));
    }
}

}  // namespace larkspan::store
