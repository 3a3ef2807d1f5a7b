#include "foundation/eventkit/EventSender.h"

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "foundation/eventkit/AdvertisingIdUtils.h"
#include "platform/http/NetworkReachability.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::EventKit {

namespace {
const engine::Logger kLog("EventSender");
constexpr const char* kNotInitialized =
    "Game Event Sender is not yet initialized, please call `initialize()` before any other call";
// The attribution SDK's own host for the China distribution.
constexpr const char* kChinaAttributionHost = "appsflyersdk.cn";
}  // namespace

EventSender::EventSender(engine::Behaviour* host, const BaseKit::Devices::DeviceManager* deviceManager)
    : host_(host), deviceManager_(deviceManager) {}

EventSender::~EventSender() {
    *self_ = nullptr;
    sendJob_.Stop();
    for (auto& post : posts_) post.Stop();
}

void EventSender::Initialize(const BaseKit::InstallationIdProvider* installationIdProvider, bool prod,
                             bool wwConfig, std::string appsFlyerId, std::string eventUrl,
                             std::string xAppKey, std::string /*iOSAppid*/, std::string storagePath) {
    if (initialized_) throw engine::Exception("Initialize can't be called twice");
    installationIdProvider_ = installationIdProvider;
    prod_ = prod;
    wwConfig_ = wwConfig;
    appsFlyerId_ = std::move(appsFlyerId);
    eventUrl_ = std::move(eventUrl);
    xAppKey_ = std::move(xAppKey);
    storage_.emplace(storagePath.empty() ? EventStorage::DefaultPath() : std::move(storagePath));
    persistedEvents_ = storage_->GetSavedEvents();
    if (persistedEvents_.size() > MaximumNumberOfEventsPersisted) {
        persistedEvents_.erase(
            persistedEvents_.begin(),
            persistedEvents_.end() - static_cast<std::ptrdiff_t>(MaximumNumberOfEventsPersisted));
    }
    pendingEvents_.clear();
    StartAttribution(appsFlyerId_);
    if (!prod_) kLog.Info("Game Event Sender URL: " + eventUrl_);
    initialized_ = true;
    std::weak_ptr<EventSender*> self = self_;
    AdvertisingIdUtils::GetAsyncAdvertisingId([self](const std::string& id) {
        if (auto sender = self.lock(); sender && *sender) (*sender)->SendEvent("advertising_id", id);
    });
}

void EventSender::StartAttribution(const std::string& devKey) {
    auto& attribution = platform::sdk::Attribution::Shared();
    attribution.SetIsDebug(false);
    if (!wwConfig_) attribution.SetHost("", kChinaAttributionHost);
    if (engine::Application::identifier().empty())
        throw engine::Exception("The app id is missing from the attribution settings");
    if (devKey.empty())
        throw engine::Exception("The attribution dev key is missing from the attribution settings");
    attribution.InitSdk(devKey, "");
    attribution.SetCustomerUserId(InstallationId());
    attribution.StartSdk();
}

void EventSender::CheckInitialized() const {
    if (!initialized_) throw engine::Exception(kNotInitialized);
}

const std::string& EventSender::InstallationId() const {
    static const std::string none;
    return installationIdProvider_ ? installationIdProvider_->GetInstallationId() : none;
}

bool EventSender::IsNetworkReachable() {
    return platform::http::NetworkReachability::IsReachable();
}

Event EventSender::BuildEvent(const std::string& eventType, const std::string& eventValue, bool online) {
    Event::Builder builder(eventType, eventValue);
    builder.Put("installation_id", InstallationId())
        .Put("local_ts_millis", static_cast<std::int64_t>(engine::WallClock::NowUnixMilliseconds()))
        .Put("online", online)
        .Put("vendor_id", GetVendorId())
        .Put("apps_flyer_id", platform::sdk::Attribution::Shared().GetAppsFlyerId())
        .Put("os_version", deviceManager_ ? deviceManager_->GetDeviceVersion() : std::string());
    for (EventInterceptor* interceptor : interceptors_) interceptor->Intercept(builder);
    return std::move(builder).Build();
}

void EventSender::SendEvent(const std::string& eventType, const std::string& eventValue) {
    CheckInitialized();
    const bool online = IsNetworkReachable();
    Event event = BuildEvent(eventType, eventValue, online);
    // Development builds tell each event as it goes (type and value only: no key travels there).
    if (!prod_) kLog.Info(eventType + " " + eventValue);
    if (onEventBuilt) onEventBuilt(event);
    if (online) {
        pendingEvents_.push_back(std::move(event));
        ScheduleSendJob();
    } else {
        std::vector<Event> one;
        one.push_back(std::move(event));
        PersistEvents(std::move(one), false);
    }
}

void EventSender::SendActivityReportEvent(const std::string& eventType, const std::string& eventValue) {
    nlohmann::ordered_json value;
    value["activity_report_kind"] = eventType;
    value["activity_report_content"] = eventValue;
    SendEvent("activity_report", value.dump());
}

void EventSender::AddInterceptor(EventInterceptor* interceptor) {
    CheckInitialized();
    if (!interceptor) return;
    if (std::find(interceptors_.begin(), interceptors_.end(), interceptor) == interceptors_.end())
        interceptors_.push_back(interceptor);
}

void EventSender::EnableTrackingTransparency(
    bool enabled, std::function<void(AppTrackingTransparency::AuthorizationStatus)> callback) {
    if (enabled) {
        engine::Log::Warning("ATT is currently only supported on iOs");
    } else {
        engine::Log::Warning("App Tracking Transparency isn't desired, make sure this is normal");
    }
    if (callback) callback(AppTrackingTransparency::AuthorizationStatus::NOT_DETERMINED);
}

// One waiting job serves a burst: each event only moves its deadline, so a busy frame does not
// make and drop a routine per event.
void EventSender::ScheduleSendJob() {
    sendDue_ = engine::Time::timeAsDouble() + SendJobDebounceTime;
    if (!sendJob_.IsRunning()) sendJob_ = host_->StartRoutine(SendJob());
}

engine::Routine EventSender::SendJob() {
    for (double left = SendJobDebounceTime; left > 0; left = sendDue_ - engine::Time::timeAsDouble())
        co_await engine::WaitForSeconds(left);
    if (!IsNetworkReachable()) {
        // Kept in the file rather than in memory, so that they survive the end of the process.
        PersistEvents(std::move(pendingEvents_), false);
        pendingEvents_.clear();
        co_return;
    }
    std::vector<Event> batch = std::move(pendingEvents_);
    pendingEvents_.clear();
    if (!persistedEvents_.empty()) {
        batch.insert(batch.end(), std::make_move_iterator(persistedEvents_.begin()),
                     std::make_move_iterator(persistedEvents_.end()));
        persistedEvents_.clear();
        SavePersisted();
    }
    if (batch.empty()) co_return;
    std::string body = Event::ToJson(batch);
    std::weak_ptr<EventSender*> self = self_;
    auto shared = std::make_shared<std::vector<Event>>(std::move(batch));
    std::erase_if(posts_, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
    posts_.push_back(host_->StartRoutine(
        Query::POST(eventUrl_, std::move(body), xAppKey_, [self, shared](const QueryResult& r) {
            if (auto sender = self.lock(); sender && *sender) (*sender)->OnPosted(std::move(*shared), r);
        })));
}

void EventSender::OnPosted(std::vector<Event> batch, const QueryResult& result) {
    using Failure = QueryResult::Failure;
    if (result.IsSuccess) return;
    if (result.failure == Failure::NoAnswer || result.failure == Failure::ServerError) {
        kLog.Warning("a batch of " + std::to_string(batch.size()) + " events was not delivered (" +
                     result.ErrorString + "); it is kept for the next batch");
        PersistEvents(std::move(batch), true);
        return;
    }
    kLog.Error("the event back end refused a batch of " + std::to_string(batch.size()) + " events (" +
               std::to_string(result.StatusCode) + " " + result.ErrorString + "); it is dropped");
}

void EventSender::PersistEvents(std::vector<Event> events, bool front) {
    if (events.empty()) return;
    if (front) {
        events.insert(events.end(), std::make_move_iterator(persistedEvents_.begin()),
                      std::make_move_iterator(persistedEvents_.end()));
        persistedEvents_ = std::move(events);
    } else {
        persistedEvents_.insert(persistedEvents_.end(), std::make_move_iterator(events.begin()),
                                std::make_move_iterator(events.end()));
    }
    if (persistedEvents_.size() > MaximumNumberOfEventsPersisted) {
        persistedEvents_.erase(
            persistedEvents_.begin(),
            persistedEvents_.end() - static_cast<std::ptrdiff_t>(MaximumNumberOfEventsPersisted));
    }
    SavePersisted();
}

void EventSender::SavePersisted() {
    storage_->SaveEvents(persistedEvents_);
}

std::size_t EventSender::postsInFlight() const {
    return static_cast<std::size_t>(std::count_if(
        posts_.begin(), posts_.end(), [](const engine::RoutineHandle& h) { return h.IsRunning(); }));
}

}  // namespace Orvix::Kit::EventKit
