/*
 * Composes the event kit into a scene that can be driven by hand. BuildEventKitDemoScene lays out
 * the controls, then activates one object holding the market behaviour, the screen and the graph.
 * EventGraph::Awake creates the services, owns them and lends the sender and the pinger to the
 * screen through Init. From then on a button press runs a screen handler, which calls the sender
 * or pinger; the sending, interceptor and consent handlers also report through Status.
 */
#include "foundation/demo/EventKitDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/base/AppConfig.h"
#include "foundation/base/DeviceModule.h"
#include "foundation/demo/DemoUi.h"

namespace Orvix::Kit::EventKit::Demo {

namespace {

using BaseKit::ConfigDistribution;
using BaseKit::ConfigEnvironment;

const char* StatusName(AppTrackingTransparency::AuthorizationStatus status) {
    switch (status) {
        case AppTrackingTransparency::AuthorizationStatus::NOT_DETERMINED:
            return "NOT_DETERMINED";
        case AppTrackingTransparency::AuthorizationStatus::RESTRICTED:
            return "RESTRICTED";
        case AppTrackingTransparency::AuthorizationStatus::DENIED:
            return "DENIED";
        case AppTrackingTransparency::AuthorizationStatus::AUTHORIZED:
            return "AUTHORIZED";
    }
    // Reached only by a value outside the four enumerators, such as a cast integer 4; the callback
    // can then still build its text.
    return "?";
}

}  // namespace

// Subscribes each button with a weak reference, so a press after the screen is gone does nothing.
// The sender and pinger are looked up at press time, since Init may hand them over after this
// Awake has run.
void EventDemoScreen::Awake() {
    engine::WeakRef<EventDemoScreen> weak(this);
    _controls.trackingConsentButton->onClick.Subscribe([weak] {
        EventDemoScreen* self = weak.Get();
        if (!self || !self->eventSender) return;
        self->Status("Waiting User consent");
        self->eventSender->EnableTrackingTransparency(
            true, [weak](AppTrackingTransparency::AuthorizationStatus s) {
                // The answer can come well after the press, so the screen is looked up again
                // instead of reusing `self`.
                if (EventDemoScreen* screen = weak.Get())
                    screen->Status(std::string("Status : ") + StatusName(s));
            });
    });
    _controls.startPingButton->onClick.Subscribe([weak] {
        if (EventDemoScreen* self = weak.Get(); self && self->sessionPinger) self->sessionPinger->StartPing();
    });
    _controls.stopPingButton->onClick.Subscribe([weak] {
        if (EventDemoScreen* self = weak.Get(); self && self->sessionPinger) self->sessionPinger->StopPing();
    });
    _controls.sendTestEventButton->onClick.Subscribe([weak] {
        if (EventDemoScreen* self = weak.Get()) self->OnSendTestEventClicked();
    });
    _controls.sendCustomEventButton->onClick.Subscribe([weak] {
        if (EventDemoScreen* self = weak.Get()) self->OnSendCustomEventClicked();
    });
    _controls.addInterceptorButton->onClick.Subscribe([weak] {
        if (EventDemoScreen* self = weak.Get()) self->OnAddInterceptorClicked();
    });
}

// The log line is written even when the screen has no status text.
void EventDemoScreen::Status(const std::string& text) {
    engine::Log::Info("[EventDemo] " + text);
    if (_controls.statusText) _controls.statusText->SetText(text);
}

void EventDemoScreen::OnSendTestEventClicked() {
    if (!eventSender) return;
    eventSender->SendEvent(TestEventType, TestEventValue);
    Status(std::string("Sent ") + TestEventType);
}

void EventDemoScreen::OnSendCustomEventClicked() {
    if (!eventSender) return;
    const std::string& type = _controls.eventTypeInput->text();
    eventSender->SendEvent(type, _controls.eventValueInput->text());
    Status("Sent " + type);
}

// The key must be new to the event: Event::Builder::Put throws for a column already there, be it
// "value", "configs" or a key added by an earlier press.
void EventDemoScreen::OnAddInterceptorClicked() {
    if (!eventSender) return;
    const std::string& key = _controls.interceptorKeyInput->text();
    // Held by unique_ptr because the sender keeps the address: when the vector grows, only the
    // pointers move and the interceptor stays where it is.
    _interceptors.push_back(
        std::make_unique<CustomInterceptor>(key, _controls.interceptorValueInput->text()));
    eventSender->AddInterceptor(_interceptors.back().get());
    Status("Interceptor added for " + key);
}

// The order follows the dependencies: the device manager comes first because the market behaviour,
// the pinger and the sender need it, and the installation id provider precedes the pinger and the
// sender. The objects are lent as raw pointers, so the graph has to keep them for as long as their
// users.
void EventGraph::Awake() {
    _deviceManager = BaseKit::Devices::DeviceModule().ProvideDeviceManager();
    auto* market = gameObject().GetComponent<BaseKit::MarketDistributions::MarketDistributionBehaviour>();
    market->Init(_deviceManager.get());
    _storeProvider = std::make_unique<StoreDistributionEventColumnAdditionalDataProvider>(market);
    // The order of these two calls is the order of entries in the "configs" column: store
    // distribution first, then the two demo entries.
    _configInterceptor.AddConfigProvider(_storeProvider.get());
    _configInterceptor.AddConfigProvider(&_demoProvider);
    // A development build or the editor is enough to make this false. It selects the environment
    // events_host is read from; ping_host is read from Development and the app keys from
    // Production either way.
    const bool prod = !_deviceManager->IsDevelopmentBuild() && !_deviceManager->IsEditor();
    const bool worldWide =
        market->GetCountryDistribution() == BaseKit::MarketDistributions::CountryDistribution::WorldWide;
    engine::Log::Error(ScriptingSymbolError);

    const BaseKit::AppConfig config = BaseKit::AppConfig::Load();
    // Captures the local config by reference, so it can be used only within this method.
    auto value = [&config](ConfigEnvironment env, std::string_view key) {
        return config.Find(env, ConfigDistribution::WorldWide, key).value_or("");
    };
    _installationIdProvider = std::make_unique<BaseKit::InstallationIdProvider>();
    _sessionPinger = std::make_unique<Sessions::SessionPingerImpl>(
        this, _installationIdProvider->GetInstallationId(),
        value(ConfigEnvironment::Development, "ping_host") + "/ping", "stompwell",
        _deviceManager->GetDeviceTarget(), 10);
    _eventSender = std::make_unique<EventSender>(this, _deviceManager.get());
    const ConfigEnvironment eventsEnvironment =
        prod ? ConfigEnvironment::Production : ConfigEnvironment::Development;
    _eventSender->Initialize(_installationIdProvider.get(), prod, worldWide,
                             value(ConfigEnvironment::Production, "appsflyer_dev_key"),
                             value(eventsEnvironment, "events_host") + "/ev",
                             value(ConfigEnvironment::Production, "demo_app_key"),
                             value(ConfigEnvironment::Production, "demo_ios_store_id"));
    _screen->Init(_eventSender.get(), _sessionPinger.get());
    _eventSender->AddInterceptor(&_configInterceptor);
}

// The pinger is null if Awake never got as far as creating it. The sender is released here while
// the device manager, the id provider and the config interceptor it was given still exist.
void EventGraph::OnDestroy() {
    if (_sessionPinger) _sessionPinger->StopPing();
    _eventSender.reset();
}

// Rows are 150 apart, the 130 row height plus a gap of 20. Paired controls meet at 0.5 of the
// width, and the 10 that each rectangle loses per side keeps them 20 apart.
EventGraph* BuildEventKitDemoScene() {
    using Kit::Demo::DemoButton;
    using Kit::Demo::DemoInput;
    engine::ui::RectTransform* root = Kit::Demo::DemoCanvas("EventKitDemoCanvas");
    EventDemoScreen::Controls c;
    c.trackingConsentButton = DemoButton(root, "Tracking consent", -120);
    c.startPingButton = DemoButton(root, "Start ping", -270, {0.1f, 0.5f});
    c.stopPingButton = DemoButton(root, "Stop ping", -270, {0.5f, 0.9f});
    c.sendTestEventButton = DemoButton(root, "Send test event", -420);
    c.eventTypeInput = DemoInput(root, "event type", -570, {0.1f, 0.5f});
    c.eventValueInput = DemoInput(root, "event value", -570, {0.5f, 0.9f});
    c.sendCustomEventButton = DemoButton(root, "Send custom event", -720);
    c.interceptorKeyInput = DemoInput(root, "interceptor key", -870, {0.1f, 0.5f});
    c.interceptorValueInput = DemoInput(root, "interceptor value", -870, {0.5f, 0.9f});
    c.addInterceptorButton = DemoButton(root, "Add interceptor", -1020);
    c.statusText = Kit::Demo::DemoStatus(root);

    auto* object = engine::GameObject::Create("EventGraph");
    // Kept inactive while components are added, so that Awake waits until all three are present:
    // the graph's Awake fetches the market behaviour from this object and calls Init on the
    // screen.
    object->SetActive(false);
    object->AddComponent<BaseKit::MarketDistributions::MarketDistributionBehaviour>();
    auto* screen = object->AddComponent<EventDemoScreen>(c);
    auto* graph = object->AddComponent<EventGraph>(screen);
    object->SetActive(true);
    return graph;
}

}  // namespace Orvix::Kit::EventKit::Demo
