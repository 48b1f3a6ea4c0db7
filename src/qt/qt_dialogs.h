#pragma once

#include "core/dialogs.h"

class QWidget;

namespace larkspan {

// The real boxes: QMessageBox, QInputDialog and QFileDialog, modal over `parent`.
class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(QWidget& parent) : parent_(parent) {}

    void show_error(const std::string& title, const std::string& text) override;
    void show_warning(const std::string& title, const std::string& text) override;
    bool ask_yes_no(const std::string& title, const std::string& text) override;
    std::optional<std::filesystem::path> pick_folder(const std::string& title,
                                                     const std::filesystem::path& start) override;
    std::optional<std::size_t> choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& choices) override;
    std::optional<std::filesystem::path> pick_save_file(
        const std::string& title, const std::filesystem::path& suggested) override;

  private:
    QWidget& parent_;
};

}  // namespace larkspan
