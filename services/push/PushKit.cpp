/*
 * Turns raw messaging callbacks into the kit's four events. The SDK callbacks carry a weak link to
 * the kit and queue a copy of their data; on the main thread, a message is parsed, checked by
 * HasError and then raised by HandlePush as an open or an open error, followed by at most one
 * screen event. Parsing failures end in OnMessage, which drops the push with a log line. The link
 * also records whether the kit is subscribed, so Initialize must come first and Dispose undoes it.
 */
#include "services/push/PushKit.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Orvix::Kit::PushKit {

namespace {

const engine::Logger kLog("PushKit");
using nlohmann::json;

// Absent and null both read as nullopt; a number, array or other non-string makes get throw a json
// type_error, which rejects the whole push.
std::optional<std::string> Text(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
}

bool Missing(const std::optional<std::string>& text) {
    return !text || text->empty();
}

nlohmann::ordered_json OrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

OrvixPushContent ReadContent(const json& doc) {
    // find() on an array or a number just returns end(), so without this check a content of []
    // would read as one with every field absent and be reported as an open error, not dropped.
    if (!doc.is_object()) throw json::type_error::create(302, "'orvix_push_content' is not an object", &doc);
    OrvixPushContent content;
    content.push_campaign_id = Text(doc, "push_campaign_id");
    content.push_postback_id = Text(doc, "push_postback_id");
    content.push_type = Text(doc, "push_type");
    content.push_reason = Text(doc, "push_reason");
    // A value that isn't an object, such as 5, gives a screen content with no name, while
    // {"app_screen_name": 5} throws.
    if (auto it = doc.find("notification_open_app_screen_content"); it != doc.end() && !it->is_null())
        content.notification_open_app_screen_content = PushOpenAppScreenContent{Text(*it, "app_screen_name")};
    if (auto it = doc.find("notification_open_dynamic_screen_content"); it != doc.end() && !it->is_null())
        content.notification_open_dynamic_screen_content =
            PushOpenDynamicScreenContent{Text(*it, "dynamic_screen_name")};
    return content;
}

std::string AppScreen(const OrvixPushContent& content) {
    const auto& s = content.notification_open_app_screen_content;
    return s && s->app_screen_name ? *s->app_screen_name : std::string();
}

std::string DynamicScreen(const OrvixPushContent& content) {
    const auto& s = content.notification_open_dynamic_screen_content;
    return s && s->dynamic_screen_name ? *s->dynamic_screen_name : std::string();
}

}  // namespace

std::string PushEventValue::ToJson() const {
    // ordered_json keeps insertion order, where plain json would sort the keys.
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["push_campaign_id"] = OrNull(push_campaign_id);
    value["push_postback_id"] = OrNull(push_postback_id);
    value["push_type"] = OrNull(push_type);
    value["push_reason"] = OrNull(push_reason);
    value["error_message"] = OrNull(error_message);
    return value.dump();
}

PushKitManagerDevice::PushKitManagerDevice(platform::sdk::Messaging& messaging)
    : _messaging(messaging), _mainThread(engine::Engine::Current().mainThread()) {}

PushKitManagerDevice::~PushKitManagerDevice() {
    Dispose();
}

void PushKitManagerDevice::Initialize() {
    const std::pair<const char*, bool> events[] = {{"OnTokenReceived", OnTokenReceived.Empty()},
                                                   {"SendEvent", SendEvent.Empty()},
                                                   {"PushOpenAppScreen", PushOpenAppScreen.Empty()},
                                                   {"PushOpenDynamicScreen", PushOpenDynamicScreen.Empty()}};
    for (const auto& [name, empty] : events) {
        if (empty)
            engine::Log::Error(
                std::string("PushKitManager - ") + name +
                " has not been subscribed to. This should be done before calling Initialize().");
    }
    if (_link) return;
    _link = std::make_shared<Link>(Link{this});
    std::weak_ptr<Link> link = _link;
    // The callbacks capture the queue itself, not this, because they run on the SDK's thread,
    // where the kit can't be touched.
    engine::MainThreadQueue& mainThread = _mainThread;
    _tokenSubscription = _messaging.SubscribeTokenReceived([link, &mainThread](const std::string& token) {
        // The link is locked inside the posted action, not before posting, so a Dispose that
        // happens while the action waits still counts. Locking keeps the Link alive but not the
        // kit it points to, so Dispose and destruction belong on the main thread.
        mainThread.Post([link, token] {
            if (auto l = link.lock()) l->kit->OnTokenReceived.Raise(token);
        });
    });
    _messageSubscription =
        _messaging.SubscribeMessageReceived([link, &mainThread](const platform::sdk::MessageData& message) {
            mainThread.Post([link, message] {
                if (auto l = link.lock()) l->kit->OnMessage(message);
            });
        });
}

void PushKitManagerDevice::Dispose() {
    // Makes a second Dispose, including the destructor's, do nothing.
    if (!_link) return;
    _messaging.UnsubscribeTokenReceived(_tokenSubscription);
    _messaging.UnsubscribeMessageReceived(_messageSubscription);
    // Expires the callbacks' weak pointers, so actions already queued find no kit.
    _link.reset();
}

void PushKitManagerDevice::OnMessage(const platform::sdk::MessageData& message) {
    PushNotification notification;
    // Only the parsing is guarded: an exception thrown by a receiver during HandlePush is not
    // taken for bad content.
    try {
        notification = DeserializePushMessage(message);
    } catch (const json::exception&) {
        kLog.Error("push message dropped: 'orvix_push_content' is not a valid push content");
        return;
    }
    HandlePush(notification);
}

// A missing key or unreadable version is logged and left empty for HasError to report; only bad
// content throws.
PushNotification PushKitManagerDevice::DeserializePushMessage(const platform::sdk::MessageData& message) {
    PushNotification notification;
    if (auto it = message.find("orvix_push_version"); it == message.end()) {
        engine::Log::Error("Could not find 'orvix_push_version' in message.");
    } else {
        int version = 0;
        const std::string& text = it->second;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), version);
        // The whole text must be consumed: "12" gives 12, "12a" stops early, and "+12", " 12" and
        // 99999999999 fail in from_chars.
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) {
            notification.OrvixPushVersion = version;
        } else {
            engine::Log::Error("'orvix_push_version' is not an integer : " + text);
        }
    }
    if (auto it = message.find("orvix_push_content"); it == message.end()) {
        engine::Log::Error("Could not find 'orvix_push_content' in message.");
    } else {
        notification.Content = ReadContent(json::parse(it->second));
    }
    return notification;
}

// Problems accumulate, so a push without a version and with an empty push_type reports both. A
// false result guarantees that Content and its four text fields are present and non-empty, which
// HandlePush relies on when dereferencing them.
bool PushKitManagerDevice::HasError(const PushNotification& notification, std::string& errorMessage) {
    errorMessage.clear();
    bool error = false;
    if (!notification.OrvixPushVersion) {
        errorMessage += "Could not find or parse 'orvix_push_version'.\n";
        error = true;
    }
    if (!notification.Content) {
        errorMessage += "Could not find 'orvix_push_content'. ";
        // Stops here because the remaining checks read from Content.
        return true;
    }
    const OrvixPushContent& c = *notification.Content;
    const std::pair<const std::optional<std::string>*, const char*> checks[] = {
        {&c.push_reason, "push_reason was null or empty. "},
        {&c.push_postback_id, "push_postback_id was null or empty. "},
        {&c.push_campaign_id, "push_campagn_id was null or empty. "},
        {&c.push_type, "push_type was null or empty. "}};
    for (const auto& [text, message] : checks) {
        if (Missing(*text)) {
            errorMessage += message;
            error = true;
        }
    }
    return error;
}

void PushKitManagerDevice::HandlePush(const PushNotification& notification) {
    std::string errorMessage;
    if (HasError(notification, errorMessage)) {
        PushEventValue value;
        value.error_message = errorMessage;
        SendEvent.Raise(PushEvent{PushEvent::OpenError, value});
        return;
    }
    const OrvixPushContent& c = *notification.Content;
    // Comes after the error check, so a silent ping lacking another required field still raises an
    // open error.
    if (*c.push_type == "silent_ping") return;
    SendEvent.Raise(
        PushEvent{PushEvent::Open,
                  PushEventValue{c.push_campaign_id, c.push_postback_id, c.push_type, c.push_reason, {}}});
    const std::string app = AppScreen(c);
    const std::string dynamic = DynamicScreen(c);
    // An empty name counts as no screen. When both names are given, the app screen wins and the
    // dynamic one is only logged as a conflict.
    if (!app.empty()) {
        if (!dynamic.empty())
            engine::Log::Error(
                "Push received contains both OpenAppScreen and OpenDynamicScreen. This should never "
                "happens.");
        PushOpenAppScreen.Raise(app);
    } else if (!dynamic.empty()) {
        PushOpenDynamicScreen.Raise(dynamic);
    }
}

// The caller owns the result. Only the device kit reaches for the current engine and shared
// messaging, so the editor kit can be made without either.
std::unique_ptr<IPushKit> PushKitModule::GetPushKitManager() const {
    if (_isEditor) return std::make_unique<PushKitManagerEditor>();
    return std::make_unique<PushKitManagerDevice>();
}

}  // namespace Orvix::Kit::PushKit
