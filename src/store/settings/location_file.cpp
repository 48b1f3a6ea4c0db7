#include "store/settings/location_file.h"

#include <string>
#include <system_error>

#include "store/fs/small_file.h"
#include "store/fs/whole_paths.h"
#include "store/text/path_text.h"
#include "store/text/wtf8.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Far beyond any path a system takes.
constexpr std::size_t max_location_bytes = 64 * 1024;

std::string trimmed(const std::string& text) {
    constexpr const char* white_space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(white_space);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(white_space);
    return text.substr(first, last - first + 1);
}

}  // namespace

SavedLocation read_saved_location(FileSystem& fs, const fs::path& file,
                                  const fs::path& default_root) {
    const auto fallback = [&default_root](std::optional<LocationProblem> problem) {
        return SavedLocation{default_root, problem};
    };
    try {
        if (!something_at(fs, file)) {
            return fallback(std::nullopt);
        }
        // Read no further than the longest path could be: a larger file is no setting.
        const auto content = read_small_file(fs, file, max_location_bytes);
        if (!content) {
            if (not_a_file_at(fs, file, true)) {
                return fallback(LocationProblem::not_a_file);
            }
            const auto info = fs.status(file, true);
            return fallback(info && info->regular && info->size > max_location_bytes
                                ? LocationProblem::too_large
                                : LocationProblem::unreadable);
        }
        // A NUL is no part of any path, and no text file holds one.
        if (!is_utf8(*content) || content->find('\0') != std::string::npos) {
            return fallback(LocationProblem::not_text);
        }
        const std::string saved_path = trimmed(*content);
        if (saved_path.empty()) {
            return fallback(std::nullopt);
        }
        const fs::path saved(std::u8string(saved_path.begin(), saved_path.end()));
        // Where a person wrote it by hand: of the file's own folder, as a configuration
        // file's paths are. An absolute one stays as it is.
        if (saved.is_absolute()) {
            return {saved, std::nullopt};
        }
        const fs::path root = (file.parent_path() / saved).lexically_normal();
        if (!root.is_absolute()) {
            return fallback(LocationProblem::relative);
        }
        return {root, std::nullopt};
    } catch (...) {
        // Reading the setting never fails: every problem means the default place.
        return fallback(LocationProblem::unreadable);
    }
}

fs::path read_backup_location(FileSystem& fs, const fs::path& file, const fs::path& default_root) {
    return read_saved_location(fs, file, default_root).root;
}

void write_backup_location(FileSystem& fs, const fs::path& file, const fs::path& root) {
    // Written whole under another name and renamed over the file: whenever the program
    // ends, the file holds the old setting or the new one, never a part.
    // Only what reads back as the same folder: any other would be taken for a bad setting
    // at the next start, while the backups went elsewhere.
    // A relative root means the one under the current folder now: saved as that folder.
    const auto text = exact_utf8(root.is_absolute() ? root : fs::absolute(root));
    if (!text) {
        // Without the path: on Windows the error's own text would fail on the same name.
        throw fs::filesystem_error("the folder's name is not text",
                                   std::make_error_code(std::errc::illegal_byte_sequence));
    }
    replace_file_content(fs, file, *text);
}

}  // namespace larkspan::store
