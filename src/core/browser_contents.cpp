#include "core/browser_contents.h"

#include <algorithm>

#include "store/fs/small_file.h"
#include "store/text/path_text.h"

namespace larkspan::browser_contents {

namespace fs = std::filesystem;

namespace {

const char* const local_state_name = "Local State";
const char* const last_version_name = "Last Version";

// The folders at the top of `folder` that hold a `Preferences` file.
std::vector<std::string> folders_with_preferences(store::FileSystem& fs, const fs::path& folder,
                                                  bool follow_links) {
    std::vector<std::string> found;
    const auto opened = fs.open_folder(folder, true);
    if (!opened) {
        return found;
    }
    const auto entries = fs.list(**opened);
    if (!entries) {
        return found;
    }
    for (const store::Entry& entry : *entries) {
        if (entry.kind == store::EntryKind::file ||
            (entry.kind == store::EntryKind::folder_link && !follow_links)) {
            continue;
        }
        const auto name = store::exact_utf8(entry.name);
        if (!name || !plain_profile_name(*name)) {
            continue;
        }
        const auto preferences = fs.status(folder / entry.name / "Preferences", true);
        if (preferences && preferences->regular) {
            found.push_back(*name);
        }
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return (a == "Default") != (b == "Default") ? a == "Default" : a < b;
    });
    return found;
}

// A profile's `Bookmarks`: nothing where it has none (the browser writes it at the first
// bookmark: none so far), and no bookmarks file at all where it cannot be read, so that its
// count reads as unknown rather than as none.
std::optional<std::string> bookmarks_text(store::FileSystem& fs, const fs::path& file) {
    store::WholeFile read = store::read_whole_file(fs, file, file_limit);
    switch (read.kind) {
        case store::WholeFile::Kind::read:
            return std::move(read.content);
        case store::WholeFile::Kind::missing:
            return std::nullopt;
        default:
            return std::string();
    }
}

}  // namespace

std::optional<std::string> text_of(store::FileSystem& fs, const fs::path& file) {
    store::WholeFile read = store::read_whole_file(fs, file, file_limit);
    if (read.kind != store::WholeFile::Kind::read) {
        return std::nullopt;
    }
    return std::move(read.content);
}

bool plain_profile_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 ||
               c == 0x7f;
    });
}

std::vector<std::string> profiles_in(store::FileSystem& fs, const fs::path& folder,
                                     const std::optional<std::string>& local_state,
                                     bool follow_links) {
    std::vector<std::string> profiles;
    if (local_state) {
        for (std::string& name : browser_files::profile_folders(*local_state)) {
            const auto info = fs.status(folder / store::path_from_utf8(name), follow_links);
            if (info && info->kind == store::EntryKind::folder) {
                profiles.push_back(std::move(name));
            }
        }
    }
    if (profiles.empty()) {
        profiles = folders_with_preferences(fs, folder, follow_links);
    }
    return profiles;
}

browser_files::BrowserFiles browser_files_in(store::FileSystem& fs, const fs::path& folder) {
    browser_files::BrowserFiles files;
    files.local_state = text_of(fs, folder / local_state_name);
    files.last_version = text_of(fs, folder / last_version_name);
    for (const std::string& name : profiles_in(fs, folder, files.local_state, false)) {
        const fs::path profile = folder / store::path_from_utf8(name);
        files.profiles.push_back({name, text_of(fs, profile / "Preferences"),
                                  text_of(fs, profile / "Secure Preferences"),
                                  bookmarks_text(fs, profile / "Bookmarks")});
    }
    return files;
}

}  // namespace larkspan::browser_contents
