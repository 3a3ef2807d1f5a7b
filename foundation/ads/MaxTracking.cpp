/*
 * Turns the events of interstitial and rewarded ads into JSON bodies and posts them to the
 * tracking endpoint. An AdMediation method names the event, Body gathers the installation, ad and
 * network data, SendTracking builds the URL, and the Post coroutine sends the request. The event
 * type goes into both the URL and the body, so the two arguments have to agree. Delivery is tried
 * once: a failed post is logged and not repeated.
 */
#include "foundation/ads/MaxTracking.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "foundation/ads/Debugger.h"
#include "foundation/ads/EventExecutor.h"
#include "foundation/ads/MaxWrapper.h"
#include "platform/guid/Guid.h"
#include "platform/http/WebRequest.h"

namespace OrvixKits {

using json = nlohmann::ordered_json;
using platform::http::WebRequest;
using platform::http::WebRequestResult;

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    // The URL and the body both use this form of the device type, so they match.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not expanded again: turning "a" into "aa" in "aba" gives "aaba", goes on at 2, finds the
    // "a" at 3 and ends with "aabaa". from must not be empty, or the loop would never end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

json NetworkResponses(const std::optional<platform::sdk::Waterfall>& waterfall) {
    json responses = json::array();
    if (!waterfall) return responses;
    for (const auto& response : waterfall->networkResponses) {
        // Starting from json::object() makes an empty set of credentials go out as {} and not
        // null. ad_error is the opposite case: it is sent as null when the network reported no
        // error.
        json credentials = json::object();
        for (const auto& [key, value] : response.credentials) credentials[key] = value;
        json error = nullptr;
        if (response.error)
            error = json{{"code", response.error->code}, {"message", response.error->message}};
        responses.push_back(json{{"ad_load_state", response.adLoadState},
                                 {"mediated_network",
                                  {{"name", response.mediatedNetwork.name},
                                   {"adapter_class_name", response.mediatedNetwork.adapterClassName},
                                   {"adapter_version", response.mediatedNetwork.adapterVersion},
                                   {"sdk_version", response.mediatedNetwork.sdkVersion}}},
                                 {"credentials", std::move(credentials)},
                                 {"latency", response.latencyMillis},
                                 {"ad_error", std::move(error)}});
    }
    return responses;
}

// The body as the log may show it: every network's credentials left out.
std::string Loggable(const std::string& body) {
    // With exceptions off, bad input gives a discarded value instead of a throw. The erasing is
    // done on this separate parse, so the body that is posted keeps its credentials.
    json copy = json::parse(body, nullptr, false);
    if (copy.is_discarded()) return "(unreadable body)";
    if (copy.contains("network_responses"))
        for (auto& response : copy["network_responses"]) response.erase("credentials");
    return copy.dump();
}

// Both strings are taken by value: the coroutine keeps them in its frame, where references would
// dangle once SendTracking has returned.
engine::Routine Post(std::string url, std::string body) {
    auto request = std::make_unique<WebRequest>(std::move(url), "POST");
    request->SetRawBody(std::move(body));
    request->SetRequestHeader("Content-Type", "application/json");
    request->AttachResponseBuffer();
    request->SetTimeout(TrackingRequestData::kTimeoutSeconds);
    request->Send();
    co_await *request;
    if (request->result() == WebRequestResult::Success)
        Debugger::Log(std::string(platform::http::ToString(request->result())));
    else
        Debugger::Log("ad tracking post failed: " + request->error());
    request->Dispose();
}

}  // namespace

std::string MaxTracking::UrlConstructor(const std::string& eventType) const {
    const MaxSetting& setting = wrapper_.Setting();
    std::string url = TrackingRequestData::kEndpoint;
    // Placeholders are filled in turn, so text put in by an early step is searched by the later
    // ones.
    ReplaceAll(url, "{base_url}",
               wrapper_.IsDevMode ? setting.developmentTrackingBaseUrl : setting.productionTrackingBaseUrl);
    ReplaceAll(url, "{app}", wrapper_.AppTrackingData().AppId);
    ReplaceAll(url, "{device_type}", Lower(wrapper_.AppTrackingData().DeviceType));
    ReplaceAll(url, "{event_type}", eventType);
    Debugger::Log("ad tracking url " + url);
    return url;
}

std::string MaxTracking::Body(const std::string& eventType, AdType adType, const std::string& adUnitId,
                              const std::optional<std::string>& networkName,
                              const std::optional<platform::sdk::Waterfall>& waterfall,
                              const platform::sdk::AdInfo* revenue) const {
    const AppTracking& app = wrapper_.AppTrackingData();
    // ordered_json keeps the fields in the order written here. event_id is new on each call, so
    // two reports about the same ad differ in it.
    json body{{"event_id", platform::guid::NewGuidV4()},
              {"installation_id", app.InstallationID},
              {"app_key", app.AppId},
              {"device_type", Lower(app.DeviceType)},
              {"event_type", eventType},
              {"ad_type", ToWireName(adType)},
              {"ad_unit_id", adUnitId},
              {"network_name", networkName ? json(*networkName) : json(nullptr)},
              // No waterfall reported: an empty one.
              {"latency", waterfall ? waterfall->latencyMillis : 0},
              {"sdk_version", TrackingRequestData::kSdkVersion},
              {"format_version", TrackingRequestData::kFormatVersion},
              {"network_responses", NetworkResponses(waterfall)}};
    // The other events pass nullptr, and their bodies have no "value" key at all.
    if (revenue)
        body["value"] = json{{"revenue_precision", revenue->revenuePrecision}, {"revenue", revenue->revenue}};
    return body.dump();
}

void MaxTracking::SendTracking(const std::string& bodySerialize, const std::string& eventType) const {
    const std::string url = UrlConstructor(eventType);
    // The body names the installation and carries the networks' credentials: development
    // builds log it without the credentials, production builds not at all.
    if (wrapper_.IsDevMode) Debugger::Log("ADTRACKING " + Loggable(bodySerialize));
    if (!EventExecutor::StartRoutine(Post(url, bodySerialize)).IsRunning())
        Debugger::LogError("no executor to send the " + eventType + " tracking");
}

void MaxTracking::AdMediationLoaded(const platform::sdk::AdInfo& info, AdType adType) {
    SendTracking(Body("admediation_loaded", adType, info.adUnitId, info.networkName, info.waterfall, nullptr),
                 "admediation_loaded");
}

void MaxTracking::AdMediationFailedToLoaded(const platform::sdk::ErrorInfo& error, AdType adType,
                                            const std::string& adUnitId) {
    // nullopt makes network_name null; what the networks answered comes from the error's
    // waterfall.
    SendTracking(Body("admediation_failed_to_load", adType, adUnitId, std::nullopt, error.waterfall, nullptr),
                 "admediation_failed_to_load");
}

void MaxTracking::AdMediationDisplay(const platform::sdk::AdInfo& info, AdType adType) {
    SendTracking(
        Body("admediation_impression", adType, info.adUnitId, info.networkName, info.waterfall, nullptr),
        "admediation_impression");
}

void MaxTracking::AdMediationRevenuePaid(const platform::sdk::AdInfo& info, AdType adType) {
    // The info goes in a second time as the revenue source, which makes Body add "value". The
    // pointer is read before Body returns and is not kept.
    SendTracking(Body("admediation_paid", adType, info.adUnitId, info.networkName, info.waterfall, &info),
                 "admediation_paid");
}

}  // namespace OrvixKits
