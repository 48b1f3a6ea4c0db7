#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace larkspan {

// The post to the UI thread: queues an operation to run on the thread this object lives
// on, after everything queued before it, once that thread is back in its event loop.
// Callable from any thread, the UI thread included (which also waits for the loop).
// Operations still queued when the object is destroyed are dropped.
class UiQueue final : public QObject {
  public:
    void post(std::function<void()> operation);

  protected:
    bool event(QEvent* event) override;

  private:
    // The hand-over goes through our own mutex, so the data an operation carries is
    // published to the UI thread by a lock that race detectors see.
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace larkspan
