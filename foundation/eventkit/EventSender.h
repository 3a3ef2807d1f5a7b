#pragma once
// The event kit's single entry. Every event is built with its fixed columns and the
// interceptors' columns, then either queued for the next batch (online) or stored in the offline
// file (offline, at most 300, oldest dropped). A batch goes out 1.5 s after the last online event
// and carries the pending events first, then the stored ones.
//
// Delivery: every event carries a random "event_id", by which the back end keeps one copy of an
// event that arrives twice. A stored event leaves the offline file only once the back end has
// answered its batch 2xx, or 4xx (logged and dropped). A batch without an answer or with a 5xx
// one is stored (under the same bound) and leaves again with the next batch. Pending events, and
// those of a batch still awaiting its answer, are moved into the offline file when the debounce
// ends without a network, and when the sender goes. A failed write of the file is logged and the events stay
// in memory. The app token travels only in "X-App-Key" and is never logged.
//
// Main thread only; the debounce and the posts are routines of the host given at construction.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/InstallationIdProvider.h"
#include "foundation/eventkit/AppTrackingTransparency.h"
#include "foundation/eventkit/Event.h"
#include "foundation/eventkit/EventStorage.h"
#include "foundation/eventkit/Query.h"

namespace Orvix::Kit::EventKit {

class EventSender {
public:
    static constexpr std::size_t MaximumNumberOfEventsPersisted = 300;
    static constexpr double SendJobDebounceTime = 1.5;
    static constexpr const char* EventIdColumn = "event_id";

    // Both must outlive the sender.
    EventSender(engine::Behaviour* host, const BaseKit::Devices::DeviceManager* deviceManager);
    virtual ~EventSender();
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;

    // Once ("Initialize can't be called twice"). Starts reading the offline events on a worker
    // (they are taken, and a damaged file reported, where they are first needed), starts the
    // attribution SDK (throws when its dev key is missing) and asks for the advertising id, which
    // is sent as the event "advertising_id" when it arrives. `storagePath` empty: the default.
    virtual void Initialize(const BaseKit::InstallationIdProvider* installationIdProvider, bool prod,
                            bool wwConfig, std::string appsFlyerId, std::string eventUrl, std::string xAppKey,
                            std::string iOSAppid, std::string storagePath = {});
    virtual void SendEvent(const std::string& eventType, const std::string& eventValue);
    // "activity_report" with {"activity_report_kind": kind, "activity_report_content": content}.
    virtual void SendActivityReportEvent(const std::string& eventType, const std::string& eventValue);
    // Added once; the interceptor must outlive the sender.
    virtual void AddInterceptor(EventInterceptor* interceptor);
    virtual void EnableTrackingTransparency(
        bool enabled, std::function<void(AppTrackingTransparency::AuthorizationStatus)> callback);

    const std::string& InstallationId() const;
    bool initialized() const { return initialized_; }

    static bool IsNetworkReachable();
    static bool IsDevelopmentBuild() { return false; }
    static bool IsEditor() { return false; }
    static constexpr const char* VendorId = "android-vendor-id";
    static std::string GetVendorId() { return VendorId; }

    // What is waiting, for tests and the host's diagnostics.
    const std::vector<Event>& pendingEvents() const { return pendingEvents_; }
    const std::vector<Event>& persistedEvents() { return Persisted(); }
    std::size_t postsInFlight() const;
    // Called with every event once it is built (tests and benchmarks count them).
    std::function<void(const Event&)> onEventBuilt;

private:
    void CheckInitialized() const;
    Event BuildEvent(const std::string& eventType, const std::string& eventValue, bool online);
    // The text last put for a column, taken again while it reads the same.
    static const SharedText& Reuse(SharedText& last, std::string_view now);
    static void LogEvent(const std::string& eventType, const std::string& eventValue);
    void ScheduleSendJob();
    engine::Routine SendJob();
    void PersistEvents(std::vector<Event> events);
    void SavePersisted();
    // The offline events, once the read Initialize started has been taken.
    std::vector<Event>& Persisted();
    void OnPosted(const std::vector<std::string>& ids, const QueryResult& result);
    void StartAttribution(const std::string& devKey);

    engine::Behaviour* host_;
    const BaseKit::Devices::DeviceManager* deviceManager_;
    const BaseKit::InstallationIdProvider* installationIdProvider_ = nullptr;
    std::vector<EventInterceptor*> interceptors_;
    std::string appsFlyerId_;
    std::string eventUrl_;
    std::string xAppKey_;
    bool prod_ = false;
    bool wwConfig_ = true;
    bool initialized_ = false;
    std::optional<EventStorage> storage_;
    std::vector<Event> persistedEvents_;
    std::future<EventStorage::Found> savedEvents_;  // the read of the file, until taken
    std::vector<Event> pendingEvents_;
    engine::RoutineHandle sendJob_;
    double sendDue_ = 0.0;  // scaled time at which the waiting batch leaves
    std::vector<engine::RoutineHandle> posts_;
    std::set<std::string, std::less<>> inFlight_;  // ids of the events the posts carry
    std::vector<Event> travelling_;                // events the posts carry that are not in the file
    // The last texts of the type and the fixed columns, shared by the events that carry them.
    SharedText eventTypeText_, installationIdText_, attributionIdText_, osVersionText_;
    std::shared_ptr<EventSender*> self_ = std::make_shared<EventSender*>(this);
};

}  // namespace Orvix::Kit::EventKit
