/*
 * Runs the main window: makes the controls, carries the user's actions to the core and shows what
 * the core reports. window_proc ties the system's window to the object and hands messages to
 * on_message, which routes clicks, posted operations and close requests. Those that reach the core
 * go through call_core, which shows failures in a box and holds back closing until the outermost
 * call is over. WM_DESTROY takes the core down before the queue is closed. The object can outlive
 * its window, with window_ then null.
 */
#include "win32/win32_window.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "core/texts.h"
#include "look/button_looks.h"
#include "win32/control_ids.h"
#include "win32/flat_button.h"
#include "win32/resource.h"
#include "win32/taskbar.h"
#include "win32/visual_style.h"
#include "win32/win32_dialogs.h"
#include "win32/win32_look.h"
#include "win32/win32_text.h"
#include "win32/win32_ui_queue.h"

namespace larkspan::win32 {

namespace {

constexpr const wchar_t* window_class = L"LarkspanWindow";
// Tells the window to run the next operation posted to the UI thread.
constexpr UINT run_posted_message = WM_APP + 1;

// LR_SHARED leaves the icon in the system's ownership, so nothing here destroys the handle.
HICON program_icon(int size_metric) {
    const int size = GetSystemMetrics(size_metric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LARKSPAN),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

// No background brush is set in the class, since the colour follows the theme: WM_ERASEBKGND fills
// the window with background_brush_ instead.
void register_window_class(WNDPROC procedure) {
    WNDCLASSEXW window{};
    window.cbSize = sizeof(window);
    window.lpfnWndProc = procedure;
    window.hInstance = GetModuleHandleW(nullptr);
    window.hIcon = program_icon(SM_CXICON);
    window.hIconSm = program_icon(SM_CXSMICON);
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window.lpszClassName = window_class;
    // Registered once per process; the next window finds it there.
    if (RegisterClassExW(&window) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error(text::cannot_register_window);
    }
}

// Must be called while an exception is being handled, as both callers do in their catch blocks:
// the failure is not passed in, but taken from the current exception.
void show_failure(HWND owner) {
    const std::string message =
        std::string(text::something_went_wrong) + "\n\n" + text::describe_current_failure();
    MessageBoxW(owner, widen(message).c_str(), widen(text::program_name).c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace

// Builds the window in dependency order: the handle, the controls, theme and scale, then the
// queue, dialogs and taskbar that the core is given or reports to, and the core last. A seam that
// is not supplied is replaced by the real thing, which the window then owns; a supplied one stays
// the caller's and must outlive the window.
LarkspanWindow::LarkspanWindow(Shell& shell, Machine machine, WindowSeams seams)
    : high_contrast_(seams.high_contrast ? std::move(seams.high_contrast) : high_contrast_on) {
    register_window_class(&LarkspanWindow::window_proc);
    // window_ is set by the first message, so the controls can be made from here on.
    CreateWindowExW(0, window_class, widen(text::program_name).c_str(),
                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr),
                    this);
    // window_proc sets window_ at WM_NCCREATE and clears it again at WM_NCDESTROY, so null here
    // covers both a window never made and one that failed halfway.
    if (window_ == nullptr) {
        throw std::runtime_error(text::cannot_create_window);
    }
    try {
        create_controls();
        use_theme();
        const HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
        use_dpi(GetDpiForWindow(window_), monitor);
        RECT at{};
        GetWindowRect(window_, &at);
        // The window keeps the position the system gave it; only its size changes, to the smallest
        // that holds the controls.
        const Size size = window_size_for(minimum_client_size(measures_));
        place_window({at.left, at.top, size.width, size.height}, monitor);
        place_controls();
        ui_queue_ = std::make_unique<Win32UiQueue>(window_, run_posted_message);
        Dialogs* dialogs = seams.dialogs;
        if (dialogs == nullptr) {
            own_dialogs_ = std::make_unique<Win32Dialogs>(window_);
            dialogs = own_dialogs_.get();
        }
        // The shell's word that the taskbar button exists must reach the window even when
        // the program runs with more rights than the shell.
        ChangeWindowMessageFilterEx(window_, ShellTaskbar::button_created_message(), MSGFLT_ALLOW,
                                    nullptr);
        taskbar_ = seams.taskbar;
        if (taskbar_ == nullptr) {
            own_taskbar_ = std::make_unique<ShellTaskbar>(window_);
            taskbar_ = own_taskbar_.get();
        }
        core_ = std::make_unique<WindowPresenter>(*this, *dialogs, shell, *ui_queue_,
                                                  std::move(machine));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the window is
        // destroyed here. That sends WM_DESTROY and WM_NCDESTROY at once, while the members still
        // exist.
        DestroyWindow(window_);
        throw;
    }
}

// DestroyWindow runs on_destroy before it returns, so the core goes while the other members are
// still whole. A window the user has closed has already set window_ to null.
LarkspanWindow::~LarkspanWindow() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

void LarkspanWindow::show(int show_command) {
    ShowWindow(window_, show_command);
    UpdateWindow(window_);
}

// The object's address travels as the last argument of CreateWindowExW and is kept in the window's
// user data. Messages that come before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no
// object and get the default handling.
LRESULT CALLBACK LarkspanWindow::window_proc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<LarkspanWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<LarkspanWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        // This is the last message a window gets. Clearing the link in both directions keeps a
        // later call from using a dead handle and keeps the destructor from destroying the window
        // twice.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        self->controls_ = {};
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Nothing may be thrown through the system's code that called us.
    try {
        return self->on_message(message, wparam, lparam);
    } catch (...) {
        show_failure(window);
        return 0;
    }
}

LRESULT LarkspanWindow::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    // This number comes from a call, not from a constant here, so it is tested ahead of the
    // switch. It may arrive before the constructor has set taskbar_.
    if (message == ShellTaskbar::button_created_message()) {
        if (taskbar_ != nullptr) {
            taskbar_->button_created();
        }
        return 0;
    }
    switch (message) {
        case run_posted_message:
            // One message runs one operation. Going through call_core means that a failure in it
            // is shown, and that a close arriving while it has a box open waits for it.
            if (ui_queue_) {
                call_core([this] { ui_queue_->run_one(); });
            }
            return 0;
        case WM_COMMAND:
            on_command(wparam, lparam);
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            // An id below first_button_id wraps round to a huge index, so the single upper bound
            // rejects ids on both sides.
            const auto index = static_cast<std::size_t>(item.CtlID - first_button_id);
            if (item.CtlType == ODT_BUTTON && index < BUTTONS.size()) {
                paint_flat_button(item, BUTTONS[index], hot_[index], fonts_.bold.get(), palette_);
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORLISTBOX:
            return on_control_colour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        case WM_SETTINGCHANGE:
        case WM_SYSCOLORCHANGE:
            // A theme turned on or off, or the work area changed.
            use_theme();
            [[fallthrough]];
        case WM_DISPLAYCHANGE:
            // The smallest size follows the work area (a taskbar moved, another resolution).
            if (controls_.list != nullptr) {
                work_area(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST));
            }
            return 0;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client, background_brush_.get());
            return 1;
        }
        case WM_PAINT:
            paint();
            return 0;
        case WM_SIZE:
            // A set controls_.list is the sign that the controls exist. Size messages can also
            // come while the window is being created, when there is nothing to place or measure
            // yet.
            if (controls_.list != nullptr) {
                place_controls();
            }
            return 0;
        case WM_GETMINMAXINFO:
            if (controls_.list != nullptr) {
                const Size smallest = window_size_for(minimum_client_size(measures_));
                auto& limits = *reinterpret_cast<MINMAXINFO*>(lparam);
                limits.ptMinTrackSize = {smallest.width, smallest.height};
            }
            return 0;
        case WM_DPICHANGED:
            on_dpi_changed(wparam, lparam);
            return 0;
        case WM_ACTIVATE:
            on_activate(wparam);
            return 0;
        case WM_CLOSE:
            on_close();
            return 0;
        case WM_DESTROY:
            on_destroy();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
}

template <class Step>
void LarkspanWindow::call_core(const Step& step) {
    ++core_calls_;
    try {
        step();
    } catch (...) {
        show_failure(window_);
    }
    --core_calls_;
    if (core_calls_ == 0 && close_waiting_) {
        close_waiting_ = false;
        close_window();
    }
}

void LarkspanWindow::on_command(WPARAM wparam, LPARAM lparam) {
    const auto index = static_cast<std::size_t>(LOWORD(wparam) - first_button_id);
    const auto sender = reinterpret_cast<HWND>(lparam);
    // Handles are null before the controls are made, and a notice that comes from no control has a
    // null sender too; the extra test keeps null from matching null.
    if (sender == controls_.list && sender != nullptr) {
        if (HIWORD(wparam) == LBN_SELCHANGE && core_) {
            call_core([this] { core_->selection_changed(); });
        }
        return;
    }
    if (sender != nullptr && sender == controls_.browser_choice && core_) {
        // Only the user's choice: the core's own changes send no notice.
        if (HIWORD(wparam) == CBN_SELCHANGE) {
            const LRESULT chosen = SendMessageW(sender, CB_GETCURSEL, 0, 0);
            // CB_ERR means that nothing is selected; cast to an index it would be a huge number.
            if (chosen != CB_ERR) {
                call_core(
                    [this, chosen] { core_->choose_browser(static_cast<std::size_t>(chosen)); });
            }
        }
        return;
    }
    if (sender != nullptr && sender == controls_.automatic_choice && core_) {
        if (HIWORD(wparam) == CBN_SELCHANGE) {
            const LRESULT chosen = SendMessageW(sender, CB_GETCURSEL, 0, 0);
            if (chosen != CB_ERR) {
                call_core(
                    [this, chosen] { core_->choose_automatic(static_cast<std::size_t>(chosen)); });
            }
        }
        return;
    }
    for (std::size_t which = 0; which < controls_.settings.size(); ++which) {
        if (sender != nullptr && sender == controls_.settings[which] && core_) {
            if (HIWORD(wparam) == BN_CLICKED) {
                const bool checked = SendMessageW(sender, BM_GETCHECK, 0, 0) == BST_CHECKED;
                call_core([this, which, checked] {
                    // The order of the boxes is the one show_settings uses: 0 for leaving out
                    // caches, 1 for reopening the browser.
                    if (which == 0) {
                        core_->set_leave_out_caches(checked);
                    } else {
                        core_->set_reopen_browser(checked);
                    }
                });
            }
            return;
        }
    }
    // Enter on a focused button arrives as its click, like the mouse's; a disabled button
    // does nothing however it is reached.
    if (HIWORD(wparam) != BN_CLICKED || index >= BUTTONS.size() ||
        sender != controls_.buttons[index] || !IsWindowEnabled(sender) || !core_) {
        return;
    }
    call_core([this, index] { core_->run(BUTTONS[index].button); });
}

// Destroying the window destroys the core, so it must not happen while one of the core's methods
// is on the stack. Such a request is remembered, and call_core posts it again once the last call
// has returned.
void LarkspanWindow::on_close() {
    if (core_calls_ > 0) {
        close_waiting_ = true;
        return;
    }
    // Without a core there is nothing to ask; a core that fails to answer keeps it open.
    bool may_close = !core_;
    if (core_) {
        call_core([this, &may_close] { may_close = core_->may_close(); });
    }
    // may_close can show a box and let other messages run, so the window is checked again before
    // it is destroyed.
    if (may_close && window_ != nullptr) {
        DestroyWindow(window_);
    }
}

void LarkspanWindow::on_destroy() {
    // The core first: it stops and waits for a running job, whose last posts are then
    // dropped with the queue.
    core_.reset();
    // There is no queue if the constructor failed early. It is closed but not destroyed, so a late
    // post still finds an object, which drops the operation.
    if (ui_queue_) {
        ui_queue_->close();
    }
}

void LarkspanWindow::on_activate(WPARAM wparam) {
    // The focus leaves with the window and comes back to where it was, as in a dialog.
    if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        // Focus on the window itself or outside it is not worth saving, so the last control
        // remembered is kept.
        if (focus != nullptr && IsChild(window_, focus)) {
            saved_focus_ = focus;
        }
        return;
    }
    // A failure stays on the taskbar button until the user has come back to the window.
    if (showing_failure_ && taskbar_ != nullptr) {
        showing_failure_ = false;
        taskbar_->clear();
    }
    HWND target = saved_focus_;
    // The saved control may have been disabled in the meantime; the first tab stop then takes the
    // focus, so the keyboard still works.
    if (target == nullptr || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(window_, nullptr, FALSE);
    }
    if (target != nullptr) {
        SetFocus(target);
    }
}

void LarkspanWindow::on_dpi_changed(WPARAM wparam, LPARAM lparam) {
    const auto& suggested = *reinterpret_cast<const RECT*>(lparam);
    // The system's suggestion keeps the client size in inches; on a small monitor at a
    // large scale that may not fit, so the window is fitted into the work area.
    const HMONITOR monitor = MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
    use_dpi(HIWORD(wparam), monitor);
    // place_window takes a width and height, not edges: a suggestion from 100 to 900 across
    // becomes left 100 and width 800.
    place_window({suggested.left, suggested.top, suggested.right - suggested.left,
                  suggested.bottom - suggested.top},
                 monitor);
    // Called directly as well, since a window whose size stays the same gets no WM_SIZE.
    place_controls();
}

// Sets the text colours and returns the brush for the rest of the control. Both must agree, or the
// text would stand on patches of another colour. The brushes are members because the system uses
// the handle after this returns and does not free it.
LRESULT LarkspanWindow::on_control_colour(HDC dc, HWND control) {
    // The read-only field asks as a static control does.
    if (control == controls_.field) {
        SetTextColor(dc, palette_.field_text);
        SetBkColor(dc, palette_.field);
        return reinterpret_cast<LRESULT>(field_brush_.get());
    }
    if (control == controls_.list || GetParent(control) == controls_.browser_choice ||
        control == controls_.browser_choice || GetParent(control) == controls_.automatic_choice ||
        control == controls_.automatic_choice) {
        SetTextColor(dc, palette_.list_text);
        SetBkColor(dc, palette_.list);
        return reinterpret_cast<LRESULT>(list_brush_.get());
    }
    SetTextColor(dc, control == controls_.heading                                 ? palette_.heading
                     : control == controls_.automatic_state && automatic_failing_ ? palette_.warning
                                                                                  : palette_.text);
    SetBkColor(dc, palette_.background);
    return reinterpret_cast<LRESULT>(background_brush_.get());
}

// Reads the contrast setting afresh on each call, so it serves both the constructor and a later
// theme change. It must run after create_controls, because it sends the colours to the progress
// bar, and it ends by having the window and its children redrawn in the new palette.
void LarkspanWindow::use_theme() {
    palette_ = Palette::for_theme(high_contrast_());
    background_brush_ = Brush(CreateSolidBrush(palette_.background));
    field_brush_ = Brush(CreateSolidBrush(palette_.field));
    list_brush_ = Brush(CreateSolidBrush(palette_.list));
    // The progress bar is a common control: it hears of system colours only from its
    // parent. Its own colours count only where no visual style draws it.
    use_classic_drawing(controls_.progress, palette_.high_contrast);
    SendMessageW(controls_.progress, WM_SYSCOLORCHANGE, 0, 0);
    SendMessageW(controls_.progress, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(palette_.bar));
    SendMessageW(controls_.progress, PBM_SETBKCOLOR, 0,
                 static_cast<LPARAM>(palette_.bar_background));
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Paints only the frame; the background comes from WM_ERASEBKGND and the controls draw themselves.
// The whole box is filled in the border colour and then its inside in the field colour, which
// leaves a ring: with a border of 2, a box from 10 to 110 is refilled from 12 to 108.
void LarkspanWindow::paint() {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window_, &paint);
    // The path field's frame: a one-pixel border around white padding.
    const Box& frame = layout_.field;
    RECT outer{frame.x, frame.y, frame.right(), frame.bottom()};
    SetDCBrushColor(dc, palette_.field_border);
    FillRect(dc, &outer, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const int border = scaled(look::field_border, measures_.dpi);
    RECT inner{outer.left + border, outer.top + border, outer.right - border,
               outer.bottom - border};
    FillRect(dc, &inner, field_brush_.get());
    EndPaint(window_, &paint);
}

void LarkspanWindow::set_buttons_enabled(bool enabled) {
    for (const HWND made : controls_.buttons) {
        enable_button(made, enabled);
    }
    enable_button(controls_.browser_choice, enabled);
    enable_button(controls_.automatic_choice, enabled);
    for (const HWND setting : controls_.settings) {
        enable_button(setting, enabled);
    }
}

void LarkspanWindow::show_title(const std::string& title) {
    SetWindowTextW(window_, widen(title).c_str());
}

// The box is refilled from scratch, in the order of names, because on_command hands the core the
// box's index. With a single name there is nothing to choose, so the label and the box are filled
// but hidden. SW_SHOWNA shows them without activating them.
void LarkspanWindow::show_browsers(const std::vector<std::string>& names, std::size_t chosen) {
    SendMessageW(controls_.browser_choice, CB_RESETCONTENT, 0, 0);
    for (const auto& name : names) {
        const std::wstring text = widen(name);
        SendMessageW(controls_.browser_choice, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(controls_.browser_choice, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    const int shown = names.size() > 1 ? SW_SHOWNA : SW_HIDE;
    ShowWindow(controls_.browser_label, shown);
    ShowWindow(controls_.browser_choice, shown);
}

void LarkspanWindow::show_automatic(const AutomaticRow& row) {
    SendMessageW(controls_.automatic_choice, CB_RESETCONTENT, 0, 0);
    for (const auto& choice : row.choices) {
        const std::wstring text = widen(choice);
        SendMessageW(controls_.automatic_choice, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(controls_.automatic_choice, CB_SETCURSEL, static_cast<WPARAM>(row.chosen), 0);
    // on_control_colour reads this flag when the state text is repainted, so it is set before the
    // text changes. The InvalidateRect below makes sure a change of colour shows.
    automatic_failing_ = row.failing;
    SetWindowTextW(controls_.automatic_state, widen(row.state).c_str());
    SetWindowTextW(controls_.automatic_keep, widen(row.keep).c_str());
    InvalidateRect(controls_.automatic_state, nullptr, TRUE);
}

void LarkspanWindow::show_settings(bool leave_out_caches, bool reopen_browser) {
    // BM_SETCHECK sends no BN_CLICKED, so showing the settings does not come back through
    // on_command as a choice by the user.
    SendMessageW(controls_.settings[0], BM_SETCHECK, leave_out_caches ? BST_CHECKED : BST_UNCHECKED,
                 0);
    SendMessageW(controls_.settings[1], BM_SETCHECK, reopen_browser ? BST_CHECKED : BST_UNCHECKED,
                 0);
}

// Disabling the focused control would leave the keyboard nowhere, so the control is remembered and
// gets the focus back when enabled. That happens only if nothing else has taken the focus and this
// window is active; otherwise on_activate restores it when the user returns.
void LarkspanWindow::enable_button(HWND made, bool enabled) {
    if (made == nullptr) {
        return;
    }
    const bool had_focus = GetFocus() == made;
    EnableWindow(made, enabled ? TRUE : FALSE);
    if (!enabled && had_focus) {
        saved_focus_ = made;  // a disabled control loses the focus; it comes back with it
    } else if (enabled && made == saved_focus_ && GetFocus() == nullptr &&
               GetActiveWindow() == window_) {
        SetFocus(made);
    }
}

void LarkspanWindow::show_progress(int percent) {
    // Out-of-range values are pulled in: 120 shows as 100, -5 as 0. The taskbar follows only
    // during a job, so a late value cannot bring its bar back after job_ended.
    const int shown = std::clamp(percent, 0, 100);
    SendMessageW(controls_.progress, PBM_SETPOS, static_cast<WPARAM>(shown), 0);
    if (job_running_) {
        taskbar_->show_progress(shown);
    }
}

void LarkspanWindow::show_status(const std::string& text) {
    SetWindowTextW(controls_.status, widen(text).c_str());
}

void LarkspanWindow::show_path(const std::string& text) {
    SetWindowTextW(controls_.field, widen(text).c_str());
    // The start of the path in view.
    SendMessageW(controls_.field, EM_SETSEL, 0, 0);
    SendMessageW(controls_.field, EM_SCROLLCARET, 0, 0);
}

void LarkspanWindow::clear_list() {
    // The selection goes with the rows, so selected_row gives nothing until a row is picked again.
    SendMessageW(controls_.list, LB_RESETCONTENT, 0, 0);
}

void LarkspanWindow::append_row(const std::string& text) {
    const std::wstring row = widen(text);
    SendMessageW(controls_.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
}

// "a\nb" becomes "a\r\nb". The input is expected to have bare line feeds. Going byte by byte is
// sound in UTF-8, where the byte for '\n' never occurs inside a longer character.
void LarkspanWindow::show_backup_contents(const std::string& text) {
    // A static control breaks its lines at CR LF.
    std::string lines;
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    SetWindowTextW(controls_.contents, widen(lines).c_str());
}

std::optional<std::size_t> LarkspanWindow::selected_row() const {
    const LRESULT row = SendMessageW(controls_.list, LB_GETCURSEL, 0, 0);
    // LB_ERR is negative and must be caught before the cast, which would turn it into a huge row
    // number.
    if (row == LB_ERR) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(row);
}

void LarkspanWindow::close_window() {
    // Posted, as the user's close arrives: the core that asked is not on the stack when
    // the window, and with it the core, goes.
    if (window_ != nullptr) {
        PostMessageW(window_, WM_CLOSE, 0, 0);
    }
}

void LarkspanWindow::job_started() {
    job_running_ = true;
    // A new job replaces the failure mark of the last one, so on_activate must not clear the
    // taskbar while this job's progress is on it.
    showing_failure_ = false;
    taskbar_->show_progress(0);
}

void LarkspanWindow::job_ended(bool failed) {
    job_running_ = false;
    // A failure is left on the taskbar button for on_activate to clear; a success clears it right
    // away.
    showing_failure_ = failed;
    if (failed) {
        taskbar_->show_failure();
    } else {
        taskbar_->clear();
    }
    // In front means this window or one of its boxes.
    const HWND front = GetForegroundWindow();
    // The root owner of a message box opened over this window is this window, so a box in front
    // counts as being in front. With another program there, or no foreground window at all, the
    // button flashes.
    if (window_ != nullptr && (front == nullptr || GetAncestor(front, GA_ROOTOWNER) != window_)) {
        taskbar_->flash_until_active();
    }
}

}  // namespace larkspan::win32
