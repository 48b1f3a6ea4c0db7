#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

#include "core/ui_queue.h"

namespace larkspan {

// The post to the UI thread through Qt's event queue: operations run on the thread this
// object lives on. Operations still queued when the object is destroyed are dropped.
class QtUiQueue final : public QObject, public UiQueue {
  public:
    void post(std::function<void()> operation) override;

  protected:
    bool event(QEvent* event) override;

  private:
    // The hand-over goes through our own mutex, so the data an operation carries is
    // published to the UI thread by a lock that race detectors see.
    std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace larkspan
