/*
 * Serves four POST endpoints that check analytics data and store what passes in SQLite. Each
 * module's Register creates its table and ties a path to one handler, which refuses a malformed
 * request with a 400 text and otherwise inserts a row and answers 200 with JSON. Event and product
 * batches are stored as whole JSON bodies that two views unpack when queried, so the handlers'
 * checks also decide what the views can decode. The event handler and its view share the table
 * event_ids, which records where an id was first seen.
 */
#include "backend/AnalyticsRoutes.h"

#include "backend/JsonNesting.h"

#include <nlohmann/json.hpp>
#include <regex>

namespace backend {

namespace {

using json = nlohmann::json;
using Reply = Routes::Reply;
using Request = Routes::Request;

Reply Ok(const json& body = json::object()) {
    return {200, body.dump(), "application/json", {}};
}
Reply Bad(int status, const std::string& why) {
    return {status, why, "text/plain", {}};
}

std::string HeaderOr(const Request& r, std::string_view name) {
    return r.Header(name).value_or("");
}

bool IsDeviceType(const std::string& type) {
    return type == "android" || type == "ios";
}

// Why an event of a batch does not have the app's shape, or "".
std::string CheckEvent(const json& event) {
    if (!event.is_object()) return "an event is not an object";
    static const char* texts[] = {"event_type", "value",         "installation_id",
                                  "vendor_id",  "apps_flyer_id", "os_version"};
    for (const char* name : texts)
        if (!event.contains(name) || !event[name].is_string())
            return std::string("\"") + name + "\" is not a text";
    if (!event.contains("local_ts_millis") || !event["local_ts_millis"].is_number_integer())
        return "\"local_ts_millis\" is not an integer";
    if (!event.contains("online") || !event["online"].is_boolean()) return "\"online\" is not a boolean";
    // The id is optional but may not be empty: empty ids would all share one key in event_ids, and
    // the events view would show only the first event that had one.
    if (event.contains("event_id") &&
        (!event["event_id"].is_string() || event["event_id"].get<std::string>().empty()))
        return "\"event_id\" is not a text";
    // Members beyond the known ones are allowed as long as they are text: "level": "3" passes and
    // "level": 3 is refused.
    for (const auto& [name, value] : event.items()) {
        if (name == "local_ts_millis" || name == "online") continue;
        if (!value.is_string()) return "\"" + name + "\" is not a text";
    }
    if (event["event_type"] == "activity_report") {
        // The events view decodes the value with SQLite's JSON functions, which refuse deep text.
        const std::string& value = event["value"].get_ref<const std::string&>();
        if (NestsDeeperThan(value)) return "an activity report's value nests too deep";
        // The parser below keeps one of two members with the same name, and SQLite might pick the
        // other, so the text checked here could differ from the one the view shows.
        if (NamesAMemberTwice(value)) return "an activity report's value names a member twice";
        // The value is JSON inside a JSON string, so it needs a parse of its own. Text that is not
        // JSON gives a discarded value, which fails the object test.
        const json report = json::parse(value, nullptr, false);
        if (!report.is_object() || !report.contains("activity_report_kind") ||
            !report["activity_report_kind"].is_string() || !report.contains("activity_report_content") ||
            !report["activity_report_content"].is_string())
            return "an activity report's value is not {\"activity_report_kind\", "
                   "\"activity_report_content\"}";
    }
    return "";
}

Reply AcceptEvents(Routes& routes, const Request& r) {
    if (!routes.KeyAccepted(r)) return Bad(401, "unknown application key");
    const std::string appId = HeaderOr(r, "X-APP-ID"), device = HeaderOr(r, "X-Device-Type"),
                      version = HeaderOr(r, "X-App-Version");
    if (HeaderOr(r, "Content-Type") != "application/json")
        return Bad(400, "expected Content-Type: application/json");
    if (appId.empty() || version.empty() || !IsDeviceType(device))
        return Bad(400, "expected X-APP-ID, X-Device-Type and X-App-Version");
    // For the app id demo, device type ios and version 1.2.0 the header must be exactly
    // demo-ios-1.2.0.
    if (HeaderOr(r, "User-Agent") != appId + "-" + device + "-" + version)
        return Bad(400, "expected User-Agent: <app id>-<device type>-<version>");
    const json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("events") || !body["events"].is_array() || body["events"].empty())
        return Bad(400, "expected {\"events\": [...]}");
    // The events are all checked before anything is written, so one bad event refuses the whole
    // batch and leaves no part of it stored.
    for (const json& event : body["events"])
        if (auto why = CheckEvent(event); !why.empty()) return Bad(400, why);
    // The batch is kept as it came; an event id seen before is not counted again, so a batch sent
    // a second time after a lost answer adds no event.
    Database& db = routes.database();
    // The batch row and its ids belong together: a batch stored without them would hide its events
    // with ids from the view.
    db.Transaction([&] {
        const std::int64_t batch = db.Run(
            "INSERT INTO event_batches (received_ms, app_id, device_type, app_version, event_count, body) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {NowMillis(), appId, device, version, static_cast<std::int64_t>(body["events"].size()), r.body});
        // Counts from 0 over all events, with or without an id, to match the array index that
        // json_each gives as key. In a batch of three whose second event has no id, the ids are
        // kept with positions 0 and 2.
        std::int64_t position = 0;
        for (const json& event : body["events"]) {
            // A known id keeps its first batch and position. If batch 1 is sent again as batch 2,
            // the second body is stored too, but its ids still point to batch 1, so those events
            // do not show twice; events without an id do.
            if (event.contains("event_id"))
                db.Run("INSERT OR IGNORE INTO event_ids (event_id, batch_id, position) VALUES (?, ?, ?)",
                       {event["event_id"].get<std::string>(), batch, position});
            ++position;
        }
    });
    return Ok();
}

Reply AcceptPing(Routes& routes, const Request& r) {
    // Matches lower-case letters followed by the fixed ending, such as engine-1.00.00. regex_match
    // has to cover the whole header, so an absent one fails too.
    static const std::regex sdkVersion("[a-z]+-1\\.00\\.00");
    const std::string id = HeaderOr(r, "X-Installation-Id"), app = HeaderOr(r, "X-Server-App-Key"),
                      device = HeaderOr(r, "X-Device-Type"), version = HeaderOr(r, "X-App-Version"),
                      sdk = HeaderOr(r, "X-Sdk-Version");
    if (id.empty() || app.empty() || version.empty() || !IsDeviceType(device))
        return Bad(400, "expected X-Installation-Id, X-Server-App-Key, X-Device-Type and X-App-Version");
    if (!std::regex_match(sdk, sdkVersion)) return Bad(400, "expected X-Sdk-Version: <engine>-1.00.00");
    if (!r.body.empty()) return Bad(400, "a ping has no body");
    routes.database().Run(
        "INSERT INTO pings (received_ms, installation_id, server_app_key, device_type, app_version, "
        "sdk_version, body) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {NowMillis(), id, app, device, version, sdk, r.body});
    return Ok();
}

Reply AcceptProductEvents(Routes& routes, const Request& r) {
    static const std::regex apiKey("[0-9a-f]{32}");
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("api_key") || !body["api_key"].is_string() ||
        !std::regex_match(body["api_key"].get<std::string>(), apiKey))
        return Bad(400, "expected {\"api_key\": <32 hex digits>, \"events\": [...]}");
    if (!body.contains("events") || !body["events"].is_array() || body["events"].empty())
        return Bad(400, "expected {\"api_key\", \"events\": [...]}");
    // user_properties and insert_id are not required; the product_events view gives NULL for an
    // event without them.
    for (const json& event : body["events"]) {
        if (!event.is_object() || !event.contains("event_type") || !event["event_type"].is_string() ||
            !event.contains("event_properties") || !event["event_properties"].is_object())
            return Bad(400, "an event needs \"event_type\" and \"event_properties\"");
    }
    // The key is a secret: it is checked, never stored.
    body["api_key"] = "********";
    // dump() runs after the key is masked, so the table gets the rewritten JSON and not the
    // received text.
    routes.database().Run("INSERT INTO product_batches (received_ms, event_count, body) VALUES (?, ?, ?)",
                          {NowMillis(), static_cast<std::int64_t>(body["events"].size()), body.dump()});
    // The size counts the bytes received, not the masked text stored: two events in a 300-byte
    // body answer with events_ingested 2 and payload_size_bytes 300.
    return Ok(
        {{"code", 200}, {"events_ingested", body["events"].size()}, {"payload_size_bytes", r.body.size()}});
}

Reply AcceptSocialEvent(Routes& routes, const Request& r) {
    const json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("event") || !body["event"].is_string() ||
        !body.contains("parameters") || !body["parameters"].is_object())
        return Bad(400, "expected {\"event\", \"parameters\"}");
    routes.database().Run(
        "INSERT INTO social_events (received_ms, event, parameters, body) VALUES (?, ?, ?, ?)",
        {NowMillis(), body["event"].get<std::string>(), body["parameters"].dump(), r.body});
    return Ok({{"success", true}});
}

}  // namespace

void EventRoutes::Register(Routes& routes) {
    // The view is dropped and made again at each registration, so a changed definition reaches an
    // existing store, whereas a table that exists keeps its columns. The CASE guards matter: only
    // an activity report's value has to be JSON, and json_extract on plain text such as hello
    // raises an error that would fail the whole query.
    routes.database().Execute(
        "CREATE TABLE IF NOT EXISTS event_batches (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
        "app_id TEXT, device_type TEXT, app_version TEXT, event_count INTEGER, body TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS event_ids (event_id TEXT PRIMARY KEY, batch_id INTEGER NOT NULL, "
        "position INTEGER NOT NULL);"
        // One row per event: an event with an id shows in the first batch that brought it only.
        "DROP VIEW IF EXISTS events;"
        "CREATE VIEW events AS SELECT b.id AS batch_id, b.received_ms, "
        "json_extract(e.value, '$.event_id') AS event_id, "
        "json_extract(e.value, '$.event_type') AS event_type, json_extract(e.value, '$.value') AS value, "
        "json_extract(e.value, '$.installation_id') AS installation_id, "
        "json_extract(e.value, '$.local_ts_millis') AS local_ts_millis, json_extract(e.value, '$.online') AS "
        "online, "
        "CASE WHEN json_extract(e.value, '$.event_type') = 'activity_report' "
        "THEN json_extract(json_extract(e.value, '$.value'), '$.activity_report_kind') END AS "
        "activity_report_kind, "
        "CASE WHEN json_extract(e.value, '$.event_type') = 'activity_report' "
        "THEN json_extract(json_extract(e.value, '$.value'), '$.activity_report_content') END "
        "AS activity_report_content, e.value AS event "
        "FROM event_batches b, json_each(b.body, '$.events') e "
        "WHERE json_extract(e.value, '$.event_id') IS NULL OR EXISTS (SELECT 1 FROM event_ids i "
        "WHERE i.event_id = json_extract(e.value, '$.event_id') AND i.batch_id = b.id AND i.position = "
        "e.key)");
    routes.Post("/ev", [&routes](const Request& r) { return AcceptEvents(routes, r); });
}

void PingRoutes::Register(Routes& routes) {
    routes.database().Execute(
        "CREATE TABLE IF NOT EXISTS pings (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
        "installation_id TEXT, server_app_key TEXT, device_type TEXT, app_version TEXT, sdk_version TEXT, "
        "body TEXT)");
    routes.Post("/ping", [&routes](const Request& r) { return AcceptPing(routes, r); });
}

void ProductAnalyticsRoutes::Register(Routes& routes) {
    // Unlike the events view, product_events stays as it is in a store that already has it, so a
    // changed definition needs a DROP VIEW first.
    routes.database().Execute(
        "CREATE TABLE IF NOT EXISTS product_batches (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
        "event_count INTEGER, body TEXT NOT NULL);"
        "CREATE VIEW IF NOT EXISTS product_events AS SELECT b.id AS batch_id, b.received_ms, "
        "json_extract(e.value, '$.event_type') AS event_type, "
        "json_extract(e.value, '$.event_properties') AS event_properties, "
        "json_extract(e.value, '$.user_properties') AS user_properties, "
        "json_extract(e.value, '$.insert_id') AS insert_id "
        "FROM product_batches b, json_each(b.body, '$.events') e");
    routes.Post("/amplitude/2/httpapi",
                [&routes](const Request& r) { return AcceptProductEvents(routes, r); });
}

void SocialRoutes::Register(Routes& routes) {
    routes.database().Execute(
        "CREATE TABLE IF NOT EXISTS social_events (id INTEGER PRIMARY KEY, received_ms INTEGER NOT NULL, "
        "event TEXT, parameters TEXT, body TEXT NOT NULL)");
    // The handler holds routes by reference, as the other three do, so routes must outlive them.
    routes.Post("/social/app-events", [&routes](const Request& r) { return AcceptSocialEvent(routes, r); });
}

}  // namespace backend
