#include "qt/qt_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "core/texts.h"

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

std::optional<std::size_t> QtDialogs::choose(const std::string& title, const std::string& text,
                                             const std::vector<std::string>& choices) {
    QStringList items;
    for (const std::string& choice : choices) {
        items << from_utf8(choice);
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(&parent_, from_utf8(title), from_utf8(text), items, 0, false, &ok);
    if (!ok) {
        return std::nullopt;
    }
    const auto index = items.indexOf(chosen);
    return index < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(index));
}

std::optional<std::filesystem::path> QtDialogs::pick_save_file(
    const std::string& title, const std::filesystem::path& suggested) {
    // Asks itself before an existing file is replaced.
    const QString chosen =
        QFileDialog::getSaveFileName(&parent_, from_utf8(title), to_qstring(suggested),
                                     from_utf8(std::string(text::bookmarks_file_kind) + " (" +
                                               text::bookmarks_file_pattern + ")"));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return to_path(chosen);
}

}  // namespace larkspan
