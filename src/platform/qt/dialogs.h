#pragma once

#include <QString>
#include <filesystem>
#include <optional>

namespace larkspan {

// The modal boxes and the folder picker, all over the main window. Commands ask through
// this interface so tests can answer without a person. UI thread only.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    virtual void show_error(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    // True for yes.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // The chosen folder, or nothing when the user cancels.
    virtual std::optional<std::filesystem::path> pick_folder(
        const QString& title, const std::filesystem::path& start) = 0;
};

}  // namespace larkspan
