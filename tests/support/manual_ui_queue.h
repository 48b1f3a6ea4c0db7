#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/ui_queue.h"

namespace larkspan::test {

// The UI thread's queue, drained by the thread that made it, which plays the UI thread.
// With a capacity, another thread that posts waits while that many operations are
// queued: a UI thread that lags behind, so a test can catch a job at a chosen point.
class ManualUiQueue final : public UiQueue {
  public:
    ManualUiQueue() = default;
    // Lets waiting posters go; what is still queued is dropped.
    ~ManualUiQueue() override;
    ManualUiQueue(const ManualUiQueue&) = delete;
    ManualUiQueue& operator=(const ManualUiQueue&) = delete;

    void post(std::function<void()> operation) override;

    // Runs the first queued operation; false when none was queued.
    bool run_one();
    bool empty();
    // 0: no limit.
    void set_capacity(std::size_t capacity);

  private:
    const std::thread::id ui_thread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::function<void()>> pending_;
    std::size_t capacity_ = 0;
};

}  // namespace larkspan::test
