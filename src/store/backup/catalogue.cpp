#include "store/backup/catalogue.h"

#include <algorithm>
#include <iterator>

#include "store/backup/work_folders.h"
#include "store/text/path_text.h"
#include "store/text/size_text.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// The backup of the folder `name` under `root`; `real_folder` when it is one, not a link.
Backup described(FileSystem& fs, const fs::path& root, const fs::path& name, bool real_folder,
                 std::string_view word) {
    Backup backup{name, root / name, std::nullopt, std::nullopt, {}};
    if (real_folder) {
        backup.stamp = parse_backup_stamp(utf8(name), word);
    }
    if (backup.stamp) {
        const HeadRead head = read_manifest_head(fs, backup.path);
        backup.manifest = head.state;
        backup.made_at = head.made ? *head.made : name_moment(*backup.stamp);
    }
    return backup;
}

// Descending by code points, which UTF-8 bytes compare as; UTF-16 units would not beyond
// U+FFFF. A name sorts after the longer names it begins.
bool name_before(const Backup& a, const Backup& b) {
    return utf8(a.name) > utf8(b.name);
}

// The subfolders of `backup_root` a list of `word`'s backups holds, unordered, each given by
// `describe`.
template <class Describe>
std::vector<Backup> listed(FileSystem& fs, const fs::path& backup_root, std::string_view word,
                           Describe describe) {
    std::vector<Backup> found;
    auto folder = fs.open_folder(backup_root, true);
    if (!folder) {
        // Missing is empty; a file in the way, or any other trouble, is said.
        if (folder.error() == std::errc::no_such_file_or_directory) {
            return found;
        }
        throw fs::filesystem_error("cannot read folder", backup_root, folder.error());
    }
    auto entries = fs.list(**folder);
    if (!entries) {
        throw fs::filesystem_error("cannot read folder", backup_root, entries.error());
    }
    for (auto& entry : *entries) {
        if (is_work_folder_name(entry.name) || entry.is_file()) {
            continue;  // plain files, and an unfinished backup or a deleted one on its way out
        }
        if (names_other_backup(utf8(entry.name), word)) {
            continue;  // another browser's, sharing the folder
        }
        // A link to a folder is put there by hand.
        if (auto backup = describe(entry.name, entry.kind == EntryKind::folder)) {
            found.push_back(std::move(*backup));
        }
    }
    return found;
}

}  // namespace

bool Backup::carries_manifest() const {
    if (!stamp || manifest.kind == ManifestState::Kind::missing) {
        return false;
    }
    return manifest.kind == ManifestState::Kind::whole ||
           (manifest.problem != ManifestProblem::unreadable &&
            manifest.problem != ManifestProblem::not_manifest);
}

Backup backup_at(FileSystem& fs, const fs::path& path, std::string_view word) {
    const auto info = fs.status(path, false);
    return described(fs, path.parent_path(), path.filename(),
                     info && info->kind == EntryKind::folder, word);
}

std::vector<Backup> list_backups(FileSystem& fs, const fs::path& backup_root,
                                 std::string_view word) {
    auto found = listed(fs, backup_root, word, [&](const fs::path& name, bool real_folder) {
        return std::optional<Backup>(described(fs, backup_root, name, real_folder, word));
    });
    std::vector<Backup> timed;
    std::vector<Backup> untimed;
    for (auto& backup : found) {
        (backup.made_at ? timed : untimed).push_back(std::move(backup));
    }
    std::sort(timed.begin(), timed.end(), [](const Backup& a, const Backup& b) {
        return a.made_at != b.made_at ? *a.made_at > *b.made_at : name_before(a, b);
    });
    std::sort(untimed.begin(), untimed.end(), name_before);
    // The others among them by name: the order the names alone gave before backups
    // recorded when they were made.
    std::vector<Backup> ordered;
    ordered.reserve(timed.size() + untimed.size());
    auto next_timed = timed.begin();
    for (auto& other : untimed) {
        while (next_timed != timed.end() && !name_before(other, *next_timed)) {
            ordered.push_back(std::move(*next_timed++));
        }
        ordered.push_back(std::move(other));
    }
    std::move(next_timed, timed.end(), std::back_inserter(ordered));
    return ordered;
}

std::optional<Backup> find_backup(FileSystem& fs, const fs::path& backup_root, const fs::path& name,
                                  std::string_view word) {
    auto found = listed(fs, backup_root, word,
                        [&](const fs::path& entry, bool real_folder) -> std::optional<Backup> {
                            if (entry != name) {
                                return std::nullopt;
                            }
                            return described(fs, backup_root, entry, real_folder, word);
                        });
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::optional<Backup> newest_made_backup(FileSystem& fs, const fs::path& backup_root,
                                         std::string_view word) {
    try {
        for (auto& backup : list_backups(fs, backup_root, word)) {
            if (backup.made_by_program()) {
                return std::move(backup);
            }
        }
    } catch (const fs::filesystem_error&) {
        // No earlier backup to be had.
    }
    return std::nullopt;
}

}  // namespace larkspan::store
