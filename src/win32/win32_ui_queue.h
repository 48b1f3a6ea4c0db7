#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "core/ui_queue.h"

namespace larkspan::win32 {

// The post to the UI thread through the window's message queue: each post adds the
// operation to a queue of our own and posts `message` to `window`, whose window procedure
// then calls run_one. One message per operation, so a modal box's loop, which dispatches
// the window's messages too, goes on running them in order.
class Win32UiQueue final : public UiQueue {
  public:
    Win32UiQueue(HWND window, UINT message) : window_(window), message_(message) {}

    // Any thread.
    void post(std::function<void()> operation) override;
    // On the window's thread, for each `message`: runs the oldest operation, if any.
    void run_one();
    // When the window goes: the operations still queued, and any posted later, are
    // dropped.
    void close();

  private:
    void wake_up();  // under the lock

    std::mutex mutex_;
    HWND window_;  // null once closed
    const UINT message_;
    std::deque<std::function<void()>> pending_;
    std::size_t messages_in_flight_ = 0;
};

}  // namespace larkspan::win32
