#include "app/launch/LaunchScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/launch/PadSceneEntry.h"
#include "backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "foundation/files/OrvixFilesModule.h"
#include "platform/android/DeviceFacts.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"
#include "platform/sdk/Messaging.h"
#include "platform/sdk/Sdks.h"
#include "shell/i18n/FontsManager.h"

namespace {

using namespace StompwellScripts;
using ApplicationPackage::ApplicationConstants;
using ApplicationPackage::ApplicationGraph;
using Launch::LaunchLoader;
using Launch::PatchLoadingScreen;

class LaunchTest : public engine::testing::EngineTest {
protected:
    platform::http::ScopedReachability reachable{true};
    // Stays null unless a test runs a real local back end; the others point the app at a port with
    // nothing useful behind it.
    std::unique_ptr<backend::Backend> server;
    // Filled only when the launch scene's builder runs, some frames after StartApp. Tests wait for
    // ApplicationGraph::Initialized() before they use parts.screen, and use it only before the
    // hand-over, because the screen goes away with its scene.
    Launch::LaunchSceneParts parts;
    // Read when the graph asks for its device manager, not when StartApp is called, so a test must
    // change it before it pumps the first frames.
    Orvix::Kit::BaseKit::ScreenRatio ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9;

    void SetUp() override {
        platform::sdk::ResetAll();
        Launch::PadSceneEntry::Clear();
    }
    void TearDown() override {
        platform::sdk::ResetAll();
        Launch::PadSceneEntry::Clear();
        ApplicationConstants::UseConfig(std::nullopt);
    }

    // Points the development back end at the given port (a closed one when the back end is down).
    void UseBackend(int port) { ApplicationConstants::UseDevelopmentBackendPort(port); }

    // Only registers the scenes and queues the load; nothing is built until frames are pumped.
    // That gap lets a test still replace a scene's builder after this call.
    void StartApp() {
        auto& scenes = engine->scenes();
        scenes.RegisterScene(PatchLoadingScreen::LaunchSceneIndex, "Launch", [this](engine::Scene&) {
            parts = Launch::BuildLaunchScene([this](ApplicationGraph& graph) {
                graph.deviceManagerProvider = [this] {
                    auto device =
                        std::make_unique<Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager>();
                    device->ratio = ratio;
                    return device;
                };
            });
        });
        // An empty pad scene is enough for the hand-over to have something to load, and keeps the
        // real pad screen out of these tests.
        scenes.RegisterScene(PatchLoadingScreen::PadSceneIndex, "Pad", [](engine::Scene&) {});
        scenes.LoadSceneAsync(PatchLoadingScreen::LaunchSceneIndex);
    }

    // The counter is static and keeps growing across tests, so it is compared with a value taken
    // before the start instead of with zero. A larger frameSeconds makes game time pass in fewer
    // frames, which the deadline tests use.
    bool HandedOver(int before, double limit = 30.0, double frameSeconds = 1.0 / 60.0) {
        return PumpUntil([&] { return PatchLoadingScreen::HandOverCount() > before; }, limit, frameSeconds);
    }
    bool PadSceneOnly() {
        auto& scenes = engine->scenes();
        // The hand-over may be counted before the launch scene's unload has gone through, so two
        // more frames run before the scenes are looked up.
        Frames(2);
        return scenes.GetSceneByBuildIndex(PatchLoadingScreen::PadSceneIndex) != nullptr &&
               scenes.GetSceneByBuildIndex(PatchLoadingScreen::LaunchSceneIndex) == nullptr;
    }
};

TEST_F(LaunchTest, ReachesTheHandOverAgainstTheLocalBackEndWithEveryStepDone) {
    server = std::make_unique<backend::Backend>(
        backend::BackendOptions{std::string(ORVIX_GENERATED_DIR) + "/backend", 0, {}},
        folders.root().string() + "/backend.sqlite3");
    UseBackend(server->port());
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(HandedOver(before));
    // A hand-over alone does not prove that the steps were done, as the launch also hands over
    // when a deadline cuts them. The absence of both timeout errors tells the two apart.
    EXPECT_FALSE(log.ContainsError("did not end in time"));
    EXPECT_FALSE(log.ContainsError("did not answer in time"));
    EXPECT_TRUE(log.Contains("POST /remote-config -> 200"));
    EXPECT_TRUE(log.Contains("POST /v1 ->")) << "the A/B tests asked the back end";
    EXPECT_TRUE(ApplicationGraph::GetDynamicScreenHelper()->IsReady());
    EXPECT_TRUE(platform::sdk::AdMediation::Shared().IsInitialized());
    EXPECT_TRUE(platform::sdk::CrashReporting::Shared().WasAsked("CheckAndFixDependenciesAsync"));
    // The event travels to the server on its own time and may land after the hand-over, so frames
    // are pumped until its row appears. Exactly one row is expected: a duplicate would fail as
    // well.
    EXPECT_TRUE(PumpUntil([&] {
        return backend::DbInt(server->database().Query(
                   "SELECT count(*) FROM events WHERE event_type = 'application_start'")[0][0]) == 1;
    })) << "the application-start event reached the back end";
    EXPECT_TRUE(engine::io::PlayerPrefs::HasKey("ampl_1st_session_done")) << "the open-app event";
    // A first start: the app's own onboarding asks for consent and starts the push kit itself.
    EXPECT_TRUE(ApplicationGraph::IsCustomOnboarding());
    EXPECT_FALSE(log.Contains("App Tracking Transparency isn't desired")) << "no consent step";
    EXPECT_TRUE(PadSceneOnly());
    EXPECT_TRUE(ApplicationGraph::Initialized()) << "the root survives the launch scene";
}

TEST_F(LaunchTest, CompletesOnEmbeddedContentWithTheBackEndDown) {
    UseBackend(1);
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(HandedOver(before));
    EXPECT_TRUE(PadSceneOnly());
    EXPECT_FALSE(ApplicationGraph::GetAbTestManager()->AmplitudeTracking());
}

// The app runs the font check once the root is up: a device without the CJK font reports it
// once and the check is stored as done.
// Stands for the app's onboarding, made from the template the launch picks.
struct StandInOnboarding final : engine::Behaviour, Onboarding::IOnboardingManager {
    void Initialize(Orvix::Kit::DynamicView::ICustomView&) override {}
    void ShowFirstSlide() override {}
    void OnOnboardingFinished() override {}
};

TEST_F(LaunchTest, AFirstStartOnAFourByThreeScreenMakesTheTabletOnboardingUnderTheRoot) {
    // Both templates are registered so that a wrong choice would show up as the wrong object under
    // the root instead of as a missing template. The factory runs after the loop has ended, so it
    // copies the pointer; the string literals it points to live as long as the program.
    for (const char* name : {"CustomOnboarding", "CustomOnboardingTablet"})
        engine::Templates::Register(name, [name](engine::GameObject* parent) {
            engine::GameObject* object = engine::GameObject::Create(name, parent);
            object->AddComponent<StandInOnboarding>();
            return object;
        });
    ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    UseBackend(1);
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(HandedOver(before));
    ASSERT_TRUE(ApplicationGraph::IsCustomOnboarding());
    EXPECT_TRUE(PadSceneOnly());
    // It outlives the launch scene, under the composition root.
    engine::GameObject& root = ApplicationGraph::GetTransform();
    // PadSceneOnly has already seen the launch scene unloaded, so finding the object now proves
    // that it does not belong to that scene.
    EXPECT_NE(root.Find("CustomOnboardingTablet"), nullptr);
    EXPECT_EQ(root.Find("CustomOnboarding"), nullptr);
    EXPECT_FALSE(log.ContainsError("onboarding template"));
}

TEST_F(LaunchTest, TheFontCheckRunsOncePerInstallation) {
    // A font list with Roboto alone makes the CJK lookup fail whatever the machine running the
    // test has installed.
    platform::android::DeviceFacts::SetInstalledFonts(
        std::vector<std::string>{"/system/fonts/Roboto-Regular.ttf"});
    UseBackend(1);
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(HandedOver(before));
    platform::android::DeviceFacts::SetInstalledFonts(std::nullopt);
    EXPECT_TRUE(log.Contains("FontsManager - Could not find NotoCJK !"));
    // Counts Info lines naming the event, not mere presence, so that a second report would be
    // noticed.
    const auto sent = [&] {
        int count = 0;
        for (const std::string& line : log.Messages(engine::LogSeverity::Info))
            if (line.find("fonts_manager_font_not_found") != std::string::npos) ++count;
        return count;
    };
    EXPECT_EQ(sent(), 1);
    // The default of 0 makes a key that was never written fail the check too.
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt(i18n::FontsManager::SentEventKey, 0), 1);
}

TEST_F(LaunchTest, AStandInThatNeverAnswersIsCutAtItsDeadline) {
    UseBackend(1);
    platform::sdk::AdMediation::Shared().Configure({0.0, false, true});
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(PumpUntil([] { return ApplicationGraph::Initialized(); }));
    // 30 frames of 0.5 s are 15 s of game time, which must not reach the deadline. The wait below
    // then goes on in steps of 1 s until the deadline cuts the step.
    Frames(30, 0.5);
    EXPECT_EQ(PatchLoadingScreen::HandOverCount(), before) << "still within the deadline";
    ASSERT_TRUE(HandedOver(before, 30.0, 1.0));
    EXPECT_TRUE(log.ContainsError("the start-up steps did not end in time"));
    EXPECT_TRUE(PadSceneOnly());
    // The ads manager belongs to the graph and outlives the launch screen. As no answer ever came,
    // the screen's handler was still subscribed when the scene went; left in place, it would be
    // called on a destroyed object.
    EXPECT_EQ(ApplicationGraph::GetAdsManager()->OnInitializationComplete.Count(), 0u)
        << "the destroyed screen's handler is gone";
}

TEST_F(LaunchTest, ALateAccountBridgeHoldsTheStartEventsAndTheBarCountsSixSteps) {
    // A back end that holds the anonymous registration until it stops.
    platform::http::testing::HttpTestServer holding;
    holding.Route("POST", "/auth/user/anonymous/register", {200, "{}", "application/json", {}});
    // 600 s is far longer than the test waits, so the registration stays open until the server is
    // stopped below.
    holding.SetFaults("POST", "/auth/user/anonymous/register", {.delaySeconds = 600});
    UseBackend(holding.port());
    ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(PumpUntil([] { return ApplicationGraph::Initialized(); }));
    ASSERT_TRUE(PumpUntil([&] { return parts.screen->CompletedSteps() >= 4; }, 20.0));
    // Reaching four steps could be a passing moment; ten more frames give a fifth the chance to
    // appear wrongly before the exact count is checked.
    Frames(10);
    EXPECT_EQ(parts.screen->LoadingSteps(), 6.0f);
    EXPECT_EQ(parts.screen->CompletedSteps(), 4.0f) << "waiting for the account bridge";
    // The bar's target is completed steps over all steps: 4 / 6, about 0.667.
    EXPECT_FLOAT_EQ(parts.loader->TargetValue(), 4.0f / 6.0f);
    EXPECT_FALSE(log.Contains("Tracking Transparency"));
    EXPECT_EQ(parts.screen->_canvasScaler->referenceResolution().x, 2484.0f);
    EXPECT_EQ(parts.screen->_canvasScaler->referenceResolution().y, 3312.0f);
    // Stopping the server ends the held request, which releases the account step and lets the
    // launch go on to the hand-over.
    holding.Stop();
    ASSERT_TRUE(HandedOver(before));
}

TEST_F(LaunchTest, PastTheOnboardingTheLaunchAsksConsentThenStartsTheRemindersAndThePushKit) {
    UseBackend(1);
    // Must be stored before the start: it makes the launch skip the custom onboarding and take
    // over the consent and push steps itself.
    engine::io::PlayerPrefs::SetInt("DynamicView.hasDisplayedOnboarding", 1);
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(HandedOver(before));
    EXPECT_FALSE(ApplicationGraph::IsCustomOnboarding());
    EXPECT_TRUE(log.Contains("App Tracking Transparency isn't desired")) << "the launch's consent step";
    ASSERT_TRUE(ApplicationGraph::IsFirebaseAvailable());
    EXPECT_EQ(ApplicationGraph::GetLocalNotificationService()->Scheduled().size(), 7u)
        << "the daily reminders";
    EXPECT_TRUE(platform::sdk::Messaging::Shared().WasAsked("SubscribeMessageReceived")) << "the push kit";
}

TEST_F(LaunchTest, WithoutCrashReportingNeitherRemindersNorThePushKitStart) {
    UseBackend(1);
    // Past the onboarding: the launch asks for consent itself.
    engine::io::PlayerPrefs::SetInt("DynamicView.hasDisplayedOnboarding", 1);
    platform::sdk::CrashReporting::Shared().Configure({0.0, true, false});
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(HandedOver(before));
    EXPECT_FALSE(ApplicationGraph::IsFirebaseAvailable());
    EXPECT_TRUE(ApplicationGraph::GetLocalNotificationService()->Scheduled().empty());
    EXPECT_FALSE(platform::sdk::Messaging::Shared().WasAsked("SubscribeMessageReceived"))
        << "the push kit waits";
    EXPECT_TRUE(log.Contains("App Tracking Transparency isn't desired")) << "consent is still asked";
}

TEST_F(LaunchTest, AnAnswerAfterItsDeadlineAddsNoStepAndThePadLaunchRunsBeforeTheUnload) {
    UseBackend(1);
    platform::sdk::AdMediation::Shared().Configure({0.3, false, false});
    bool padLaunchStarted = false;
    bool release = false;
    // The routine stays suspended until the test sets release, which holds the launch between the
    // pad scene's own launch and the unload of the launch scene.
    Launch::PadSceneEntry::Register([] { return true; },
                                    [&]() -> engine::Routine {
                                        padLaunchStarted = true;
                                        auto released = [&release] { return release; };
                                        co_await engine::WaitUntil(released);
                                    });
    const int before = PatchLoadingScreen::HandOverCount();
    StartApp();
    ASSERT_TRUE(PumpUntil([] { return ApplicationGraph::Initialized(); }));
    // Game time runs far ahead of the SDK's real-time delay.
    Frames(35, 1.0);
    ASSERT_TRUE(padLaunchStarted);
    EXPECT_TRUE(log.ContainsError("the start-up steps did not end in time"));
    // The ads step has had no answer, yet all six count: the deadline itself completes the missing
    // one. The late answer must therefore not raise the count to seven.
    EXPECT_EQ(parts.screen->CompletedSteps(), 6.0f);
    ASSERT_TRUE(
        PumpUntil([&] { return log.Contains("the ads manager answered after its deadline"); }, 5.0, 0.0));
    EXPECT_EQ(parts.screen->CompletedSteps(), 6.0f) << "a late answer counts no second step";
    EXPECT_NE(engine->scenes().GetSceneByBuildIndex(PatchLoadingScreen::LaunchSceneIndex), nullptr)
        << "the launch scene stays until the pad scene's launch has ended";
    release = true;
    ASSERT_TRUE(HandedOver(before));
    EXPECT_TRUE(PadSceneOnly());
}

TEST_F(LaunchTest, ThePadSceneIsHandedOverAndDrawnAloneInTheFrameItIsBuilt) {
    UseBackend(1);
    // Zero means not yet run.
    std::uint64_t builtAt = 0, padLaunchAt = 0;
    // This routine ends without suspending, so the pad launch costs no frame and can share the one
    // in which the scene is built.
    Launch::PadSceneEntry::Register([] { return true; },
                                    [&]() -> engine::Routine {
                                        padLaunchAt = engine::Time::frameCount();
                                        co_return;
                                    });
    StartApp();
    auto& scenes = engine->scenes();
    // Replaces the empty builder StartApp registered for the same index, so it has to come after
    // StartApp and before frames are pumped.
    scenes.RegisterScene(PatchLoadingScreen::PadSceneIndex, "Pad",
                         [&](engine::Scene&) { builtAt = engine::Time::frameCount(); });
    std::optional<bool> launchSceneDrawn;  // at the render of the frame the pad scene was built in
    // The hosts run the launch's frames as soon as there is work for them, from its first frame
    // until the frame that draws the pad screen; after it they keep their pace.
    std::optional<bool> wakingAtTheFirstFrame, wakingWhenThePadScreenIsDrawn;
    // Runs at every render, but each optional is set once: the first at the very first render, the
    // other two at the first render after the pad scene was built.
    engine->AddHook(engine::FrameHook::Render, [&] {
        if (!wakingAtTheFirstFrame) wakingAtTheFirstFrame = engine->wakesForWork();
        if (builtAt != 0 && !launchSceneDrawn) {
            launchSceneDrawn = scenes.GetSceneByBuildIndex(PatchLoadingScreen::LaunchSceneIndex) != nullptr;
            wakingWhenThePadScreenIsDrawn = engine->wakesForWork();
        }
    });
    const int before = PatchLoadingScreen::HandOverCount();
    ASSERT_TRUE(HandedOver(before));
    // Two zeros would also be equal if neither had run; the next assertion rules that out, since
    // the hook samples only once builtAt is set.
    EXPECT_EQ(padLaunchAt, builtAt);
    ASSERT_TRUE(launchSceneDrawn.has_value());
    EXPECT_FALSE(*launchSceneDrawn);
    // An optional that was never set equals neither true nor false, so a hook that did not run
    // fails here.
    EXPECT_EQ(wakingAtTheFirstFrame, true);
    EXPECT_EQ(wakingWhenThePadScreenIsDrawn, false);
}

TEST(LaunchLoaderTest, TheBarClosesFivePercentOfTheGapAndSnapsWhenClose) {
    engine::Engine engine;
    LaunchLoader* loader = engine::GameObject::Create("bar")->AddComponent<LaunchLoader>();
    loader->SetLoadValue(1.0f);
    loader->Advance();
    EXPECT_FLOAT_EQ(loader->CurrentValue(), 0.05f);
    loader->Advance();
    // The second step takes 5% of what is left, not of the whole: 0.05 + 0.95 * 0.05 = 0.0975.
    EXPECT_FLOAT_EQ(loader->CurrentValue(), 0.05f + 0.95f * 0.05f);
    // Leaves a gap of 0.049, small enough to snap. A plain 5% step would move the bar by only
    // about 0.00245, and it would approach the target without landing on it.
    loader->SetLoadValue(loader->CurrentValue() + 0.049f);
    const float target = loader->TargetValue();
    loader->Advance();
    EXPECT_FLOAT_EQ(loader->CurrentValue(), target);
}

}  // namespace
