#pragma once
// The push kit: passes on the device's push token, reads the app's own payload out of each push
// message, reports the push as an analytics event and tells the app which screen it asks for.
// It shows nothing itself.
//
// The messaging SDK calls back from its own thread; the device kit posts each token and message
// to the main thread and raises its events there, so receivers run on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "platform/sdk/Messaging.h"

namespace Orvix::Kit::PushKit {

struct PushOpenAppScreenContent {
    std::optional<std::string> app_screen_name;
};

struct PushOpenDynamicScreenContent {
    std::optional<std::string> dynamic_screen_name;
};

struct OrvixPushContent {
    std::optional<std::string> push_campaign_id;
    std::optional<std::string> push_postback_id;
    std::optional<std::string> push_type;
    std::optional<std::string> push_reason;
    std::optional<PushOpenAppScreenContent> notification_open_app_screen_content;
    std::optional<PushOpenDynamicScreenContent> notification_open_dynamic_screen_content;
};

struct PushNotification {
    std::optional<int> OrvixPushVersion;
    std::optional<OrvixPushContent> Content;
};

struct PushEventValue {
    std::optional<std::string> push_campaign_id;
    std::optional<std::string> push_postback_id;
    std::optional<std::string> push_type;
    std::optional<std::string> push_reason;
    std::optional<std::string> error_message;

    // The five keys in this order, absent ones written as null.
    std::string ToJson() const;
    bool operator==(const PushEventValue&) const = default;
};

struct PushEvent {
    static constexpr const char* Open = "notification_push_open";
    static constexpr const char* OpenError = "notification_push_open_error";
    std::string EventType;
    PushEventValue Value;
};

class IPushKit {
public:
    virtual ~IPushKit() = default;
    engine::Event<std::string> PushOpenAppScreen;
    engine::Event<std::string> PushOpenDynamicScreen;
    engine::Event<std::string> OnTokenReceived;
    engine::Event<PushEvent> SendEvent;
    // Subscribe to the four events first; then this subscribes to the messaging SDK.
    virtual void Initialize() = 0;
    virtual void Dispose() = 0;
};

class PushKitManagerDevice final : public IPushKit {
public:
    // Must be built on the main thread, whose queue receives the SDK's callbacks.
    explicit PushKitManagerDevice(platform::sdk::Messaging& messaging = platform::sdk::Messaging::Shared());
    ~PushKitManagerDevice() override;

    void Initialize() override;
    void Dispose() override;

    // Throws nlohmann::json::exception when "orvix_push_content" is not valid JSON of the
    // expected shape.
    static PushNotification DeserializePushMessage(const platform::sdk::MessageData& message);
    static bool HasError(const PushNotification& notification, std::string& errorMessage);
    void HandlePush(const PushNotification& notification);

private:
    // Shared with the SDK callbacks so that one arriving after Dispose finds nobody.
    struct Link {
        PushKitManagerDevice* kit;
    };
    void OnMessage(const platform::sdk::MessageData& message);

    platform::sdk::Messaging& _messaging;
    engine::MainThreadQueue& _mainThread;
    std::shared_ptr<Link> _link;
    int _tokenSubscription = 0;
    int _messageSubscription = 0;
};

// Raises nothing, whatever arrives.
class PushKitManagerEditor final : public IPushKit {
public:
    void Initialize() override {}
    void Dispose() override {}
};

class PushKitModule {
public:
    explicit PushKitModule(bool isEditor) : _isEditor(isEditor) {}
    std::unique_ptr<IPushKit> GetPushKitManager() const;

private:
    bool _isEditor;
};

}  // namespace Orvix::Kit::PushKit
