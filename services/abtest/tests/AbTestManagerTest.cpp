/*
 * Runs the manager against a local back end that serves the answers from a JSON file, and checks
 * flags, stored answers and the event column. Serve writes the answers and starts the server;
 * Resolve builds a new manager and pumps frames until it has finished. Answers live in a storage
 * file that outlasts a manager, so tests delete it when they need a new request and keep it when
 * they check later launches. The sink collects the interceptors, through which Column shows what
 * an event would carry.
 */
#include "services/abtest/AbTestManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/http/NetworkReachability.h"
#include "platform/sdk/Sdks.h"

namespace {

using namespace StompwellScripts;
using ABTest::AbTestManager;
using engine::io::File;

struct Screens : DynamicScreens::DynamicScreenHelper {
    // True makes the manager ask the back end, false makes it use only what is stored.
    bool onboardingDue = true;
    bool IsReady() const override { return true; }
    bool CustomViewExists(const std::string&) const override { return false; }
    bool ShouldDisplayOnBoarding() const override { return onboardingDue; }
};

// Keeps the interceptors the manager adds.
struct InterceptorSink final : Orvix::Kit::EventKit::EventSender {
    InterceptorSink() : EventSender(nullptr, nullptr) {}
    std::vector<Orvix::Kit::EventKit::EventInterceptor*> interceptors;
    void AddInterceptor(Orvix::Kit::EventKit::EventInterceptor* i) override { interceptors.push_back(i); }
    // The column the interceptors put on an event.
    std::string Column(const std::string& name) {
        Orvix::Kit::EventKit::Event::Builder builder("t", "v");
        for (auto* i : interceptors) i->Intercept(builder);
        const auto event = std::move(builder).Build();
        const auto* value = event.Find(name);
        // "absent" tells a missing column apart from one that is there but holds the empty list
        // "[]".
        return value ? std::get<Orvix::Kit::EventKit::SharedText>(*value).str() : "absent";
    }
};

class AbTestManagerTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};
    std::string data = folders.root().string() + "/backend";
    std::unique_ptr<backend::Backend> server;
    Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour* executor = nullptr;
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    InterceptorSink sink;
    Event::EventManagerImpl events{&sink};
    Screens screens;

    void SetUp() override {
        platform::sdk::ResetAll();
        executor = engine::GameObject::Create("executor")
                       ->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
    }
    void Serve(const std::string& abtests) {
        File::WriteAtomic(data + "/abtest.json", abtests);
        server = std::make_unique<backend::Backend>(backend::BackendOptions{data, 0, {}});
    }
    // Resolves with a fresh manager and returns how often onFinished was called.
    int Resolve(std::unique_ptr<AbTestManager>& manager, const std::string& url) {
        // Each new manager adds its interceptor to the sink, while the replaced manager's
        // interceptor is destroyed with it. Only the last entry may be used afterwards, which is
        // why tests erase the others before they call Column.
        manager =
            std::make_unique<AbTestManager>(executor, &device, &events, &screens, url, "token", "iid", 15);
        int finished = 0;
        manager->ResolveAbTests([&] { ++finished; });
        // If the time runs out, the count stays 0 and the caller's comparison with 1 fails.
        PumpUntil([&] { return finished > 0; }, 20.0);
        // Further frames give a wrong second call of onFinished the chance to show up in the
        // count.
        Frames(3);
        return finished;
    }
};

TEST_F(AbTestManagerTest, VariationsSetTheFlagsAndAreStoredForLaterLaunches) {
    struct Case {
        const char* lesson;
        bool inter, ftue;
        const char* label;
    };
    // Control must stay last: its answer is the one left in storage for the later launch checked
    // after the loop. It also expects the label's initial text, since control sets none.
    const Case cases[] = {
        {"new_ads_lessons", true, false, "new_ads_lessons"},
        {"previews_ftue", false, true, "previews_ftue"},
        {"new_ads_and_preview", true, true, "new_ads_and_preview"},
        {"control", false, false, "not_set_yet"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folders.root() / "backend");
        Serve(std::string(R"({"amplitude_event_001": "event_amplitude_on", "lesson_optimization_003": ")") +
              c.lesson + "\"}");
        std::unique_ptr<AbTestManager> manager;
        screens.onboardingDue = true;
        // A new resolution asks again: forget what the previous case stored.
        std::filesystem::remove(Orvix::Kit::AbtestKit::AbTestStorageFile::AbTestStorageDataPath() + "_v2");
        ASSERT_EQ(Resolve(manager, server->BaseUrl() + "/v1"), 1) << c.lesson;
        EXPECT_TRUE(manager->AmplitudeTracking()) << c.lesson;
        EXPECT_EQ(manager->InterstitialBeforeResult(), c.inter) << c.lesson;
        EXPECT_EQ(manager->NewFtue(), c.ftue) << c.lesson;
        EXPECT_EQ(manager->LessonOptiEvent(), c.label) << c.lesson;
    }
    // Once the onboarding was shown the stored answers serve, with the back end gone.
    server.reset();
    screens.onboardingDue = false;
    std::unique_ptr<AbTestManager> later;
    // Nothing needs to listen at this address. The answers come from the file that the last case
    // left: tracking on and lesson control.
    ASSERT_EQ(Resolve(later, "http://127.0.0.1:1/v1"), 1);
    EXPECT_TRUE(later->AmplitudeTracking());
    // Every event carries the back end's answers.
    sink.interceptors.erase(sink.interceptors.begin(), sink.interceptors.end() - 1);
    // In the storage's order, which is the order the two answers came in.
    auto column = nlohmann::json::parse(sink.Column("abtests"));
    ASSERT_EQ(column.size(), 2u);
    // The two requests run side by side and either may be stored first, so the pair is put into a
    // fixed order before it is compared.
    if (column[0]["abtest_key"] != "amplitude_event_001") std::swap(column[0], column[1]);
    // "control" is listed too, because it came from the back end; only local defaults are left
    // out.
    EXPECT_EQ(column, nlohmann::json::parse(
                          R"([{"abtest_key":"amplitude_event_001","variation":"event_amplitude_on"},)"
                          R"({"abtest_key":"lesson_optimization_003","variation":"control"}])"));
}

TEST_F(AbTestManagerTest, AFailedOrUnknownAnswerStillFinishesAsControl) {
    std::unique_ptr<AbTestManager> manager;
    ASSERT_EQ(Resolve(manager, "http://127.0.0.1:1/v1"), 1) << "an unreachable back end still calls back";
    EXPECT_FALSE(manager->AmplitudeTracking());
    EXPECT_FALSE(manager->NewFtue());
    // Local defaults are not the back end's: the column is there, empty.
    sink.interceptors.erase(sink.interceptors.begin(), sink.interceptors.end() - 1);
    EXPECT_EQ(sink.Column("abtests"), "[]");

    // Deleted so that nothing from the failed attempt can answer in place of the new back end.
    std::filesystem::remove(Orvix::Kit::AbtestKit::AbTestStorageFile::AbTestStorageDataPath() + "_v2");
    Serve(R"({"amplitude_event_001": "bogus", "lesson_optimization_003": "control"})");
    ASSERT_EQ(Resolve(manager, server->BaseUrl() + "/v1"), 1);
    EXPECT_FALSE(manager->AmplitudeTracking());
    // The two spaces belong to the manager's message, and the text must match exactly.
    EXPECT_TRUE(log.ContainsError("Amplitude tracking ab test  unknown variation bogus"));
    EXPECT_TRUE(platform::sdk::CrashReporting::Shared().WasAsked(
        "LogException Amplitude tracking ab test  unknown variation bogus"));
}

// An event built after an answer was stored, or dropped as unknown, carries the column as it now
// reads.
TEST_F(AbTestManagerTest, TheColumnFollowsEachAnswerStoredOrDropped) {
    std::filesystem::remove(Orvix::Kit::AbtestKit::AbTestStorageFile::AbTestStorageDataPath() + "_v2");
    Serve(R"({"amplitude_event_001": "bogus", "lesson_optimization_003": "previews_ftue"})");
    AbTestManager manager(executor, &device, &events, &screens, server->BaseUrl() + "/v1", "token", "iid",
                          15);
    // Reading the column here builds and keeps the text "[]". The check at the end can therefore
    // pass only if the answers make the interceptor build it again.
    EXPECT_EQ(sink.Column("abtests"), "[]");
    int finished = 0;
    manager.ResolveAbTests([&] { ++finished; });
    ASSERT_TRUE(PumpUntil([&] { return finished > 0; }, 20.0));
    // "bogus" was an answer from the back end as well, but the manager deleted it as unknown, so
    // only the lesson test remains.
    EXPECT_EQ(
        nlohmann::json::parse(sink.Column("abtests")),
        nlohmann::json::parse(R"([{"abtest_key":"lesson_optimization_003","variation":"previews_ftue"}])"));
}

}  // namespace
