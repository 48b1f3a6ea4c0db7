#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/window_driver.h"
#include "win32/win32_window.h"

namespace larkspan::test {

// The Win32 window, worked through its messages as the system delivers the user's.
class Win32Driver final : public WindowDriver {
  public:
    // Moves the pointer away from where the window will be, so no button is under it by
    // chance.
    Win32Driver();
    static std::unique_ptr<WindowDriver> make() { return std::make_unique<Win32Driver>(); }

    // The window itself, for what only it does; while made.
    win32::LarkspanWindow& win32() { return *window_; }
    // A key pressed and released on the focused control, through the message loop.
    void press(WPARAM key);
    // The taskbar the next window drives instead of the shell's; it must outlive the window.
    void use_taskbar(win32::Taskbar* taskbar) { taskbar_ = taskbar; }
    // Whether the next window sees a high-contrast theme, asked on each change of theme.
    void use_high_contrast(std::function<bool()> on) { high_contrast_ = std::move(on); }

    void open(Shell& shell, const Machine& machine, Dialogs& dialogs) override;
    void destroy() override { window_.reset(); }
    bool is_open() const override { return window_ && window_->is_open(); }
    bool has_core() const override { return is_open(); }
    WindowPresenter& core() override { return window_->core(); }
    View& view() override { return *window_; }

    void click(Button button) override;
    void select_row(std::optional<std::size_t> row) override;
    void double_click_row(std::size_t row) override;
    void close() override;
    void set_client_size(Extent size) override;

    void pump() override;
    bool wait_for(const std::function<bool()>& condition) override;
    int visible_windows() const override;

    unsigned dpi() const override;
    std::string title() const override;
    Extent client_size() const override;
    std::string background() const override;
    std::string text(Part part) const override;
    TextFace face(Part part) const override;
    Rect box(Part part) const override;
    bool field_read_only() const override;
    int progress() const override;
    int progress_minimum() const override;
    int progress_maximum() const override;
    std::vector<std::string> rows() const override;
    bool list_enabled() const override;
    bool list_single_selection() const override;
    bool list_fixed_pitch() const override;
    int list_row_height() const override;
    int list_inner_height() const override;
    bool shown(Part part) const override;
    std::vector<std::string> choices() const override;
    std::optional<std::size_t> chosen() const override;
    void choose(std::size_t index) override;
    std::vector<std::string> automatic_choices() const override;
    std::optional<std::size_t> automatic_chosen() const override;
    void choose_automatic(std::size_t index) override;
    bool automatic_enabled() const override;
    bool automatic_failing() const override;
    std::string setting_text(Setting setting) const override;
    bool ticked(Setting setting) const override;
    bool enabled(Setting setting) const override;
    void click(Setting setting) override;
    Rect box(Setting setting) const override;
    std::string button_text(Button button) const override;
    TextFace button_face(Button button) const override;
    int button_text_width(Button button) const override;
    Rect box(Button button) const override;
    bool enabled(Button button) const override;
    std::string drawn_colour(Button button, int x, int y) override;

  private:
    HWND control(Part part) const;
    // The font's points, from its pixel height at the window's DPI.
    TextFace face_of(HWND control) const;

    win32::Taskbar* taskbar_ = nullptr;
    std::function<bool()> high_contrast_;
    std::unique_ptr<win32::LarkspanWindow> window_;
};

// Reading a window back, as the tests see it.
std::wstring text_of(HWND control);
// Where a control sits in its parent's client area.
Rect box_of(HWND control);
Extent client_size_of(HWND window);
LOGFONTW font_of(HWND control);
// The colour `control` paints at (x, y): drawn into a bitmap of its own, as the system
// asks a control to draw for a print.
COLORREF printed_colour(HWND control, int x, int y);
std::vector<COLORREF> printed_colours(HWND control, const std::vector<POINT>& points);
// "#rrggbb".
std::string colour_name(COLORREF colour);

}  // namespace larkspan::test
