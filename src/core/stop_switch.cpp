#include "core/stop_switch.h"

#include <utility>

#include "store/fault/stopped.h"

namespace larkspan {

StopSwitch::Hold::~Hold() {
    if (owner_ != nullptr) {
        owner_->release();
    }
}

StopSwitch::Hold::Hold(Hold&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}

StopSwitch::Hold& StopSwitch::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        if (owner_ != nullptr) {
            owner_->release();
        }
        owner_ = std::exchange(other.owner_, nullptr);
    }
    return *this;
}

bool StopSwitch::request_stop() noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::open) {
            return state_ == State::stopping;
        }
        state_ = State::stopping;
    }
    changed_.notify_all();  // a held operation stops waiting
    source_.request_stop();
    return true;
}

void StopSwitch::pass_point_of_no_return(const std::function<void()>& waiting) {
    std::unique_lock lock(mutex_);
    if (holds_ > 0 && state_ == State::open && waiting) {
        // Said without the lock: it may take its time, and a stop may come meanwhile.
        lock.unlock();
        waiting();
        lock.lock();
    }
    changed_.wait(lock, [this] { return holds_ == 0 || state_ != State::open; });
    if (state_ == State::stopping) {
        throw store::Stopped();
    }
    state_ = State::past_return;
}

StopSwitch::Hold StopSwitch::hold() {
    const std::lock_guard lock(mutex_);
    if (state_ == State::past_return) {
        return {};
    }
    ++holds_;
    return Hold(*this);
}

void StopSwitch::release() noexcept {
    {
        const std::lock_guard lock(mutex_);
        --holds_;
    }
    changed_.notify_all();
}

bool StopSwitch::stop_requested() const noexcept {
    const std::lock_guard lock(mutex_);
    return state_ == State::stopping;
}

}  // namespace larkspan
