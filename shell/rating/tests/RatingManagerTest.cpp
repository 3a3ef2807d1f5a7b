/*
 * Tests when a prompt is allowed, what the manager counts and in which order, and how the device
 * and editor requests behave. The rule and ordering tests use fake counters and a recording
 * request that write to one shared journal. The device tests run the real routines against the
 * shared review service, so they advance frames with PumpUntil or Frames before checking a result.
 * That service and the process-wide counters outlive a single test and are reset around each one.
 */
#include "shell/rating/RatingManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/sdk/Sdks.h"
#include "shell/rating/testing/CountingStatistics.h"

namespace StompwellScripts::Rating {
namespace {

using Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager;
using ::Rating::LoadReviewState;
using ::Rating::RatingRequestAndroid;
using ::Rating::RatingRequestEditor;
using ::Rating::StatisticsImpl;

// Adds a journal to the counting fake, so a test can compare the order of counter calls with the
// request's own calls. Without a journal it only counts.
struct FakeStatistics final : ::Rating::testing::CountingStatistics {
    std::vector<std::string>* journal = nullptr;

    void IncrementNumRatingRequestDisplay() override {
        // The base call comes first so that the entry holds the new count: the first display
        // writes "shown 1".
        CountingStatistics::IncrementNumRatingRequestDisplay();
        if (journal) journal->push_back("shown " + std::to_string(shown));
    }
    void SetDidDisplayRatingRequestThisSession(bool v) override {
        CountingStatistics::SetDidDisplayRatingRequestThisSession(v);
        if (journal) journal->push_back(v ? "this run" : "not this run");
    }
};

// Writes into the caller's journal, which must outlive the request.
struct RecordingRequest final : ::Rating::RatingRequest {
    std::vector<std::string>* journal;
    explicit RecordingRequest(std::vector<std::string>* j) : journal(j) {}
    void RequestReview() override { journal->push_back("request"); }
    void DisplayReview() override { journal->push_back("display"); }
};

struct Host final : engine::Behaviour {};

// Reports the editor, which makes RatingManager choose the alert instead of the device's review
// flow.
struct EditorDevice final : FakeDeviceManager {
    bool IsEditor() const override { return true; }
};

TEST(RatingRulesTest, APromptIsAllowedOnlyWhenEveryRuleHolds) {
    struct Case {
        const char* name;
        bool shownThisRun;
        int accepted, shown, games, packs;
        bool allowed;
    };
    // Each row sits at the edge of one rule: one game is enough, but packs alone need two; three
    // earlier prompts still allow another, four do not; one acceptance ends the asking. In the
    // last row five games and five packs do not outweigh a prompt already shown in this run.
    const Case cases[] = {
        {"one game played", false, 0, 0, 1, 0, true},
        {"no game, one pack", false, 0, 0, 0, 1, false},
        {"no game, two packs", false, 0, 0, 0, 2, true},
        {"nothing played", false, 0, 0, 0, 0, false},
        {"shown three times this version", false, 0, 3, 1, 0, true},
        {"shown four times this version", false, 0, 4, 1, 0, false},
        {"accepted once this version", false, 1, 0, 1, 0, false},
        {"accepted count below zero", false, -1, 0, 1, 0, true},
        {"already shown in this run", true, 0, 0, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeStatistics stats;
        stats.shownThisSession = c.shownThisRun;
        stats.accepted = c.accepted;
        stats.shown = c.shown;
        stats.games = c.games;
        stats.packsLoaded = c.packs;
        EXPECT_EQ(RatingRules::ShouldDisplayRatingRequest(stats), c.allowed);
    }
}

class RatingManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override { platform::sdk::ResetAll(); }
    // The process-wide counters are static and would carry their loaded values into the next test
    // if they were not dropped here.
    void TearDown() override {
        platform::sdk::ResetAll();
        StatisticsImpl::ResetInstance();
    }

    // The game object owns the component; the tests hold a plain pointer that ends with the
    // object.
    Host* MakeHost() { return engine::GameObject::Create("rating host")->AddComponent<Host>(); }
    platform::sdk::InAppReview& review() { return platform::sdk::InAppReview::Shared(); }
    // Counts launches by prefix, because each such call is recorded with its token after the name.
    // A "RequestReviewFlow" entry adds 0.
    int Launches() const {
        int n = 0;
        for (const auto& call : platform::sdk::InAppReview::Shared().Calls())
            n += call.rfind("LaunchReviewFlow", 0) == 0;
        return n;
    }
};

TEST_F(RatingManagerTest, DisplayCountsThePromptBeforeShowingItAndRequestOnlyPrepares) {
    std::vector<std::string> journal;
    FakeStatistics stats;
    stats.journal = &journal;
    stats.games = 1;
    RatingManager manager(&stats, std::make_unique<RecordingRequest>(&journal));
    manager.RequestReview();
    EXPECT_EQ(journal, (std::vector<std::string>{"request"}));
    manager.DisplayReview();
    // The run flag and the count are set before the request is shown, so a display that fails or
    // is cut short has still been counted.
    EXPECT_EQ(journal, (std::vector<std::string>{"request", "this run", "shown 1", "display"}));
    // One game and one earlier prompt would still pass the other rules; it is the run flag that
    // refuses here.
    EXPECT_FALSE(RatingRules::ShouldDisplayRatingRequest(stats));

    // Over the real counters the shown count is saved at once.
    StatisticsImpl& real = StatisticsImpl::Instance();
    RatingManager onDisk(&real, std::make_unique<RecordingRequest>(&journal));
    onDisk.DisplayReview();
    EXPECT_TRUE(real.GetDidDisplayRatingRequestThisSession());
    // A new instance reads the count back from the file. The version passed does not matter, as
    // only counting a launch compares it.
    EXPECT_EQ(StatisticsImpl("any").GetNumRatingRequestDisplayForCurrentAppVersion(), 1);
}

TEST_F(RatingManagerTest, ConstructionChecksItsArgumentsAndPicksTheRequestByRuntime) {
    FakeStatistics stats;
    FakeDeviceManager device;
    EditorDevice editor;
    Host* host = MakeHost();
    EXPECT_THROW(RatingManager(nullptr, host, &device), engine::Exception);
    EXPECT_THROW(RatingManager(&stats, nullptr, &device), engine::Exception);
    EXPECT_THROW(RatingManager(&stats, host, nullptr), engine::Exception);
    EXPECT_THROW(RatingManager(&stats, std::unique_ptr<::Rating::RatingRequest>()), engine::Exception);

    // The manager is a temporary, so the request it returns exists only within this expression;
    // just the result of the cast is checked.
    EXPECT_NE(dynamic_cast<RatingRequestAndroid*>(&RatingManager(&stats, host, &device).ratingRequest()),
              nullptr);

    RatingManager inEditor(&stats, host, &editor);
    auto* desktop = dynamic_cast<RatingRequestEditor*>(&inEditor.ratingRequest());
    ASSERT_NE(desktop, nullptr);
    inEditor.RequestReview();
    // Preparing does nothing in the editor, so no alert exists until the display.
    EXPECT_EQ(desktop->dialog(), nullptr);
    inEditor.DisplayReview();
    ASSERT_NE(desktop->dialog(), nullptr);
    EXPECT_TRUE(desktop->dialog()->IsShowing());
    EXPECT_EQ(desktop->dialog()->title(), "Rating");
    EXPECT_EQ(desktop->dialog()->message(), "Native rating popup should be display on device ;).");
    ASSERT_EQ(desktop->dialog()->actions().size(), 1u);
    EXPECT_EQ(desktop->dialog()->actions()[0].label, "OK");
    EXPECT_TRUE(desktop->dialog()->PressButton(0));
    EXPECT_FALSE(desktop->dialog()->IsShowing());
    // A prompt shown in the editor is counted like one on a device, yet the review service is not
    // called.
    EXPECT_EQ(stats.shown, 1);
    EXPECT_TRUE(review().Calls().empty());
}

TEST_F(RatingManagerTest, APreparedReviewIsLaunchedOnceAndTheRequestGoesBackToNotSet) {
    RatingRequestAndroid request(MakeHost());
    request.RequestReview();
    ASSERT_TRUE(PumpUntil([&] { return request.reviewReady() != LoadReviewState::notSet; }));
    ASSERT_EQ(request.reviewReady(), LoadReviewState::success);
    ASSERT_TRUE(request.playReviewInfo().has_value());
    // Copied now, since the request drops its info once the flow has closed.
    const auto token = request.playReviewInfo()->token;

    // The user keeps the flow open for a while.
    review().Configure({0.0, false, true});
    request.DisplayReview();
    ASSERT_TRUE(PumpUntil([&] { return Launches() == 1; }));
    EXPECT_TRUE(review().WasAsked("LaunchReviewFlow " + std::to_string(token)));
    Frames(5);
    // While the flow is open the state stays `success`; only its closing brings back `notSet`.
    EXPECT_TRUE(request.IsLaunchingFlow());
    EXPECT_EQ(request.reviewReady(), LoadReviewState::success);

    // A flow that closes: the request forgets its info.
    review().Configure({});
    RatingRequestAndroid second(MakeHost());
    second.RequestReview();
    // Called before the preparation has ended: the display routine waits for it frame by frame.
    second.DisplayReview();
    // Both conditions are needed, because no flow is open before the launch either. The 2 includes
    // the first request's launch.
    ASSERT_TRUE(PumpUntil([&] { return Launches() == 2 && !second.IsLaunchingFlow(); }));
    EXPECT_EQ(second.reviewReady(), LoadReviewState::notSet);
    EXPECT_FALSE(second.playReviewInfo().has_value());
    // Further frames must not launch again: one display launches one flow.
    Frames(3);
    EXPECT_EQ(Launches(), 2);
}

TEST_F(RatingManagerTest, ADisplayWithoutPreparationWaitsForOne) {
    RatingRequestAndroid request(MakeHost());
    request.DisplayReview();
    Frames(30);
    EXPECT_TRUE(review().Calls().empty());
    request.RequestReview();
    // `notSet` is also the starting state, so the launch count is what shows that the flow has
    // run.
    ASSERT_TRUE(
        PumpUntil([&] { return Launches() == 1 && request.reviewReady() == LoadReviewState::notSet; }));
    EXPECT_EQ(review().Calls().front(), "RequestReviewFlow");
}

TEST_F(RatingManagerTest, AFailedPreparationShowsNothingYetThePromptCounts) {
    // Makes the preparation fail, so the request ends in `error`.
    review().Configure({0.0, true, false});
    FakeStatistics stats;
    FakeDeviceManager device;
    RatingManager manager(&stats, MakeHost(), &device);
    auto& request = dynamic_cast<RatingRequestAndroid&>(manager.ratingRequest());
    manager.RequestReview();
    ASSERT_TRUE(PumpUntil([&] { return request.reviewReady() == LoadReviewState::error; }));
    manager.DisplayReview();
    Frames(10);
    // The manager counts the prompt without asking whether the preparation succeeded: nothing is
    // launched, but `shown` is 1 and the run flag is set.
    EXPECT_EQ(Launches(), 0);
    EXPECT_EQ(stats.shown, 1);
    EXPECT_TRUE(stats.shownThisSession);
    EXPECT_EQ(request.reviewReady(), LoadReviewState::error);
    EXPECT_TRUE(log.Contains("could not prepare a review flow"));

    // The next preparation that succeeds clears the error.
    review().Configure({});
    manager.RequestReview();
    ASSERT_TRUE(PumpUntil([&] { return request.reviewReady() == LoadReviewState::success; }));
}

TEST_F(RatingManagerTest, ARequestDestroyedWhileWaitingStopsItsRoutines) {
    Host* host = MakeHost();
    review().Configure({0.0, false, true});
    {
        RatingRequestAndroid request(host);
        request.RequestReview();
        request.DisplayReview();
        // The preparation and the waiting display are separate routines on the same host. Leaving
        // the block destroys the request, which must stop both, or they would go on using a
        // destroyed object.
        EXPECT_EQ(host->RunningRoutineCount(), 2u);
    }
    Frames(3);
    EXPECT_EQ(host->RunningRoutineCount(), 0u);

    // A host destroyed before the call: logged, nothing asked.
    RatingRequestAndroid orphan(host);
    engine::GameObject::Destroy(&host->gameObject());
    Frame();
    // Clears the calls recorded so far, so the empty list below speaks for the orphan alone.
    review().Reset();
    orphan.RequestReview();
    EXPECT_TRUE(review().Calls().empty());
    EXPECT_TRUE(log.ContainsError("host is gone"));
}

}  // namespace
}  // namespace StompwellScripts::Rating
