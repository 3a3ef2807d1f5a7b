/*
 * Drives the event sender from SendEvent to the recorded request, with reachability, wall clock
 * and frames under the test's control. An online event waits in pendingEvents until a debounce
 * posts it; an offline one goes to persistedEvents and the storage file, and leaves behind a later
 * online event. Resetting the sender and calling Start again on the same path plays a restart of
 * the app. The file is checked through a separate EventStorage, so a test sees what is on disk and
 * not what the sender remembers. Further tests cover the shared text, the configs column and the
 * session ping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backend/Backend.h"
#include "engine/core/Application.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "foundation/eventkit/AdvertisingIdUtils.h"
#include "foundation/eventkit/EventSender.h"
#include "foundation/eventkit/SessionPinger.h"
#include "platform/guid/Guid.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/WebRequest.h"
#include "platform/http/testing/HttpTestServer.h"
#include "platform/sdk/Sdks.h"

namespace {

using namespace Orvix::Kit::EventKit;
using engine::io::File;
using nlohmann::json;
using platform::http::testing::HttpTestServer;
using platform::http::testing::RouteFaults;

// Adds nothing to Behaviour; it is there so that the sender and the pinger have a component to run
// their routines on.
struct Host : engine::Behaviour {};

// Always answers Google, which is why the expected configs text holds "google" in both entries.
struct Store : Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionProvider {
    Orvix::Kit::BaseKit::MarketDistributions::StoreDistribution GetStoreDistribution() const override {
        return Orvix::Kit::BaseKit::MarketDistributions::StoreDistribution::Google;
    }
    Orvix::Kit::BaseKit::MarketDistributions::CountryDistribution GetCountryDistribution() const override {
        return Orvix::Kit::BaseKit::MarketDistributions::CountryDistribution::WorldWide;
    }
};

// Puts one column of a chosen name on every event. A new name shows up in the batch; a name the
// event already has provokes the duplicate-key error.
struct FixedColumn : EventInterceptor {
    std::string name;
    explicit FixedColumn(std::string n) : name(std::move(n)) {}
    void Intercept(Event::Builder& builder) override { builder.Put(name, std::string("x")); }
};

// Leaves AppConfigsVersion to the base class and so plays a provider without a version; a test may
// change the maps between two calls.
struct Configs : EventColumnAdditionalDataProvider {
    std::vector<ConfigMap> maps;
    std::vector<ConfigMap> GetAppConfigs() const override { return maps; }
};

// Says when its answer changes, and counts how often it is asked for it.
struct VersionedConfigs : Configs {
    // A test that changes the maps must raise this too, or the column keeps the text it built
    // before.
    std::uint64_t version = 1;
    mutable int asked = 0;
    std::vector<ConfigMap> GetAppConfigs() const override {
        ++asked;
        return maps;
    }
    std::optional<std::uint64_t> AppConfigsVersion() const override { return version; }
};

// What a sender points at (the device, the ids, the configs) is declared before it, so it would
// also be destroyed after it. Each test calls Start, or builds a sender itself when it needs other
// arguments.
class EventKitTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability network{true};
    HttpTestServer server{{.recordRequests = true}};
    Host* host = nullptr;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    std::unique_ptr<Orvix::Kit::BaseKit::InstallationIdProvider> ids;
    Store store;
    // Holds a pointer to the store, which therefore has to be declared above it: the provider
    // refuses null and reads the store at each call.
    StoreDistributionEventColumnAdditionalDataProvider storeColumn{&store};
    ConfigEventInterceptor configs;
    std::unique_ptr<EventSender> sender;
    // One path for every sender of a test, so that a second Start finds the file the first one
    // left.
    std::string storagePath = folders.root().string() + "/data/event-storage-path-4.dat";
    const std::string appToken = "token-that-must-never-be-logged-0123456789";

    void SetUp() override {
        platform::sdk::ResetAll();
        AdvertisingIdUtils::Reset();
        // With an answer, the advertising id would arrive as an event of its own and upset the
        // batches and counts that the tests expect.
        platform::sdk::AdvertisingId::Shared().Configure({.neverAnswer = true});
        server.Route("POST", "/ev", {200, "{}", "application/json", {}});
        host = engine::GameObject::Create("root")->AddComponent<Host>();
        ids = std::make_unique<Orvix::Kit::BaseKit::InstallationIdProvider>();
        configs.AddConfigProvider(&storeColumn);
        // A fixed time lets the golden test compare local_ts_millis with an exact number.
        engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::milliseconds(1766793600123)));
    }
    void TearDown() override {
        // The sender goes first, so the log check below also covers what it writes while it shuts
        // down.
        sender.reset();
        engine::WallClock::Set(std::nullopt);
        EXPECT_FALSE(log.Contains(appToken));
    }
    // An empty url stands for the test server's /ev route; the tests with a real back end pass
    // their own. Restart tests reset the old sender before calling this, so that it has finished
    // with the file when the new one reads it.
    void Start(std::string url = {}) {
        sender = std::make_unique<EventSender>(host, &device);
        sender->Initialize(ids.get(), false, true, "dev-key", url.empty() ? server.Url("/ev") : url, appToken,
                           "", storagePath);
        sender->AddInterceptor(&configs);
    }
    // The events of every batch received so far, batch by batch.
    std::vector<json> Batches() {
        std::vector<json> out;
        // A body that is not JSON or has no "events" throws here and so fails the test.
        for (const auto& r : server.Requests())
            if (r.path == "/ev") out.push_back(json::parse(r.body).at("events"));
        return out;
    }
    // Keeps the order of the batch, so comparing the result checks the order of sending as well.
    std::vector<std::string> Values(const json& events) {
        std::vector<std::string> v;
        for (const auto& e : events) v.push_back(e.at("value"));
        return v;
    }
    // Small frames for a while of real time, so that answers in flight come in.
    void PumpFor(double realSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        // The limit is a second longer than the wait, so the condition ends the pump and not the
        // limit. Frames of 1 ms keep game time from running ahead of the debounce or the ping
        // delay.
        PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, realSeconds + 1.0, 0.001);
    }
    bool WaitForBatches(std::size_t n) {
        // The request count alone is not enough: the server has the batch before the sender has
        // handled the answer, and only then are the stored events settled. More than n batches
        // also pass, so a test that wants exactly n has to count them.
        return PumpUntil([&] { return server.RequestCount("/ev") >= n && sender->postsInFlight() == 0; },
                         20.0);
    }
};

TEST_F(EventKitTest, OnlineEventsMergeIntoOneBatchAfterTheLastOneAndOfflineOnesFollowIt) {
    Start();
    sender->SendEvent("t", "offline-1");
    network.Set(false);
    sender->SendEvent("t", "offline-1");
    sender->SendEvent("t", "offline-2");
    network.Set(true);
    // The first event was online: its debounce sends it with the two stored after it.
    Frames(100, 0.1);
    ASSERT_TRUE(WaitForBatches(1));
    // Drops the first batch, so the counts below start from zero.
    server.ClearRequests();

    for (const char* v : {"a", "b", "c"}) {
        // The events are 0.5 s apart, less than the debounce, so each one starts the wait anew.
        sender->SendEvent("t", v);
        Frames(5, 0.1);
    }
    Frames(9, 0.1);  // 1.4 s after the third
    // The first event is 2.4 s old by now (0.5 + 0.5 + 1.4), so a debounce counted from it would
    // already have sent.
    EXPECT_EQ(server.RequestCount("/ev"), 0u);
    // Brings the wait to 1.6 s after the third event, so the debounce must run out between 1.4 and
    // 1.6 s.
    Frames(2, 0.1);
    ASSERT_TRUE(WaitForBatches(1));
    auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(Values(batches[0]), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(sender->persistedEvents().empty());
    EXPECT_TRUE(EventStorage(storagePath).GetSavedEvents().empty());
}

TEST_F(EventKitTest, StoredEventsGoOutBehindTheNextOnlineEventAndTheFileIsEmptiedForIt) {
    Start();
    network.Set(false);
    sender->SendEvent("t", "stored-1");
    sender->SendEvent("t", "stored-2");
    // Read without running a frame: an offline event is in the file by the time SendEvent returns.
    EXPECT_EQ(EventStorage(storagePath).GetSavedEvents().size(), 2u);
    network.Set(true);
    sender->SendEvent("t", "online");
    // Two seconds of frames, enough for the debounce to run out; the other tests use the same
    // step.
    Frames(20, 0.1);
    ASSERT_TRUE(WaitForBatches(1));
    auto batch = Batches().at(0);
    // The online event leads and the stored ones follow in the order they were stored, although
    // they are older.
    EXPECT_EQ(Values(batch), (std::vector<std::string>{"online", "stored-1", "stored-2"}));
    // The column tells whether the network was there when the event was made, not when it was
    // sent, so the stored ones stay false in an online batch.
    EXPECT_EQ(batch[0]["online"], true);
    EXPECT_EQ(batch[1]["online"], false);
    // The file is emptied, not deleted: it still exists and reads as no events.
    EXPECT_TRUE(File::Exists(storagePath));
    EXPECT_TRUE(EventStorage(storagePath).GetSavedEvents().empty());
}

TEST_F(EventKitTest, TheGoldenBatchKeepsItsHeadersColumnsAndTypes) {
    // This request is never sent; it only collects the headers, so they can be compared as a list.
    platform::http::WebRequest request("http://127.0.0.1/ev", "POST");
    Query::AddCustomHeaders(request, "key-1");
    const std::string id = engine::Application::identifier(), version = engine::Application::version();
    const std::vector<platform::http::WebRequest::Header> headers = {
        {"Content-Type", "application/json"},
        {"X-APP-ID", id},
        {"X-Device-Type", "android"},
        {"X-App-Version", version},
        {"X-App-Key", "key-1"},
        {"User-Agent", id + "-android-" + version}};
    // Comparing whole lists fixes the order and the number of headers as well as their values.
    EXPECT_EQ(request.requestHeaders(), headers);

    Start();
    FixedColumn late("dynamic_screens");
    sender->AddInterceptor(&late);
    // Added twice on purpose: if the second were kept, its Put of the same name would throw, so an
    // interceptor already present must be ignored.
    sender->AddInterceptor(&late);
    sender->SendActivityReportEvent("ui_click", R"({"button":"play"})");
    Frames(20, 0.1);
    ASSERT_TRUE(WaitForBatches(1));
    const auto r = server.Requests().at(0);
    EXPECT_EQ(r.Header("X-App-Key"), appToken);
    EXPECT_EQ(r.Header("User-Agent"), id + "-android-" + version);
    const json event = json::parse(r.body).at("events").at(0);
    std::vector<std::string> columns;
    // Plain json sorts its keys by name, so the order of the columns can be seen only through
    // ordered_json.
    const auto ordered = nlohmann::ordered_json::parse(r.body);
    for (const auto& [column, value] : ordered["events"][0].items()) columns.push_back(column);
    EXPECT_EQ(columns, (std::vector<std::string>{"event_type", "value", "installation_id", "local_ts_millis",
                                                 "online", "vendor_id", "apps_flyer_id", "os_version",
                                                 "event_id", "configs", "dynamic_screens"}));
    EXPECT_TRUE(platform::guid::IsGuidText(event["event_id"].get<std::string>()));
    EXPECT_EQ(event["event_type"], "activity_report");
    // The type is checked apart from the value, because a back end that expects a number would not
    // take the same digits as text.
    EXPECT_TRUE(event["local_ts_millis"].is_number_integer());
    EXPECT_EQ(event["local_ts_millis"], 1766793600123);
    EXPECT_TRUE(event["online"].is_boolean());
    EXPECT_EQ(event["installation_id"], ids->GetInstallationId());
    EXPECT_EQ(event["vendor_id"], "android-vendor-id");
    EXPECT_EQ(event["os_version"], "14");
    EXPECT_EQ(event["apps_flyer_id"], platform::sdk::Attribution::Shared().GetAppsFlyerId());
    // The comparison is with a JSON string: the configs column carries its array as text, not as a
    // nested array.
    EXPECT_EQ(
        event["configs"],
        R"([{"key":"store_distribution","value":"google"},{"key":"mobile_services","value":"google"}])");
    // The report is JSON text, and its content JSON text inside it.
    ASSERT_TRUE(event["value"].is_string());
    EXPECT_EQ(event["value"],
              R"({"activity_report_kind":"ui_click","activity_report_content":"{\"button\":\"play\"}"})");
    // Two parses take off the two layers of text, and the content the caller passed in comes out
    // unchanged.
    EXPECT_EQ(
        json::parse(
            json::parse(event["value"].get<std::string>())["activity_report_content"].get<std::string>()),
        json({{"button", "play"}}));
}

// The fixed columns are read at each event: one that changed goes out as it now reads, the others
// as before.
TEST_F(EventKitTest, EachEventReadsItsFixedColumnsAgain) {
    struct Device : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
        std::string version = "14";
        std::string GetDeviceVersion() const override { return version; }
    } changing;
    // Built by hand, because Start would pass the fixture's device and not the one whose version
    // changes.
    sender = std::make_unique<EventSender>(host, &changing);
    sender->Initialize(ids.get(), false, true, "dev-key", server.Url("/ev"), appToken, "", storagePath);
    sender->AddInterceptor(&configs);
    const std::string attribution = platform::sdk::Attribution::Shared().GetAppsFlyerId();
    // Were the id empty from the start, the empty text expected after the reset would prove
    // nothing.
    ASSERT_FALSE(attribution.empty());
    sender->SendEvent("t", "first");
    changing.version = "15";
    // Resetting the attribution takes its id away, so the second event must carry an empty one
    // instead of a remembered one.
    platform::sdk::Attribution::Shared().Reset();
    sender->SendEvent("t", "second");
    const auto& events = sender->pendingEvents();
    // No frame has run, so both events still wait for the debounce and can be read directly.
    ASSERT_EQ(events.size(), 2u);
    // A missing column would be a null pointer here, and a column that is not text makes std::get
    // throw, so this suits only text columns known to be present.
    auto text = [&](std::size_t i, const char* column) {
        return std::get<SharedText>(*events[i].Find(column)).str();
    };
    EXPECT_EQ(text(0, "os_version"), "14");
    EXPECT_EQ(text(1, "os_version"), "15");
    EXPECT_EQ(text(0, "apps_flyer_id"), attribution);
    EXPECT_EQ(text(1, "apps_flyer_id"), "");
    EXPECT_NE(text(0, "event_id"), text(1, "event_id"));
    for (const char* same : {"installation_id", "vendor_id", "configs"})
        EXPECT_EQ(text(0, same), text(1, same)) << same;
    EXPECT_EQ(text(1, "installation_id"), ids->GetInstallationId());
}

TEST(SharedTextTest, CopiesShareOneTextThatOutlivesTheOneTheyCameFrom) {
    const std::string long_(40, 'a');
    auto first = std::make_unique<SharedText>(long_);
    SharedText copy = *first;
    SharedText other("b");
    // The same address shows that the copy shares the characters; equal text alone would also hold
    // for a second allocation.
    EXPECT_EQ(copy.view().data(), first->view().data());
    first.reset();
    // The first holder is gone, so the count fell from 2 to 1 and the block must still be there
    // for the copy.
    EXPECT_EQ(copy, long_);
    other = copy;
    // Move assignment swaps, so the temporary takes the long text away and releases one share: the
    // count goes from 2 to 1 and `other` keeps the text.
    copy = SharedText("c");
    EXPECT_EQ(other, long_);
    EXPECT_EQ(copy, "c");
    // Static, because a text made from a literal points into it without counting and so must not
    // outlive it.
    static constexpr SharedText::Literal kName{"name"};
    const SharedText named = kName;
    // Copying a text that came from a literal passes through Retain, which must leave the static
    // mark as it is.
    EXPECT_EQ(SharedText(named), "name");
    EXPECT_NE(named, SharedText("names"));
    // An empty text allocates no block, so it has the same null state as a default-made one and
    // both must read as empty.
    EXPECT_TRUE(SharedText("").empty());
    EXPECT_EQ(SharedText(), std::string_view());
}

TEST_F(EventKitTest, TheOfflineFileKeepsTheNewest300AndSurvivesARestart) {
    Start();
    network.Set(false);
    // Values "0" to "300" are one more than the file holds, so exactly the oldest one, "0", has to
    // go.
    for (int i = 0; i < 301; ++i) sender->SendEvent("t", std::to_string(i));
    ASSERT_EQ(sender->persistedEvents().size(), 300u);
    EXPECT_EQ(std::get<SharedText>(*sender->persistedEvents().front().Find("value")), "1");
    // From here on the events come from the file: the new sender has nothing in memory from the
    // old one.
    sender.reset();
    Start();
    ASSERT_EQ(sender->persistedEvents().size(), 300u);
    EXPECT_EQ(std::get<SharedText>(*sender->persistedEvents().back().Find("value")), "300");
    // The ten columns are those of the golden batch without the extra "dynamic_screens".
    EXPECT_EQ(sender->persistedEvents().front().fields().size(), 10u);
    // The value must come back as a boolean; a number or a text would not compare equal to this
    // FieldValue.
    EXPECT_EQ(*sender->persistedEvents().front().Find("online"), FieldValue(false));
}

TEST_F(EventKitTest, ADamagedFileIsReadAsEmptyAndAFailedWriteKeepsTheEventsInMemory) {
    // Three kinds of damage: plain text, nine bytes with zeros among them, and an empty file. The
    // length is given for the second because a zero would otherwise end the string.
    for (const std::string& damaged :
         {std::string("garbage"), std::string("\0\1\0\0\0\xff\xff\xff\xff", 9), std::string()}) {
        File::WriteAtomic(storagePath, damaged);
        sender.reset();
        Start();
        EXPECT_TRUE(sender->persistedEvents().empty());
    }
    EXPECT_TRUE(log.ContainsError("are damaged"));

    // A folder where the file should be: every write fails.
    sender.reset();
    File::Delete(storagePath);
    // A folder with something in it cannot be replaced by a file, so every save to this path
    // fails.
    std::filesystem::create_directories(storagePath + "/blocked");
    Start();
    network.Set(false);
    // The failure to store is logged and must not reach the caller, who has only reported an
    // event.
    EXPECT_NO_THROW(sender->SendEvent("t", "kept"));
    EXPECT_EQ(sender->persistedEvents().size(), 1u);
    EXPECT_TRUE(log.ContainsError("they stay in memory"));

    // A file that cannot be read says nothing of its events: it is neither set aside nor replaced.
    sender.reset();
    std::filesystem::remove_all(storagePath);
    std::filesystem::create_symlink("/proc/self/mem", storagePath);  // an I/O error, even for root
    // Counts the entries of the data folder; the `{}` is the end iterator. A set-aside copy under
    // any name would raise the number.
    auto files = [&] {
        const auto folder = std::filesystem::path(storagePath).parent_path();
        return std::distance(std::filesystem::directory_iterator(folder), {});
    };
    const auto before = files();
    Start();
    sender->SendEvent("t", "in memory");
    EXPECT_TRUE(log.ContainsError("leaving the file as it is"));
    EXPECT_EQ(sender->persistedEvents().size(), 1u);
    // An atomic write would have put a regular file in place of the link, so the link shows that
    // no replacement took place.
    EXPECT_TRUE(std::filesystem::is_symlink(storagePath));
    EXPECT_EQ(files(), before) << "nothing set aside";
}

// The file is read on a worker from Initialize on: an event stored at once joins what the file
// held instead of being written over it.
TEST_F(EventKitTest, AnEventStoredRightAfterTheStartJoinsTheEventsTheFileHeld) {
    Start();
    network.Set(false);
    sender->SendEvent("t", "first run 1");
    sender->SendEvent("t", "first run 2");
    sender.reset();
    // Makes sure that the first run left two events, so the second start really has something to
    // lose.
    ASSERT_EQ(EventStorage(storagePath).GetSavedEvents().size(), 2u);

    Start();
    // No frame runs between the start and this call, so the event can meet a read that has not
    // finished. Saving only what is in memory would lose the first run.
    sender->SendEvent("t", "second run");
    std::vector<std::string> stored;
    for (const Event& e : EventStorage(storagePath).GetSavedEvents())
        stored.push_back(std::get<SharedText>(*e.Find("value")).str());
    // The events from the file come before the new one, so age still decides which go first when
    // the file is full.
    EXPECT_EQ(stored, (std::vector<std::string>{"first run 1", "first run 2", "second run"}));
    EXPECT_EQ(sender->persistedEvents().size(), 3u);
}

TEST_F(EventKitTest, ABatchThatGetsNoAnswerOrA5xxIsStoredAgainWhileA4xxIsDropped) {
    struct Case {
        const char* name;
        RouteFaults faults;
        bool kept;
    };
    // A cut-off 200 answer counts as no answer and is kept. The delay of 40 s is longer than both
    // the 15 s for a try and the 30 s in all, so that case ends as a time-out.
    const Case cases[] = {
        {"dropped connection", {.dropConnection = true}, true},
        {"truncated answer", {.truncateBody = true}, true},
        {"server error", {.status = 503}, true},
        {"time-out", {.delaySeconds = 40}, true},
        {"refused", {.status = 400}, false},
    };
    for (const auto& c : cases) {
        // Without this the batch kept by the previous case would be counted in the next one.
        File::Delete(storagePath);
        sender.reset();
        server.ClearRequests();
        // The padding gives the truncated case a body long enough to be cut.
        server.Route("POST", "/ev",
                     {200, "{\"ok\":true,\"padding\":\"0123456789\"}", "application/json", {}});
        server.SetFaults("POST", "/ev", c.faults);
        Start();
        sender->SendEvent("t", c.name);
        Frames(20, 0.1);
        // Frames of a whole second take the post past its time limit in a few steps, while the 20
        // s bound the real wait.
        ASSERT_TRUE(PumpUntil([&] { return sender->postsInFlight() == 0; }, 20.0, 1.0)) << c.name;
        // Memory and file are both checked, because a batch kept in only one of them would be lost
        // or sent again after a restart.
        EXPECT_EQ(sender->persistedEvents().size(), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(EventStorage(storagePath).GetSavedEvents().size(), c.kept ? 1u : 0u) << c.name;
        server.ClearFaults();
    }
    // A dropped batch is the one loss here, so it has to leave a trace in the log.
    EXPECT_TRUE(log.ContainsError("refused a batch"));
}

// A batch stays in the file while it travels, so a quit then loses nothing; a batch the back end
// stored but whose answer was lost goes again, and the back end keeps one copy of each event.
TEST_F(EventKitTest, EventsStayStoredUntilTheBackEndHasTakenThemAndArriveThereOnce) {
    backend::Backend events(
        backend::BackendOptions{folders.root().string() + "/backend", 0, {appToken}, true});
    const std::string url = events.BaseUrl() + "/ev";
    auto& received = events.server();
    // The faults are switched on the back end's own server, so its answers can be delayed or cut
    // between two runs of the sender.
    platform::http::testing::RouteFaultSwitch faults(received);
    // Stored by an older version, without an id.
    EventStorage(storagePath)
        .SaveEvents({Event({{"event_type", std::string("t")},
                            {"value", std::string("legacy")},
                            {"installation_id", std::string("i")},
                            {"local_ts_millis", std::int64_t{1}},
                            {"online", false},
                            {"vendor_id", std::string("v")},
                            {"apps_flyer_id", std::string()},
                            {"os_version", std::string("14")}})});
    // Opens the file afresh at each call, so it also works while no sender exists.
    auto stored = [&] { return EventStorage(storagePath).GetSavedEvents().size(); };
    // The count covers every post since the back end started, so the callers pass 2 and 3 for the
    // later runs.
    auto waitPosts = [&](std::size_t n) {
        return PumpUntil([&] { return received.RequestCount("/ev") >= n && sender->postsInFlight() == 0; },
                         20.0, 0.1);
    };

    // Longer than the post may last, so no answer can arrive before the sender is destroyed below.
    faults.SetFaults("POST", "/ev", {.delaySeconds = 60});
    Start(url);
    sender->SendEvent("t", "online");
    Frames(20, 0.1);
    ASSERT_TRUE(PumpUntil([&] { return received.RequestCount("/ev") == 1; }, 20.0));
    // The one event is "legacy"; "online" is on its way and not yet in the file.
    EXPECT_EQ(stored(), 1u) << "a stored event stays stored while it travels";
    sender.reset();  // quit while the answer is awaited
    // Destroying the sender has added the travelling "online" to the file, next to "legacy".
    EXPECT_EQ(stored(), 2u);

    faults.SetFaults("POST", "/ev", {.truncateBody = true});  // stored there, answer lost
    Start(url);
    sender->SendEvent("t", "after");
    Frames(20, 0.1);
    ASSERT_TRUE(waitPosts(2));
    // The three are "legacy", "online" and "after": the back end has them, but the sender cannot
    // know it and must keep them.
    EXPECT_EQ(stored(), 3u);

    faults.ClearFaults();
    sender->SendEvent("t", "waiting");
    // No frame has run since "waiting" was sent, so it was never posted and reaches the next run
    // only through the file.
    sender.reset();  // quit during the debounce
    Start(url);
    sender->SendEvent("t", "last");
    Frames(20, 0.1);
    ASSERT_TRUE(waitPosts(3));
    // The third post carried everything still stored, and its whole answer allows the file to be
    // emptied.
    EXPECT_EQ(stored(), 0u);
    // A multiset keeps equal values apart, so a row stored twice shows up as a difference.
    std::multiset<std::string> values;
    for (const auto& row : events.database().Query("SELECT value FROM events"))
        values.insert(backend::DbText(row[0]));
    // "legacy" went out in both the second and the third post and began without an id, yet there
    // is one row: it must have carried the same id each time.
    EXPECT_EQ(values, (std::multiset<std::string>{"legacy", "online", "after", "waiting", "last"}));
}

// The app killed at any moment of its posts: the offline file stays whole, and every event that
// was stored reaches the back end once in the end.
TEST_F(EventKitTest, AKillDuringPostsLeavesTheFileWholeAndEveryStoredEventArrivesOnce) {
    backend::Backend events(backend::BackendOptions{folders.root().string() + "/backend", 0, {appToken}});
    const std::string url = events.BaseUrl() + "/ev";
    // A fixed seed gives the same series of kill delays at each run, though the moment they hit
    // still depends on the machine.
    std::mt19937 random(2026);
    std::multiset<std::string> stored;
    for (int round = 0; round < 20; ++round) {
        // The pipe is how the child tells which events are stored; what it reported stays readable
        // after the kill.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child only writes. With its read end closed, a write after the parent has gone
            // fails instead of filling the pipe.
            close(pipeFds[0]);
            // As the app at its start (a forked child draws the same temporary names as the last).
            File::RemoveWriteLeftovers(folders.data());
            Start(url);
            for (int i = 0;; ++i) {
                const std::string value = "r" + std::to_string(round) + "_" + std::to_string(i);
                // Offline, so that SendEvent writes the file itself. The value is reported only
                // after it returns, so every reported event must be in the file; one stored but
                // not yet reported is simply not counted.
                network.Set(false);
                sender->SendEvent("t", value);  // in the file once it returns
                const std::string line = value + "\n";
                // _exit leaves at once, without running the test framework's clean-up a second
                // time in the child.
                if (write(pipeFds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                    _exit(1);
                // The online event takes the stored one along in its batch, so posts and saves are
                // under way when the kill comes.
                network.Set(true);
                sender->SendEvent("t", "online_" + value);
                Frames(20, 0.1);
                PumpUntil([&] { return sender->postsInFlight() == 0; }, 5.0, 0.001);
            }
        }
        // As long as the parent held this end open, the read loop below would never see the end of
        // the pipe.
        close(pipeFds[1]);
        char byte = 0;
        // Blocks until the child has reported its first event, so each round stores at least one
        // and the kill never comes before that.
        ASSERT_EQ(read(pipeFds[0], &byte, 1), 1);
        std::string reported(1, byte);
        // Up to 200 ms, so that the kills fall at different points of storing, waiting and
        // posting.
        usleep(std::uniform_int_distribution<int>(0, 200000)(random));
        // SIGKILL cannot be caught: no destructor runs and the sender gets no chance to save what
        // it holds.
        kill(child, SIGKILL);
        char buffer[4096];
        // Collects what the child wrote before it died; read returns 0 once the last write end is
        // closed.
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) reported.append(buffer, n);
        close(pipeFds[0]);
        int status = 0;
        // Waits until the child is really gone, so that it no longer writes the file when the next
        // round starts on it.
        waitpid(child, &status, 0);
        std::istringstream lines(reported);
        for (std::string line; std::getline(lines, line);) stored.insert(line);
        // The next start sets an unreadable file aside under this name, so its absence shows that
        // the earlier kills left no half-written one.
        ASSERT_FALSE(File::Exists(storagePath + ".damaged")) << "round " << round;
    }
    // Twenty rounds give twenty events at the least; more than that shows that some kills came
    // after the first event had been dealt with.
    ASSERT_GT(stored.size(), 20u);

    Start(url);
    // One more online event is needed, since stored events leave only behind one.
    sender->SendEvent("t", "last");
    Frames(20, 0.1);
    ASSERT_TRUE(PumpUntil([&] { return sender->postsInFlight() == 0 && sender->persistedEvents().empty(); }));
    std::multiset<std::string> received;
    for (const auto& row : events.database().Query("SELECT value FROM events"))
        received.insert(backend::DbText(row[0]));
    // Covers the "online_" events too: a kill may lose them, as they were not stored first, but
    // they must not arrive twice.
    for (const std::string& value : received) EXPECT_EQ(received.count(value), 1u) << value;
    // A count of 0 would be a stored event lost, 2 one that was sent again and not recognised.
    for (const std::string& value : stored) EXPECT_EQ(received.count(value), 1u) << value;
}

TEST_F(EventKitTest, PendingEventsMoveIntoTheFileWhenTheNetworkGoesDuringTheDebounce) {
    Start();
    sender->SendEvent("t", "a");
    sender->SendEvent("t", "b");
    network.Set(false);
    // The debounce runs out while the network is off, so the two events must change place instead
    // of being posted.
    Frames(20, 0.1);
    EXPECT_EQ(server.RequestCount("/ev"), 0u);
    EXPECT_TRUE(sender->pendingEvents().empty());
    EXPECT_EQ(EventStorage(storagePath).GetSavedEvents().size(), 2u);
}

TEST_F(EventKitTest, ProgrammingErrorsThrowTheirTexts) {
    // Returns the text of the exception, or "no throw", so a call that wrongly succeeds fails the
    // comparison with a clear message.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no throw");
    };
    // Never initialised, which is what the first two cases need.
    EventSender early(host, &device);
    // Every event already has this column, so the interceptor's Put has to collide with it.
    FixedColumn duplicate("installation_id");
    Configs noKey, noValue, twice;
    noKey.maps = {{{"value", "v"}}};
    noValue.maps = {{{"key", "k"}}};
    // The empty map in the middle must be passed over: the expected error is the repeated key, not
    // a missing one.
    twice.maps = {{{"key", "k"}, {"value", "1"}}, {}, {{"key", "k"}, {"value", "2"}}};
    ConfigEventInterceptor a, b, c;
    a.AddConfigProvider(&noKey);
    b.AddConfigProvider(&noValue);
    c.AddConfigProvider(&twice);
    Start();
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { early.SendEvent("t", "v"); },
         "Game Event Sender is not yet initialized, please call `initialize()` before any other call"},
        {[&] { early.AddInterceptor(&duplicate); },
         "Game Event Sender is not yet initialized, please call `initialize()` before any other call"},
        {[&] { sender->Initialize(ids.get(), false, true, "k", "u", "x", "", storagePath); },
         "Initialize can't be called twice"},
        {[&] { a.GetConfigs(); }, "Config should contains \"key\". {\"value\" : \"v\"}"},
        {[&] { b.GetConfigs(); }, "Config should contains \"value\". {\"key\" : \"k\"}"},
        {[&] { c.GetConfigs(); }, "Config with key k duplicated"},
        {[&] {
             // Adding the interceptor is accepted and the throw comes with the event. The case
             // stands last because the interceptor stays on the sender and would spoil every later
             // event.
             sender->AddInterceptor(&duplicate);
             sender->SendEvent("t", "v");
         },
         "Key already put: installation_id"},
    };
    for (const auto& [call, text] : cases) EXPECT_EQ(message(call), text);
    EXPECT_EQ(message([&] {
                  // Initialize works once for each sender, so the empty key needs a sender of its
                  // own.
                  EventSender keyless(host, &device);
                  keyless.Initialize(ids.get(), false, true, "", "u", "x", "", storagePath);
              }),
              "The attribution dev key is missing from the attribution settings");
}

// Every event carries the configs: providers that tell their version are asked for their maps
// only when it changed, others every time, and a wrong answer throws at every event.
TEST_F(EventKitTest, TheConfigsColumnAsksAVersionedProviderOnlyWhenItsVersionChanged) {
    VersionedConfigs versioned;
    versioned.maps = {{{"key", "a"}, {"value", "1"}}};
    ConfigEventInterceptor column;
    column.AddConfigProvider(&versioned);
    // Three calls give the same text, but the provider hands out its maps for the first alone.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(column.GetConfigs(), R"([{"key":"a","value":"1"}])");
    EXPECT_EQ(versioned.asked, 1);
    versioned.maps = {{{"key", "a"}, {"value", "2"}}};
    ++versioned.version;
    EXPECT_EQ(column.GetConfigs(), R"([{"key":"a","value":"2"}])");
    EXPECT_EQ(versioned.asked, 2);

    Configs plain;
    plain.maps = {{{"key", "b"}, {"value", "x"}}};
    column.AddConfigProvider(&plain);
    EXPECT_EQ(column.GetConfigs(), R"([{"key":"a","value":"2"},{"key":"b","value":"x"}])");
    plain.maps = {{{"key", "b"}, {"value", "y"}}};
    EXPECT_EQ(column.GetConfigs(), R"([{"key":"a","value":"2"},{"key":"b","value":"y"}])");
    // Two more than before, although the version stayed the same: a provider without a version in
    // the column makes each call build it anew from all providers.
    EXPECT_EQ(versioned.asked, 4);

    VersionedConfigs wrong;
    wrong.maps = {{{"value", "v"}}};
    ConfigEventInterceptor refused;
    refused.AddConfigProvider(&wrong);
    // The second call must throw as well: a failed build may not be remembered under the version
    // as if it were an answer.
    for (int i = 0; i < 2; ++i) EXPECT_THROW(refused.GetConfigs(), engine::Exception);
}

TEST_F(EventKitTest, InitialisationStartsAttributionAndSendsTheAdvertisingIdOnce) {
    // Takes back the fixture's neverAnswer, so the advertising id does arrive in this test.
    platform::sdk::AdvertisingId::Shared().Configure({});
    sender = std::make_unique<EventSender>(host, &device);
    sender->Initialize(ids.get(), false, false, "dev-key", server.Url("/ev"), appToken, "", storagePath);
    auto calls = platform::sdk::Attribution::Shared().Calls();
    // The list is compared whole, so the order counts: the customer id has to be set before the
    // SDK starts.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetIsDebug false", "SetHost  appsflyersdk.cn", "InitSdk ",
                                               "SetCustomerUserId " + ids->GetInstallationId(), "StartSdk"}));
    // The test sends no event itself; the one that appears comes from the answer to the request
    // for the advertising id.
    ASSERT_TRUE(PumpUntil([&] { return !sender->pendingEvents().empty(); }));
    EXPECT_EQ(std::get<SharedText>(*sender->pendingEvents()[0].Find("value")),
              platform::sdk::AdvertisingId::Identifier);
    AdvertisingIdUtils::GetAsyncAdvertisingId(nullptr);
    Frames(3);
    // Initialisation has already asked, so the second request must not reach the SDK again.
    EXPECT_EQ(platform::sdk::AdvertisingId::Shared().Calls().size(), 1u);
    EXPECT_TRUE(log.Contains("Game Event Sender URL: " + server.Url("/ev")));

    int called = 0;
    sender->EnableTrackingTransparency(true, [&](AppTrackingTransparency::AuthorizationStatus s) {
        EXPECT_EQ(s, AppTrackingTransparency::AuthorizationStatus::NOT_DETERMINED);
        ++called;
    });
    // No frame has run, so the callback must have been called before EnableTrackingTransparency
    // returned.
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(log.Contains("ATT is currently only supported on iOs"));
}

TEST_F(EventKitTest, ThePingLeavesAtOnceThenTenSecondsAfterEachAnswerWithItsHeaders) {
    server.Route("POST", "/ping", {200, "", "text/plain", {}});
    Sessions::SessionPingerImpl pinger(host, "iid-1", server.Url("/ping"), "stompwell",
                                       Orvix::Kit::BaseKit::Devices::DeviceTarget::Android, 10);
    const std::vector<platform::http::WebRequest::Header> headers = {
        {"X-Installation-Id", "iid-1"},
        {"X-Server-App-Key", "stompwell"},
        {"X-Device-Type", "android"},
        {"X-App-Version", engine::Application::version()},
        {"X-Sdk-Version", "orvixengine-1.00.00"}};
    // CreatePing only builds the request, so the headers can be read without sending one.
    EXPECT_EQ(pinger.CreatePing()->requestHeaders(), headers);
    EXPECT_FALSE(pinger.CreatePing()->rawBody().has_value());

    pinger.StartPing();
    // The second start must replace the first loop; two loops would show as extra pings in the
    // counts below.
    pinger.StartPing();
    // Each start's ping leaves at once; the first loop stopped with its request, so only the
    // restart's answer is waited for.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/ping") >= 1; }, 10.0, 0.001));
    PumpFor(0.3);  // the answer comes in: the 10 s start now (0.3 s of frames at most)
    EXPECT_GE(server.RequestCount("/ping"), 1u);
    // The first start's request may or may not have reached the server before it was stopped, so
    // one or two are both right.
    EXPECT_LE(server.RequestCount("/ping"), 2u);
    server.ClearRequests();
    // Nine seconds stay below the delay of ten, so a ping here would mean that the wait is too
    // short or that a second loop runs.
    Frames(9, 1.0);
    EXPECT_EQ(server.RequestCount("/ping"), 0u);
    // Eleven seconds in all, just past the delay.
    Frames(2, 1.0);
    // Under load the first answer can come in a few frames late, and the next ping waits ten
    // seconds from it: pump whole frames, not milliseconds.
    ASSERT_TRUE(PumpUntil([&] { return server.RequestCount("/ping") >= 1; }, 10.0));
    Frames(5);
    // The new ping's own delay has only begun, so a second request would come from a loop left
    // over from the first start.
    EXPECT_EQ(server.RequestCount("/ping"), 1u);
    pinger.StopPing();

    // The constructor takes the unsupported target; the error comes when the device type header is
    // built.
    Sessions::SessionPingerImpl unsupported(host, "i", server.Url("/ping"), "stompwell",
                                            Orvix::Kit::BaseKit::Devices::DeviceTarget::NotSupported, 10);
    EXPECT_THROW(unsupported.CreatePing(), engine::ArgumentOutOfRangeException);
}

}  // namespace
