/*
 * Converts the list of events to and from bytes and keeps it in one file, with loading split so
 * that the slow half can run on a worker. Find reads and decodes, and reports trouble only inside
 * Found; Take turns that report into log lines, a file set aside or a flag that stops later saves.
 * Take therefore has to see the result before the first SaveEvents, or a file that couldn't be
 * read would be written over.
 */
#include "foundation/eventkit/EventStorage.h"

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "platform/nrbf/Nrbf.h"

namespace Orvix::Kit::EventKit {

namespace {
const engine::Logger kLog("EventStorage");
namespace nrbf = platform::nrbf;
// Decode compares this name with the one in the file, so changing it makes existing files count as
// damaged. The library name below is written but not compared.
constexpr const char* kClass = "Orvix.Kit.EventKit.Event";
constexpr const char* kLibrary =
    "com.orvix.kits.event-kit, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The last line takes whatever is neither text nor number as a bool; a further alternative in
// FieldValue would throw there and make the save fail.
nrbf::Value EncodeValue(const FieldValue& value) {
    if (const auto* text = std::get_if<SharedText>(&value)) return nrbf::Value::String(text->str());
    if (const auto* number = std::get_if<std::int64_t>(&value)) return nrbf::Primitive::Int64(*number);
    return nrbf::Primitive::Boolean(std::get<bool>(value));
}

FieldValue DecodeValue(const nrbf::Value& value) {
    if (value.kind() == nrbf::Value::Kind::String) return SharedText(value.AsString());
    const nrbf::Primitive& p = value.AsPrimitive();
    switch (p.type()) {
        case nrbf::PrimitiveType::Int64:
            return p.AsInt64();
        case nrbf::PrimitiveType::Boolean:
            return p.bits() != 0;
        // One value of another type fails the whole file, not just its event.
        default:
            throw nrbf::FormatError("unexpected event value type");
    }
}
}  // namespace

std::string EventStorage::DefaultPath() {
    return engine::io::Paths::persistentDataPath() + "/event-storage-path-4.dat";
}

std::vector<std::uint8_t> EventStorage::Encode(const std::vector<Event>& events) {
    nrbf::Array list{nrbf::MemberType::Class(kClass, kLibrary), {}};
    list.elements.reserve(events.size());
    for (const Event& event : events) {
        // Columns are split into two parallel arrays matched by position: a column "online" that
        // is true becomes "online" in names and true at the same index in values.
        nrbf::Array names{nrbf::MemberType::String(), {}};
        nrbf::Array values{nrbf::MemberType::Object(), {}};
        names.elements.reserve(event.fields().size());
        values.elements.reserve(event.fields().size());
        for (const auto& [name, value] : event.fields()) {
            names.elements.push_back(nrbf::Value::String(name.str()));
            values.elements.push_back(EncodeValue(value));
        }
        nrbf::ClassObject object(kClass, std::string(kLibrary));
        object.Add("names", nrbf::MemberType::StringArray(), std::move(names));
        object.Add("values", nrbf::MemberType::ObjectArray(), std::move(values));
        list.elements.emplace_back(std::move(object));
    }
    return nrbf::Write(nrbf::Value(std::move(list)));
}

std::vector<Event> EventStorage::Decode(std::span<const std::uint8_t> bytes) {
    const nrbf::Value root = nrbf::Read(bytes);
    std::vector<Event> events;
    for (const nrbf::Value& element : root.AsArray().elements) {
        const nrbf::ClassObject& object = element.AsClass();
        if (object.name != kClass) throw nrbf::FormatError("not an event: " + object.name);
        const auto& names = object.Get("names").AsArray().elements;
        const auto& values = object.Get("values").AsArray().elements;
        // Checked before the loop, which indexes values by the length of names.
        if (names.size() != values.size())
            throw nrbf::FormatError("event columns and values differ in number");
        Fields fields;
        fields.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            fields.emplace_back(SharedText(names[i].AsString()), DecodeValue(values[i]));
        events.emplace_back(std::move(fields));
    }
    return events;
}

std::vector<Event> EventStorage::GetSavedEvents() const {
    return Take(Find(path_));
}

EventStorage::Found EventStorage::Find(const std::string& path) {
    Found found;
    auto bytes = engine::io::File::ReadAllBytes(path, found.readError);
    // Without bytes and without an error there is no file yet, which gives an empty list and
    // nothing to report.
    if (!found.readError.empty() || !bytes) return found;
    try {
        found.events = Decode(*bytes);
    } catch (const std::exception& e) {
        found.decodeError = e.what();
        // Take recognises a failure by this text not being empty, so an exception without a
        // message must not leave it blank.
        if (found.decodeError.empty()) found.decodeError = "unreadable";
    }
    return found;
}

std::vector<Event> EventStorage::Take(Found found) const {
    if (!found.readError.empty()) {
        // Says nothing of the events in it: the file stays, and this run keeps its own in memory.
        keepStoredFile_ = true;
        kLog.Error("the offline events could not be read from " + path_ + " (" + found.readError +
                   "); starting without them and leaving the file as it is");
        return {};
    }
    if (!found.decodeError.empty()) {
        // Moved out of the way so that the next save starts a new file instead of replacing the
        // damaged one.
        const std::string aside = engine::io::File::SetAside(path_);
        kLog.Error("the offline events in " + path_ + " are damaged (" + found.decodeError +
                   "); starting without them" + (aside.empty() ? "" : ", the file is kept as " + aside));
        return {};
    }
    // The explicit move is needed: a member of a parameter would otherwise be copied on return.
    return std::move(found.events);
}

bool EventStorage::SaveEvents(const std::vector<Event>& events) const {
    // The flag is never cleared, so this object refuses every later save. Saves come with each
    // change of the list, so only the first refusal is logged.
    if (keepStoredFile_) {
        if (!refusalLogged_)
            kLog.Error("the offline events are not written over " + path_ +
                       ", which could not be read; they stay in memory");
        refusalLogged_ = true;
        return false;
    }
    try {
        // A false from the write falls through to the log line at the end, while an exception is
        // answered in the catch.
        if (engine::io::File::WriteAtomic(path_, Encode(events))) return true;
    } catch (const std::exception& e) {
        kLog.Error(std::string("the offline events could not be encoded: ") + e.what());
        return false;
    }
    kLog.Error("the offline events could not be written to " + path_ + "; they stay in memory");
    return false;
}

}  // namespace Orvix::Kit::EventKit
