#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "core/view.h"
#include "core/window_presenter.h"
#include "win32/fonts.h"
#include "win32/gdi.h"
#include "win32/layout.h"
#include "win32/palette.h"

namespace larkspan {
class Shell;
}

namespace larkspan::win32 {

class Taskbar;
class Win32UiQueue;

// Stand-ins for what the window otherwise takes from the system; each must outlive it.
struct WindowSeams {
    Dialogs* dialogs = nullptr;  // the real boxes when null
    Taskbar* taskbar = nullptr;  // the shell's taskbar button when null
    // Whether a high-contrast theme is on; high_contrast_on() when empty.
    std::function<bool()> high_contrast;
};

// The Win32 window over the core: it makes the controls, shows what the core tells it to,
// and forwards each button's click to the core's command. It holds no behaviour of its
// own. `shell` must outlive it. In a high-contrast theme it draws in the system's colours.
// UI thread only. Made hidden; show() shows it. The core lives as long as the window:
// closing it (as the user does, which asks the core first) ends both. Throws
// std::runtime_error when the window cannot be made.
class LarkspanWindow final : public View {
  public:
    LarkspanWindow(Shell& shell, Machine machine, WindowSeams seams = {});
    // Destroys the window if it is still open, which stops and waits for a running job.
    ~LarkspanWindow() override;
    LarkspanWindow(const LarkspanWindow&) = delete;
    LarkspanWindow& operator=(const LarkspanWindow&) = delete;

    void show(int show_command = SW_SHOWNORMAL);
    // The window, until it is destroyed; then null.
    HWND handle() const { return window_; }
    bool is_open() const { return window_ != nullptr; }
    // The core, while the window is open.
    WindowPresenter& core() { return *core_; }

    // The controls, while the window is open.
    HWND button(Button which) const { return controls_.buttons[static_cast<std::size_t>(which)]; }
    HWND heading() const { return controls_.heading; }
    HWND label() const { return controls_.label; }
    HWND browser_label() const { return controls_.browser_label; }
    HWND browser_choice() const { return controls_.browser_choice; }
    HWND setting(std::size_t which) const { return controls_.settings[which]; }
    HWND automatic_label() const { return controls_.automatic_label; }
    HWND automatic_choice() const { return controls_.automatic_choice; }
    HWND automatic_state() const { return controls_.automatic_state; }
    HWND automatic_keep() const { return controls_.automatic_keep; }
    // Whether the state of automatic backups is drawn in the warning colour.
    bool automatic_failing() const { return automatic_failing_; }
    HWND path_field() const { return controls_.field; }
    HWND progress_bar() const { return controls_.progress; }
    HWND list() const { return controls_.list; }
    HWND contents_panel() const { return controls_.contents; }
    HWND status_line() const { return controls_.status; }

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
    void job_started() override;
    void job_ended(bool failed) override;

  private:
    struct Controls {
        HWND heading = nullptr;
        std::array<HWND, BUTTONS.size()> buttons{};
        HWND browser_label = nullptr;
        HWND browser_choice = nullptr;
        std::array<HWND, 2> settings{};  // leave out caches, reopen the browser
        HWND automatic_label = nullptr;
        HWND automatic_choice = nullptr;
        HWND automatic_state = nullptr;
        HWND automatic_keep = nullptr;
        HWND label = nullptr;
        HWND field = nullptr;  // sits inside the frame the window paints around it
        HWND progress = nullptr;
        HWND list = nullptr;
        HWND contents = nullptr;
        HWND status = nullptr;
    };

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);

    // win32_controls.cpp: the controls, and everything that depends on the DPI and the monitor.
    void create_controls();
    void use_dpi(UINT dpi, HMONITOR monitor);
    void place_controls();
    Size window_size_for(Size client) const;
    // The work area of `monitor`; the largest client area it holds goes into measures_.
    Box work_area(HMONITOR monitor);
    // Puts the window at `frame`, inside the work area of its monitor.
    void place_window(const Box& frame, HMONITOR monitor);

    // Messages.
    void on_close();
    void on_destroy();
    void on_command(WPARAM wparam, LPARAM lparam);
    void on_activate(WPARAM wparam);
    void on_dpi_changed(WPARAM wparam, LPARAM lparam);
    // The colours of the theme now on: a high-contrast one or the design's.
    void use_theme();
    LRESULT on_control_colour(HDC dc, HWND control);
    void paint();
    // Enables or disables one button; its focus goes and comes back with it.
    void enable_button(HWND made, bool enabled);

    // Runs `step`, which calls into the core. A close asked for meanwhile (by a job that
    // ends while a box of the core's is open) waits until the core is back, so the core
    // is never destroyed under its own feet. A failure that escapes is shown in a box.
    template <class Step>
    void call_core(const Step& step);

    HWND window_ = nullptr;
    Controls controls_;
    std::array<bool, BUTTONS.size()> hot_{};  // the pointer is over button i
    HWND saved_focus_ = nullptr;              // focus while inactive or its button disabled
    WindowFonts fonts_;
    Measures measures_;
    Layout layout_;
    std::function<bool()> high_contrast_;
    Palette palette_ = Palette::of_design();
    Brush background_brush_;
    Brush field_brush_;
    Brush list_brush_;
    int core_calls_ = 0;
    bool close_waiting_ = false;
    bool job_running_ = false;
    bool showing_failure_ = false;    // on the taskbar button, until the window is activated
    bool automatic_failing_ = false;  // the state of automatic backups in the warning colour

    std::unique_ptr<Win32UiQueue> ui_queue_;
    std::unique_ptr<Dialogs> own_dialogs_;
    std::unique_ptr<Taskbar> own_taskbar_;
    Taskbar* taskbar_ = nullptr;
    std::unique_ptr<WindowPresenter> core_;  // last: it uses all of the above
};

}  // namespace larkspan::win32
