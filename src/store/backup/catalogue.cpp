#include "store/backup/catalogue.h"

#include <algorithm>
#include <iterator>

#include "store/backup/work_folders.h"
#include "store/fs/overlap.h"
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
// `describe`; none that is or holds `data_folder`, where given.
template <class Describe>
std::vector<Backup> listed(FileSystem& fs, const fs::path& backup_root, std::string_view word,
                           const fs::path& data_folder, Describe describe) {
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
    // Looked up once, and only where there is a folder to hold against it.
    std::optional<std::vector<platform::FileIdentity>> data;
    for (auto& entry : *entries) {
        // A link is no backup, wherever it leads (the whole disk, the data folder): listed,
        // its size would be summed through it, and a prune would remove it.
        if (is_work_folder_name(entry.name) || entry.kind != EntryKind::folder) {
            continue;  // plain files, and an unfinished backup or a deleted one on its way out
        }
        if (names_other_backup(utf8(entry.name), word)) {
            continue;  // another browser's, sharing the folder
        }
        auto backup = describe(entry.name);
        if (!backup) {
            continue;
        }
        if (!data_folder.empty()) {
            // The data folder mounted here a second time, or a folder above it, is the live
            // data: never restored onto itself, nor pruned.
            if (!data) {
                data = identities_holding(fs, data_folder);
            }
            const auto identity = fs.identity(backup->path, false);
            if (identity && std::find(data->begin(), data->end(), *identity) != data->end()) {
                continue;
            }
        }
        found.push_back(std::move(*backup));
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

std::vector<Backup> list_backups(FileSystem& fs, const fs::path& backup_root, std::string_view word,
                                 const fs::path& data_folder) {
    auto found = listed(fs, backup_root, word, data_folder, [&](const fs::path& name) {
        return std::optional<Backup>(described(fs, backup_root, name, true, word));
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
                                  std::string_view word, const fs::path& data_folder) {
    auto found = listed(fs, backup_root, word, data_folder,
                        [&](const fs::path& entry) -> std::optional<Backup> {
                            if (entry != name) {
                                return std::nullopt;
                            }
                            return described(fs, backup_root, entry, true, word);
                        });
    if (found.empty()) {
        return std::nullopt;
    }
    return std::move(found.front());
}

std::optional<Backup> newest_made_backup(FileSystem& fs, const fs::path& backup_root,
                                         std::string_view word, const fs::path& data_folder) {
    try {
        for (auto& backup : list_backups(fs, backup_root, word, data_folder)) {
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
