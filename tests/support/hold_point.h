#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace larkspan::test {

// A point on a worker thread where a test can keep the job standing, to act while it is
// exactly there.
class HoldPoint {
  public:
    ~HoldPoint() { release(); }

    // From now on, pass() waits.
    void hold();
    // Lets the waiting and all later passers through.
    void release();
    // On the worker: waits while held; bounded, so a test that forgets to release cannot
    // hang forever.
    void pass();
    // True while a worker waits here.
    bool waiting() const { return waiting_; }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::atomic<bool> waiting_{false};
};

}  // namespace larkspan::test
