// The Win32 window: the shared window tests with its driver, and what only it does: its
// controls' styles and fonts, the pointer over its buttons, the frame, the monitor's DPI
// and the keyboard.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "look/button_looks.h"
#include "support/window_fixture.h"
#include "win32/colour.h"
#include "win32/gdi.h"
#include "win32/layout.h"
#include "win32/recording_taskbar.h"
#include "win32/win32_driver.h"
#include "win32/win32_text.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using win32::colour;
using win32::scaled;

// Named after the window, not after the driver's address, so the tests' names stay the same.
INSTANTIATE_TEST_SUITE_P(Win32, WindowSuite, ::testing::Values(&Win32Driver::make),
                         [](const auto&) { return std::string("Window"); });

// Hands a Win32Driver to the shared fixture, so driver() can cast `window` back to that type
// without a check. The handles come from the open window, so a test calls start() before main() or
// status(). use_taskbar and use_high_contrast apply to the next window and have to come before
// start().
class Win32WindowTest : public WindowFixture {
  protected:
    Win32WindowTest() : WindowFixture(Win32Driver::make()) {}
    Win32Driver& driver() { return static_cast<Win32Driver&>(*window); }
    win32::LarkspanWindow& win32() { return driver().win32(); }
    HWND main() { return win32().handle(); }
    std::wstring status() { return text_of(win32().status_line()); }
};

TEST_F(Win32WindowTest, FontsInPixelsForTheDpi) {
    start();
    const UINT dpi = GetDpiForWindow(main());
    EXPECT_EQ(font_of(win32().heading()).lfWeight, FW_BOLD);
    // Points become pixels at the window's DPI: at 96, 12 points are 12 * 96 / 72 = 16, and 8
    // points round from 10.67 to 11. The minus sign makes lfHeight the character height instead of
    // the cell height.
    EXPECT_EQ(font_of(win32().heading()).lfHeight, -MulDiv(12, static_cast<int>(dpi), 72));
    EXPECT_EQ(font_of(win32().label()).lfWeight, FW_BOLD);
    EXPECT_EQ(font_of(win32().status_line()).lfHeight, -MulDiv(8, static_cast<int>(dpi), 72));
}

TEST_F(Win32WindowTest, FlatButtonsOfTheDesignDarkerUnderThePointer) {
    start();
    for (const auto& design : BUTTONS) {
        SCOPED_TRACE(design.text);
        const HWND made = win32().button(design.button);
        EXPECT_EQ(GetWindowLongPtrW(made, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        EXPECT_EQ(font_of(made).lfWeight, FW_BOLD);

        const Rect at = box_of(made);
        const win32::WindowDc dc(made);
        // A new DC holds a default font, so the button's own is selected first; otherwise the
        // metrics would be those of another font.
        const win32::Selected font(dc.get(),
                                   reinterpret_cast<HFONT>(SendMessageW(made, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc.get(), &metrics);
        EXPECT_GE(at.width, design.width_chars * metrics.tmAveCharWidth);
        EXPECT_GE(at.height, metrics.tmHeight) << "a line of text";
        EXPECT_LT(at.height, 2 * metrics.tmHeight) << "one line";

        // Its colour; the darker one under the pointer.
        EXPECT_EQ(printed_colour(made, 1, at.height / 2), colour(design.background));
        // Sent straight to the button, the messages stand for a pointer entering and leaving while
        // the real one is elsewhere. The colour is sampled at x = 1, left of where a focus
        // rectangle would be drawn.
        SendMessageW(made, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        EXPECT_EQ(printed_colour(made, 1, at.height / 2), colour(design.active_background));
        SendMessageW(made, WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(printed_colour(made, 1, at.height / 2), colour(design.background));
    }
}

// Whether the button draws the dotted focus rectangle: some pixel of its left side, two
// pixels in, differs from the button's colour.
bool draws_focus_rectangle(HWND button) {
    const Rect at = box_of(button);
    std::vector<POINT> points{{1, at.height / 2}};
    // The first point is the reference for the fill, outside the rectangle. The line is dotted, so
    // a single pixel could fall in a gap; the whole side is read, short of the corners. A button
    // 23 high gives y from 3 to 19.
    for (int y = 3; y < at.height - 3; ++y) {
        points.push_back({2, y});
    }
    const std::vector<COLORREF> pixels = printed_colours(button, points);
    return std::any_of(pixels.begin() + 1, pixels.end(),
                       [fill = pixels.front()](COLORREF pixel) { return pixel != fill; });
}

TEST_F(Win32WindowTest, TabKeepsEveryButtonColouredAndShowsWhereTheFocusIs) {
    start();
    SetFocus(win32().button(Button::backup));
    // Once round: each button gains and loses the focus, and with it the default style
    // the dialog keys give it.
    for (std::size_t i = 0; i <= BUTTONS.size(); ++i) {
        driver().press(VK_TAB);
        for (const auto& design : BUTTONS) {
            SCOPED_TRACE(design.text);
            const HWND made = win32().button(design.button);
            // The default style sits in the same type bits as BS_OWNERDRAW. If the dialog keys'
            // BS_DEFPUSHBUTTON replaced it, the system would paint the button itself and the
            // design's colour would be lost.
            EXPECT_EQ(GetWindowLongPtrW(made, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
            EXPECT_EQ(printed_colour(made, 1, box_of(made).height / 2), colour(design.background));
            // Checks both ways: a button that lost the focus but still shows the rectangle fails
            // too.
            EXPECT_EQ(draws_focus_rectangle(made), GetFocus() == made);
        }
    }
    // Enter still presses the focused button.
    SetFocus(win32().button(Button::reset_location));
    driver().press(VK_RETURN);
    EXPECT_EQ(status(), L"Backup location reset to default.");
}

// The screen readers' view of a control, from the system's accessibility library (loaded
// here: its import library clashes with the uuid one over IID_IAccessible).
IAccessible* accessible_of(HWND control) {
    using Get = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    // Static, so the library is loaded on the first call and stays loaded: `get` points into it.
    static const HMODULE library = LoadLibraryW(L"oleacc.dll");
    const auto get = reinterpret_cast<Get>(
        reinterpret_cast<void*>(GetProcAddress(library, "AccessibleObjectFromWindow")));
    IAccessible* accessible = nullptr;
    // On success the pointer carries a reference that the caller has to release; a missing
    // function or a failed call gives null.
    if (get == nullptr || get(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                              reinterpret_cast<void**>(&accessible)) != S_OK) {
        return nullptr;
    }
    return accessible;
}

TEST_F(Win32WindowTest, ScreenReadersNameEachButtonByItsText) {
    start();
    for (const auto& design : BUTTONS) {
        SCOPED_TRACE(design.text);
        IAccessible* accessible = accessible_of(win32().button(design.button));
        ASSERT_NE(accessible, nullptr);
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
        // A wstring can't be built from a null pointer, so a missing name is compared as empty.
        // The caller owns the string, and SysFreeString accepts null.
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""), win32::widen(design.text));
        SysFreeString(name);
        accessible->Release();
    }
}

// Another window in front of the program's, as the user's other programs would be, for as
// long as this lives.
class WindowInFront {
  public:
    WindowInFront()
        : window_(CreateWindowExW(0, L"STATIC", L"In front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {
        SetForegroundWindow(window_);
    }
    ~WindowInFront() { DestroyWindow(window_); }
    WindowInFront(const WindowInFront&) = delete;
    WindowInFront& operator=(const WindowInFront&) = delete;
    HWND get() const { return window_; }

  private:
    HWND window_;
};

TEST_F(Win32WindowTest, TheTaskbarButtonShowsTheJobAndCallsWhenItEndsBehindOtherWindows) {
    RecordingTaskbar taskbar;
    driver().use_taskbar(&taskbar);
    start();
    SetForegroundWindow(main());
    driver().pump();
    win32().show_progress(30);
    EXPECT_TRUE(taskbar.calls.empty()) << "progress outside a job stays in the window";

    struct Case {
        const char* what;
        bool failed;
        bool behind;
        std::vector<std::string> calls;
    };
    // job_started records progress 0. A finished job reaches 100 and clears the button; a failed
    // one stops at 40 and leaves the failure on it. Flash is added when another window is in
    // front.
    const Case cases[] = {
        {"done in front", false, false, {"progress 0", "progress 40", "progress 100", "clear"}},
        {"failed in front", true, false, {"progress 0", "progress 40", "failure"}},
        {"done behind",
         false,
         true,
         {"progress 0", "progress 40", "progress 100", "clear", "flash"}},
        {"failed behind", true, true, {"progress 0", "progress 40", "failure", "flash"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        taskbar.calls.clear();
        std::optional<WindowInFront> other;
        if (c.behind) {
            other.emplace();
            // Lets the window handle losing the front before the job starts. The system can refuse
            // a change of foreground window, and the assertion then stops the test here, not later
            // over a missing flash.
            driver().pump();
            ASSERT_EQ(GetForegroundWindow(), other->get());
        }
        win32().job_started();
        win32().show_progress(40);
        if (!c.failed) {
            win32().show_progress(100);
        }
        win32().job_ended(c.failed);
        EXPECT_EQ(taskbar.calls, c.calls);

        // Back in front: a failure leaves the button once the user has seen the window.
        taskbar.calls.clear();
        // Uncovers the window and brings it forward, then pumps so that it learns of this. "failed
        // behind" expects one clear here; "failed in front" expects no call, as the window was not
        // away.
        other.reset();
        SetForegroundWindow(main());
        driver().pump();
        EXPECT_EQ(taskbar.calls, c.failed && c.behind ? std::vector<std::string>{"clear"}
                                                      : std::vector<std::string>{});
    }
}

// The system's colours of a high-contrast theme (white on black), for as long as this
// lives; then the ones before.
class HighContrastColours {
  public:
    // SetSysColors changes the whole desktop's colours, not this process's alone, so the old ones
    // are read first for the destructor to put back.
    HighContrastColours() {
        for (std::size_t i = 0; i < std::size(elements_); ++i) {
            before_[i] = GetSysColor(elements_[i]);
        }
        const COLORREF black = RGB(0, 0, 0);
        const COLORREF white = RGB(255, 255, 255);
        // Matched to elements_ by position, so the fifth colour, (26, 235, 255), is the highlight.
        // The count passed is that of elements_, so both arrays need the same length.
        const COLORREF theme[] = {black, white, black, white, RGB(26, 235, 255), black};
        SetSysColors(static_cast<int>(std::size(elements_)), elements_, theme);
    }
    ~HighContrastColours() {
        SetSysColors(static_cast<int>(std::size(elements_)), elements_, before_);
    }
    HighContrastColours(const HighContrastColours&) = delete;
    HighContrastColours& operator=(const HighContrastColours&) = delete;

  private:
    const INT elements_[6] = {COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_BTNFACE,
                              COLOR_BTNTEXT, COLOR_HIGHLIGHT,  COLOR_HIGHLIGHTTEXT};
    COLORREF before_[6] = {};
};

TEST_F(Win32WindowTest, AHighContrastThemeGetsTheSystemsColoursUntilItIsLeft) {
    const HighContrastColours theme;
    bool high_contrast = false;
    // Captured by reference, so a step can change the answer the window gets when it next asks. It
    // starts out false although the theme's colours are already set.
    driver().use_high_contrast([&high_contrast] { return high_contrast; });
    start();
    const HWND backup = win32().button(Button::backup);
    const int middle = box_of(backup).height / 2;
    const auto bar_colour = [this] {
        return static_cast<COLORREF>(SendMessageW(win32().progress_bar(), PBM_GETBARCOLOR, 0, 0));
    };
    struct Step {
        const char* what;
        bool high_contrast;
        UINT message;
        COLORREF button;
        COLORREF background;
        COLORREF bar;
        std::optional<COLORREF> bar_drawn;  // where it is drawn without a visual style
    };
    // Turned on, the button and background are black and the bar is (26, 235, 255). Left, the
    // system's colours are still the theme's, yet the window's own return, because the answer to
    // high_contrast decides. The steps use different messages, so both have to make the window ask
    // again.
    const Step steps[] = {
        {"turned on", true, WM_SETTINGCHANGE, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW),
         GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW)},
        {"left", false, WM_SYSCOLORCHANGE, colour(BUTTONS[0].background), colour("#f3f3f3"),
         CLR_DEFAULT, std::nullopt},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        high_contrast = step.high_contrast;
        SendMessageW(main(), step.message, SPI_SETHIGHCONTRAST, 0);
        EXPECT_EQ(printed_colour(backup, 1, middle), step.button);
        EXPECT_EQ(window->background(), colour_name(step.background));
        EXPECT_EQ(bar_colour(), step.bar);
        if (step.bar_drawn) {
            const Rect bar = box_of(win32().progress_bar());
            EXPECT_EQ(printed_colour(win32().progress_bar(), bar.width / 2, bar.height / 2),
                      *step.bar_drawn);
        }
    }
}

TEST_F(Win32WindowTest, TheFrameStopsAtTheSmallestSize) {
    start();
    // The window is expected to open at its smallest size, so what is read here serves as the
    // minimum below.
    const Extent minimum_client = client_size_of(main());
    RECT frame{};
    GetWindowRect(main(), &frame);
    MINMAXINFO limits{};
    SendMessageW(main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // Track sizes include the frame, so they are compared with the window rectangle, not the
    // client area.
    EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);

    SetWindowPos(main(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(client_size_of(main()), minimum_client) << "never smaller than the minimum";
}

TEST_F(Win32WindowTest, FollowsTheMonitorsDpi) {
    start();
    const UINT dpi = 144;  // moved to a monitor at 150 %
    // The wanted client area at 150 %: 620 by 480 becomes 930 by 720. The call below adds the
    // frame, and is given the new DPI because the window still has its old one.
    RECT suggested{0, 0, scaled(620, dpi), scaled(480, dpi)};
    AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongPtrW(main(), GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(main(), GWL_EXSTYLE)),
                             dpi);
    // The system sends this message with the new DPI in both halves of wParam and its proposed
    // window rectangle in lParam; sending it by hand needs no second monitor.
    SendMessageW(main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    // At 144 DPI a point is two pixels: 12 points give 24, 9 give 18 and 8 give 16.
    EXPECT_EQ(font_of(win32().heading()).lfHeight, -24);
    EXPECT_EQ(font_of(win32().button(Button::backup)).lfHeight, -18);
    EXPECT_EQ(font_of(win32().list()).lfHeight, -18);
    EXPECT_EQ(font_of(win32().status_line()).lfHeight, -16);
    EXPECT_EQ(box_of(win32().heading()).x, scaled(10, dpi));
    EXPECT_GE(client_size_of(main()).width, scaled(620, dpi));
    EXPECT_GE(client_size_of(main()).height, scaled(480, dpi));
    EXPECT_EQ(box_of(win32().status_line()).bottom(),
              client_size_of(main()).height - scaled(10, dpi));
}

TEST_F(Win32WindowTest, AtTwiceTheDpiTheWindowStaysInsideTheWorkArea) {
    start();
    const UINT dpi = 192;  // moved to a monitor at 200 %, whose work area is far smaller
    RECT suggested{0, 0, scaled(620, dpi), scaled(480, dpi)};
    AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongPtrW(main(), GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(main(), GWL_EXSTYLE)),
                             dpi);
    // Adding the frame can move the left and top edges below zero; this puts the corner at (40,
    // 30) and keeps the size.
    OffsetRect(&suggested, 40 - suggested.left, 30 - suggested.top);
    SendMessageW(main(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(main(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& work = monitor.rcWork;
    // The proposed window is at least 960 pixels high. On a monitor with more room the test stops
    // here, as the checks below would then prove nothing about shrinking.
    ASSERT_LT(work.bottom - work.top, suggested.bottom - suggested.top) << "a small monitor";
    RECT frame{};
    GetWindowRect(main(), &frame);
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right);
    EXPECT_LE(frame.bottom, work.bottom);
    MINMAXINFO limits{};
    SendMessageW(main(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The minimum has to give way too: a limit larger than the work area would force the window
    // past its edges again.
    EXPECT_LE(limits.ptMinTrackSize.x, work.right - work.left);
    EXPECT_LE(limits.ptMinTrackSize.y, work.bottom - work.top);
    // The list gave up rows; the status line keeps its place at the bottom.
    EXPECT_EQ(box_of(win32().status_line()).bottom(),
              client_size_of(main()).height - scaled(10, dpi));
}

TEST_F(Win32WindowTest, TabMovesBetweenTheButtonsAndSpaceOrEnterPressesOne) {
    start();
    SetFocus(win32().button(Button::backup));
    // Starts at 1 because the focus is already on the first button. The order of BUTTONS has to be
    // the Tab order; a skipped entry takes no key press.
    for (std::size_t i = 1; i < BUTTONS.size(); ++i) {
        if (BUTTONS[i].row == 3) {
            continue;  // below the list
        }
        driver().press(VK_TAB);
        EXPECT_EQ(GetFocus(), win32().button(BUTTONS[i].button)) << BUTTONS[i].text;
    }
    // Then the settings (the choice of browser is hidden with one browser, and passed over),
    // then the list, passing over the path field.
    driver().press(VK_TAB);
    EXPECT_EQ(GetFocus(), win32().setting(0));
    driver().press(VK_TAB);
    EXPECT_EQ(GetFocus(), win32().setting(1));
    driver().press(VK_TAB);
    EXPECT_EQ(GetFocus(), win32().automatic_choice()) << "then the choice of automatic backups";
    driver().press(VK_TAB);
    EXPECT_EQ(GetFocus(), win32().list()) << "then the list, passing over the path field";
    driver().press(VK_TAB);
    EXPECT_EQ(GetFocus(), win32().button(Button::export_bookmarks)) << "then the panel's button";

    struct Case {
        Button button;
        WPARAM key;
        std::function<bool()> pressed;
    };
    // Space has to open the folder exactly once: comparing with a list of one path also fails on a
    // second opening.
    const Case cases[] = {
        {Button::open_backup, VK_SPACE,
         [this] { return shell.opened == std::vector<fs::path>{backup_root}; }},
        {Button::reset_location, VK_RETURN,
         [this] { return status() == L"Backup location reset to default."; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        SetFocus(win32().button(c.button));
        driver().press(c.key);
        EXPECT_TRUE(c.pressed());
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
}  // namespace larkspan::test
