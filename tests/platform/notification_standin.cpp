// Stands in for the desktop's notification service (org.freedesktop.Notifications) on the
// session bus DBUS_SESSION_BUS_ADDRESS names, for the tests of the notifications: says
// "ready" on its error output once it holds the name, then answers every notification as
// asked:
//   --answer=KEY      the user chooses the action KEY (ActionInvoked, then closed)
//   --answer=dismiss  the user closes it (NotificationClosed)
//   --answer=none     no answer; it waits to be taken back (CloseNotification)
//   --no-actions      its capabilities do not name "actions": it shows no buttons
//   --record=FILE     appends a line per call to FILE: "notify", then the application,
//                     the title, the body and each action as KEY=LABEL, tab-separated;
//                     "close ID" for CloseNotification
// It runs until it is ended.
#include <dbus/dbus.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* interface = "org.freedesktop.Notifications";
constexpr const char* object = "/org/freedesktop/Notifications";

struct Options {
    std::string answer = "none";
    bool actions = true;
    std::string record;
};

void append(const Options& options, const std::string& line) {
    if (!options.record.empty()) {
        std::ofstream(options.record, std::ios::app) << line << "\n";
    }
}

void send_signal(DBusConnection* bus, const char* name, dbus_uint32_t id, int type,
                 const void* value) {
    DBusMessage* signal = dbus_message_new_signal(object, interface, name);
    dbus_message_append_args(signal, DBUS_TYPE_UINT32, &id, type, value, DBUS_TYPE_INVALID);
    dbus_connection_send(bus, signal, nullptr);
    dbus_message_unref(signal);
}

void reply_capabilities(DBusConnection* bus, DBusMessage* call, const Options& options) {
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter args;
    DBusMessageIter array;
    dbus_message_iter_init_append(reply, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &array);
    std::vector<const char*> capabilities = {"body"};
    if (options.actions) {
        capabilities.push_back("actions");
    }
    for (const char* capability : capabilities) {
        dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &capability);
    }
    dbus_message_iter_close_container(&args, &array);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
}

void notify(DBusConnection* bus, DBusMessage* call, const Options& options, dbus_uint32_t id) {
    DBusMessageIter args;
    dbus_message_iter_init(call, &args);
    std::string line = "notify";
    const auto next_text = [&]() {
        const char* text = "";
        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(&args, &text);
        }
        dbus_message_iter_next(&args);
        return std::string(text);
    };
    line += "\t" + next_text();     // app_name
    dbus_message_iter_next(&args);  // replaces_id
    next_text();                    // app_icon
    line += "\t" + next_text();     // summary
    line += "\t" + next_text();     // body
    if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
        DBusMessageIter actions;
        dbus_message_iter_recurse(&args, &actions);
        std::vector<std::string> words;
        while (dbus_message_iter_get_arg_type(&actions) == DBUS_TYPE_STRING) {
            const char* word = nullptr;
            dbus_message_iter_get_basic(&actions, &word);
            words.emplace_back(word);
            dbus_message_iter_next(&actions);
        }
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
            line += "\t" + words[i] + "=" + words[i + 1];
        }
    }
    append(options, line);
    DBusMessage* reply = dbus_message_new_method_return(call);
    dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    dbus_connection_send(bus, reply, nullptr);
    dbus_message_unref(reply);
    if (options.answer == "dismiss") {
        const dbus_uint32_t by_user = 2;
        send_signal(bus, "NotificationClosed", id, DBUS_TYPE_UINT32, &by_user);
    } else if (options.answer != "none") {
        const char* key = options.answer.c_str();
        send_signal(bus, "ActionInvoked", id, DBUS_TYPE_STRING, &key);
    }
    dbus_connection_flush(bus);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.rfind("--answer=", 0) == 0) {
            options.answer = argument.substr(9);
        } else if (argument == "--no-actions") {
            options.actions = false;
        } else if (argument.rfind("--record=", 0) == 0) {
            options.record = argument.substr(9);
        }
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "no bus: %s\n", error.message);
        return 1;
    }
    if (dbus_bus_request_name(bus, interface, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) !=
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        std::fprintf(stderr, "the name is taken\n");
        return 1;
    }
    std::fprintf(stderr, "ready\n");
    std::fflush(stderr);
    dbus_uint32_t next_id = 1;
    while (dbus_connection_read_write(bus, -1) != 0) {
        while (DBusMessage* call = dbus_connection_pop_message(bus)) {
            if (dbus_message_is_method_call(call, interface, "GetCapabilities") != 0) {
                reply_capabilities(bus, call, options);
            } else if (dbus_message_is_method_call(call, interface, "Notify") != 0) {
                notify(bus, call, options, next_id++);
            } else if (dbus_message_is_method_call(call, interface, "CloseNotification") != 0) {
                dbus_uint32_t id = 0;
                dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                append(options, "close " + std::to_string(id));
                DBusMessage* reply = dbus_message_new_method_return(call);
                dbus_connection_send(bus, reply, nullptr);
                dbus_message_unref(reply);
                const dbus_uint32_t by_call = 3;
                send_signal(bus, "NotificationClosed", id, DBUS_TYPE_UINT32, &by_call);
            }
            dbus_connection_flush(bus);
            dbus_message_unref(call);
        }
    }
    return 0;
}
