#pragma once

#include "platform/qt/dialogs.h"

class QWidget;

namespace larkspan {

// The real boxes: QMessageBox and QFileDialog, modal over `parent`.
class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(QWidget& parent) : parent_(parent) {}

    void show_error(const QString& title, const QString& text) override;
    void show_warning(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<std::filesystem::path> pick_folder(const QString& title,
                                                     const std::filesystem::path& start) override;

  private:
    QWidget& parent_;
};

}  // namespace larkspan
