#include "store/fs/whole_paths.h"

#include <optional>
#include <vector>

#include "store/fs/error_kinds.h"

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

}  // namespace larkspan::store
