/*
 * Records analytics calls and, when an upload URL is set, posts each event or user-property change
 * as JSON. The public calls build small JSON texts; Upload wraps them in an event and hands the
 * finished body to the SDK thread. One mutex guards the project id, key, URL and sequence number.
 * Init must come before the logging calls, since a non-empty key is what counts as initialised.
 */
#include "platform/sdk/ProductAnalytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/WallClock.h"
#include "platform/sdk/SdkUpload.h"

namespace platform::sdk {

using ordered = nlohmann::ordered_json;

ProductAnalytics& ProductAnalytics::Shared() {
    static ProductAnalytics instance;
    return instance;
}

ProductAnalytics& ProductAnalytics::Instance(const std::string& projectId) {
    ProductAnalytics& client = Shared();
    client.Record("Instance " + projectId);
    std::lock_guard lock(client.stateMutex_);
    client.projectId_ = projectId;
    return client;
}

void ProductAnalytics::TrackSessionEvents(bool track) {
    Record(track ? "TrackSessionEvents true" : "TrackSessionEvents false");
}
void ProductAnalytics::UseAdvertisingIdForDeviceId() {
    Record("UseAdvertisingIdForDeviceId");
}

void ProductAnalytics::Init(const std::string& apiKey) {
    Record("Init");
    std::lock_guard lock(stateMutex_);
    apiKey_ = apiKey;
}

bool ProductAnalytics::IsInitialized() const {
    std::lock_guard lock(stateMutex_);
    return !apiKey_.empty();
}

void ProductAnalytics::LogEvent(const std::string& name, const std::string& properties) {
    if (!IsInitialized()) return;
    Record("LogEvent " + name + " " + properties);
    Upload(name, properties, "{}");
}

// Sent as a "$identify" event without event properties: the name "sound" with true gives user
// properties {"$set": {"sound": true}}.
void ProductAnalytics::SetUserProperty(const std::string& name, bool value) {
    if (!IsInitialized()) return;
    Record("SetUserProperty " + name + (value ? " true" : " false"));
    ordered set;
    set["$set"][name] = value;
    Upload("$identify", "{}", set.dump());
}

// Sends a change, not a total: "level" by 2 gives {"$add": {"level": 2}}, and nothing here keeps
// the sum.
void ProductAnalytics::AddUserProperty(const std::string& name, std::int64_t by) {
    if (!IsInitialized()) return;
    Record("Add " + name + " " + std::to_string(by));
    ordered add;
    add["$add"][name] = by;
    Upload("$identify", "{}", add.dump());
}

void ProductAnalytics::SetUploadUrl(std::string url) {
    std::lock_guard lock(stateMutex_);
    uploadUrl_ = std::move(url);
}

// Copies the shared state under the lock, then builds the event without it. The sequence advances
// even when there is no URL and nothing is sent.
void ProductAnalytics::Upload(const std::string& eventType, const std::string& properties,
                              const std::string& userProperties) {
    std::string url, key;
    std::uint64_t sequence;
    {
        std::lock_guard lock(stateMutex_);
        url = uploadUrl_;
        key = apiKey_;
        sequence = ++sequence_;
    }
    if (url.empty()) return;
    ordered event;
    event["event_type"] = eventType;
    // Both texts must be valid JSON: parse throws on the caller's thread otherwise.
    event["event_properties"] = ordered::parse(properties);
    event["user_properties"] = ordered::parse(userProperties);
    event["device_id"] = "linux-desktop";
    event["time"] = engine::WallClock::NowUnixMilliseconds();
    // The sequence keeps ids apart within one millisecond: two events at time 5000 get, say,
    // "5000-1" and "5000-2".
    event["insert_id"] =
        std::to_string(engine::WallClock::NowUnixMilliseconds()) + "-" + std::to_string(sequence);
    ordered body;
    body["api_key"] = key;
    body["events"] = ordered::array({event});
    // The work holds copies only, so a later Init, SetUploadUrl or Reset cannot change a body
    // already queued.
    RunOnThread([url, text = body.dump()] { PostJson(url, text, {}); });
}

// Uploads still waiting are dropped before the state is cleared; one already running goes on with
// its own copies.
void ProductAnalytics::Reset() {
    SdkStandIn::Reset();
    std::lock_guard lock(stateMutex_);
    projectId_.clear();
    apiKey_.clear();
    uploadUrl_.clear();
    sequence_ = 0;
}

}  // namespace platform::sdk
