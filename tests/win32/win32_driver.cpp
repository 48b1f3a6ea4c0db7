#include "win32/win32_driver.h"

#include <commctrl.h>

#include <chrono>
#include <cstdio>

#include "look/window_look.h"
#include "win32/gdi.h"
#include "win32/layout.h"
#include "win32/message_loop.h"

namespace larkspan::test {

namespace {

// UTF-16 to UTF-8 by the system, not by the window's own conversion.
std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

int text_width(HWND control, const std::wstring& text) {
    const win32::WindowDc dc(control);
    const win32::Selected font(dc.get(),
                               reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// What `draw` paints into a bitmap of `size` at each of `points`.
template <class Draw>
std::vector<COLORREF> drawn_pixels(Extent size, const std::vector<POINT>& points,
                                   const Draw& draw) {
    const win32::WindowDc screen(nullptr);
    const HDC memory = CreateCompatibleDC(screen.get());
    const win32::GdiObject<HBITMAP> bitmap(
        CreateCompatibleBitmap(screen.get(), size.width, size.height));
    std::vector<COLORREF> pixels;
    {
        const win32::Selected selected(memory, bitmap.get());
        draw(memory);
        for (const POINT& point : points) {
            pixels.push_back(GetPixel(memory, point.x, point.y));
        }
    }
    DeleteDC(memory);
    return pixels;
}

}  // namespace

std::wstring text_of(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

Rect box_of(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Extent client_size_of(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

LOGFONTW font_of(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    return font;
}

std::vector<COLORREF> printed_colours(HWND control, const std::vector<POINT>& points) {
    const Rect box = box_of(control);
    return drawn_pixels({box.width, box.height}, points, [control](HDC dc) {
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
}

COLORREF printed_colour(HWND control, int x, int y) {
    return printed_colours(control, {{x, y}}).front();
}

std::string colour_name(COLORREF colour) {
    char name[8];
    std::snprintf(name, sizeof(name), "#%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return name;
}

Win32Driver::Win32Driver() {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

void Win32Driver::open(Shell& shell, const Machine& machine, Dialogs& dialogs) {
    window_ = std::make_unique<win32::LarkspanWindow>(
        shell, machine, win32::WindowSeams{&dialogs, taskbar_, high_contrast_});
    window_->show();
}

void Win32Driver::press(WPARAM key) {
    const HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
    pump();
}

void Win32Driver::click(Button button) {
    // As the button itself delivers a click.
    SendMessageW(window_->button(button), BM_CLICK, 0, 0);
}

void Win32Driver::select_row(std::optional<std::size_t> row) {
    const HWND list = window_->list();
    SendMessageW(list, LB_SETCURSEL, row ? static_cast<WPARAM>(*row) : WPARAM(-1), 0);
    // What the list tells its window when the user changes the selection.
    SendMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
}

void Win32Driver::double_click_row(std::size_t row) {
    const HWND list = window_->list();
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        PostMessageW(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    }
    pump();
}

void Win32Driver::close() {
    SendMessageW(window_->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
}

void Win32Driver::set_client_size(Extent size) {
    const HWND main = window_->handle();
    RECT frame{0, 0, size.width, size.height};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE)), dpi());
    SetWindowPos(main, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void Win32Driver::pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        win32::dispatch(message, is_open() ? window_->handle() : nullptr);
    }
}

bool Win32Driver::wait_for(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        pump();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

int Win32Driver::visible_windows() const {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM counter) {
            if (IsWindowVisible(window)) {
                ++*reinterpret_cast<int*>(counter);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

unsigned Win32Driver::dpi() const {
    return GetDpiForWindow(window_->handle());
}

std::string Win32Driver::title() const {
    return utf8(text_of(window_->handle()));
}

Extent Win32Driver::client_size() const {
    return client_size_of(window_->handle());
}

std::string Win32Driver::background() const {
    // The window's own erase, into a bitmap; a point in the margin.
    const HWND main = window_->handle();
    return colour_name(drawn_pixels(client_size(), {{1, 1}}, [main](HDC dc) {
                           SendMessageW(main, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
                       }).front());
}

HWND Win32Driver::control(Part part) const {
    switch (part) {
        case Part::heading:
            return window_->heading();
        case Part::choice_label:
            return window_->browser_label();
        case Part::choice:
            return window_->browser_choice();
        case Part::automatic_label:
            return window_->automatic_label();
        case Part::automatic_choice:
            return window_->automatic_choice();
        case Part::automatic_state:
            return window_->automatic_state();
        case Part::automatic_keep:
            return window_->automatic_keep();
        case Part::label:
            return window_->label();
        case Part::field:
            return window_->path_field();
        case Part::progress:
            return window_->progress_bar();
        case Part::list:
            return window_->list();
        case Part::contents:
            return window_->contents_panel();
        case Part::status:
            return window_->status_line();
    }
    return nullptr;
}

std::string Win32Driver::text(Part part) const {
    std::string text = utf8(text_of(control(part)));
    std::erase(text, '\r');  // a static control's line breaks are CR LF
    return text;
}

TextFace Win32Driver::face_of(HWND control) const {
    const LOGFONTW font = test::font_of(control);
    return {font.lfWeight >= FW_BOLD, MulDiv(-font.lfHeight, 72, static_cast<int>(dpi()))};
}

TextFace Win32Driver::face(Part part) const {
    return face_of(control(part));
}

Rect Win32Driver::box(Part part) const {
    const Rect box = box_of(control(part));
    if (part != Part::field) {
        return box;
    }
    // The edit control sits inside the frame the window paints around it.
    const int inset = win32::scaled(look::field_border + look::field_padding, dpi());
    return {box.x - inset, box.y - inset, box.width + 2 * inset, box.height + 2 * inset};
}

bool Win32Driver::field_read_only() const {
    return (GetWindowLongPtrW(window_->path_field(), GWL_STYLE) & ES_READONLY) != 0;
}

int Win32Driver::progress() const {
    return static_cast<int>(SendMessageW(window_->progress_bar(), PBM_GETPOS, 0, 0));
}

int Win32Driver::progress_minimum() const {
    return static_cast<int>(SendMessageW(window_->progress_bar(), PBM_GETRANGE, TRUE, 0));
}

int Win32Driver::progress_maximum() const {
    return static_cast<int>(SendMessageW(window_->progress_bar(), PBM_GETRANGE, FALSE, 0));
}

std::vector<std::string> Win32Driver::rows() const {
    const HWND list = window_->list();
    std::vector<std::string> rows;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring row(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
        rows.push_back(utf8(row));
    }
    return rows;
}

bool Win32Driver::list_enabled() const {
    return IsWindowEnabled(window_->list()) != FALSE;
}

bool Win32Driver::list_single_selection() const {
    return (GetWindowLongPtrW(window_->list(), GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ==
           0;
}

bool Win32Driver::list_fixed_pitch() const {
    return text_width(window_->list(), L"iiii") == text_width(window_->list(), L"WWWW");
}

int Win32Driver::list_row_height() const {
    return static_cast<int>(SendMessageW(window_->list(), LB_GETITEMHEIGHT, 0, 0));
}

int Win32Driver::list_inner_height() const {
    return client_size_of(window_->list()).height;
}

bool Win32Driver::shown(Part part) const {
    return IsWindowVisible(control(part)) != FALSE;
}

std::vector<std::string> Win32Driver::choices() const {
    const HWND choice = window_->browser_choice();
    std::vector<std::string> names;
    const auto count = SendMessageW(choice, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring name(static_cast<std::size_t>(SendMessageW(choice, CB_GETLBTEXTLEN, i, 0)),
                          L'\0');
        SendMessageW(choice, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
        names.push_back(utf8(name));
    }
    return names;
}

std::optional<std::size_t> Win32Driver::chosen() const {
    const LRESULT index = SendMessageW(window_->browser_choice(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? std::nullopt : std::optional<std::size_t>(index);
}

void Win32Driver::choose(std::size_t index) {
    // As a pick from the list does: the selection changes, then the parent is told.
    const HWND choice = window_->browser_choice();
    SendMessageW(choice, CB_SETCURSEL, index, 0);
    SendMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(choice), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(choice));
    pump();
}

std::vector<std::string> Win32Driver::automatic_choices() const {
    const HWND choice = window_->automatic_choice();
    std::vector<std::string> names;
    const auto count = SendMessageW(choice, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring name(static_cast<std::size_t>(SendMessageW(choice, CB_GETLBTEXTLEN, i, 0)),
                          L'\0');
        SendMessageW(choice, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
        names.push_back(utf8(name));
    }
    return names;
}

std::optional<std::size_t> Win32Driver::automatic_chosen() const {
    const LRESULT index = SendMessageW(window_->automatic_choice(), CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? std::nullopt : std::optional<std::size_t>(index);
}

void Win32Driver::choose_automatic(std::size_t index) {
    const HWND choice = window_->automatic_choice();
    SendMessageW(choice, CB_SETCURSEL, index, 0);
    SendMessageW(window_->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(choice), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(choice));
    pump();
}

bool Win32Driver::automatic_enabled() const {
    return IsWindowEnabled(window_->automatic_choice()) != FALSE;
}

bool Win32Driver::automatic_failing() const {
    // The colour the window gives the state's text when the control asks for it.
    const HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(window_->handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(window_->automatic_state()));
    const COLORREF drawn = GetTextColor(dc);
    DeleteDC(dc);
    return colour_name(drawn) == look::warning_colour;
}

std::string Win32Driver::setting_text(Setting setting) const {
    return utf8(text_of(window_->setting(static_cast<std::size_t>(setting))));
}

bool Win32Driver::ticked(Setting setting) const {
    return SendMessageW(window_->setting(static_cast<std::size_t>(setting)), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

bool Win32Driver::enabled(Setting setting) const {
    return IsWindowEnabled(window_->setting(static_cast<std::size_t>(setting))) != FALSE;
}

void Win32Driver::click(Setting setting) {
    // As the box itself takes a click: ticked or not, then its parent told.
    SendMessageW(window_->setting(static_cast<std::size_t>(setting)), BM_CLICK, 0, 0);
    pump();
}

Rect Win32Driver::box(Setting setting) const {
    return box_of(window_->setting(static_cast<std::size_t>(setting)));
}

std::string Win32Driver::button_text(Button button) const {
    return utf8(text_of(window_->button(button)));
}

TextFace Win32Driver::button_face(Button button) const {
    return face_of(window_->button(button));
}

int Win32Driver::button_text_width(Button button) const {
    const HWND made = window_->button(button);
    return text_width(made, text_of(made));
}

Rect Win32Driver::box(Button button) const {
    return box_of(window_->button(button));
}

bool Win32Driver::enabled(Button button) const {
    return IsWindowEnabled(window_->button(button)) != FALSE;
}

std::string Win32Driver::drawn_colour(Button button, int x, int y) {
    return colour_name(printed_colour(window_->button(button), x, y));
}

}  // namespace larkspan::test
