// The notifier driven as the user drives it: a click on its icon's balloon, as the
// notification area reports it to the notifier's window, then a button of the dialog.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

#include "platform/notification.h"
#include "platform/windows/notification_window.h"

namespace larkspan::platform {
namespace {

using namespace std::chrono_literals;
using Kind = NotificationReply::Kind;

constexpr const wchar_t* application_title = L"Larkspan notification test";

Notification question() {
    return {"A backup of Chrome is due",
            "A backup of Chrome is due (last one 2 days ago). Back up now?",
            {{"backup-now", "Back up now"}, {"later", "Later"}}};
}

// Waits, pumping nothing of its own, for `find` to give a window.
HWND wait_for_window(const std::function<HWND()>& find) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        if (const HWND found = find()) {
            return found;
        }
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

HWND notifier_window() {
    return FindWindowW(notification_window_class, nullptr);
}

HWND answer_dialog() {
    return FindWindowW(L"#32770", application_title);
}

// Whether the notification area holds the icon of `window`: only an icon that is there can be
// changed.
bool icon_shown(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = notification_icon_id;
    data.uFlags = NIF_TIP;
    wcscpy_s(data.szTip, L"still here");
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void send_event(HWND window, UINT event) {
    PostMessageW(window, notification_callback, 0, MAKELPARAM(event, notification_icon_id));
}

void click_balloon(HWND window) {
    send_event(window, NIN_BALLOONUSERCLICK);
}

// The notification area is there: the shell, in its own process, may start after the tests.
class WindowsNotifier : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(wait_for_window([] { return FindWindowW(L"Shell_TrayWnd", nullptr); }), nullptr)
            << "no notification area";
    }
};

// One show on a thread of its own, as a scheduled run shows it.
class Showing {
  public:
    Showing(std::chrono::milliseconds wait, Notification notification = question())
        : notifier_(desktop_notifier("Larkspan notification test", wait)),
          thread_([this, notification](std::stop_token stop) {
              reply_ = notifier_->show(notification, stop);
          }) {}
    NotificationReply reply() {
        thread_.join();
        return reply_;
    }
    void stop() { thread_.request_stop(); }

  private:
    std::unique_ptr<Notifier> notifier_;
    NotificationReply reply_;
    std::jthread thread_;
};

TEST_F(WindowsNotifier, ShowsItsIconWhileItWaitsAndTakesItAway) {
    Showing showing(1s);
    const HWND window = wait_for_window(notifier_window);
    ASSERT_NE(window, nullptr);
    // The window is made before the icon is added.
    EXPECT_NE(wait_for_window([window] { return icon_shown(window) ? window : nullptr; }), nullptr);
    const NotificationReply reply = showing.reply();
    EXPECT_EQ(reply.kind, Kind::unanswered) << reply.why;
    EXPECT_EQ(notifier_window(), nullptr);
    EXPECT_FALSE(icon_shown(window));
}

TEST_F(WindowsNotifier, ReturnsTheButtonChosenInItsDialog) {
    const struct {
        int button;
        Kind kind;
        const char* action;
    } cases[] = {
        {notification_first_button, Kind::chosen, "backup-now"},
        {notification_first_button + 1, Kind::chosen, "later"},
        {IDCANCEL, Kind::dismissed, ""},  // closed without a choice
    };
    for (const auto& answer : cases) {
        SCOPED_TRACE(answer.action);
        Showing showing(60s);
        const HWND window = wait_for_window(notifier_window);
        ASSERT_NE(window, nullptr);
        // The balloon going ends nothing: the icon stays to be clicked.
        send_event(window, NIN_BALLOONTIMEOUT);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(answer_dialog(), nullptr);  // not before the click
        click_balloon(window);
        const HWND dialog = wait_for_window(answer_dialog);
        ASSERT_NE(dialog, nullptr);
        if (answer.button == IDCANCEL) {
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        } else {
            PostMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(answer.button), 0);
        }
        const NotificationReply reply = showing.reply();
        EXPECT_EQ(reply.kind, answer.kind) << reply.why;
        EXPECT_EQ(reply.action, answer.action);
        EXPECT_EQ(answer_dialog(), nullptr);
        EXPECT_FALSE(icon_shown(window));
    }
}

// The wait ends by its bound or by a stop, with the dialog open or not yet: no answer, and
// nothing of it left on the screen.
TEST_F(WindowsNotifier, AWaitThatEndsUnansweredTakesItAllBack) {
    const struct {
        const char* name;
        bool stopped;
        bool dialog_open;
    } cases[] = {
        {"bound, icon only", false, false},
        {"bound, dialog open", false, true},
        {"stop, icon only", true, false},
        {"stop, dialog open", true, true},
    };
    for (const auto& ending : cases) {
        SCOPED_TRACE(ending.name);
        // A stop ends a wait long before its bound.
        const auto started = std::chrono::steady_clock::now();
        Showing showing(ending.stopped ? std::chrono::milliseconds(2min)
                                       : std::chrono::milliseconds(ending.dialog_open ? 5s : 1s));
        const HWND window = wait_for_window(notifier_window);
        ASSERT_NE(window, nullptr);
        if (ending.dialog_open) {
            click_balloon(window);
            ASSERT_NE(wait_for_window(answer_dialog), nullptr);
        }
        if (ending.stopped) {
            showing.stop();
        }
        const NotificationReply reply = showing.reply();
        if (ending.stopped) {
            EXPECT_LT(std::chrono::steady_clock::now() - started, 1min);
        }
        EXPECT_EQ(reply.kind, Kind::unanswered);
        EXPECT_EQ(reply.action, "");
        EXPECT_EQ(answer_dialog(), nullptr);
        EXPECT_EQ(notifier_window(), nullptr);
        EXPECT_FALSE(icon_shown(window));
    }
}

// A notice (a failure told) has no buttons: it ends when its balloon goes, or, clicked, with
// its dialog's OK, which is no choice.
TEST_F(WindowsNotifier, ANoticeEndsWhenSeen) {
    for (const bool clicked : {false, true}) {
        SCOPED_TRACE(clicked ? "clicked" : "balloon gone");
        Showing showing(60s, {"An automatic backup of Chrome failed", "The disk is full.", {}});
        const HWND window = wait_for_window(notifier_window);
        ASSERT_NE(window, nullptr);
        if (clicked) {
            click_balloon(window);
            const HWND dialog = wait_for_window(answer_dialog);
            ASSERT_NE(dialog, nullptr);
            PostMessageW(dialog, TDM_CLICK_BUTTON, IDOK, 0);
        } else {
            send_event(window, NIN_BALLOONTIMEOUT);
        }
        const NotificationReply reply = showing.reply();
        EXPECT_EQ(reply.kind, Kind::dismissed);
        EXPECT_FALSE(icon_shown(window));
    }
}

}  // namespace
}  // namespace larkspan::platform
