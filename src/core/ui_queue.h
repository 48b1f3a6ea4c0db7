#pragma once

#include <functional>

namespace larkspan {

// The post to the UI thread: queues an operation to run there after everything queued
// before it, once that thread is back in its event loop (also the loop of a modal box).
// Callable from any thread, the UI thread included, which then also waits for the loop.
// Implemented by each window toolkit and by the tests' stand-in.
class UiQueue {
  public:
    virtual ~UiQueue() = default;
    virtual void post(std::function<void()> operation) = 0;
};

}  // namespace larkspan
