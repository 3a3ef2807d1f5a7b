// The desktop's notification service over the session bus (org.freedesktop.Notifications),
// driven without blocking from the main thread: calls are sent and their answers read in Poll().
#include <dbus/dbus.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "platform/os/LocalNotifications.h"

namespace platform::os {

namespace {
const engine::Logger kLog("DesktopNotifier");
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kAppName = "Orvix Pads";

// A private libdbus connection has to be closed explicitly before its last reference is dropped;
// giving up the reference alone is not enough.
struct ConnectionCloser {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// Ties a DBusError to a scope: initialised before any call can fill it, freed at the end. The text
// falls back to the error's name when it has no message.
struct Error {
    DBusError e;
    Error() { dbus_error_init(&e); }
    ~Error() { dbus_error_free(&e); }
    bool set() const { return dbus_error_is_set(&e); }
    std::string text() const { return set() ? std::string(e.message ? e.message : e.name) : "unknown error"; }
};

// Some services read the body as markup.
std::string EscapeMarkup(const std::string& text) {
    // Each input character is looked at once, so the ampersand of an entity just written is not
    // escaped again: "x&y" becomes "x&amp;y".
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The bus's own answers come at once; a bus that does not answer in a second counts as absent.
constexpr int kBusTimeoutMs = 1000;

// Asks the bus whether a notification service is running now. It blocks for up to kBusTimeoutMs,
// and no reply or an error reply counts as no.
bool HasOwner(DBusConnection* c) {
    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner"));
    const char* name = kService;
    dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    Error error;
    Message reply(dbus_connection_send_with_reply_and_block(c, call.get(), kBusTimeoutMs, &error.e));
    dbus_bool_t owned = FALSE;
    return reply &&
           dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID) && owned;
}

// Asks whether the bus could start the service on demand, which covers a desktop where it is not
// running until the first call.
bool IsActivatable(DBusConnection* c) {
    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "ListActivatableNames"));
    Error error;
    Message reply(dbus_connection_send_with_reply_and_block(c, call.get(), kBusTimeoutMs, &error.e));
    if (!reply) return false;
    DBusMessageIter args, names;
    // The iterator may only descend into a container, so a reply that is empty or not an array is
    // turned away first.
    if (!dbus_message_iter_init(reply.get(), &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return false;
    dbus_message_iter_recurse(&args, &names);
    for (; dbus_message_iter_get_arg_type(&names) == DBUS_TYPE_STRING; dbus_message_iter_next(&names)) {
        const char* name = nullptr;
        dbus_message_iter_get_basic(&names, &name);
        if (name && std::string(name) == kService) return true;
    }
    return false;
}

// Tracks each notification through two ids. Show sends Notify and files our id under the call's
// serial; the answer, read during Poll, brings the service's id, and from then on _ids and
// _serverIds translate both ways. Clicks and failures gather in _answers until the next Poll.
// Everything arriving passes through Handle, which runs only while Poll dispatches, so without
// regular polling no click, failure or lost connection is noticed. Once _connected is false it
// stays so, and Show refuses.
class DBusDesktopNotifier final : public DesktopNotifier {
public:
    explicit DBusDesktopNotifier(Connection connection) : _connection(std::move(connection)) {
        // The filter keeps a plain pointer to this object, which therefore must stay at one
        // address until the destructor removes it.
        dbus_connection_add_filter(_connection.get(), &DBusDesktopNotifier::Filter, this, nullptr);
    }
    ~DBusDesktopNotifier() override {
        // The destructor's body runs before the members are destroyed, so the filter is gone by
        // the time _connection closes.
        dbus_connection_remove_filter(_connection.get(), &DBusDesktopNotifier::Filter, this);
    }

    // True means only that the call was sent; a refusal by the service shows up later in the
    // failed list from Poll. False means nothing is filed under this id.
    bool Show(int id, const std::string& title, const std::string& text) override {
        if (!_connected) return false;
        Message call(dbus_message_new_method_call(kService, kPath, kService, "Notify"));
        if (!call) return false;
        // Without a title a phone shows the app's name; so does the desktop.
        const std::string summary = title.empty() ? kAppName : title;
        const std::string body = EscapeMarkup(text);
        const char* appName = kAppName;
        const char* icon = "";
        const char* summaryText = summary.c_str();
        const char* bodyText = body.c_str();
        // Zero asks for a new notification instead of replacing one, and the timeout of -1 leaves
        // the duration to the service.
        const dbus_uint32_t replaces = 0;
        const dbus_int32_t timeout = -1;
        DBusMessageIter args, actions, hints;
        dbus_message_iter_init_append(call.get(), &args);
        // The appends have to follow the method's signature, susssasa{sv}i, in exactly this order,
        // or the service rejects the call.
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &appName);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summaryText);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &bodyText);
        // "default" is the click on the notification itself.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
        // The actions array alternates key and label, so these two strings make up one action.
        const char* key = "default";
        const char* label = "Open";
        dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &key);
        dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &label);
        dbus_message_iter_close_container(&args, &actions);
        // There are no hints to give, but the empty dictionary still has to be there for the
        // signature to match.
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
        dbus_message_iter_close_container(&args, &hints);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
        dbus_uint32_t serial = 0;
        if (!dbus_connection_send(_connection.get(), call.get(), &serial)) return false;
        dbus_connection_flush(_connection.get());
        // Filing the serial after sending is early enough, as an answer is dispatched only in
        // Poll.
        _waitingForId[serial] = id;
        return true;
    }

    void Close(int id) override {
        const auto known = _serverIds.find(id);
        // Without a service id there is nothing to close yet. If the Notify call is still
        // unanswered the wish is remembered for Handle to carry out; an id that is not known at
        // all is ignored.
        if (known == _serverIds.end()) {
            for (const auto& [serial, waiting] : _waitingForId)
                if (waiting == id) _closeOnceKnown.insert(id);
            return;
        }
        SendClose(known->second);
        // Both directions go together, so a click or close signal that still arrives for this
        // notification finds no entry.
        _ids.erase(known->second);
        _serverIds.erase(known);
    }

    Answers Poll() override {
        if (_connected) {
            // A timeout of zero reads and writes what is ready and returns without waiting.
            dbus_connection_read_write(_connection.get(), 0);
            // One dispatch handles at most one message, so it repeats until the queue is drained.
            while (dbus_connection_dispatch(_connection.get()) == DBUS_DISPATCH_DATA_REMAINS) {
            }
        }
        // Hands over the gathered answers and leaves an empty set, so each is reported once.
        return std::exchange(_answers, {});
    }

private:
    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* message, void* self) {
        return static_cast<DBusDesktopNotifier*>(self)->Handle(message);
    }

    DBusHandlerResult Handle(DBusMessage* message) {
        const int type = dbus_message_get_type(message);
        if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) {
            // Answers are matched by the serial of the call they reply to; one that is not in the
            // map is left for libdbus to handle.
            const auto waiting = _waitingForId.find(dbus_message_get_reply_serial(message));
            if (waiting == _waitingForId.end()) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
            const int id = waiting->second;
            _waitingForId.erase(waiting);
            dbus_uint32_t serverId = 0;
            if (type == DBUS_MESSAGE_TYPE_ERROR ||
                !dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID)) {
                // A remembered close is dropped with the failed call, or it would close a later
                // notification shown under the same id.
                _closeOnceKnown.erase(id);
                _answers.failed.push_back(id);
                return DBUS_HANDLER_RESULT_HANDLED;
            }
            // Erasing returns 1 when Close was called before the answer came. The notification is
            // then closed at once and never enters the maps.
            if (_closeOnceKnown.erase(id)) {
                SendClose(serverId);
            } else {
                // If Show(3) went out with serial 7 and the service answers 42, _ids[42] is 3 and
                // _serverIds[3] is 42, so a click on 42 is reported as 3.
                _ids[serverId] = id;
                _serverIds[id] = serverId;
            }
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        // libdbus raises this signal itself when the connection drops; it does not come from the
        // bus.
        if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
            kLog.Warning("the session bus went away; reminders are shown in the app");
            _connected = false;
            // Calls still waiting will get no answer now, so their ids are reported as failed.
            for (const auto& [serial, id] : _waitingForId) _answers.failed.push_back(id);
            _waitingForId.clear();
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        dbus_uint32_t serverId = 0;
        if (dbus_message_is_signal(message, kService, "ActionInvoked")) {
            const char* action = nullptr;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_STRING,
                                      &action, DBUS_TYPE_INVALID)) {
                // The signal may concern another program's notification, so only service ids found
                // in _ids count. The action's key is not compared, as Show offers just one.
                const auto it = _ids.find(serverId);
                if (it != _ids.end()) _answers.clicked.push_back(it->second);
            }
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        if (dbus_message_is_signal(message, kService, "NotificationClosed")) {
            dbus_uint32_t reason = 0;
            if (dbus_message_get_args(message, nullptr, DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_UINT32,
                                      &reason, DBUS_TYPE_INVALID)) {
                // ActionInvoked comes before the close that follows a click, so it is already read.
                const auto it = _ids.find(serverId);
                if (it != _ids.end()) {
                    // The entry in _serverIds goes first because its key is read through the
                    // iterator that the next line invalidates.
                    _serverIds.erase(it->second);
                    _ids.erase(it);
                }
            }
            return DBUS_HANDLER_RESULT_HANDLED;
        }
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }

    void SendClose(dbus_uint32_t serverId) {
        Message call(dbus_message_new_method_call(kService, kPath, kService, "CloseNotification"));
        if (!call || !_connected) return;
        // Nothing here waits for the outcome of a close, so the service is told not to send one.
        dbus_message_set_no_reply(call.get(), TRUE);
        dbus_message_append_args(call.get(), DBUS_TYPE_UINT32, &serverId, DBUS_TYPE_INVALID);
        dbus_connection_send(_connection.get(), call.get(), nullptr);
        dbus_connection_flush(_connection.get());
    }

    Connection _connection;
    bool _connected = true;
    std::map<dbus_uint32_t, int> _waitingForId;  // Notify call serial -> our id
    std::map<dbus_uint32_t, int> _ids;           // the service's id -> ours
    // The reverse of _ids; an entry is added to or removed from both together.
    std::map<int, dbus_uint32_t> _serverIds;
    // Our ids whose Close came while the Notify call was still unanswered.
    std::set<int> _closeOnceKnown;
    Answers _answers;
};
}  // namespace

// Returns null when there is no bus or no notification service on it. The address is taken from
// the argument, then from DBUS_SESSION_BUS_ADDRESS, then from the socket in the runtime directory:
// /run/user/1000 gives unix:path=/run/user/1000/bus.
std::unique_ptr<DesktopNotifier> DesktopNotifier::ConnectSessionBus(const std::string& address) {
    // The session's bus only: never one started on the fly for this process (autolaunch).
    std::string bus = address;
    if (bus.empty()) {
        if (const char* fromEnvironment = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            bus = fromEnvironment;
        } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
            std::error_code ignored;
            const std::string socket = std::string(runtime) + "/bus";
            // The overload with an error code reports a missing or unreadable path as false
            // instead of throwing.
            if (std::filesystem::is_socket(socket, ignored)) bus = "unix:path=" + socket;
        }
    }
    if (bus.empty()) {
        kLog.Info("no session bus; reminders are shown in the app");
        return nullptr;
    }
    Error error;
    // A private connection is shared with no other user of libdbus in the process, so this class
    // may close it. Opened this way it is not yet registered, and the bus accepts no other calls
    // before that.
    DBusConnection* raw = dbus_connection_open_private(bus.c_str(), &error.e);
    if (raw && !dbus_bus_register(raw, &error.e)) {
        // The temporary owner closes and releases the half-opened connection; the error text stays
        // in place for the log line below.
        Connection(raw).reset();
        raw = nullptr;
    }
    if (!raw) {
        kLog.Info("no session bus (" + error.text() + "); reminders are shown in the app");
        return nullptr;
    }
    Connection connection(raw);
    // Keeps libdbus from ending the process when the bus goes away; Handle deals with the loss
    // instead.
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    // The second question is asked only when nobody owns the name, which saves a round trip in the
    // usual case.
    if (!HasOwner(connection.get()) && !IsActivatable(connection.get())) {
        kLog.Info("no desktop notification service on the session bus; reminders are shown in the app");
        return nullptr;
    }
    // Without an error to fill the rule is sent without waiting for the bus's answer.
    dbus_bus_add_match(connection.get(),
                       "type='signal',interface='org.freedesktop.Notifications',path='/org/freedesktop/"
                       "Notifications'",
                       nullptr);
    dbus_connection_flush(connection.get());
    return std::make_unique<DBusDesktopNotifier>(std::move(connection));
}

}  // namespace platform::os
