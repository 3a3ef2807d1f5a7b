/*
 * Takes ad-mediation tracking events over HTTP and keeps the accepted ones as rows of the table
 * ad_tracking. Registration creates the table and one POST route for each mix of app, device type
 * and event type, and the routes share one handler that gets those three values. The handler
 * parses the body, has it checked against them, masks the network credentials and inserts the row.
 * A check returns its reason for refusal as text, which becomes a 400 answer; the empty text means
 * the body passed.
 */
#include "backend/AdTrackingRoutes.h"

#include <nlohmann/json.hpp>
#include <regex>

namespace backend {

namespace {

using json = nlohmann::json;
using Reply = Routes::Reply;
using Request = Routes::Request;

Reply Bad(const std::string& why) {
    return {400, why, "text/plain", {}};
}

bool IsText(const json& object, const char* key) {
    return object.contains(key) && object[key].is_string();
}
// A number written as 12.0 is held as floating point and does not pass; 12 does. Both helpers ask
// contains first, because reading an absent key of a const object is undefined.
bool IsInteger(const json& object, const char* key) {
    return object.contains(key) && object[key].is_number_integer();
}

// Why one waterfall entry does not have the tracking shape, or "".
std::string CheckResponse(const json& response) {
    if (!response.is_object()) return "a network response is not an object";
    if (!IsInteger(response, "ad_load_state") || !IsInteger(response, "latency"))
        return "a network response needs integer \"ad_load_state\" and \"latency\"";
    if (!response.contains("mediated_network") || !response["mediated_network"].is_object())
        return "no \"mediated_network\"";
    for (const char* key : {"name", "adapter_class_name", "adapter_version", "sdk_version"})
        if (!IsText(response["mediated_network"], key))
            return std::string("\"mediated_network\" needs the text \"") + key + "\"";
    if (!response.contains("credentials") || !response["credentials"].is_object())
        return "no \"credentials\" object";
    if (!response.contains("ad_error")) return "no \"ad_error\"";
    const json& error = response["ad_error"];
    if (!error.is_null() && !(error.is_object() && IsInteger(error, "code") && IsText(error, "message")))
        return "\"ad_error\" is null or {\"code\", \"message\"}";
    return "";
}

// The order matters: later lines read members whose presence and type earlier ones have
// established. Accept then reads the same members without checking again, so a field it stores
// needs its check here.
std::string CheckBody(const json& body, const std::string& app, const std::string& device,
                      const std::string& type) {
    static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    if (!body.is_object()) return "the body is not a JSON object";
    for (const char* key : {"event_id", "installation_id", "app_key", "device_type", "event_type", "ad_type",
                            "ad_unit_id", "sdk_version"})
        if (!IsText(body, key) || body[key].get_ref<const std::string&>().empty())
            return std::string("\"") + key + "\" is not a text";
    if (!std::regex_match(body["event_id"].get<std::string>(), guid))
        return "\"event_id\" is not a lower-case GUID";
    if (body["app_key"] != app || body["device_type"] != device || body["event_type"] != type)
        return "\"app_key\", \"device_type\" and \"event_type\" must match the path";
    if (body["ad_type"] != "interstitial" && body["ad_type"] != "reward")
        return "\"ad_type\" is \"interstitial\" or \"reward\"";
    if (!body.contains("network_name")) return "no \"network_name\"";
    // A load failure must carry an explicit null, while the other three event types need a text,
    // which may be empty.
    const bool failure = type == "admediation_failed_to_load";
    if (failure ? !body["network_name"].is_null() : !body["network_name"].is_string())
        return failure ? "a load failure has a null \"network_name\"" : "\"network_name\" is not a text";
    // Zero passes. An integer from 2^63 to 2^64 - 1 is held unsigned and turns negative when read
    // as a signed 64-bit number, so it is refused too.
    if (!IsInteger(body, "latency") || body["latency"].get<std::int64_t>() < 0)
        return "\"latency\" is not a count";
    if (!body.contains("format_version") || body["format_version"] != 1) return "\"format_version\" is 1";
    if (!body.contains("network_responses") || !body["network_responses"].is_array())
        return "\"network_responses\" is not an array";
    for (const json& response : body["network_responses"])
        if (auto why = CheckResponse(response); !why.empty()) return why;
    // The member is required for a paid event and refused for the others, even as null, so Accept
    // stores a revenue for paid events only.
    if (type == "admediation_paid") {
        if (!body.contains("value") || !body["value"].is_object() ||
            !IsText(body["value"], "revenue_precision") || !body["value"].contains("revenue") ||
            !body["value"]["revenue"].is_number())
            return "a paid event needs \"value\": {\"revenue_precision\", \"revenue\"}";
    } else if (body.contains("value")) {
        return "only a paid event has a \"value\"";
    }
    return "";
}

Reply Accept(Routes& routes, const Request& r, const std::string& app, const std::string& device,
             const std::string& type) {
    if (r.Header("Content-Type").value_or("") != "application/json")
        return Bad("expected Content-Type: application/json");
    json body = json::parse(r.body, nullptr, false);
    if (auto why = CheckBody(body, app, device, type); !why.empty()) return Bad(why);
    // The networks' credentials are checked, never kept in clear.
    for (json& response : body["network_responses"])
        for (auto& [key, value] : response["credentials"].items()) value = "********";
    // One branch is a member and the other a temporary, so the result is a fresh json, a copy or
    // null, which the reference keeps alive until the function returns.
    const json& value = body.contains("value") ? body["value"] : json();
    // event_id is unique in the table, so a repeated event adds no row, the first one stays and
    // the answer is still 200. The body is written out after the masking above, so the stored text
    // is not byte for byte what was sent.
    routes.database().Run(
        "INSERT OR IGNORE INTO ad_tracking (received_ms, event_id, installation_id, app, device_type, "
        "event_type, "
        "ad_type, ad_unit_id, network_name, latency, revenue, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)",
        {NowMillis(), body["event_id"].get<std::string>(), body["installation_id"].get<std::string>(), app,
         device, type, body["ad_type"].get<std::string>(), body["ad_unit_id"].get<std::string>(),
         body["network_name"].is_null() ? DbValue(nullptr) : DbValue(body["network_name"].get<std::string>()),
         body["latency"].get<std::int64_t>(),
         value.is_object() ? DbValue(value["revenue"].get<double>()) : DbValue(nullptr), body.dump()});
    return {200, "{}", "application/json", {}};
}

}  // namespace

// Two apps, two device types and four event types make 16 fixed paths. The handlers hold routes by
// reference, so it must outlive them; the three path values are copied into each handler.
void AdTrackingRoutes::Register(Routes& routes) {
    routes.database().Execute(
        "CREATE TABLE IF NOT EXISTS ad_tracking (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
        "event_id TEXT NOT NULL UNIQUE, installation_id TEXT, app TEXT, device_type TEXT, event_type TEXT, "
        "ad_type TEXT, ad_unit_id TEXT, network_name TEXT, latency INTEGER, revenue REAL, body TEXT NOT "
        "NULL)");
    for (const char* app : kApps)
        for (const char* device : {"android", "ios"})
            for (const char* type : kEventTypes) {
                const std::string path =
                    std::string("/mediation/max/app/") + app + "/device-type/" + device + "/event/" + type;
                routes.Post(path, [&routes, app = std::string(app), device = std::string(device),
                                   type = std::string(type)](const Request& r) {
                    return Accept(routes, r, app, device, type);
                });
            }
}

}  // namespace backend
