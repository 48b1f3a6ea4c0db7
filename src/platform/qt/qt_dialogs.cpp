#include "platform/qt/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "platform/qt/path_text.h"

namespace larkspan {

void QtDialogs::show_error(const QString& title, const QString& text) {
    QMessageBox::critical(&parent_, title, text);
}

void QtDialogs::show_warning(const QString& title, const QString& text) {
    QMessageBox::warning(&parent_, title, text);
}

bool QtDialogs::ask_yes_no(const QString& title, const QString& text) {
    return QMessageBox::question(&parent_, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtDialogs::pick_folder(const QString& title,
                                                            const std::filesystem::path& start) {
    const QString chosen = QFileDialog::getExistingDirectory(&parent_, title, to_qstring(start));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return to_path(chosen);
}

}  // namespace larkspan
