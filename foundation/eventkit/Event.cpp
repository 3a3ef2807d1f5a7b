/*
 * Builds events column by column, writes them as JSON and makes the text of the "configs" column.
 * A Builder collects the fields, interceptors add theirs through Put, and the finished Event is
 * serialised by ToJsonValue, alone or within a batch. ConfigEventInterceptor gathers its
 * providers' maps and caches the resulting text, so events share it until an answer changes.
 */
#include "foundation/eventkit/Event.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/core/Exception.h"

namespace Orvix::Kit::EventKit {

namespace {
using ordered = nlohmann::ordered_json;

// ordered_json keeps insertion order, so the columns come out in the order they were put.
ordered ToJsonValue(const Fields& fields) {
    ordered object = ordered::object();
    for (const auto& [name, value] : fields) {
        ordered& slot = object[name.str()];
        std::visit(
            [&slot](const auto& v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, SharedText>)
                    slot = v.view();
                else
                    slot = v;
            },
            value);
    }
    return object;
}

// Gives the first match, as a pointer into `map` that is valid only while the map is.
const std::string* Lookup(const EventColumnAdditionalDataProvider::ConfigMap& map, std::string_view key) {
    for (const auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}

constexpr SharedText::Literal kEventType{"event_type"};
constexpr SharedText::Literal kValue{"value"};
}  // namespace

Event::Builder::Builder(SharedText eventType, SharedText eventValue, std::size_t columns) {
    // Growing the vector would move every column already put.
    fields_.reserve(std::max<std::size_t>(columns, 2));
    fields_.emplace_back(kEventType, std::move(eventType));
    fields_.emplace_back(kValue, std::move(eventValue));
    // Marks both names as taken: "event_type" hashes to 949, bit 53, and "value" to 1030, bit 6. A
    // later Put of "value" finds bit 6 set and walks the columns.
    names_ = NameBit(fields_[0].first) | NameBit(fields_[1].first);
}

bool Event::Builder::Walk(std::string_view fieldName) const {
    return std::any_of(fields_.begin(), fields_.end(), [&](const auto& f) { return f.first == fieldName; });
}

// A clear bit proves the name absent; a set bit may come from another name with the same hash, so
// the walk decides.
bool Event::Builder::Has(std::string_view fieldName) const {
    return (names_ & NameBit(fieldName)) != 0 && Walk(fieldName);
}

// Returns quietly when only the hash bit collided, and Put then adds the column.
void Event::Builder::RefuseIfPut(const SharedText& fieldName) const {
    if (Walk(fieldName)) throw engine::Exception("Key already put: " + fieldName.str());
}

const FieldValue* Event::Find(std::string_view name) const {
    for (const auto& [k, v] : fields_)
        if (k == name) return &v;
    return nullptr;
}

std::string Event::ToJsonObject() const {
    return ToJsonValue(fields_).dump();
}

std::string Event::ToJson(const std::vector<Event>& events) {
    std::vector<const Event*> all;
    all.reserve(events.size());
    for (const Event& e : events) all.push_back(&e);
    return ToJson(all);
}

// The pointers are dereferenced, so none may be null; an empty span gives {"events":[]}.
std::string Event::ToJson(std::span<const Event* const> events) {
    ordered list = ordered::array();
    for (const Event* e : events) list.push_back(ToJsonValue(e->fields_));
    ordered body;
    body["events"] = std::move(list);
    return body.dump();
}

void ConfigEventInterceptor::Intercept(Event::Builder& builder) {
    builder.Put(ColumnNameText, Configs());
}

// One provider without a version makes the whole result none, since its changes could not be
// noticed.
std::optional<std::vector<std::uint64_t>> ConfigEventInterceptor::Versions() const {
    std::vector<std::uint64_t> versions;
    versions.reserve(providers_.size());
    for (const auto* provider : providers_) {
        const std::optional<std::uint64_t> version = provider->AppConfigsVersion();
        if (!version) return std::nullopt;
        versions.push_back(*version);
    }
    return versions;
}

bool ConfigEventInterceptor::VersionsUnchanged() const {
    // Empty text means nothing has been made yet, as even no entries give "[]". The size check
    // catches a provider added since.
    if (cachedText_.empty() || !cachedVersions_ || cachedVersions_->size() != providers_.size()) return false;
    for (std::size_t i = 0; i < providers_.size(); ++i)
        if (providers_[i]->AppConfigsVersion() != (*cachedVersions_)[i]) return false;
    return true;
}

const SharedText& ConfigEventInterceptor::Configs() const {
    // Providers that tell when their answer changes are asked for their maps only then; the
    // others are asked by every event, and the text is made again only when an answer changed.
    if (VersionsUnchanged()) return cachedText_;
    // Read before the maps: should an answer change in between, the older version is stored and
    // the next call asks again.
    std::optional<std::vector<std::uint64_t>> versions = Versions();
    std::vector<EventColumnAdditionalDataProvider::ConfigMap> maps;
    for (const auto* provider : providers_) {
        auto more = provider->GetAppConfigs();
        maps.insert(maps.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    // Equal maps keep the existing shared text; only the versions are refreshed.
    if (!cachedText_.empty() && maps == cachedMaps_) {
        cachedVersions_ = std::move(versions);
        return cachedText_;
    }
    // ConfigsText may throw; the cache is then still as it was, because nothing has been assigned
    // yet.
    cachedText_ = SharedText(ConfigsText(maps));
    cachedMaps_ = std::move(maps);
    cachedVersions_ = std::move(versions);
    return cachedText_;
}

// Keys must be unique across all providers, not just within one. Empty maps are skipped, and
// entries other than "key" and "value" are left out of the result.
std::string ConfigEventInterceptor::ConfigsText(
    const std::vector<EventColumnAdditionalDataProvider::ConfigMap>& maps) {
    ordered result = ordered::array();
    std::vector<std::string> keys;
    for (const auto& map : maps) {
        if (map.empty()) continue;
        const std::string* key = Lookup(map, "key");
        const std::string* value = Lookup(map, "value");
        if (!key) throw engine::Exception("Config should contains \"key\". " + DictionaryToString(map));
        if (!value) throw engine::Exception("Config should contains \"value\". " + DictionaryToString(map));
        if (std::find(keys.begin(), keys.end(), *key) != keys.end())
            throw engine::Exception("Config with key " + *key + " duplicated");
        keys.push_back(*key);
        ordered entry = ordered::object();
        entry["key"] = *key;
        entry["value"] = *value;
        result.push_back(std::move(entry));
    }
    return result.dump();
}

// Each pair is followed by ", " and the last separator is trimmed afterwards; an empty map gives
// "{}". Nothing is escaped, so this is text for messages rather than JSON.
std::string ConfigEventInterceptor::DictionaryToString(
    const EventColumnAdditionalDataProvider::ConfigMap& map) {
    std::string text = "{";
    for (const auto& [k, v] : map) text += "\"" + k + "\" : \"" + v + "\", ";
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.pop_back();
    return text + "}";
}

}  // namespace Orvix::Kit::EventKit
