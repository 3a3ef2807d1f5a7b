// An offline events file either reads whole or is set aside with its bytes as they were and read
// as no events: nothing half-read is ever handed on. What reads is written and read again to the
// same events, and its batch text is JSON holding every event's columns.
//
// An input starting with '#' describes events instead: they are stored and must read back the
// same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzInput.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "foundation/eventkit/EventStorage.h"
#include "platform/nrbf/Nrbf.h"

namespace {

namespace fs = std::filesystem;
using Orvix::Kit::EventKit::Event;
using Orvix::Kit::EventKit::EventStorage;
using Orvix::Kit::EventKit::Fields;
using Orvix::Kit::EventKit::FieldValue;

const fs::path& Work() {
    // A static initialiser runs once, so the print level is set on the first call and left alone
    // for later inputs. The comma expression only gives the call a value to store.
    static const bool quiet = (engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb), true);
    (void)quiet;
    return engine::testing::FuzzScratch("events");
}

// Binary mode and stream iterators keep every byte, white space included, so the result can be
// compared with the raw input.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The batch a post would carry holds each event with its columns; a column named twice in a
// stored event goes out once, with its last value.
void CheckBatch(const std::vector<Event>& events) {
    // The last argument turns parse exceptions off: bad text gives a discarded value, which then
    // fails the is_object check below instead of throwing.
    const auto batch = nlohmann::ordered_json::parse(Event::ToJson(events), nullptr, false);
    ORVIX_FUZZ_CHECK(batch.is_object() && batch.contains("events") && batch["events"].is_array() &&
                         batch["events"].size() == events.size(),
                     "the batch text does not hold every event");
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Objects and events are matched by index, so the batch must also keep the events' order.
        const auto& object = batch["events"][i];
        for (const auto& field : events[i].fields())
            ORVIX_FUZZ_CHECK(object.contains(field.first), "a column is missing from the batch");
        for (const auto& [name, value] : object.items()) {
            // The search does not stop at the first match, so the last column of that name wins:
            // with a=1 and then a=2 the batch must hold 2.
            const FieldValue* field = nullptr;
            for (const auto& f : events[i].fields())
                if (f.first == name) field = &f.second;
            ORVIX_FUZZ_CHECK(field != nullptr, "the batch holds a column the event does not");
            // get_if gives null for an alternative that is not held, so at most one of the three
            // type checks runs for a column.
            if (const auto* text = std::get_if<Orvix::Kit::EventKit::SharedText>(field))
                ORVIX_FUZZ_CHECK(value.is_string() && value.get<std::string>() == text->view(),
                                 "a text column went out otherwise");
            if (const auto* number = std::get_if<std::int64_t>(field))
                ORVIX_FUZZ_CHECK(value.is_number_integer() && value == *number,
                                 "an integer column went out otherwise");
            if (const auto* flag = std::get_if<bool>(field))
                ORVIX_FUZZ_CHECK(value.is_boolean() && value == *flag, "a boolean column went out otherwise");
        }
    }
}

std::string Text(engine::testing::FuzzInput& in) {
    std::string s = in.Text(32);
    // Replacing bytes from 0x80 up leaves plain ASCII, which is valid UTF-8 wherever the input was
    // cut, so the text can go into JSON unchanged.
    for (char& c : s)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return s;
}

std::vector<Event> Describe(engine::testing::FuzzInput& in) {
    std::vector<Event> events;
    // Up to six events; the loop also ends early once the input is used up.
    for (int n = in.InRange(0, 6); n > 0 && in.remaining() > 0; --n) {
        Event::Builder builder(Text(in), Text(in));
        for (int c = in.InRange(0, 6); c > 0; --c) {
            std::string name = Text(in);
            // Put throws for a name already present, which would end the run on a fault of the
            // description and not of the storage. The skipped column still counts towards the
            // number drawn.
            if (builder.Has(name)) continue;
            switch (in.InRange(0, 2)) {
                case 0:
                    builder.Put(std::move(name), Text(in));
                    break;
                case 1:
                    builder.Put(std::move(name), in.Integral<std::int64_t>());
                    break;
                default:
                    builder.Put(std::move(name), in.Bool());
            }
        }
        events.push_back(std::move(builder).Build());
    }
    return events;
}

}  // namespace

// Both branches end in CheckBatch and return 0; a broken rule is reported through
// ORVIX_FUZZ_CHECK, not through the result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = Work();
    const fs::path path = work / "event-storage-path-4.dat";
    // A file or a ".damaged" copy left by the last input would otherwise be taken for a result of
    // this one.
    engine::testing::ClearFuzzScratch(work);
    std::error_code ec;
    EventStorage storage(path.string());

    if (size > 0 && data[0] == '#') {
        engine::testing::FuzzInput in(data + 1, size - 1);
        const std::vector<Event> events = Describe(in);
        ORVIX_FUZZ_CHECK(storage.SaveEvents(events), "events could not be stored");
        // A second EventStorage does the reading, so the comparison rests on the file and not on
        // what the first object may hold.
        ORVIX_FUZZ_CHECK(EventStorage(path.string()).GetSavedEvents() == events,
                         "stored events read back otherwise");
        CheckBatch(events);
        return 0;
    }

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the storage reads it.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::vector<Event> events = storage.GetSavedEvents();
    // The ".damaged" copy tells which way the read went. With it there must be no events and no
    // file at the old path; without it the file must have been read whole.
    if (fs::exists(path.string() + ".damaged", ec)) {
        ORVIX_FUZZ_CHECK(events.empty() && !fs::exists(path, ec), "a damaged file gave events");
        // Compared byte by byte with the input, so a set-aside file loses nothing that could still
        // be recovered from it.
        ORVIX_FUZZ_CHECK(ReadFile(path.string() + ".damaged") == bytes,
                         "the set-aside file is not the file as it was");
        return 0;
    }
    ORVIX_FUZZ_CHECK(ReadFile(path) == bytes, "reading the events rewrote the file");  // read, not rewritten
    CheckBatch(events);
    // Stored events must survive a second trip even when the first bytes came from the fuzzer and
    // not from SaveEvents.
    ORVIX_FUZZ_CHECK(storage.SaveEvents(events), "events read could not be stored again");
    ORVIX_FUZZ_CHECK(EventStorage(path.string()).GetSavedEvents() == events,
                     "events read, stored and read again differ");
    return 0;
}
