#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/buttons.h"
#include "store/path_text.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"
#include "win32/colour.h"
#include "win32/gdi.h"
#include "win32/larkspan_window.h"
#include "win32/layout.h"
#include "win32/message_loop.h"
#include "win32/text.h"

namespace larkspan::win32 {
namespace {

namespace fs = std::filesystem;
using test::FakeDialogs;
using Kind = FakeDialogs::Kind;

std::wstring text_of(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Where a control sits in its parent's client area.
Box box_of(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Size client_size(HWND window) {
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

std::vector<std::wstring> rows_of(HWND list) {
    std::vector<std::wstring> rows;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring row(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
        rows.push_back(row);
    }
    return rows;
}

// The colour a button paints at its left edge, half-way down: drawn into a bitmap of its
// own, as the system asks the button to draw for a print.
COLORREF button_colour(HWND button) {
    const Box box = box_of(button);
    const WindowDc screen(nullptr);
    const HDC memory = CreateCompatibleDC(screen.get());
    const GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.get(), box.width, box.height));
    COLORREF pixel = CLR_INVALID;
    {
        const Selected selected(memory, bitmap.get());
        SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
        pixel = GetPixel(memory, 1, box.height / 2);
    }
    DeleteDC(memory);
    return pixel;
}

int visible_windows_of_this_thread() {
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

// The real Win32 window over the real core, with stand-in boxes and shell and every place
// in a temporary folder. No window is left open afterwards.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        fs::create_directories(program_folder);
        test::write_file(program_folder / "backup_location.txt", store::utf8(backup_root));
        // The pointer away from the window, so no button is under it by chance.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    ~WindowTest() override {
        if (window && window->is_open() && window->core().is_busy) {
            shell.release_browser();
            EXPECT_TRUE(wait_for([this] { return !window->core().is_busy; }));
        }
        window.reset();
        dispatch_waiting();
        EXPECT_EQ(visible_windows_of_this_thread(), 0) << "a test left a window open";
    }

    void start() {
        window = std::make_unique<LarkspanWindow>(
            shell,
            Places{chrome_dir, program_folder / "backup_location.txt",
                   program_folder / "Chrome_Backups"},
            &dialogs);
        window->show();
        ASSERT_TRUE(wait_for([this] { return window->core().list_complete(); }));
    }

    void dispatch_waiting() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            dispatch(message, window ? window->handle() : nullptr);
        }
    }

    // Runs the message loop until `condition` holds (true) or ten seconds pass (false).
    bool wait_for(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            dispatch_waiting();
            if (condition()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }

    // A click as the button itself delivers it.
    void click(Button which) { SendMessageW(window->button(which), BM_CLICK, 0, 0); }
    // A key pressed and released on the focused control, through the message loop.
    void press(WPARAM key) {
        const HWND focus = GetFocus();
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
        dispatch_waiting();
    }
    std::wstring status() const { return text_of(window->status_line()); }

    test::TempDir temp;
    const fs::path chrome_dir = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path backup_root = temp / "Backups";
    const fs::path program_folder = temp / "Program";
    FakeDialogs dialogs;
    test::FakeShell shell;
    std::unique_ptr<LarkspanWindow> window;
};

TEST_F(WindowTest, ShowsTheDesignedWindow) {
    start();
    const HWND main = window->handle();
    const UINT dpi = GetDpiForWindow(main);
    EXPECT_EQ(text_of(main), L"Larkspan");
    EXPECT_EQ(client_size(main), (Size{scaled(620, dpi), scaled(430, dpi)}));

    EXPECT_EQ(text_of(window->heading()), L"Larkspan");
    EXPECT_EQ(font_of(window->heading()).lfWeight, FW_BOLD);
    EXPECT_EQ(font_of(window->heading()).lfHeight, -MulDiv(12, static_cast<int>(dpi), 72));
    EXPECT_EQ(text_of(window->label()), L"Backup Folder:");
    EXPECT_EQ(font_of(window->label()).lfWeight, FW_BOLD);

    const HWND field = window->path_field();
    EXPECT_NE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY, 0) << "read-only";
    EXPECT_EQ(text_of(field), backup_root.wstring());
    EXPECT_EQ(SendMessageW(window->progress_bar(), PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(window->progress_bar(), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(window->progress_bar(), PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(status(), L"Ready.");
    EXPECT_EQ(font_of(window->status_line()).lfHeight, -MulDiv(8, static_cast<int>(dpi), 72));

    // Top to bottom inside the margins; all but the buttons full width.
    const HWND stacked[] = {window->heading(),
                            window->button(Button::backup),
                            window->button(Button::delete_selected),
                            window->label(),
                            field,
                            window->progress_bar(),
                            window->list(),
                            window->status_line()};
    for (std::size_t i = 1; i < std::size(stacked); ++i) {
        EXPECT_GE(box_of(stacked[i]).y, box_of(stacked[i - 1]).bottom()) << i;
    }
    const int margin = scaled(10, dpi);
    for (const HWND full : {window->progress_bar(), window->list(), window->status_line()}) {
        EXPECT_EQ(box_of(full).x, margin);
        EXPECT_EQ(box_of(full).right(), client_size(main).width - margin);
    }
    EXPECT_EQ(box_of(window->status_line()).bottom(), client_size(main).height - margin);
}

TEST_F(WindowTest, TheListIsOneSelectionInAFixedPitchFace) {
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    fs::create_directories(backup_root / "Chrome_2025-01-02_00-00-00");
    start();
    const HWND list = window->list();
    const auto style = GetWindowLongPtrW(list, GWL_STYLE);
    EXPECT_EQ(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL), 0) << "single selection";
    const int row_height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT inside{};
    GetClientRect(list, &inside);
    EXPECT_GE(inside.bottom, 10 * row_height) << "ten rows at the smallest size";

    const WindowDc dc(list);
    const Selected font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    SIZE narrow_text{};
    SIZE wide_text{};
    GetTextExtentPoint32W(dc.get(), L"iiii", 4, &narrow_text);
    GetTextExtentPoint32W(dc.get(), L"WWWW", 4, &wide_text);
    EXPECT_EQ(narrow_text.cx, wide_text.cx) << "fixed pitch";

    SendMessageW(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(1));
    EXPECT_EQ(window->core().get_selected_backup_path(),
              backup_root / "Chrome_2025-01-01_00-00-00");
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(window->selected_row(), std::nullopt);
}

TEST_F(WindowTest, SevenFlatColouredButtonsInTwoRows) {
    start();
    Box previous;
    int previous_row = 0;
    for (const auto& design : BUTTONS) {
        SCOPED_TRACE(design.text);
        const HWND made = window->button(design.button);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(text_of(made), widen(design.text));
        EXPECT_EQ(GetWindowLongPtrW(made, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_EQ(font_of(made).lfWeight, FW_BOLD);

        const Box at = box_of(made);
        const WindowDc dc(made);
        const Selected font(dc.get(),
                            reinterpret_cast<HFONT>(SendMessageW(made, WM_GETFONT, 0, 0)));
        SIZE text{};
        GetTextExtentPoint32W(dc.get(), text_of(made).c_str(),
                              static_cast<int>(text_of(made).size()), &text);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc.get(), &metrics);
        EXPECT_GE(at.width, text.cx) << "never narrower than its text";
        EXPECT_GE(at.width, design.width_chars * metrics.tmAveCharWidth);
        EXPECT_GE(at.height, metrics.tmHeight) << "a line of text";
        EXPECT_LT(at.height, 2 * metrics.tmHeight) << "one line";

        if (design.row == previous_row) {
            EXPECT_EQ(at.y, previous.y);
            EXPECT_GT(at.x, previous.right());
        } else if (previous_row != 0) {
            EXPECT_GT(at.y, previous.bottom());
        }
        previous = at;
        previous_row = design.row;

        // Its colour; the darker one under the pointer.
        EXPECT_EQ(button_colour(made), colour(design.background));
        SendMessageW(made, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(button_colour(made), colour(design.active_background));
        SendMessageW(made, WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(button_colour(made), colour(design.background));
    }
}

TEST_F(WindowTest, EachButtonReachesItsCommand) {
    struct Case {
        Button button;
        std::function<bool()> reached;
    };
    const auto box = [this](Kind kind, const char* title) {
        return [this, kind, title] {
            return !dialogs.calls.empty() && dialogs.calls.back().kind == kind &&
                   dialogs.calls.back().title == title;
        };
    };
    const Case cases[] = {
        {Button::backup, box(Kind::error, "Chrome Not Found")},  // no data folder here
        {Button::restore_selected, box(Kind::warning, "No Selection")},
        {Button::restore_latest, box(Kind::warning, "No Backups")},
        {Button::delete_selected, box(Kind::warning, "No Selection")},
        {Button::open_backup,
         [this] { return shell.opened == std::vector<fs::path>{backup_root}; }},
        {Button::set_location, box(Kind::folder_picker, "Select Backup Location")},
        {Button::reset_location,
         [this] { return status() == L"Backup location reset to default."; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        start();
        dialogs.calls.clear();
        dialogs.folders = {std::nullopt};
        shell.opened.clear();
        click(c.button);
        EXPECT_TRUE(wait_for(c.reached));
        window.reset();
    }
}

TEST_F(WindowTest, BackupThroughTheButtonListsTheNewBackup) {
    test::write_file(chrome_dir / "Local State", "{}");
    test::write_file(chrome_dir / "Default" / "Preferences", std::string(3000, 'x'));
    start();
    ASSERT_EQ(rows_of(window->list()).size(), 0u);

    click(Button::backup);
    ASSERT_TRUE(wait_for(
        [this] { return !window->core().is_busy && rows_of(window->list()).size() == 1; }));
    EXPECT_EQ(status(), L"Backup complete");
    EXPECT_EQ(SendMessageW(window->progress_bar(), PBM_GETPOS, 0, 0), 100);
    const std::wstring row = rows_of(window->list())[0];
    EXPECT_EQ(row.rfind(L"Chrome_", 0), 0u) << narrow(row);
    EXPECT_EQ(row.substr(row.size() - 9), L" [2.9 KB]") << narrow(row);
    const fs::path made = backup_root / row.substr(0, row.find(L" ["));
    EXPECT_EQ(test::read_file(made / "Default" / "Preferences"), std::string(3000, 'x'));
    EXPECT_EQ(shell.browser_ends, 1);
    for (const auto& design : BUTTONS) {
        EXPECT_TRUE(IsWindowEnabled(window->button(design.button))) << design.text;
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(WindowTest, ButtonsGreyDuringAJobAndClosingAsksFirst) {
    test::write_file(chrome_dir / "Local State", "{}");
    start();
    shell.hold_browser();
    click(Button::backup);
    ASSERT_TRUE(
        wait_for([this] { return !IsWindowEnabled(window->button(Button::reset_location)); }));
    for (const auto& design : BUTTONS) {
        EXPECT_FALSE(IsWindowEnabled(window->button(design.button))) << design.text;
    }
    EXPECT_TRUE(IsWindowEnabled(window->list())) << "the selection can still change";
    click(Button::delete_selected);
    click(Button::set_location);
    dispatch_waiting();
    EXPECT_TRUE(dialogs.calls.empty()) << "a grey button does nothing";

    // Closing as the user does: asked, not yet closed, closed once the job has stopped.
    dialogs.answers = {false, true};
    SendMessageW(window->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    dispatch_waiting();
    EXPECT_TRUE(window->is_open()) << "the user said no";
    SendMessageW(window->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    dispatch_waiting();
    EXPECT_TRUE(window->is_open()) << "not before the job has ended";
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 2u);
    EXPECT_EQ(dialogs.calls[1].title, "Quit");
    EXPECT_EQ(status(), L"Stopping...");
    shell.release_browser();
    ASSERT_TRUE(wait_for([this] { return !window->is_open(); }));
    EXPECT_FALSE(fs::exists(backup_root) && !fs::is_empty(backup_root))
        << "the stopped backup was removed";
}

TEST_F(WindowTest, ShowsWhatTheCoreSets) {
    start();
    window->core().set_status("Copied 1,250 of 2,000 files...");
    window->core().set_progress(150);  // more than all: the bar is full, no more
    ASSERT_TRUE(
        wait_for([this] { return SendMessageW(window->progress_bar(), PBM_GETPOS, 0, 0) == 100; }));
    EXPECT_EQ(status(), L"Copied 1,250 of 2,000 files...");
    window->core().path_var.set("C:\\Users\\Jos\xc3\xa9\\Chrome_Backups");  // UTF-8
    EXPECT_EQ(text_of(window->path_field()), L"C:\\Users\\Jos\u00e9\\Chrome_Backups");
}

TEST_F(WindowTest, NeverSmallerThanTheMinimumAndExtraHeightGoesToTheList) {
    start();
    const HWND main = window->handle();
    const Size minimum_client = client_size(main);
    RECT frame{};
    GetWindowRect(main, &frame);
    const Size minimum_window{frame.right - frame.left, frame.bottom - frame.top};
    MINMAXINFO limits{};
    SendMessageW(main, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, minimum_window.width);
    EXPECT_EQ(limits.ptMinTrackSize.y, minimum_window.height);

    const Box list = box_of(window->list());
    const Box progress = box_of(window->progress_bar());
    SetWindowPos(main, nullptr, 0, 0, minimum_window.width + 100, minimum_window.height + 200,
                 SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(box_of(window->list()).height, list.height + 200);
    EXPECT_EQ(box_of(window->list()).width, list.width + 100);
    EXPECT_EQ(box_of(window->progress_bar()).y, progress.y);
    EXPECT_EQ(box_of(window->status_line()).bottom(), client_size(main).height - (list.x));

    SetWindowPos(main, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(client_size(main), minimum_client) << "never smaller than the minimum";
    EXPECT_EQ(box_of(window->list()), list);
}

TEST_F(WindowTest, FollowsTheMonitorsDpi) {
    start();
    const HWND main = window->handle();
    const UINT dpi = 144;  // moved to a monitor at 150 %
    RECT suggested{0, 0, scaled(620, dpi), scaled(430, dpi)};
    AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE)), dpi);
    SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(font_of(window->heading()).lfHeight, -24);
    EXPECT_EQ(font_of(window->button(Button::backup)).lfHeight, -18);
    EXPECT_EQ(font_of(window->list()).lfHeight, -18);
    EXPECT_EQ(font_of(window->status_line()).lfHeight, -16);
    EXPECT_EQ(box_of(window->heading()).x, scaled(10, dpi));
    EXPECT_GE(client_size(main).width, scaled(620, dpi));
    EXPECT_GE(client_size(main).height, scaled(430, dpi));
    EXPECT_EQ(box_of(window->status_line()).bottom(), client_size(main).height - scaled(10, dpi));
}

TEST_F(WindowTest, DoubleClickingARowOnlySelectsIt) {
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    start();
    const HWND list = window->list();
    RECT first{};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    const LPARAM at = MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    for (const UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        PostMessageW(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    }
    dispatch_waiting();
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(0));
    EXPECT_EQ(window->core().get_selected_backup_path(),
              backup_root / "Chrome_2025-01-01_00-00-00");
    dispatch_waiting();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(status(), L"Ready.");
    EXPECT_FALSE(window->core().is_busy);
}

TEST_F(WindowTest, TabMovesBetweenTheButtonsAndSpaceOrEnterPressesOne) {
    start();
    SetFocus(window->button(Button::backup));
    for (std::size_t i = 1; i < BUTTONS.size(); ++i) {
        press(VK_TAB);
        EXPECT_EQ(GetFocus(), window->button(BUTTONS[i].button)) << BUTTONS[i].text;
    }
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), window->list()) << "then the list, passing over the path field";

    struct Case {
        Button button;
        WPARAM key;
        std::function<bool()> pressed;
    };
    const Case cases[] = {
        {Button::open_backup, VK_SPACE,
         [this] { return shell.opened == std::vector<fs::path>{backup_root}; }},
        {Button::reset_location, VK_RETURN,
         [this] { return status() == L"Backup location reset to default."; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        SetFocus(window->button(c.button));
        press(c.key);
        EXPECT_TRUE(c.pressed());
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
}  // namespace larkspan::win32
