#pragma once
// The event kit's demo scene: the kit composed with the base kit as the app composes it, and a
// screen to send events, add interceptors and start or stop the session ping. The app never
// loads it; it opens with `--scene event-kit-demo`.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/InstallationIdProvider.h"
#include "foundation/base/MarketDistributionBehaviour.h"
#include "foundation/eventkit/EventSender.h"
#include "foundation/eventkit/SessionPinger.h"

namespace Orvix::Kit::EventKit::Demo {

class DemoConfigAdditionalDataProvider final : public EventColumnAdditionalDataProvider {
public:
    std::vector<ConfigMap> GetAppConfigs() const override {
        return {{{"key", "demoKey1"}, {"value", "demoValue1"}},
                {{"key", "demoKey2"}, {"value", "demoValue2"}}};
    }
};

// Puts `value` under the field `key` of each event.
class CustomInterceptor final : public EventInterceptor {
public:
    CustomInterceptor(std::string key, std::string value) : _key(std::move(key)), _value(std::move(value)) {}
    void Intercept(Event::Builder& builder) override { builder.Put(_key, _value); }

private:
    std::string _key;
    std::string _value;
};

class EventDemoScreen final : public engine::Behaviour {
public:
    static constexpr const char* TestEventType = "demo_test_event";
    static constexpr const char* TestEventValue = "demo_test_value";

    struct Controls {
        engine::ui::Button* trackingConsentButton = nullptr;
        engine::ui::Button* startPingButton = nullptr;
        engine::ui::Button* stopPingButton = nullptr;
        engine::ui::Button* sendTestEventButton = nullptr;
        engine::ui::Button* sendCustomEventButton = nullptr;
        engine::ui::Button* addInterceptorButton = nullptr;
        engine::ui::InputField* eventTypeInput = nullptr;
        engine::ui::InputField* eventValueInput = nullptr;
        engine::ui::InputField* interceptorKeyInput = nullptr;
        engine::ui::InputField* interceptorValueInput = nullptr;
        engine::ui::Text* statusText = nullptr;
    };

    explicit EventDemoScreen(Controls controls) : _controls(controls) {}

    EventSender* eventSender = nullptr;
    Sessions::SessionPinger* sessionPinger = nullptr;
    void Init(EventSender* sender, Sessions::SessionPinger* pinger) {
        eventSender = sender;
        sessionPinger = pinger;
    }

    void OnSendTestEventClicked();
    void OnSendCustomEventClicked();
    void OnAddInterceptorClicked();
    const Controls& controls() const { return _controls; }

protected:
    void Awake() override;

private:
    void Status(const std::string& text);

    Controls _controls;
    // Added to the sender, which keeps them by address: they live as long as the screen.
    std::vector<std::unique_ptr<CustomInterceptor>> _interceptors;
};

// The scene's composition: device facts, market distribution, the "configs" interceptor, the
// installation id, the session pinger and the event sender, handed to the demo screen.
class EventGraph final : public engine::Behaviour {
public:
    static constexpr const char* ScriptingSymbolError =
        "ScriptingDefinSympbole as wrong value, should not compile";

    explicit EventGraph(EventDemoScreen* screen) : _screen(screen) {}

    EventSender* eventSender() const { return _eventSender.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    EventDemoScreen* _screen;
    std::unique_ptr<BaseKit::Devices::DeviceManager> _deviceManager;
    ConfigEventInterceptor _configInterceptor;
    std::unique_ptr<StoreDistributionEventColumnAdditionalDataProvider> _storeProvider;
    DemoConfigAdditionalDataProvider _demoProvider;
    std::unique_ptr<BaseKit::InstallationIdProvider> _installationIdProvider;
    std::unique_ptr<Sessions::SessionPingerImpl> _sessionPinger;
    std::unique_ptr<EventSender> _eventSender;
};

EventGraph* BuildEventKitDemoScene();

}  // namespace Orvix::Kit::EventKit::Demo
