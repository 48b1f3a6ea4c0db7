#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

// A notification on this user's desktop with buttons, and the user's answer to it: Linux,
// the desktop's notification service (org.freedesktop.Notifications on the session bus);
// Windows, a balloon from an icon in the notification area.
namespace larkspan::platform {

struct NotificationAction {
    std::string key;    // what the answer names: "backup-now"
    std::string label;  // what the button says: "Back up now"
};

struct Notification {
    std::string title;
    std::string body;
    std::vector<NotificationAction> actions;  // none: a notice only
};

struct NotificationReply {
    enum class Kind {
        chosen,       // the user chose `action`
        dismissed,    // closed without a choice
        unanswered,   // no answer in time, or a stop was asked for: taken back
        unavailable,  // it could not be shown: `why` says why
    };
    Kind kind = Kind::unanswered;
    std::string action;
    std::string why;
};

// Shows notifications, one at a time, and waits for their answers.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // Shows `notification` and waits, up to the notifier's bound, for the user's answer; a
    // stop requested on `stop` ends the wait. One it waited for in vain is taken back.
    // Never throws.
    virtual NotificationReply show(const Notification& notification, std::stop_token stop) = 0;
};

// The desktop's, as the program's name `application` shows them, waiting up to `wait` for
// an answer. Linux: on the session bus the environment names (DBUS_SESSION_BUS_ADDRESS, else
// the user's bus in XDG_RUNTIME_DIR); unavailable where no bus or no notification service
// answers, or the service shows no buttons for notifications that have them.
std::unique_ptr<Notifier> desktop_notifier(std::string application, std::chrono::milliseconds wait);

}  // namespace larkspan::platform
