#include "jobs/ui_queue.h"

#include <QCoreApplication>
#include <QEvent>

namespace larkspan {

namespace {

const QEvent::Type run_one_event = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace

void UiQueue::post(std::function<void()> operation) {
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(operation));
    }
    // One event per operation: a modal box opened by one operation runs a nested event
    // loop, which then goes on with the next operations in order.
    QCoreApplication::postEvent(this, new QEvent(run_one_event));
}

bool UiQueue::event(QEvent* event) {
    if (event->type() != run_one_event) {
        return QObject::event(event);
    }
    std::function<void()> operation;
    {
        const std::lock_guard lock(mutex_);
        if (pending_.empty()) {
            return true;
        }
        operation = std::move(pending_.front());
        pending_.pop_front();
    }
    operation();
    return true;
}

}  // namespace larkspan
