#pragma once
// Events of the event kit: one flat, ordered map of columns per event, built once by a Builder
// and immutable afterwards, written to the event back end as a JSON batch
// {"events":[{...},{...}]} with every column in insertion order.
//
// Interceptors add columns to every event while it is built; providers give the "configs"
// column its {"key", "value"} entries. Names and texts are shared texts, so an event copies a
// column that is the same for every event (a name, an id, an interceptor's text) by a count.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/eventkit/SharedText.h"

namespace Orvix::Kit::EventKit {

// A column value: text, 64-bit integer or boolean. Structured values are JSON text.
using FieldValue = std::variant<SharedText, std::int64_t, bool>;
using Fields = std::vector<std::pair<SharedText, FieldValue>>;

class Event {
public:
    class Builder {
    public:
        // Puts "event_type" then "value"; `columns` is room for as many columns in all.
        Builder(SharedText eventType, SharedText eventValue, std::size_t columns = 16);
        // Throws engine::Exception "Key already put: <name>" for a column already present.
        // Inline: an event's columns are put one after the other, most without any walk.
        Builder& Put(SharedText fieldName, FieldValue fieldValue) {
            const std::uint64_t bit = NameBit(fieldName);
            if ((names_ & bit) != 0) RefuseIfPut(fieldName);
            names_ |= bit;
            fields_.emplace_back(std::move(fieldName), std::move(fieldValue));
            return *this;
        }
        bool Has(std::string_view fieldName) const;
        Event Build() const& { return Event(fields_); }
        Event Build() && { return Event(std::move(fields_)); }

    private:
        // A bit per hash of each name put: a name whose bit is clear is not there yet, so most
        // puts need no walk over the columns.
        static std::uint64_t NameBit(std::string_view name) {
            if (name.empty()) return 1;
            const auto at = [name](std::size_t i) { return static_cast<unsigned char>(name[i]); };
            const std::size_t hash =
                name.size() * 7 + at(0) * 3u + at(name.size() / 2) * 5u + at(name.size() - 1);
            return std::uint64_t{1} << (hash & 63);
        }
        bool Walk(std::string_view fieldName) const;
        void RefuseIfPut(const SharedText& fieldName) const;
        Fields fields_;
        std::uint64_t names_ = 0;
    };

    explicit Event(Fields fields) : fields_(std::move(fields)) {}
    const Fields& fields() const { return fields_; }
    // The value of a column, or nullptr.
    const FieldValue* Find(std::string_view name) const;

    // {"events":[...]} without indentation; texts as JSON strings, integers and booleans as such.
    static std::string ToJson(const std::vector<Event>& events);
    static std::string ToJson(std::span<const Event* const> events);
    // One event as a JSON object.
    std::string ToJsonObject() const;

    friend bool operator==(const Event&, const Event&) = default;

private:
    Fields fields_;
};

class EventInterceptor {
public:
    virtual ~EventInterceptor() = default;
    virtual void Intercept(Event::Builder& builder) = 0;
};

// Entries of the "configs" column; each map is meant to hold exactly "key" and "value".
class EventColumnAdditionalDataProvider {
public:
    using ConfigMap = std::vector<std::pair<std::string, std::string>>;
    virtual ~EventColumnAdditionalDataProvider() = default;
    virtual std::vector<ConfigMap> GetAppConfigs() const = 0;
    // A number that differs whenever GetAppConfigs' answer does, so that an event need not ask
    // for the maps while it is unchanged; none (the default) has every event ask.
    virtual std::optional<std::uint64_t> AppConfigsVersion() const { return std::nullopt; }
};

// Puts "configs": the JSON array of every provider's maps, in order ("[]" without any).
class ConfigEventInterceptor final : public EventInterceptor {
public:
    static constexpr const char* ColumnName = "configs";
    static constexpr SharedText::Literal ColumnNameText{"configs"};

    // The provider must outlive the interceptor.
    void AddConfigProvider(const EventColumnAdditionalDataProvider* provider) {
        providers_.push_back(provider);
    }
    void Intercept(Event::Builder& builder) override;
    // Throws engine::Exception for a map without "key" or "value", or a key given twice.
    std::string GetConfigs() const { return Configs().str(); }
    // {"k" : "v", "k2" : "v2"}
    static std::string DictionaryToString(const EventColumnAdditionalDataProvider::ConfigMap& map);

private:
    // The column's text, shared by every event while it is unchanged.
    const SharedText& Configs() const;
    static std::string ConfigsText(const std::vector<EventColumnAdditionalDataProvider::ConfigMap>& maps);
    // The providers' versions now; none when one of them has no version.
    std::optional<std::vector<std::uint64_t>> Versions() const;
    // True when every provider has a version and none changed since the text was made.
    bool VersionsUnchanged() const;
    std::vector<const EventColumnAdditionalDataProvider*> providers_;
    mutable std::vector<EventColumnAdditionalDataProvider::ConfigMap> cachedMaps_;
    mutable std::optional<std::vector<std::uint64_t>> cachedVersions_;
    mutable SharedText cachedText_;
};

}  // namespace Orvix::Kit::EventKit
