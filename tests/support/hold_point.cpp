#include "support/hold_point.h"

#include <gtest/gtest.h>

#include <chrono>

namespace larkspan::test {

void HoldPoint::hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
}

void HoldPoint::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

void HoldPoint::pass() {
    std::unique_lock lock(mutex_);
    waiting_ = held_;
    if (!released_.wait_for(lock, std::chrono::seconds(30), [this] { return !held_; })) {
        // Never released: most likely held on the very thread that was to release it.
        ADD_FAILURE() << "a hold point was passed and never released";
    }
    waiting_ = false;
}

}  // namespace larkspan::test
