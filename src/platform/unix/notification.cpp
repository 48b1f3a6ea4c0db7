// Through libdbus, the bus's reference library: present wherever a session bus runs, with
// systemd or without (the crontab runs), and asked for nothing but this one service.
#include "platform/notification.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace larkspan::platform {

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* object = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";
// How long a call to the service may take: it may be started on demand.
constexpr int call_timeout_ms = 10'000;
// How often the wait looks at the stop.
constexpr int poll_ms = 100;

struct Connection {
    DBusConnection* bus = nullptr;
    ~Connection() {
        if (bus != nullptr) {
            dbus_connection_close(bus);
            dbus_connection_unref(bus);
        }
    }
};

struct Message {
    DBusMessage* message = nullptr;
    explicit Message(DBusMessage* m) : message(m) {}
    ~Message() {
        if (message != nullptr) {
            dbus_message_unref(message);
        }
    }
    Message(Message&& other) noexcept : message(std::exchange(other.message, nullptr)) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    Message& operator=(Message&&) = delete;
};

struct Error {
    DBusError error;
    Error() { dbus_error_init(&error); }
    ~Error() { dbus_error_free(&error); }
    bool set() const { return dbus_error_is_set(&error) != 0; }
    std::string text() const {
        return std::string(error.name != nullptr ? error.name : "") +
               (error.message != nullptr ? std::string(": ") + error.message : std::string());
    }
};

NotificationReply unavailable(std::string why) {
    return {NotificationReply::Kind::unavailable, {}, std::move(why)};
}

// Calls `method` and waits for its reply; nothing, with `why` set, when it fails.
std::optional<Message> call(DBusConnection* bus, Message& method, std::string& why) {
    Error error;
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, method.message,
                                                                   call_timeout_ms, &error.error);
    if (reply == nullptr) {
        why = error.set() ? error.text() : "no reply";
        return std::nullopt;
    }
    return std::optional<Message>(std::in_place, reply);
}

// Whether the service shows buttons: its capabilities name "actions".
std::optional<bool> shows_actions(DBusConnection* bus, std::string& why) {
    Message method(dbus_message_new_method_call(service, object, interface, "GetCapabilities"));
    const auto reply = call(bus, method, why);
    if (!reply) {
        return std::nullopt;
    }
    DBusMessageIter top;
    DBusMessageIter array;
    if (dbus_message_iter_init(reply->message, &top) == 0 ||
        dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) {
        return false;
    }
    dbus_message_iter_recurse(&top, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
        const char* capability = nullptr;
        dbus_message_iter_get_basic(&array, &capability);
        if (std::string(capability) == "actions") {
            return true;
        }
        dbus_message_iter_next(&array);
    }
    return false;
}

// The Notify call: app_name, replaces_id, app_icon, summary, body, actions (key, label,
// ...), hints, expire_timeout (0: until answered).
Message notify_call(const std::string& application, const Notification& notification) {
    Message method(dbus_message_new_method_call(service, object, interface, "Notify"));
    DBusMessageIter args;
    dbus_message_iter_init_append(method.message, &args);
    const auto text = [](DBusMessageIter* into, const std::string& value) {
        const char* bytes = value.c_str();
        dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &bytes);
    };
    text(&args, application);
    const dbus_uint32_t replaces = 0;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
    text(&args, "");
    text(&args, notification.title);
    text(&args, notification.body);
    DBusMessageIter actions;
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions);
    for (const auto& action : notification.actions) {
        text(&actions, action.key);
        text(&actions, action.label);
    }
    dbus_message_iter_close_container(&args, &actions);
    // Kept until answered where the service can ("resident"), and it is the program's.
    DBusMessageIter hints;
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
    DBusMessageIter entry;
    DBusMessageIter variant;
    dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    text(&entry, "desktop-entry");
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING,
                                     &variant);
    text(&variant, "larkspan");
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&hints, &entry);
    if (!notification.actions.empty()) {
        dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        text(&entry, "resident");
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING,
                                         &variant);
        const dbus_bool_t yes = TRUE;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &yes);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&hints, &entry);
    }
    dbus_message_iter_close_container(&args, &hints);
    const dbus_int32_t expire = notification.actions.empty() ? -1 : 0;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
    return method;
}

void close_notification(DBusConnection* bus, dbus_uint32_t id) {
    Message method(dbus_message_new_method_call(service, object, interface, "CloseNotification"));
    dbus_message_append_args(method.message, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    std::string ignored;
    call(bus, method, ignored);
}

// The answer a signal gives for the notification `id`, if it is one.
std::optional<NotificationReply> answer_in(DBusMessage* signal, dbus_uint32_t id) {
    dbus_uint32_t about = 0;
    if (dbus_message_is_signal(signal, interface, "ActionInvoked") != 0) {
        const char* key = nullptr;
        if (dbus_message_get_args(signal, nullptr, DBUS_TYPE_UINT32, &about, DBUS_TYPE_STRING, &key,
                                  DBUS_TYPE_INVALID) != 0 &&
            about == id) {
            return NotificationReply{NotificationReply::Kind::chosen, key, {}};
        }
    } else if (dbus_message_is_signal(signal, interface, "NotificationClosed") != 0) {
        dbus_uint32_t reason = 0;
        if (dbus_message_get_args(signal, nullptr, DBUS_TYPE_UINT32, &about, DBUS_TYPE_UINT32,
                                  &reason, DBUS_TYPE_INVALID) != 0 &&
            about == id) {
            return NotificationReply{NotificationReply::Kind::dismissed, {}, {}};
        }
    }
    return std::nullopt;
}

class DesktopNotifier final : public Notifier {
  public:
    DesktopNotifier(std::string application, std::chrono::milliseconds wait)
        : application_(std::move(application)), wait_(wait) {}

    NotificationReply show(const Notification& notification, std::stop_token stop) override {
        Error error;
        Connection connection{dbus_bus_get_private(DBUS_BUS_SESSION, &error.error)};
        if (connection.bus == nullptr) {
            return unavailable("no session bus answers (" + error.text() + ")");
        }
        dbus_connection_set_exit_on_disconnect(connection.bus, FALSE);
        DBusConnection* bus = connection.bus;
        std::string why;
        if (!notification.actions.empty()) {
            const auto actions = shows_actions(bus, why);
            if (!actions) {
                return unavailable("no notification service answers (" + why + ")");
            }
            if (!*actions) {
                return unavailable("the desktop's notification service shows no buttons");
            }
        }
        // Heard before the notification is shown, so no answer comes too soon for it.
        const std::string rule = std::string("type='signal',interface='") + interface + "'";
        dbus_bus_add_match(bus, rule.c_str(), &error.error);
        if (error.set()) {
            return unavailable("the session bus refused to pass on the answers (" + error.text() +
                               ")");
        }
        Message method = notify_call(application_, notification);
        const auto reply = call(bus, method, why);
        dbus_uint32_t id = 0;
        if (!reply || dbus_message_get_args(reply->message, nullptr, DBUS_TYPE_UINT32, &id,
                                            DBUS_TYPE_INVALID) == 0) {
            return unavailable("no notification service answers (" +
                               (why.empty() ? std::string("no id in its reply") : why) + ")");
        }
        if (notification.actions.empty()) {
            dbus_connection_flush(bus);
            return {NotificationReply::Kind::dismissed, {}, {}};
        }
        const auto until = std::chrono::steady_clock::now() + wait_;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
            if (dbus_connection_read_write(bus, poll_ms) == 0) {
                return unavailable("the session bus went away");
            }
            while (DBusMessage* incoming = dbus_connection_pop_message(bus)) {
                const Message held(incoming);
                if (auto answer = answer_in(incoming, id)) {
                    if (answer->kind == NotificationReply::Kind::chosen) {
                        close_notification(bus, id);  // a resident one stays otherwise
                    }
                    return *answer;
                }
            }
        }
        close_notification(bus, id);
        return {NotificationReply::Kind::unanswered, {}, {}};
    }

  private:
    const std::string application_;
    const std::chrono::milliseconds wait_;
};

}  // namespace

std::unique_ptr<Notifier> desktop_notifier(std::string application,
                                           std::chrono::milliseconds wait) {
    return std::make_unique<DesktopNotifier>(std::move(application), wait);
}

}  // namespace larkspan::platform
