#include "win32/taskbar.h"

#include <algorithm>

namespace larkspan::win32 {

UINT ShellTaskbar::button_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void ShellTaskbar::button_created() {
    // A new button after the shell restarted too: a fresh list, the state shown again.
    ITaskbarList3** made = list_.put();
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(ITaskbarList3), reinterpret_cast<void**>(made)))) {
        return;
    }
    if (FAILED(list_->HrInit())) {
        list_.reset();
        return;
    }
    apply();
}

void ShellTaskbar::show_progress(int percent) {
    state_ = TBPF_NORMAL;
    percent_ = std::clamp(percent, 0, 100);
    apply();
}

void ShellTaskbar::show_failure() {
    state_ = TBPF_ERROR;
    percent_ = 100;
    apply();
}

void ShellTaskbar::clear() {
    state_ = TBPF_NOPROGRESS;
    percent_ = 0;
    apply();
}

void ShellTaskbar::flash_until_active() {
    FLASHWINFO flash{};
    flash.cbSize = sizeof(flash);
    flash.hwnd = window_;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

void ShellTaskbar::apply() const {
    // Failures are dropped: the taskbar only repeats what the window shows.
    if (!list_) {
        return;
    }
    if (state_ != TBPF_NOPROGRESS) {
        list_->SetProgressValue(window_, static_cast<ULONGLONG>(percent_), 100);
    }
    list_->SetProgressState(window_, state_);
}

}  // namespace larkspan::win32
