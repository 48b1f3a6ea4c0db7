#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace larkspan {

// The modal boxes and the folder picker, all over the main window. The core asks through
// this interface so tests can answer without a person. UI thread only; texts are UTF-8.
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
};

}  // namespace larkspan
