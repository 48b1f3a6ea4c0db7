#include "store/folders.h"

#include <optional>
#include <vector>

#include "store/error_kinds.h"
#include "store/held_retry.h"
#include "store/read_only.h"
#include "store/tree_walk.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// What stands at `path`; nothing where nothing does. Throws where the system cannot tell.
std::optional<FileInfo> standing_at(FileSystem& fs, const fs::path& path, bool follow_link) {
    auto info = fs.status(path, follow_link);
    if (info) {
        return std::move(*info);
    }
    if (says_gone(info.error())) {
        return std::nullopt;
    }
    throw fs::filesystem_error("cannot read", path, info.error());
}

}  // namespace

bool something_at(FileSystem& fs, const fs::path& path) {
    return standing_at(fs, path, false).has_value();
}

bool folder_at(FileSystem& fs, const fs::path& path) {
    const auto info = standing_at(fs, path, true);
    return info && info->kind != EntryKind::file;
}

std::optional<StandsInstead> not_a_file_at(FileSystem& fs, const fs::path& path, bool follow_link) {
    const auto info = standing_at(fs, path, follow_link);
    if (!info || info->regular) {
        return std::nullopt;
    }
    if (info->kind != EntryKind::file) {
        return StandsInstead::folder;
    }
    if (!follow_link) {
        // A link is no regular file as itself; what it leads to tells it from a pipe.
        const auto through = fs.status(path, true);
        if (!through || through->regular || through->kind != EntryKind::file) {
            return StandsInstead::link;
        }
    }
    return StandsInstead::other;
}

void require_file_or_nothing(FileSystem& fs, const fs::path& path, bool follow_link) {
    if (const auto stands = not_a_file_at(fs, path, follow_link)) {
        throw Error(fault::NotAFile{path, *stands});
    }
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
    Removal(FileSystem& fs, std::stop_token stop) : fs_(fs), stop_(std::move(stop)) {}

    Next visit(const VisitedFolder& folder) override {
        if (stop_.stop_requested()) {
            return Next::stop;
        }
        bool opened = false;
        for (const auto& entry : folder.listed->entries) {
            if (entry.kind != EntryKind::folder &&
                !remove(*folder.listed->folder, fs::path(folder.path), entry, opened)) {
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
        if (folder.parent != nullptr && !held_) {
            bool opened = false;
            remove(*folder.parent, fs::path(folder.path).parent_path(),
                   Entry{folder.name, EntryKind::folder, std::nullopt}, opened);
        }
    }

    std::optional<Remains> remains;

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
            held_ = held_ || was_held_too_long(error);
        }
        return !held_;
    }

    void note(const fs::path& path, const std::error_code& error) {
        if (!remains) {
            remains = Remains{path, error};
        }
    }

    FileSystem& fs_;
    const std::stop_token stop_;
    bool held_ = false;  // an entry was held for the whole wait: the removal goes no further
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
            walk_tree(fs, path, removal, {.leave = true});
            return removal.remains;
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
