#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

#include "store/fs/retry_rule.h"

namespace larkspan::test {

// A retry clock that never waits: each pause moves its time on at once, so a test sees a
// whole wait for a held file in a moment. Safe to use from a job's thread.
class SteppingClock final : public store::RetryClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        const std::lock_guard lock(mutex_);
        return start_ + waited_;
    }
    void sleep(std::chrono::steady_clock::duration pause) override {
        const std::lock_guard lock(mutex_);
        waited_ += pause;
        ++pauses_;
    }
    // The time all pauses took together, and how many there were.
    std::chrono::steady_clock::duration waited() const {
        const std::lock_guard lock(mutex_);
        return waited_;
    }
    std::size_t pauses() const {
        const std::lock_guard lock(mutex_);
        return pauses_;
    }

  private:
    mutable std::mutex mutex_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited_{};
    std::size_t pauses_ = 0;
};

}  // namespace larkspan::test
