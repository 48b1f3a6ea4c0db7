#include "support/manual_ui_queue.h"

namespace larkspan::test {

ManualUiQueue::~ManualUiQueue() {
    set_capacity(0);
}

void ManualUiQueue::post(std::function<void()> operation) {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() != ui_thread_) {
        room_.wait(lock, [this] { return capacity_ == 0 || pending_.size() < capacity_; });
    }
    pending_.push_back(std::move(operation));
}

bool ManualUiQueue::run_one() {
    std::function<void()> operation;
    {
        const std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return false;
        }
        operation = std::move(pending_.front());
        pending_.pop_front();
    }
    room_.notify_all();
    operation();
    return true;
}

bool ManualUiQueue::empty() {
    const std::lock_guard lock(mutex_);
    return pending_.empty();
}

void ManualUiQueue::set_capacity(std::size_t capacity) {
    {
        const std::lock_guard lock(mutex_);
        capacity_ = capacity;
    }
    room_.notify_all();
}

}  // namespace larkspan::test
