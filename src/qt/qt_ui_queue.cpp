#include "qt/qt_ui_queue.h"

#include <QCoreApplication>
#include <QEvent>

namespace larkspan {

namespace {

const QEvent::Type run_one_event = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace

void QtUiQueue::post(std::function<void()> operation) {
    QEvent* wake_up = nullptr;
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(operation));
        // Made under the lock and read only under it, so its trip through Qt's own
        // event queue is ordered for race detectors as well.
        wake_up = new QEvent(run_one_event);
    }
    // One event per operation: a modal box opened by one operation runs a nested event
    // loop, which then goes on with the next operations in order.
    QCoreApplication::postEvent(this, wake_up);
}

bool QtUiQueue::event(QEvent* event) {
    bool ours = false;
    std::function<void()> operation;
    {
        const std::lock_guard lock(mutex_);
        ours = event->type() == run_one_event;
        if (ours && !pending_.empty()) {
            operation = std::move(pending_.front());
            pending_.pop_front();
        }
    }
    if (!ours) {
        return QObject::event(event);
    }
    if (operation) {
        operation();
    }
    return true;
}

}  // namespace larkspan
