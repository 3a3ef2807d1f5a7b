// A reminder schedule file either loads or is set aside with its bytes as they were, the
// schedule then empty. A loaded one keeps each stored reminder whose whole numbers the app can
// hold, with its fields as written, and refuses the others alone; the next id is none in use;
// what it writes back reads again to the same schedule.
//
// An input starting with '#' describes a schedule instead of being one: well-formed entries,
// some with values out of range, which must load.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzInput.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "platform/os/LocalNotifications.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using platform::os::LocalNotifications;
using platform::os::Notification;
using platform::os::WallClock;

// Gives the scratch folder. The static's initializer sets the log's print level once, on the first
// call, however many inputs follow.
const fs::path& Work() {
    static const bool quiet = (engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb), true);
    (void)quiet;
    return engine::testing::FuzzScratch("reminders");
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Brings a time to the unit the file's fireTime is compared in; the cast drops any part below a
// millisecond.
std::int64_t Millis(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// The reader's rule, said again independently: a whole number the app cannot hold.
bool OutOfRange(const Json& value, std::int64_t lowest, std::int64_t highest) {
    // Text, fractions and other kinds are not refused here, so CheckLoaded goes on to demand a
    // loaded reminder that matches them.
    if (!value.is_number_integer()) return false;
    // Values above the signed range must be compared unsigned: 18446744073709551615 read as a
    // signed number would be -1 and pass as an id. The lower bound needs no test, as both callers
    // pass a negative one.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest);
    const std::int64_t v = value.get<std::int64_t>();
    return v < lowest || v > highest;
}

bool Refused(const Json& entry) {
    using std::chrono::milliseconds;
    // The clock's own duration sets the limits. If it counts nanoseconds in 64 bits, the highest
    // is 9223372036854 ms, far below what a JSON integer can hold.
    constexpr auto lowestMs = std::chrono::duration_cast<milliseconds>(WallClock::duration::min()).count();
    constexpr auto highestMs = std::chrono::duration_cast<milliseconds>(WallClock::duration::max()).count();
    // Something that is not an object is no refusal of one reminder: Same finds no match for it
    // either, so a schedule that holds one must not load.
    if (!entry.is_object()) return false;
    if (entry.contains("id") &&
        OutOfRange(entry["id"], std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return true;
    return entry.contains("fireTime") && OutOfRange(entry["fireTime"], lowestMs, highestMs);
}

bool Same(const Notification& n, const Json& entry) {
    // A missing field reads as null, which equals no number or string, so an entry lacking one
    // matches nothing.
    return entry.is_object() && entry.value("id", Json()) == n.id &&
           entry.value("channel", Json()) == n.channelId && entry.value("title", Json()) == n.title &&
           entry.value("text", Json()) == n.text && entry.value("fireTime", Json()) == Millis(n.fireTime);
}

bool Equal(const std::vector<Notification>& a, const std::vector<Notification>& b) {
    // The form with both ends also compares the lengths, and the order counts.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Notification& x, const Notification& y) {
                          return x.id == y.id && x.channelId == y.channelId && x.title == y.title &&
                                 x.text == y.text && x.fireTime == y.fireTime;
                      });
}

// Checks a schedule that loaded against the file's own entries.
void CheckLoaded(const std::string& text, const std::vector<Notification>& scheduled) {
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object
    // and so fails the next check.
    const Json root = Json::parse(text, nullptr, false);
    ORVIX_FUZZ_CHECK(root.is_object() && root.contains("scheduled") && root["scheduled"].is_array(),
                     "a schedule that is not an object with a list loaded");
    std::size_t kept = 0;
    for (const Json& entry : root["scheduled"]) {
        if (Refused(entry)) continue;
        ++kept;
        ORVIX_FUZZ_CHECK(std::any_of(scheduled.begin(), scheduled.end(),
                                     [&entry](const Notification& n) { return Same(n, entry); }),
                         "a reminder loaded that the file does not hold as it is");
    }
    // The search above finds entries that were lost or changed; the count finds reminders that
    // came from no entry.
    ORVIX_FUZZ_CHECK(kept == scheduled.size(),
                     "a reminder the app can hold was refused, or one it cannot hold kept");
    ORVIX_FUZZ_CHECK(
        std::is_sorted(scheduled.begin(), scheduled.end(),
                       [](const Notification& a, const Notification& b) { return a.fireTime < b.fireTime; }),
        "the schedule is not in fire order");
}

std::string Text(engine::testing::FuzzInput& in) {
    std::string s = in.Text(24);
    // The JSON writer throws on invalid UTF-8, and random bytes from 0x80 up would often be that.
    // Each such byte, and each zero byte, becomes '?'.
    for (char& c : s)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') c = '?';
    return s;
}

// A whole number in [from, highest], or one outside [lowest, highest].
Json Whole(engine::testing::FuzzInput& in, bool outOfRange, std::int64_t lowest, std::int64_t highest,
           std::int64_t from) {
    // The lower end here is from, not lowest, so ids can start at 1 while the limits still reach
    // the lowest int.
    if (!outOfRange) return in.InRange<std::int64_t>(from, highest);
    switch (in.InRange(0, 2)) {
        case 0:
            // At most 4294967295 is taken off, so the result stays far above any signed 64-bit
            // limit.
            return std::numeric_limits<std::uint64_t>::max() - in.Integral<std::uint32_t>();
        case 1:
            // Without this test lowest - 1 would overflow when lowest is already the smallest
            // 64-bit number; the case then falls through to a value above the range.
            if (lowest > std::numeric_limits<std::int64_t>::min())
                return in.InRange<std::int64_t>(std::numeric_limits<std::int64_t>::min(), lowest - 1);
            [[fallthrough]];
        default:
            if (highest < std::numeric_limits<std::int64_t>::max())
                return in.InRange<std::int64_t>(highest + 1, std::numeric_limits<std::int64_t>::max());
            // Nothing signed lies above highest here, so only an unsigned value is out of range.
            return std::numeric_limits<std::uint64_t>::max();
    }
}

// A well-formed schedule whose entries may hold values the app cannot hold.
std::string Describe(engine::testing::FuzzInput& in) {
    using std::chrono::milliseconds;
    constexpr auto lowestMs = std::chrono::duration_cast<milliseconds>(WallClock::duration::min()).count();
    constexpr auto highestMs = std::chrono::duration_cast<milliseconds>(WallClock::duration::max()).count();
    constexpr std::int64_t lowestId = std::numeric_limits<int>::min(),
                           highestId = std::numeric_limits<int>::max();
    Json root = Json::object();
    // The next id may be out of range too, and the schedule must load all the same.
    root["nextId"] = Whole(in, in.Bool(), lowestId, highestId, lowestId);
    Json channels = Json::array();
    for (int i = in.InRange(0, 2); i > 0; --i)
        channels.push_back({{"id", Text(in)},
                            {"name", Text(in)},
                            {"description", Text(in)},
                            {"importance", in.InRange(0, 3)}});
    root["channels"] = channels;
    Json list = Json::array();
    std::set<std::int64_t> ids;
    // Stops early when the input runs out, so a short input describes a short list.
    for (int i = in.InRange(0, 8); i > 0 && in.remaining() > 0; --i) {
        // 0 and 3 leave both numbers in range, so about half the entries are ones the app must
        // keep.
        const int refuse = in.InRange(0, 3);  // 1: the id, 2: the fire time
        Json id = Whole(in, refuse == 1, lowestId, highestId, 1);
        // An id used twice makes the whole schedule damaged, not one entry, so a repeat is left
        // out. The test of refuse comes first because an id out of range may not fit the signed
        // type it is read as.
        if (refuse != 1 && !ids.insert(id.get<std::int64_t>()).second) continue;
        list.push_back({{"id", id},
                        {"channel", Text(in)},
                        {"title", Text(in)},
                        {"text", Text(in)},
                        {"fireTime", Whole(in, refuse == 2, lowestMs, highestMs, lowestMs)}});
    }
    root["scheduled"] = list;
    return root.dump();
}

}  // namespace

// Writes one input as the schedule file, loads it, and follows one of two paths: set aside, or
// loaded, added to and read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = Work();
    const fs::path path = work / "local_notifications.json";
    // A ".damaged" file left by the input before would make this one look refused.
    engine::testing::ClearFuzzScratch(work);
    std::error_code ec;
    const bool described = size > 0 && data[0] == '#';
    std::string text;
    if (described) {
        engine::testing::FuzzInput in(data + 1, size - 1);
        text = Describe(in);
    } else {
        text.assign(reinterpret_cast<const char*>(data), size);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the service reads it.
    std::ofstream(path, std::ios::binary) << text;

    // A clock standing still at 20000 days after the epoch makes a run depend on its input alone.
    const auto fixed = [] { return WallClock::time_point(std::chrono::hours(24 * 20000)); };
    LocalNotifications service(path.string(), nullptr, fixed);
    const std::vector<Notification> scheduled = service.Scheduled();
    // The set-aside file is the sign of a refusal; the constructor reports none here.
    if (fs::exists(path.string() + ".damaged", ec)) {
        ORVIX_FUZZ_CHECK(!described, "a well-formed schedule was refused");
        ORVIX_FUZZ_CHECK(scheduled.empty() && !fs::exists(path, ec), "a refused schedule left reminders");
        ORVIX_FUZZ_CHECK(ReadFile(path.string() + ".damaged") == text,
                         "the set-aside file is not the file as it was");
        return 0;
    }
    CheckLoaded(text, scheduled);
    ORVIX_FUZZ_CHECK(ReadFile(path) == text, "reading the schedule rewrote it");  // read, not rewritten

    // Sending to an unregistered channel throws, so this comes first.
    service.RegisterNotificationChannel({"fuzz", "Fuzz", "", platform::os::NotificationImportance::Low});
    // The reminder is due at once, but without a Poll it stays in the schedule, which the size
    // check below counts on.
    const int id = service.SendNotification({"t", "x", fixed()}, "fuzz");
    ORVIX_FUZZ_CHECK(id > 0, "a new reminder got no id");
    ORVIX_FUZZ_CHECK(
        std::none_of(scheduled.begin(), scheduled.end(), [id](const Notification& n) { return n.id == id; }),
        "a new reminder got an id in use");
    const std::vector<Notification> written = service.Scheduled();
    ORVIX_FUZZ_CHECK(written.size() == scheduled.size() + 1, "the new reminder was not scheduled");
    // A second service on the same path sees what the first one wrote, not what it holds in
    // memory.
    LocalNotifications again(path.string(), nullptr, fixed);
    ORVIX_FUZZ_CHECK(Equal(again.Scheduled(), written), "the schedule written reads back otherwise");
    ORVIX_FUZZ_CHECK(!fs::exists(path.string() + ".damaged", ec), "the schedule written was refused");
    return 0;
}
