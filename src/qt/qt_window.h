#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "core/view.h"
#include "core/window_presenter.h"
#include "look/button_looks.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_ui_queue.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace larkspan {

class Shell;

// The Qt window over the core: it builds the widgets, shows what the core tells it to,
// and forwards each button's click and each choice to the core. It holds no behaviour of
// its own. `shell` (and `dialogs`, when given in place of the real boxes) must outlive it.
class LarkspanWindow final : public QWidget, public View {
  public:
    LarkspanWindow(Shell& shell, Machine machine, Dialogs* dialogs = nullptr);
    // Stops and waits for a running job before any widget goes.
    ~LarkspanWindow() override;

    WindowPresenter& core() { return *core_; }

    QPushButton* button(Button which) const { return buttons_[static_cast<std::size_t>(which)]; }
    QLabel* browser_label = nullptr;
    QComboBox* browser_choice = nullptr;
    QCheckBox* leave_out_caches = nullptr;
    QCheckBox* reopen_browser = nullptr;
    QComboBox* automatic_choice = nullptr;
    QLabel* automatic_state = nullptr;
    QLabel* automatic_keep = nullptr;
    QLineEdit* path_entry = nullptr;
    QProgressBar* progress = nullptr;
    QListWidget* listbox = nullptr;
    QLabel* contents_panel = nullptr;  // what the selected backup holds
    QLabel* status_line = nullptr;

    void set_buttons_enabled(bool enabled) override;
    void show_progress(int percent) override;
    void show_status(const std::string& text) override;
    void show_path(const std::string& text) override;
    void clear_list() override;
    void append_row(const std::string& text) override;
    std::optional<std::size_t> selected_row() const override;
    void show_title(const std::string& title) override;
    void show_browsers(const std::vector<std::string>& names, std::size_t chosen) override;
    void show_settings(bool leave_out_caches, bool reopen_browser) override;
    void show_automatic(const AutomaticRow& row) override;
    void show_backup_contents(const std::string& text) override;
    void close_window() override;
    // Qt offers no progress on the taskbar button; the end of a job asks for attention.
    void job_started() override {}
    void job_ended(bool failed) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build_ui();

    std::array<QPushButton*, BUTTONS.size()> buttons_{};
    QtDialogs own_dialogs_;
    QtUiQueue ui_queue_;
    std::unique_ptr<WindowPresenter> core_;  // last: it uses all of the above
};

}  // namespace larkspan
