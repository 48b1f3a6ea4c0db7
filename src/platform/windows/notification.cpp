// A balloon from an icon of our own in the notification area; a balloon has no buttons, so a
// click on it (or on the icon) opens a task dialog with one button for each action. Where
// no icon can be added (no shell runs), the dialog is shown at once. The task dialog is
// looked up when asked for, so a program without common controls 6 still starts.
#include "platform/notification.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/windows/notification_window.h"

namespace larkspan::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How often the wait looks at the stop and the time.
constexpr DWORD poll_ms = 100;
// The first icon of the program's resources, the one the shell shows for it.
constexpr WORD program_icon = 1;
// A balloon does not say it can be clicked.
constexpr std::wstring_view click_hint = L"\nClick here to answer.";

std::wstring wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
    return result;
}

// `text` in the fixed field `into` of `size` characters, cut short with "…" when it is longer,
// never between the halves of a surrogate pair.
void copy_into(wchar_t* into, std::size_t size, std::wstring_view text) {
    std::wstring fitted(text);
    if (fitted.size() >= size) {
        std::size_t keep = size - 2;
        if (keep > 0 && fitted[keep - 1] >= 0xD800 && fitted[keep - 1] <= 0xDBFF) {
            --keep;
        }
        fitted = fitted.substr(0, keep) + L"\u2026";
    }
    std::copy(fitted.begin(), fitted.end(), into);
    into[fitted.size()] = L'\0';
}

NotificationReply reply(NotificationReply::Kind kind, std::string action = {}) {
    return {kind, std::move(action), {}};
}

NotificationReply unavailable(std::string why) {
    return {NotificationReply::Kind::unavailable, {}, std::move(why)};
}

// What the window hears from the notification area while it waits.
struct Heard {
    UINT taskbar_created = 0;
    bool clicked = false;
    bool balloon_gone = false;
    bool shell_restarted = false;
};

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* heard = reinterpret_cast<Heard*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (heard != nullptr && message == notification_callback) {
        switch (LOWORD(lparam)) {
            case NIN_SELECT:
            case NIN_KEYSELECT:
            case NIN_BALLOONUSERCLICK:
            case WM_CONTEXTMENU:
                heard->clicked = true;
                break;
            case NIN_BALLOONTIMEOUT:
            case NIN_BALLOONHIDE:
                heard->balloon_gone = true;
                break;
            default:
                break;
        }
        return 0;
    }
    if (heard != nullptr && heard->taskbar_created != 0 && message == heard->taskbar_created) {
        heard->shell_restarted = true;  // its icons are gone with the old shell
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class WindowClass {
  public:
    WindowClass() {
        WNDCLASSEXW description{};
        description.cbSize = sizeof(description);
        description.lpfnWndProc = window_procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = notification_window_class;
        registered_ =
            RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;
    ~WindowClass() { UnregisterClassW(notification_window_class, GetModuleHandleW(nullptr)); }
    bool registered() const { return registered_; }

  private:
    bool registered_ = false;
};

// Hidden and top-level, so it hears the shell announce a restart (a message-only window
// would not).
class Window {
  public:
    explicit Window(Heard& heard)
        : window_(CreateWindowExW(WS_EX_TOOLWINDOW, notification_window_class, L"", WS_POPUP, 0, 0,
                                  0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {
        if (window_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&heard));
        }
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }
    HWND get() const { return window_; }

  private:
    HWND window_;
};

// The icon with its balloon while it lives.
class TrayIcon {
  public:
    TrayIcon(HWND window, const std::wstring& application, const Notification& notification) {
        data_.cbSize = sizeof(data_);
        data_.hWnd = window;
        data_.uID = notification_icon_id;
        data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP | NIF_INFO;
        data_.uCallbackMessage = notification_callback;
        data_.hIcon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(program_icon), IMAGE_ICON,
                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        if (data_.hIcon == nullptr) {
            data_.hIcon = LoadIconW(nullptr, IDI_INFORMATION);
        }
        std::wstring body = wide(notification.body);
        if (!notification.actions.empty()) {
            body += click_hint;
        }
        copy_into(data_.szTip, std::size(data_.szTip),
                  application + L": " + wide(notification.title));
        copy_into(data_.szInfoTitle, std::size(data_.szInfoTitle), wide(notification.title));
        copy_into(data_.szInfo, std::size(data_.szInfo), body);
        data_.dwInfoFlags = notification.actions.empty() ? NIIF_WARNING : NIIF_INFO;
        add();
    }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() {
        if (shown_) {
            NOTIFYICONDATAW gone{};
            gone.cbSize = sizeof(gone);
            gone.hWnd = data_.hWnd;
            gone.uID = data_.uID;
            Shell_NotifyIconW(NIM_DELETE, &gone);
        }
    }
    bool shown() const { return shown_; }
    // After the shell restarted: the icon again, and its balloon.
    void add() {
        shown_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
        if (shown_) {
            NOTIFYICONDATAW version = data_;
            version.uVersion = NOTIFYICON_VERSION_4;
            Shell_NotifyIconW(NIM_SETVERSION, &version);
        }
    }

  private:
    NOTIFYICONDATAW data_{};
    bool shown_ = false;
};

// What the dialog's timer looks at: a stop, or the end of the wait, takes it back.
struct DialogWait {
    std::stop_token stop;
    Clock::time_point until;
    bool taken_back = false;
};

HRESULT CALLBACK dialog_callback(HWND dialog, UINT note, WPARAM, LPARAM, LONG_PTR data) {
    auto* wait = reinterpret_cast<DialogWait*>(data);
    if (note == TDN_CREATED) {
        // Asked for by a click on our icon, which lets this process come to the front.
        SetForegroundWindow(dialog);
    } else if (note == TDN_TIMER && !wait->taken_back &&
               (wait->stop.stop_requested() || Clock::now() >= wait->until)) {
        wait->taken_back = true;
        PostMessageW(dialog, WM_CLOSE, 0, 0);  // closes it as cancelled
    }
    return S_OK;
}

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The common controls the program's manifest names (6, which has task dialogs), while asked.
class CommonControls {
  public:
    CommonControls() : module_(LoadLibraryW(L"comctl32.dll")) {}
    CommonControls(const CommonControls&) = delete;
    CommonControls& operator=(const CommonControls&) = delete;
    ~CommonControls() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    TaskDialogFunction task_dialog() const {
        if (module_ == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<TaskDialogFunction>(
            reinterpret_cast<void*>(GetProcAddress(module_, "TaskDialogIndirect")));
    }

  private:
    HMODULE module_;
};

// The question in a dialog, with a button for each action (a notice: OK), until answered,
// closed or taken back.
NotificationReply ask_in_dialog(const std::wstring& application, const Notification& notification,
                                DialogWait& wait) {
    const CommonControls controls;
    const TaskDialogFunction show_dialog = controls.task_dialog();
    if (show_dialog == nullptr) {
        return unavailable("the system's task dialogs are missing (common controls 6)");
    }
    const std::wstring title = wide(notification.title);
    const std::wstring body = wide(notification.body);
    std::vector<std::wstring> labels;
    for (const NotificationAction& action : notification.actions) {
        labels.push_back(wide(action.label));
    }
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        buttons.push_back({notification_first_button + static_cast<int>(i), labels[i].c_str()});
    }
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof(config);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_CALLBACK_TIMER;
    config.pszWindowTitle = application.c_str();
    config.pszMainIcon = notification.actions.empty() ? TD_WARNING_ICON : TD_INFORMATION_ICON;
    config.pszMainInstruction = title.c_str();
    config.pszContent = body.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    if (buttons.empty()) {
        config.dwCommonButtons = TDCBF_OK_BUTTON;
    } else {
        // The last ("Later"): Enter alone closes nothing.
        config.nDefaultButton = buttons.back().nButtonID;
    }
    config.pfCallback = dialog_callback;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&wait);
    int pressed = 0;
    const HRESULT shown = show_dialog(&config, &pressed, nullptr, nullptr);
    if (FAILED(shown)) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(shown));
        return unavailable(std::string("the answer dialog could not be shown (error ") + code +
                           ")");
    }
    if (wait.taken_back) {
        return reply(NotificationReply::Kind::unanswered);
    }
    const int index = pressed - notification_first_button;
    if (index >= 0 && index < static_cast<int>(notification.actions.size())) {
        return reply(NotificationReply::Kind::chosen,
                     notification.actions[static_cast<std::size_t>(index)].key);
    }
    return reply(NotificationReply::Kind::dismissed);
}

class DesktopNotifier final : public Notifier {
  public:
    DesktopNotifier(std::string application, std::chrono::milliseconds wait)
        : application_(wide(application)), wait_(wait) {}

    NotificationReply show(const Notification& notification, std::stop_token stop) override {
        try {
            return shown(notification, std::move(stop));
        } catch (...) {
            return unavailable("out of memory");
        }
    }

  private:
    NotificationReply shown(const Notification& notification, std::stop_token stop) const {
        DialogWait wait{std::move(stop), Clock::now() + wait_};
        const WindowClass window_class;
        if (!window_class.registered()) {
            return unavailable("its window could not be made (error " +
                               std::to_string(GetLastError()) + ")");
        }
        Heard heard;
        heard.taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
        const Window window(heard);
        if (window.get() == nullptr) {
            return unavailable("its window could not be made (error " +
                               std::to_string(GetLastError()) + ")");
        }
        TrayIcon icon(window.get(), application_, notification);
        while (icon.shown()) {
            if (wait.stop.stop_requested() || Clock::now() >= wait.until) {
                return reply(NotificationReply::Kind::unanswered);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, poll_ms, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (heard.shell_restarted) {
                heard.shell_restarted = false;
                icon.add();  // none when it fails: then the dialog, below
            }
            if (heard.clicked) {
                break;
            }
            if (notification.actions.empty() && heard.balloon_gone) {
                return reply(NotificationReply::Kind::dismissed);  // a notice, seen or gone
            }
        }
        // Clicked, or no notification area to show it in: the question itself.
        return ask_in_dialog(application_, notification, wait);
    }

    const std::wstring application_;
    const std::chrono::milliseconds wait_;
};

}  // namespace

std::unique_ptr<Notifier> desktop_notifier(std::string application,
                                           std::chrono::milliseconds wait) {
    return std::make_unique<DesktopNotifier>(std::move(application), wait);
}

}  // namespace larkspan::platform
