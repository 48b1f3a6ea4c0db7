#include "qt/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "qt/qt_text.h"

namespace larkspan {

void QtDialogs::show_error(const std::string& title, const std::string& text) {
    QMessageBox::critical(&parent_, from_utf8(title), from_utf8(text));
}

void QtDialogs::show_warning(const std::string& title, const std::string& text) {
    QMessageBox::warning(&parent_, from_utf8(title), from_utf8(text));
}

bool QtDialogs::ask_yes_no(const std::string& title, const std::string& text) {
    return QMessageBox::question(&parent_, from_utf8(title), from_utf8(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtDialogs::pick_folder(const std::string& title,
                                                            const std::filesystem::path& start) {
    const QString chosen =
        QFileDialog::getExistingDirectory(&parent_, from_utf8(title), to_qstring(start));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return to_path(chosen);
}

}  // namespace larkspan
