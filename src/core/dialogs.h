#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace larkspan {

// The modal boxes, the folder picker and the save dialog, all over the main window. The core asks
// through this interface so tests can answer without a person. UI thread only; texts are UTF-8.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    virtual void show_error(const std::string& title, const std::string& text) = 0;
    virtual void show_warning(const std::string& title, const std::string& text) = 0;
    // True for yes.
    virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;
    // The chosen folder, or nothing when the user cancels.
    virtual std::optional<std::filesystem::path> pick_folder(
        const std::string& title, const std::filesystem::path& start) = 0;
    // One of `choices` (at least one), by its place, the first offered first; nothing when
    // the user cancels.
    virtual std::optional<std::size_t> choose(const std::string& title, const std::string& text,
                                              const std::vector<std::string>& choices) = 0;
    // The file to write a bookmarks HTML file to, `suggested` (a file's name, or a path)
    // offered first; nothing when the user cancels. The dialog itself asks before an
    // existing file is replaced.
    virtual std::optional<std::filesystem::path> pick_save_file(
        const std::string& title, const std::filesystem::path& suggested) = 0;
};

}  // namespace larkspan
