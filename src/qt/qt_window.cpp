/*
 * Shows on screen what the presenter reports and passes list selections and close requests back to
 * it. The constructor builds the widgets first and the presenter second; from then on the show_
 * methods replace widget contents, converting UTF-8 text to QString. Changes made here to the
 * combo boxes and check boxes run with their signals blocked, so they are not mistaken for the
 * user's. Closing, by the user or through close_window, passes through closeEvent, where the
 * presenter can refuse.
 */
#include "qt/qt_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "core/texts.h"
#include "look/window_look.h"
#include "qt/qt_text.h"

namespace larkspan {

LarkspanWindow::LarkspanWindow(Shell& shell, Machine machine, Dialogs* dialogs)
    : own_dialogs_(*this) {
    setWindowTitle(QString::fromUtf8(text::program_name));
    resize(look::window_width, look::window_height);
    setMinimumSize(look::window_width, look::window_height);
    build_ui();
    // The presenter receives this window as its View, and the View methods use the widget pointers
    // without a null check, so build_ui must have run.
    core_ = std::make_unique<WindowPresenter>(*this, dialogs != nullptr ? *dialogs : own_dialogs_,
                                              shell, ui_queue_, std::move(machine));
    connect(listbox, &QListWidget::itemSelectionChanged, this, [this] {
        if (core_) {
            core_->selection_changed();
        }
    });
}

LarkspanWindow::~LarkspanWindow() {
    // Child widgets go in the base class destructor, after this body, so the presenter can still
    // use them while it shuts down. reset() empties core_ before deleting the presenter, hence the
    // null checks in the selection handler and closeEvent.
    core_.reset();
}

void LarkspanWindow::set_buttons_enabled(bool enabled) {
    // The array starts as null pointers and is not checked here, so each slot must be filled
    // before the first call.
    for (QPushButton* made : buttons_) {
        made->setEnabled(enabled);
    }
    browser_choice->setEnabled(enabled);
    leave_out_caches->setEnabled(enabled);
    reopen_browser->setEnabled(enabled);
    automatic_choice->setEnabled(enabled);
}

void LarkspanWindow::show_title(const std::string& title) {
    setWindowTitle(from_utf8(title));
}

void LarkspanWindow::show_browsers(const std::vector<std::string>& names, std::size_t chosen) {
    const QSignalBlocker quiet(browser_choice);  // only the user's choices reach the core
    browser_choice->clear();
    for (const auto& name : names) {
        browser_choice->addItem(from_utf8(name));
    }
    // Set after the items are in: adding the first item to an empty box makes it current, whatever
    // was chosen before.
    browser_choice->setCurrentIndex(static_cast<int>(chosen));
    const bool several = names.size() > 1;
    browser_label->setVisible(several);
    browser_choice->setVisible(several);
}

void LarkspanWindow::show_settings(bool leave_out, bool reopen) {
    const QSignalBlocker quiet_caches(leave_out_caches);
    const QSignalBlocker quiet_reopen(reopen_browser);
    leave_out_caches->setChecked(leave_out);
    reopen_browser->setChecked(reopen);
}

void LarkspanWindow::show_automatic(const AutomaticRow& row) {
    const QSignalBlocker quiet(automatic_choice);
    automatic_choice->clear();
    for (const auto& choice : row.choices) {
        automatic_choice->addItem(from_utf8(choice));
    }
    automatic_choice->setCurrentIndex(static_cast<int>(row.chosen));
    automatic_state->setText(from_utf8(row.state));
    QPalette colours = automatic_state->palette();
    // The normal colour comes from the window, not the label, whose palette may still hold the
    // warning colour of an earlier call.
    colours.setColor(QPalette::WindowText, row.failing
                                               ? QColor(QString::fromUtf8(look::warning_colour))
                                               : palette().color(QPalette::WindowText));
    automatic_state->setPalette(colours);
    automatic_keep->setText(from_utf8(row.keep));
}

void LarkspanWindow::show_progress(int percent) {
    // QProgressBar ignores values outside its range; with a range of 0 to 100, an unclamped 103
    // would leave the bar standing short of full.
    progress->setValue(std::clamp(percent, 0, 100));
}

void LarkspanWindow::show_status(const std::string& text) {
    status_line->setText(from_utf8(text));
}

void LarkspanWindow::show_path(const std::string& text) {
    path_entry->setText(from_utf8(text));
    // setText leaves the cursor at the end, which would scroll a long path to its tail.
    path_entry->setCursorPosition(0);
}

void LarkspanWindow::clear_list() {
    listbox->clear();
}

void LarkspanWindow::append_row(const std::string& text) {
    listbox->addItem(from_utf8(text));
}

std::optional<std::size_t> LarkspanWindow::selected_row() const {
    // Asks for the selection, not the current row, because a row can be current without being
    // selected.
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
