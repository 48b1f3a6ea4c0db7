#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

namespace larkspan {

// Watches the main window's close requests and lets one through only when `may_close`
// agrees, so the window cannot vanish under a running job.
class CloseGuard final : public QObject {
  public:
    explicit CloseGuard(std::function<bool()> may_close) : may_close_(std::move(may_close)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !may_close_()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool()> may_close_;
};

}  // namespace larkspan
