#include "store/tree/remove_tree.h"

#include <atomic>
#include <mutex>

#include "store/fs/error_kinds.h"
#include "store/fs/permission_bits.h"
#include "store/fs/retry_rule.h"
#include "store/tree/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Each removal waits on the disk for an entry, not for bytes (where freed blocks are
// discarded at once, for each file in turn), so a removal takes more threads to good
// effect than a copy does: up to four times as many.
std::size_t removal_threads(const FileSystem& fs) {
    const std::size_t copying = worker_count(fs);
    return copying > 1 ? 4 * copying : 1;
}

// Removes every entry of each folder, and each folder itself once everything below it
// is gone, on the walk's threads. What cannot be listed or removed stays, and so do the
// folders above it. A folder without write permission (a completed backup's) is given it
// once a removal from it is refused.
class Removal final : public TreeVisitor {
  public:
    Removal(FileSystem& fs, std::stop_token stop) : fs_(fs), stop_(std::move(stop)) {}

    Next visit(const VisitedFolder& folder) override {
        if (stop_.stop_requested()) {
            return Next::stop;
        }
        bool opened = false;
        const auto& entries = folder.listed->entries;
        for (std::size_t i = folder.first; i < folder.last; ++i) {
            if (stop_.stop_requested()) {
                return Next::stop;
            }
            if (entries[i].kind != EntryKind::folder &&
                !remove(*folder.listed->folder, fs::path(folder.path), entries[i], opened)) {
                return Next::stop;
            }
        }
        return Next::go_on;
    }

    Next unlisted(const UnlistedFolder& folder) override {
        if (!folder.gone) {
            note(fs::path(folder.path), folder.error);
        }
        return Next::go_on;
    }

    void left(const LeftFolder& folder) override {
        if (held_ || stop_.stop_requested()) {
            return;
        }
        if (folder.parent == nullptr) {
            if (!says_gone(folder.error)) {
                note(fs::path(folder.path), folder.error);  // it stays, empty
            }
            return;
        }
        bool opened = false;
        remove(*folder.parent, fs::path(folder.path).parent_path(),
               Entry{folder.name, EntryKind::folder, std::nullopt}, opened);
    }

    std::optional<Remains> remains() const {
        const std::lock_guard lock(mutex_);
        return remains_;
    }

  private:
    // Removes `entry` of `in` (at `in_path`); whether the removal goes on.
    bool remove(const Folder& in, const fs::path& in_path, const Entry& entry, bool& opened) {
        std::error_code error = fs_.remove(in, entry);
        if (error && !opened && says_denied(error) && !was_held_too_long(error)) {
            opened = true;
            if (let_owner_write(fs_, in, in_path)) {
                error = fs_.remove(in, entry);
            }
        }
        if (error && !says_gone(error)) {
            note(in_path / entry.name, error);
            if (was_held_too_long(error)) {
                held_ = true;
            }
        }
        return !held_;
    }

    // The first entry that stayed, whichever thread found it.
    void note(const fs::path& path, const std::error_code& error) {
        const std::lock_guard lock(mutex_);
        if (!remains_) {
            remains_ = Remains{path, error};
        }
    }

    FileSystem& fs_;
    const std::stop_token stop_;
    // An entry was held for the whole wait: the removal goes no further.
    std::atomic<bool> held_ = false;
    mutable std::mutex mutex_;
    std::optional<Remains> remains_;
};

}  // namespace

std::optional<Remains> remove_tree(FileSystem& fs, const fs::path& tree) noexcept {
    return remove_tree(fs, tree, std::stop_token());
}

std::optional<Remains> remove_tree(FileSystem& fs, const fs::path& tree,
                                   std::stop_token stop) noexcept {
    try {
        // A trailing separator would make a link at the end count as what it leads to.
        const fs::path path = tree.has_filename() ? tree : tree.parent_path();
        const auto info = fs.status(path, false);
        if (!info) {
            if (says_gone(info.error())) {
                return std::nullopt;
            }
            return Remains{path, info.error()};
        }
        if (info->kind == EntryKind::folder) {
            Removal removal(fs, std::move(stop));
            walk_tree(fs, path, removal, {.threads = removal_threads(fs), .leave = true});
            return removal.remains();
        }
        const fs::path parent = path.parent_path();
        const auto folder = fs.open_folder(parent.empty() ? fs::path(".") : parent, true);
        if (!folder) {
            return Remains{path, folder.error()};
        }
        if (const std::error_code error =
                fs.remove(**folder, Entry{path.filename(), info->kind, *info})) {
            if (!says_gone(error)) {
                return Remains{path, error};
            }
        }
        return std::nullopt;
    } catch (...) {
        // Removal is best effort by contract: what stays, stays.
        return Remains{tree, std::make_error_code(std::errc::io_error)};
    }
}

}  // namespace larkspan::store
