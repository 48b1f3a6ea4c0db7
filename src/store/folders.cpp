#include "store/folders.h"

#include <vector>

#include "store/error_kinds.h"
#include "store/read_only.h"
#include "store/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

bool something_at(FileSystem& fs, const fs::path& path) {
    const auto info = fs.status(path, false);
    if (info) {
        return true;
    }
    if (says_gone(info.error())) {
        return false;
    }
    throw fs::filesystem_error("cannot read", path, info.error());
}

void make_folders(FileSystem& fs, const fs::path& folder) {
    if (folder.empty()) {
        throw fs::filesystem_error("cannot create folder", folder,
                                   std::make_error_code(std::errc::invalid_argument));
    }
    fs::path whole = folder.lexically_normal();
    while (!whole.has_filename() && whole.has_relative_path()) {
        whole = whole.parent_path();  // drop a trailing separator
    }
    // From the folder up to the first that stands, then down again, making each.
    std::vector<fs::path> missing;
    for (fs::path at = whole; !at.empty(); at = at.parent_path()) {
        const auto info = fs.status(at, true);
        if (info) {
            if (info->kind == EntryKind::file) {
                throw fs::filesystem_error("cannot create folder", at,
                                           std::make_error_code(std::errc::not_a_directory));
            }
            break;
        }
        missing.push_back(at);
        if (!at.has_relative_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::error_code error = fs.make_folder(*it);
        if (!error) {
            continue;
        }
        if (error == std::errc::file_exists) {  // made meanwhile, by another program say
            const auto info = fs.status(*it, true);
            if (info && info->kind != EntryKind::file) {
                continue;
            }
        }
        throw fs::filesystem_error("cannot create folder", *it, error);
    }
}

namespace {

// Removes every entry of each folder, and each folder itself once everything below it
// is gone. What cannot be listed or removed stays, and so do the folders above it. A
// folder without write permission (a completed backup's) is given it once a removal from
// it is refused.
class Removal final : public TreeVisitor {
  public:
    explicit Removal(FileSystem& fs) : fs_(fs) {}

    Next visit(const VisitedFolder& folder) override {
        bool opened = false;
        for (const auto& entry : folder.listed->entries) {
            if (entry.kind != EntryKind::folder) {
                remove(*folder.listed->folder, fs::path(folder.path), entry, opened);
            }
        }
        return Next::go_on;
    }

    void left(const LeftFolder& folder) override {
        if (folder.parent != nullptr) {
            bool opened = false;
            remove(*folder.parent, fs::path(folder.path).parent_path(),
                   Entry{folder.name, EntryKind::folder, std::nullopt}, opened);
        }
    }

  private:
    void remove(const Folder& in, const fs::path& in_path, const Entry& entry, bool& opened) {
        const std::error_code error = fs_.remove(in, entry);
        if (error && !opened && says_denied(error)) {
            opened = true;
            if (let_owner_write(fs_, in, in_path)) {
                fs_.remove(in, entry);
            }
        }
    }

    FileSystem& fs_;
};

}  // namespace

void remove_tree(FileSystem& fs, const fs::path& tree) noexcept {
    try {
        // A trailing separator would make a link at the end count as what it leads to.
        const fs::path path = tree.has_filename() ? tree : tree.parent_path();
        const auto info = fs.status(path, false);
        if (!info) {
            return;
        }
        if (info->kind == EntryKind::folder) {
            Removal removal(fs);
            walk_tree(fs, path, removal, {.leave = true});
            return;
        }
        const fs::path parent = path.parent_path();
        const auto folder = fs.open_folder(parent.empty() ? fs::path(".") : parent, true);
        if (folder) {
            fs.remove(**folder, Entry{path.filename(), info->kind, *info});
        }
    } catch (...) {
        // Removal is best effort by contract: what stays, stays.
    }
}

}  // namespace larkspan::store
