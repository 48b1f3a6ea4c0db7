#include "win32/win32_ui_queue.h"

namespace larkspan::win32 {

void Win32UiQueue::post(std::function<void()> operation) {
    const std::lock_guard lock(mutex_);
    if (window_ == nullptr) {
        return;
    }
    pending_.push_back(std::move(operation));
    wake_up();
}

void Win32UiQueue::wake_up() {
    // PostMessageW never waits for the window's thread. It fails only when the thread's
    // message queue is full; the operation then stays queued and run_one posts for it.
    if (PostMessageW(window_, message_, 0, 0)) {
        ++messages_in_flight_;
    }
}

void Win32UiQueue::run_one() {
    std::function<void()> operation;
    {
        const std::lock_guard lock(mutex_);
        if (messages_in_flight_ > 0) {
            --messages_in_flight_;
        }
        if (pending_.empty()) {
            return;
        }
        operation = std::move(pending_.front());
        pending_.pop_front();
        if (pending_.size() > messages_in_flight_) {
            wake_up();
        }
    }
    operation();
}

void Win32UiQueue::close() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        window_ = nullptr;
        dropped.swap(pending_);
    }
    // Destroyed outside the lock: what an operation holds may post as it goes.
}

}  // namespace larkspan::win32
