#include "platform/notification.h"

namespace larkspan::platform {

namespace {

class NoNotifier final : public Notifier {
  public:
    NotificationReply show(const Notification&, std::stop_token) override {
        return {NotificationReply::Kind::unavailable, {}, "not built for this system"};
    }
};

}  // namespace

std::unique_ptr<Notifier> desktop_notifier(std::string, std::chrono::milliseconds) {
    return std::make_unique<NoNotifier>();
}

}  // namespace larkspan::platform
