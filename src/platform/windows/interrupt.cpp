#include <windows.h>

#include <atomic>

#include "platform/interrupt.h"
#include "platform/windows/handle.h"

namespace larkspan::platform {

namespace {

// How long a console being closed waits for the job: the system ends the program after
// about five seconds whatever it does.
constexpr DWORD closing_wait_ms = 4500;

// The watch the system's handler reaches: it takes no argument of ours.
std::atomic<InterruptWatch::State*> current{nullptr};

}  // namespace

struct InterruptWatch::State {
    std::function<void()> on_interrupt;
    std::atomic<bool> interrupted{false};
    Handle finished{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

namespace {

BOOL WINAPI on_console_event(DWORD event) {
    InterruptWatch::State* state = current.load();
    if (state == nullptr) {
        return FALSE;
    }
    state->interrupted = true;
    state->on_interrupt();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Returning lets the system end the program: first the job ends where it can.
        WaitForSingleObject(state->finished.get(), closing_wait_ms);
    }
    return TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch(std::function<void()> on_interrupt)
    : state_(std::make_unique<State>()) {
    state_->on_interrupt = std::move(on_interrupt);
    current = state_.get();
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

InterruptWatch::~InterruptWatch() {
    SetEvent(state_->finished.get());
    SetConsoleCtrlHandler(on_console_event, FALSE);
    current = nullptr;
}

bool InterruptWatch::interrupted() const {
    return state_->interrupted;
}

int interrupted_exit_code() noexcept {
    return 1;
}

}  // namespace larkspan::platform
