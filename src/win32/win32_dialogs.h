#pragma once

#include <windows.h>

#include "core/dialogs.h"

namespace larkspan::win32 {

// The real boxes, modal over `owner`: MessageBoxW, a task dialog with a choice of options,
// and the system's folder picker and save dialog (IFileOpenDialog, IFileSaveDialog). COM
// must be initialised on the calling thread for the pickers.
class Win32Dialogs final : public Dialogs {
  public:
    explicit Win32Dialogs(HWND owner) : owner_(owner) {}

    void show_error(const std::string& title, const std::string& text) override;
    void show_warning(const std::string& title, const std::string& text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    // A picker that cannot be shown is said in an error box, and counts as cancelled.
    std::optional<std::filesystem::path> pick_folder(const std::string& title,
                                                     const std::filesystem::path& start) override;
    // A choice that cannot be shown is said in an error box, and counts as cancelled.
    std::optional<std::size_t> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& choices) override;
    // As pick_folder.
    std::optional<std::filesystem::path> pick_save_file(
        const std::string& title, const std::filesystem::path& suggested) override;

  private:
    int show(const std::string& title, const std::string& text, UINT style) const;

    HWND owner_;
};

}  // namespace larkspan::win32
