#include "qt/qt_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "core/texts.h"
#include "look/window_look.h"
#include "qt/qt_text.h"

namespace larkspan {

LarkspanWindow::LarkspanWindow(Shell& shell, const Places& places, Dialogs* dialogs)
    : own_dialogs_(*this) {
    setWindowTitle(QString::fromUtf8(text::program_name));
    resize(look::window_width, look::window_height);
    setMinimumSize(look::window_width, look::window_height);
    build_ui();
    core_ = std::make_unique<WindowPresenter>(*this, dialogs != nullptr ? *dialogs : own_dialogs_,
                                              shell, ui_queue_, places);
    connect(listbox, &QListWidget::itemSelectionChanged, this, [this] {
        if (core_) {
            core_->selection_changed();
        }
    });
}

LarkspanWindow::~LarkspanWindow() {
    core_.reset();
}

void LarkspanWindow::set_buttons_enabled(bool enabled) {
    for (QPushButton* made : buttons_) {
        made->setEnabled(enabled);
    }
}

void LarkspanWindow::show_progress(int percent) {
    progress->setValue(std::clamp(percent, 0, 100));
}

void LarkspanWindow::show_status(const std::string& text) {
    status_line->setText(from_utf8(text));
}

void LarkspanWindow::show_path(const std::string& text) {
    path_entry->setText(from_utf8(text));
    path_entry->setCursorPosition(0);
}

void LarkspanWindow::clear_list() {
    listbox->clear();
}

void LarkspanWindow::append_row(const std::string& text) {
    listbox->addItem(from_utf8(text));
}

std::optional<std::size_t> LarkspanWindow::selected_row() const {
    const QModelIndexList selected = listbox->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(selected.front().row());
}

void LarkspanWindow::show_backup_contents(const std::string& text) {
    contents_panel->setText(from_utf8(text));
}

void LarkspanWindow::close_window() {
    close();
}

void LarkspanWindow::job_ended(bool /*failed*/) {
    // A job that ends while the user is elsewhere marks the window (an urgent taskbar entry
    // or a bounce, as the desktop shows it) until it is activated.
    if (!isActiveWindow()) {
        QApplication::alert(this);
    }
}

void LarkspanWindow::closeEvent(QCloseEvent* event) {
    // The window cannot vanish under a running job: the core decides.
    if (core_ && !core_->may_close()) {
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace larkspan
