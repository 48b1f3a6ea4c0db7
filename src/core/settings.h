#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/fs/file_system.h"

// The window's choices, remembered from one start to the next in a small text file of
// "key=value" lines, replaced whole: the browser chosen last (which a command with no
// --browser works on too), and how the window backs up.
namespace larkspan {

struct Settings {
    // The id of the browser chosen last in the window; nothing before the first choice.
    std::optional<std::string> browser;
    // Whether a backup leaves the browser's caches out.
    bool leave_out_caches = true;
    // Whether a browser a job ended is started again after it.
    bool reopen_browser = true;

    bool operator==(const Settings&) const = default;
};

// The file's text, and back. A key missing, unknown or with a value that does not read
// keeps its default.
std::string settings_text(const Settings& settings);
Settings parse_settings(const std::string& text);

// The settings in `file`: the defaults when there is none, or it cannot be read. Never
// throws.
Settings load_settings(store::FileSystem& fs, const std::filesystem::path& file) noexcept;
// Writes `settings` to `file` in one step (a new file, flushed, renamed over it), making
// its folder where missing. Throws std::filesystem::filesystem_error, leaving the old file.
void save_settings(store::FileSystem& fs, const std::filesystem::path& file,
                   const Settings& settings);

}  // namespace larkspan
