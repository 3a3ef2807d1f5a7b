/*
 * Turns game events into sets of columns and moves them between three lists: pendingEvents_ during
 * the debounce, travelling_ while a post carries them from memory, and persistedEvents_, which
 * mirrors the offline file. inFlight_ names by id what the running posts carry. SendEvent fills
 * the first or the third list, SendJob moves pending events to travelling_ and starts a post, and
 * OnPosted either forgets the batch or puts it back in the file. Initialize has to come first,
 * since it opens the storage and sets the address the posts go to.
 */
#include "foundation/eventkit/EventSender.h"

#include <system_error>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "foundation/eventkit/AdvertisingIdUtils.h"
#include "platform/guid/Guid.h"
#include "platform/http/NetworkReachability.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::EventKit {

namespace {
const engine::Logger kLog("EventSender");
// LogEvent writes past kLog, so this has to stay in step with kLog's tag or event lines stop
// looking like the others.
constexpr std::string_view kEventLinePrefix = "[EventSender] ";
constexpr const char* kNotInitialized =
    "Game Event Sender is not yet initialized, please call `initialize()` before any other call";
// The attribution SDK's own host for the China distribution.
constexpr const char* kChinaAttributionHost = "appsflyersdk.cn";

constexpr SharedText::Literal kInstallationId{"installation_id"};
constexpr SharedText::Literal kLocalTimestamp{"local_ts_millis"};
constexpr SharedText::Literal kOnline{"online"};
constexpr SharedText::Literal kVendorIdColumn{"vendor_id"};
constexpr SharedText::Literal kVendorId{EventSender::VendorId};
constexpr SharedText::Literal kAttributionId{"apps_flyer_id"};
constexpr SharedText::Literal kOsVersion{"os_version"};
constexpr SharedText::Literal kEventId{EventSender::EventIdColumn};

SharedText NewEventId() {
    std::array<char, platform::guid::kGuidTextSize> id;
    platform::guid::WriteGuidV4(id);
    return SharedText(std::string_view(id.data(), id.size()));
}
}  // namespace

EventSender::EventSender(engine::Behaviour* host, const BaseKit::Devices::DeviceManager* deviceManager)
    : host_(host), deviceManager_(deviceManager) {}

// self_ is emptied first: callbacks hold it weakly and can still lock it until the members are
// destroyed, so the null inside is what turns them away. The routines are stopped before their
// events are moved out.
EventSender::~EventSender() {
    *self_ = nullptr;
    sendJob_.Stop();
    for (auto& post : posts_) post.Stop();
    // What waits for its debounce or for an answer goes to the file, to leave with the next
    // run's first batch.
    if (!storage_) return;
    // Travelling events go first because they are older, and PersistEvents drops from the front
    // when the bound is passed.
    std::vector<Event> unsent = std::move(travelling_);
    unsent.insert(unsent.end(), std::make_move_iterator(pendingEvents_.begin()),
                  std::make_move_iterator(pendingEvents_.end()));
    PersistEvents(std::move(unsent));
}

namespace {
// Null when the column is absent or holds something other than text. SendJob and OnPosted
// dereference the result unchecked, relying on BuildEvent to put an id in and on Persisted to run
// GiveIds over what it loads.
const SharedText* EventId(const Event& event) {
    const FieldValue* id = event.Find(EventSender::EventIdColumn);
    return id ? std::get_if<SharedText>(id) : nullptr;
}

// Events stored by an older version have no id: they get one, so that a resend is told apart.
bool GiveIds(std::vector<Event>& events) {
    bool changed = false;
    for (Event& event : events) {
        if (EventId(event)) continue;
        Fields fields = event.fields();
        // A field of that name that isn't text goes too, so the rebuilt event has the column once.
        std::erase_if(fields, [](const auto& field) { return field.first == EventSender::EventIdColumn; });
        fields.emplace_back(kEventId, NewEventId());
        event = Event(std::move(fields));
        changed = true;
    }
    // True makes Persisted write the file, so an event that is sent, then read again after a
    // crash, comes back under the same id.
    return changed;
}
}  // namespace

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
    // Decoding a full file takes milliseconds the start-up's frame does not wait for.
    try {
        // async keeps its own copy of the path, so the worker touches neither the sender nor
        // storage_.
        savedEvents_ = std::async(std::launch::async, EventStorage::Find, storage_->path());
    } catch (const std::system_error&) {
        // No thread could be started: the file is read here and the result put in a ready future,
        // so Persisted takes it the same way in both cases.
        std::promise<EventStorage::Found> here;
        here.set_value(EventStorage::Find(storage_->path()));
        savedEvents_ = here.get_future();
    }
    pendingEvents_.clear();
    StartAttribution(appsFlyerId_);
    if (!prod_) kLog.Info("Game Event Sender URL: " + eventUrl_);
    // Set after StartAttribution, which can throw and then leaves the sender uninitialized, and
    // before the advertising id is asked for, since its answer calls SendEvent, which throws while
    // this is false.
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
    // Set before StartSdk, so that the installation id is already in place when the SDK starts.
    attribution.SetCustomerUserId(InstallationId());
    attribution.StartSdk();
}

void EventSender::CheckInitialized() const {
    if (!initialized_) throw engine::Exception(kNotInitialized);
}

const std::string& EventSender::InstallationId() const {
    // Gives the returned reference something lasting to refer to while no provider is set.
    static const std::string none;
    return installationIdProvider_ ? installationIdProvider_->GetInstallationId() : none;
}

bool EventSender::IsNetworkReachable() {
    return platform::http::NetworkReachability::IsReachable();
}

// Returns the slot itself, so each column needs a slot of its own. For the types "a", "a", "b" the
// second call returns the text made by the first, and the third replaces it.
const SharedText& EventSender::Reuse(SharedText& last, std::string_view now) {
    if (last != now) last = SharedText(now);
    return last;
}

Event EventSender::BuildEvent(const std::string& eventType, const std::string& eventValue, bool online) {
    // Nine columns of its own, then mostly one per interceptor.
    // Most events are of a few types: one in a row shares its text with the one before.
    Event::Builder builder(Reuse(eventTypeText_, eventType), eventValue, 9 + interceptors_.size());
    // These seven columns, with the type and value given to the builder, make up the nine it is
    // sized for.
    builder.Put(kInstallationId, Reuse(installationIdText_, InstallationId()))
        .Put(kLocalTimestamp, static_cast<std::int64_t>(engine::WallClock::NowUnixMilliseconds()))
        .Put(kOnline, online)
        .Put(kVendorIdColumn, kVendorId)
        .Put(kAttributionId, Reuse(attributionIdText_, platform::sdk::Attribution::Shared().GetAppsFlyerId()))
        .Put(kOsVersion,
             Reuse(osVersionText_, deviceManager_ ? deviceManager_->GetDeviceVersion() : std::string()))
        .Put(kEventId, NewEventId());
    // Interceptors run last, in the order they were added, on a builder that already has the fixed
    // columns.
    for (EventInterceptor* interceptor : interceptors_) interceptor->Intercept(builder);
    return std::move(builder).Build();
}

void EventSender::SendEvent(const std::string& eventType, const std::string& eventValue) {
    CheckInitialized();
    // Read once, so that the "online" column and the choice between queue and file below can't
    // disagree.
    const bool online = IsNetworkReachable();
    Event event = BuildEvent(eventType, eventValue, online);
    // Development builds tell each event as it goes (type and value only: no key travels there).
    if (!prod_) LogEvent(eventType, eventValue);
    if (onEventBuilt) onEventBuilt(event);
    if (online) {
        pendingEvents_.push_back(std::move(event));
        ScheduleSendJob();
    } else {
        std::vector<Event> one;
        one.push_back(std::move(event));
        PersistEvents(std::move(one));
    }
}

// The line kLog would write, put together once.
void EventSender::LogEvent(const std::string& eventType, const std::string& eventValue) {
    if (!engine::Log::Heard(engine::LogSeverity::Info)) return;
    std::string line;
    line.reserve(kEventLinePrefix.size() + eventType.size() + 1 + eventValue.size());
    line.append(kEventLinePrefix).append(eventType).append(1, ' ').append(eventValue);
    engine::Log::Info(line);
}

void EventSender::SendActivityReportEvent(const std::string& eventType, const std::string& eventValue) {
    // The ordered variant keeps the kind ahead of the content. The content is stored as a string,
    // so JSON inside it is escaped rather than nested. dump throws on text that isn't valid UTF-8,
    // before any event is built.
    nlohmann::ordered_json value;
    value["activity_report_kind"] = eventType;
    value["activity_report_content"] = eventValue;
    SendEvent("activity_report", value.dump());
}

void EventSender::AddInterceptor(EventInterceptor* interceptor) {
    CheckInitialized();
    if (!interceptor) return;
    // A second registration is ignored; otherwise the interceptor would run twice on every event.
    if (std::find(interceptors_.begin(), interceptors_.end(), interceptor) == interceptors_.end())
        interceptors_.push_back(interceptor);
}

// Both branches only log. No state changes, and the callback runs before this returns, with the
// same status either way.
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
    // Sleeps again for as long as the deadline has moved. With events at 0 s and 1 s the job wakes
    // at 1.5 s, finds the deadline at 2.5 s, waits one more second and then sends.
    for (double left = SendJobDebounceTime; left > 0; left = sendDue_ - engine::Time::timeAsDouble())
        co_await engine::WaitForSeconds(left);
    if (!IsNetworkReachable()) {
        // Kept in the file rather than in memory, so that they survive the end of the process.
        PersistEvents(std::move(pendingEvents_));
        pendingEvents_.clear();
        co_return;
    }
    // Stored events stay in the file until the back end has taken them, so that a quit or a
    // crash while they travel loses none; the ids let the back end keep one copy of what arrives
    // twice. The pending ones travel from memory, as they waited, and are stored if the post
    // fails or the sender goes first.
    // The body is written from where the events are, none copied for it.
    const std::size_t already = travelling_.size();
    // Appended behind the events of earlier posts that are still unanswered; "already" marks where
    // this batch begins.
    travelling_.insert(travelling_.end(), std::make_move_iterator(pendingEvents_.begin()),
                       std::make_move_iterator(pendingEvents_.end()));
    pendingEvents_.clear();
    // Holds pointers into travelling_ and persistedEvents_, so neither vector may change until
    // ToJson has written the body. That is why the pending events are moved over before any
    // pointer is taken.
    std::vector<const Event*> batch;
    for (auto it = travelling_.begin() + static_cast<std::ptrdiff_t>(already); it != travelling_.end(); ++it)
        batch.push_back(&*it);
    // Stored events stay in the list while a post carries them, so those an earlier post still has
    // are skipped here rather than sent twice at once.
    for (const Event& event : Persisted())
        if (!inFlight_.contains(EventId(event)->view())) batch.push_back(&event);
    if (batch.empty()) co_return;
    std::vector<std::string> ids;
    ids.reserve(batch.size());
    // Copied as strings because the answer comes later, when the events may have moved or left
    // their lists.
    for (const Event* event : batch) ids.push_back(EventId(*event)->str());
    inFlight_.insert(ids.begin(), ids.end());
    std::string body = Event::ToJson(batch);
    std::weak_ptr<EventSender*> self = self_;
    // Finished handles are dropped here, at the next batch, which is why postsInFlight has to
    // count the running ones rather than take the size.
    std::erase_if(posts_, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
    posts_.push_back(host_->StartRoutine(
        Query::POST(eventUrl_, std::move(body), xAppKey_, [self, ids](const QueryResult& r) {
            if (auto sender = self.lock(); sender && *sender) (*sender)->OnPosted(ids, r);
        })));
}

void EventSender::OnPosted(const std::vector<std::string>& ids, const QueryResult& result) {
    using Failure = QueryResult::Failure;
    const std::set<std::string, std::less<>> done(ids.begin(), ids.end());
    // Done for every outcome: an id left behind would keep its stored event out of all later
    // batches of this run.
    for (const std::string& id : ids) inFlight_.erase(id);
    // Events of other posts stay in front in their order; those of this batch end up behind
    // "mine". Ids that came from the file match nothing here, as those events are still in
    // persistedEvents_.
    const auto mine = std::stable_partition(travelling_.begin(), travelling_.end(), [&](const Event& e) {
        return !done.contains(EventId(e)->view());
    });
    std::vector<Event> sentFromMemory(std::make_move_iterator(mine),
                                      std::make_move_iterator(travelling_.end()));
    travelling_.erase(mine, travelling_.end());
    // Only the events from memory need storing. If a batch of 3 from memory and 5 from the file
    // fails, the 3 are appended and the 5 are already there. No retry is scheduled: all 8 wait for
    // the batch that the next online event starts.
    if (!result.IsSuccess &&
        (result.failure == Failure::NoAnswer || result.failure == Failure::ServerError)) {
        kLog.Warning("a batch of " + std::to_string(ids.size()) + " events was not delivered (" +
                     result.ErrorString + "); it is kept for the next batch");
        PersistEvents(std::move(sentFromMemory));
        return;
    }
    if (!result.IsSuccess)
        kLog.Error("the event back end refused a batch of " + std::to_string(ids.size()) + " events (" +
                   std::to_string(result.StatusCode) + " " + result.ErrorString + "); it is dropped");
    // Reached on success and on a refusal alike. The sizes are compared so that a batch sent
    // purely from memory doesn't rewrite the file.
    const auto before = Persisted().size();
    std::erase_if(persistedEvents_, [&](const Event& e) { return done.contains(EventId(e)->view()); });
    if (persistedEvents_.size() != before) SavePersisted();
}

void EventSender::PersistEvents(std::vector<Event> events) {
    if (events.empty()) return;
    // The list has to be reached through Persisted: its first call assigns the member, which would
    // wipe out anything appended before it.
    std::vector<Event>& persisted = Persisted();
    persisted.insert(persisted.end(), std::make_move_iterator(events.begin()),
                     std::make_move_iterator(events.end()));
    // With 298 stored and 5 added, the list holds 303 and the 3 oldest are erased.
    if (persistedEvents_.size() > MaximumNumberOfEventsPersisted) {
        persistedEvents_.erase(
            persistedEvents_.begin(),
            persistedEvents_.end() - static_cast<std::ptrdiff_t>(MaximumNumberOfEventsPersisted));
    }
    SavePersisted();
}

std::vector<Event>& EventSender::Persisted() {
    // The future is valid from Initialize until get below, which waits for the worker if it is
    // still reading and then leaves the future invalid. The file is therefore taken once, and
    // later calls return the list at once.
    if (!savedEvents_.valid()) return persistedEvents_;
    std::vector<Event> saved = storage_->Take(savedEvents_.get());
    if (saved.size() > MaximumNumberOfEventsPersisted) {
        saved.erase(saved.begin(), saved.end() - static_cast<std::ptrdiff_t>(MaximumNumberOfEventsPersisted));
    }
    persistedEvents_ = std::move(saved);
    if (GiveIds(persistedEvents_)) SavePersisted();
    return persistedEvents_;
}

void EventSender::SavePersisted() {
    // The result isn't needed: after a failed write the events are still in persistedEvents_, and
    // the next save writes the whole list again.
    storage_->SaveEvents(persistedEvents_);
}

std::size_t EventSender::postsInFlight() const {
    return static_cast<std::size_t>(std::count_if(
        posts_.begin(), posts_.end(), [](const engine::RoutineHandle& h) { return h.IsRunning(); }));
}

}  // namespace Orvix::Kit::EventKit
