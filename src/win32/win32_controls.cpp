#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <stdexcept>
#include <utility>

#include "core/texts.h"
#include "look/button_looks.h"
#include "win32/control_ids.h"
#include "win32/flat_button.h"
#include "win32/win32_look.h"
#include "win32/win32_text.h"
#include "win32/win32_window.h"

namespace larkspan::win32 {

namespace {

HWND make_control(HWND parent, const wchar_t* kind, const std::wstring& text, DWORD style,
                  DWORD extended_style, int id) {
    const HWND control = CreateWindowExW(
        extended_style, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) {
        throw std::runtime_error(text::cannot_create_controls);
    }
    return control;
}

int line_height(HDC dc, HFONT font) {
    const Selected selected(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}

Size text_size(HDC dc, HFONT font, const std::wstring& text) {
    const Selected selected(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return {size.cx, size.cy};
}

int average_char_width(HDC dc, HFONT font) {
    const Selected selected(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmAveCharWidth;
}

void set_font(HWND control, const Font& font) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
}

void move(HWND control, const Box& box) {
    // Each control repaints itself; the window repaints the gaps and the field's frame.
    SetWindowPos(control, nullptr, box.x, box.y, box.width, box.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void LarkspanWindow::create_controls() {
    const INITCOMMONCONTROLSEX common{sizeof(common), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&common);

    // Created in Tab order: the buttons row by row, then the list, then the panel's button.
    controls_.heading = make_control(window_, L"STATIC", widen(text::program_name),
                                     SS_LEFT | SS_NOPREFIX, 0, heading_id);
    const auto make_button = [this](std::size_t i) {
        const HWND made =
            make_control(window_, L"BUTTON", widen(BUTTONS[i].text), BS_OWNERDRAW | WS_TABSTOP, 0,
                         first_button_id + static_cast<int>(i));
        make_flat(made, hot_[i]);
        controls_.buttons[i] = made;
    };
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (BUTTONS[i].row != 3) {
            make_button(i);
        }
    }
    // Hidden until the core shows it, with two browsers or more.
    controls_.browser_label = CreateWindowExW(
        0, L"STATIC", widen(text::browser_label).c_str(), WS_CHILD | SS_LEFT | SS_NOPREFIX, 0, 0, 0,
        0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(browser_label_id)),
        GetModuleHandleW(nullptr), nullptr);
    controls_.browser_choice = CreateWindowExW(
        0, WC_COMBOBOXW, L"", WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 0, 0, 0,
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(browser_choice_id)),
        GetModuleHandleW(nullptr), nullptr);
    if (controls_.browser_label == nullptr || controls_.browser_choice == nullptr) {
        throw std::runtime_error(text::cannot_create_controls);
    }
    controls_.settings[0] = make_control(window_, L"BUTTON", widen(text::leave_out_caches_setting),
                                         BS_AUTOCHECKBOX | WS_TABSTOP, 0, caches_setting_id);
    controls_.settings[1] = make_control(window_, L"BUTTON", widen(text::reopen_browser_setting),
                                         BS_AUTOCHECKBOX | WS_TABSTOP, 0, reopen_setting_id);
    controls_.automatic_label = make_control(window_, L"STATIC", widen(text::automatic_label),
                                             SS_LEFT | SS_NOPREFIX, 0, automatic_label_id);
    controls_.automatic_choice =
        make_control(window_, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                     automatic_choice_id);
    controls_.automatic_state =
        make_control(window_, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, 0,
                     automatic_state_id);
    controls_.automatic_keep =
        make_control(window_, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, 0,
                     automatic_keep_id);
    controls_.label = make_control(window_, L"STATIC", widen(text::backup_folder_label),
                                   SS_LEFT | SS_NOPREFIX, 0, label_id);
    // Read-only but selectable, so the path can be copied; passed over by Tab.
    controls_.field =
        make_control(window_, L"EDIT", L"", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY, 0, field_id);
    controls_.progress = make_control(window_, PROGRESS_CLASSW, L"", 0, 0, progress_id);
    SendMessageW(controls_.progress, PBM_SETRANGE32, 0, 100);
    // It notifies of its selection, for the panel; a double click only selects.
    controls_.list = make_control(window_, L"LISTBOX", L"",
                                  WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                                  WS_EX_CLIENTEDGE, list_id);
    controls_.contents =
        make_control(window_, L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0, contents_id);
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (BUTTONS[i].row == 3) {
            make_button(i);
        }
    }
    controls_.status = make_control(window_, L"STATIC", L"",
                                    SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, 0, status_id);
}

void LarkspanWindow::use_dpi(UINT dpi, HMONITOR monitor) {
    // The old fonts go only once no control uses them any more.
    WindowFonts fonts = WindowFonts::for_dpi(dpi);
    set_font(controls_.heading, fonts.heading);
    for (const HWND made : controls_.buttons) {
        set_font(made, fonts.bold);
    }
    set_font(controls_.label, fonts.bold);
    set_font(controls_.browser_label, fonts.bold);
    set_font(controls_.browser_choice, fonts.text);
    for (const HWND setting : controls_.settings) {
        set_font(setting, fonts.text);
    }
    set_font(controls_.automatic_label, fonts.bold);
    set_font(controls_.automatic_choice, fonts.text);
    set_font(controls_.automatic_state, fonts.text);
    set_font(controls_.automatic_keep, fonts.status);
    set_font(controls_.field, fonts.text);
    set_font(controls_.list, fonts.list);
    set_font(controls_.contents, fonts.status);
    set_font(controls_.status, fonts.status);
    std::swap(fonts_, fonts);

    const WindowDc dc(window_);
    Measures measured;
    measured.dpi = dpi;
    measured.heading_height = line_height(dc.get(), fonts_.heading.get());
    measured.label_height = line_height(dc.get(), fonts_.bold.get());
    measured.field_text_height = line_height(dc.get(), fonts_.text.get());
    measured.status_height = line_height(dc.get(), fonts_.status.get());
    measured.list_row_height =
        static_cast<int>(SendMessageW(controls_.list, LB_GETITEMHEIGHT, 0, 0));
    // The list's borders, as its window and client rectangles differ.
    RECT outer{};
    RECT inner{};
    GetWindowRect(controls_.list, &outer);
    GetClientRect(controls_.list, &inner);
    measured.list_frame = (outer.bottom - outer.top) - (inner.bottom - inner.top);
    const int char_width = average_char_width(dc.get(), fonts_.bold.get());
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        const Size text = text_size(dc.get(), fonts_.bold.get(), widen(BUTTONS[i].text));
        measured.buttons[i] = button_size(BUTTONS[i], char_width, text, dpi);
    }
    measured.choice_label = text_size(dc.get(), fonts_.bold.get(), widen(text::browser_label));
    // The choice's closed height is the system's for its font.
    RECT choice{};
    GetWindowRect(controls_.browser_choice, &choice);
    measured.choice = {look::choice_width_chars * average_char_width(dc.get(), fonts_.text.get()),
                       choice.bottom - choice.top};
    measured.automatic_label = text_size(dc.get(), fonts_.bold.get(), widen(text::automatic_label));
    RECT automatic{};
    GetWindowRect(controls_.automatic_choice, &automatic);
    measured.automatic_choice = {
        look::automatic_choice_width_chars * average_char_width(dc.get(), fonts_.text.get()),
        automatic.bottom - automatic.top};
    // A setting: its box, a gap the width of a space, and its text.
    const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi);
    const Size space = text_size(dc.get(), fonts_.text.get(), L" ");
    for (std::size_t i = 0; i < controls_.settings.size(); ++i) {
        const Size text = text_size(
            dc.get(), fonts_.text.get(),
            widen(i == 0 ? text::leave_out_caches_setting : text::reopen_browser_setting));
        measured.settings[i] = {box + space.width * 2 + text.width, std::max(box, text.height)};
    }
    measures_ = measured;
    work_area(monitor);
}

void LarkspanWindow::place_controls() {
    RECT client{};
    GetClientRect(window_, &client);
    layout_ = lay_out(measures_, {client.right - client.left, client.bottom - client.top});
    move(controls_.heading, layout_.heading);
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        move(controls_.buttons[i], layout_.buttons[i]);
    }
    move(controls_.browser_label, layout_.choice_label);
    // A drop-down list is moved by the height of its list shown, its closed height the
    // system's.
    Box choice = layout_.choice;
    choice.height = 10 * measures_.list_row_height + measures_.choice.height;
    move(controls_.browser_choice, choice);
    for (std::size_t i = 0; i < controls_.settings.size(); ++i) {
        move(controls_.settings[i], layout_.settings[i]);
    }
    move(controls_.automatic_label, layout_.automatic_label);
    Box automatic = layout_.automatic_choice;
    automatic.height = 5 * measures_.list_row_height + measures_.automatic_choice.height;
    move(controls_.automatic_choice, automatic);
    move(controls_.automatic_state, layout_.automatic_state);
    move(controls_.automatic_keep, layout_.automatic_keep);
    move(controls_.label, layout_.label);
    // The text sits inside the frame's border and padding, centred in its height.
    const int inset = scaled(look::field_border + look::field_padding, measures_.dpi);
    const Box& frame = layout_.field;
    move(controls_.field,
         {frame.x + inset, frame.y + inset, frame.width - 2 * inset, frame.height - 2 * inset});
    move(controls_.progress, layout_.progress);
    move(controls_.list, layout_.list);
    move(controls_.contents, layout_.contents);
    move(controls_.status, layout_.status);
    InvalidateRect(window_, nullptr, TRUE);
}

Box LarkspanWindow::work_area(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(monitor, &info) == FALSE) {
        measures_.room.reset();
        return {};
    }
    const RECT& work = info.rcWork;
    const Box area{work.left, work.top, work.right - work.left, work.bottom - work.top};
    const Size frame = window_size_for({0, 0});
    measures_.room = Size{area.width - frame.width, area.height - frame.height};
    return area;
}

void LarkspanWindow::place_window(const Box& frame, HMONITOR monitor) {
    const Box area = work_area(monitor);
    const Box placed = area.width > 0 ? fit_into(frame, area) : frame;
    SetWindowPos(window_, nullptr, placed.x, placed.y, placed.width, placed.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

Size LarkspanWindow::window_size_for(Size client) const {
    RECT frame{0, 0, client.width, client.height};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)),
                             measures_.dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace larkspan::win32
