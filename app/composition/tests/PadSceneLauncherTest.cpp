// The pad scene's launch through its root: the first screen chosen, the loading screen, the
// consent request and the push-requested screens, with and without the onboarding.
#include "app/composition/PadSceneLauncher.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "app/composition/PadSceneGraph.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "pad/scene/tests/SceneFakes.h"

namespace StompwellScripts::PadScene {
namespace {

using namespace Sample::testing;
using Strings = std::vector<std::string>;

// Writes the custom screens it shows and the onboarding it runs into the screen journal.
class ScriptedScreensHelper final : public DynamicScreens::DynamicScreenHelper {
public:
    // The journal is the screen manager's own call list, held by reference. Onboarding and custom
    // screens therefore land among the screen calls in the order they happen, and one list
    // comparison checks the whole sequence.
    explicit ScriptedScreensHelper(Strings& journal) : _journal(journal) {}
    bool onboarding = false;
    bool raisesFlow = true;   // the kit reports its first onboarding screen
    bool endsAtOnce = false;  // the onboarding completes inside DisplayOnBoarding
    std::function<void()> completion;

    bool IsReady() const override { return true; }
    bool CustomViewExists(const std::string& name) const override { return name == "offer"; }
    bool ShouldDisplayOnBoarding() const override { return onboarding; }
    // The completion is stored before the flow event is raised, because with endsAtOnce set the
    // onboarding finishes inside this very call and needs it.
    void DisplayOnBoarding(std::function<void()> done) override {
        _journal.push_back("DisplayOnBoarding");
        completion = std::move(done);
        if (raisesFlow) FlowChanged.Raise(true);
        if (endsAtOnce) EndOnboarding();
    }
    void DisplayCustomScreen(const std::string& name, const std::string& source) override {
        _journal.push_back("DisplayCustomScreen " + name + " " + source);
    }
    // Reports the end of the flow first and then runs the completion. The callback is moved out
    // and the member cleared before the call, so a second call runs nothing, and an onboarding
    // started from inside the callback keeps its own completion.
    void EndOnboarding() {
        if (raisesFlow) FlowChanged.Raise(false);
        auto done = std::move(completion);
        completion = nullptr;
        if (done) done();
    }

private:
    Strings& _journal;
};

class RecordingAds final : public Ads::IAdsManager {
public:
    // Takes a reference to the fixture's pointer, not its value: the pointer is still null at
    // construction and is set later by BuildScene.
    RecordingAds(Strings& journal, const Ads::GdprDisplayer*& expected)
        : _journal(journal), _expected(expected) {}
    void Initialize() override {}
    bool IsInitialized() const override { return true; }
    void TryToDisplayInterstitial(std::function<void(bool)> callback) override { callback(false); }
    bool IsBannerDisplayed() const override { return false; }
    // Adds a suffix for an unexpected displayer or for a completion. A plain "DisplayGdprIfNeeded"
    // in an expected list thus also proves that the right displayer was passed and no completion
    // was.
    void DisplayGdprIfNeeded(Ads::GdprDisplayer* displayer, std::function<void()> completion) override {
        _journal.push_back(std::string("DisplayGdprIfNeeded") +
                           (displayer == _expected ? "" : " other displayer") +
                           (completion ? " with completion" : ""));
    }
    bool IsGdprWindowOpen() const override { return false; }
    void SetLoaderDisplayer(Ads::ILoaderDisplayer* displayer) override { loader = displayer; }
    void ForceDisplayInterstitial(std::function<void(bool)> callback) override { callback(false); }
    void DisplayRewardedVideo(std::function<void(bool)> callback) override { callback(false); }
    void DisplayBanner() override {}
    void HideBanner() override {}
    void DisplayMediationDebugger() override {}
    Ads::ILoaderDisplayer* loader = nullptr;

private:
    Strings& _journal;
    const Ads::GdprDisplayer*& _expected;
};

// An empty behaviour whose sole purpose is to carry the launch routine.
struct RoutineHost final : engine::Behaviour {};

// Fixture that runs the launch against recorded screens. The screens member comes first because
// helper and ads keep references to its call list, and gdpr comes before ads for the same reason.
class PadSceneLauncherTest : public engine::testing::EngineTest, protected testing::SceneFakes {
protected:
    testing::RecordingScreenManager screens;
    ScriptedScreensHelper helper{screens.calls};
    DynamicScreens::PushScreenDisplayManagerImpl pushScreens{&helper};
    const Ads::GdprDisplayer* gdpr = nullptr;
    RecordingAds ads{screens.calls, gdpr};
    engine::GameObject* root = nullptr;
    PadSceneGraph* graph = nullptr;
    engine::RoutineHandle launch;

    void SetUp() override {
        packs.packs["Devevuz"] = {Sample::testing::Pad("Devevuz", "d0", Sample::SampleGroup::Drums, 0)};
        packs.packs["P"] = {Sample::testing::Pad("P", "p0", Sample::SampleGroup::Lead, 0)};
        root = engine::GameObject::Create("PadScene");
    }
    void TearDown() override {
        engine::GameObject::Destroy(root);
        Frame();
    }

    // Builds the graph on the current root, so a test can swap root before calling it. The screen
    // and load records are cleared at the end, which leaves the launch's own calls for the tests
    // to compare.
    void BuildScene() {
        auto* front = root->AddComponent<Sample::DebounceSampleManager>();
        auto* displayer = root->AddComponent<Ads::GdprDisplayer>();
        gdpr = displayer;
        PadSceneGraph::Collaborators w = SceneCollaborators(front, &screens);
        w.dynamicScreenHelper = &helper;
        w.pushScreenDisplayManager = &pushScreens;
        w.adsManager = &ads;
        w.gdprDisplayer = displayer;
        w.globalInputManager = root->AddComponent<GlobalInput::GlobalInputManagerImpl>();
        graph = root->AddComponent<PadSceneGraph>(w);
        // A failed ASSERT leaves this method but not the test that called it.
        ASSERT_TRUE(PadSceneGraph::Initialized());
        screens.calls.clear();
        audio.loadScreens.clear();
    }
    // The routine runs up to its first wait inside this call, which is why some tests check its
    // effects without running a frame.
    void StartLaunch() {
        auto* host = root->AddComponent<RoutineHost>();
        launch = host->StartRoutine(graph->LaunchScene());
    }
};

// The plain launch, with no onboarding and the hint still undiscovered. The order matters: the
// loading screen goes after the pad screen is shown, consent comes next, and the push that was
// waiting is shown last.
TEST_F(PadSceneLauncherTest, FirstStartOpensThePadScreenThenConsentThenPushScreens) {
    BuildScene();
    // A push that arrived while the app started waits for the first screen.
    pushScreens.PushDisplayDynamicScreen("offer");
    StartLaunch();
    Frame();
    EXPECT_FALSE(launch.IsRunning());
    EXPECT_EQ(screens.calls, (Strings{"HidePadScreen LaunchScreen NoTransition",
                                      "ShowDefaultViewPadScreen None NoTransition first_time",
                                      "HideLoadingScreen None NoTransition", "DisplayGdprIfNeeded",
                                      "DisplayCustomScreen offer push_notification"}));
    // Completion of the onboarding is recorded even though none was shown, and it comes before the
    // event for entering the app.
    EXPECT_EQ(journal, (Strings{"onboarding_completed", "amplitude:enter_app"}));
    EXPECT_TRUE(log.Contains("[SWLStartup] Application ready to display Dynamic Screen at : "));
    EXPECT_TRUE(log.Contains("[DistantScreenDisplay] change handle to True"));
    // The start pack stays: no onboarding, no switch to the default pack.
    EXPECT_TRUE(audio.loadScreens.empty());
}

TEST_F(PadSceneLauncherTest, TheLaunchMakesThePadSceneTheActiveOne) {
    engine->scenes().RegisterScene(1, "Pad", [](engine::Scene&) {});
    // Additive loading keeps the present scene active, so the launch has something to change. The
    // frame that follows lets the load finish.
    engine->scenes().LoadSceneAsync(1, engine::LoadSceneMode::Additive);
    Frame();
    engine::Scene* padScene = engine->scenes().GetSceneByBuildIndex(1);
    ASSERT_NE(padScene, nullptr);
    // The root from SetUp lives in the other scene, so it is replaced by one created inside the
    // pad scene.
    engine::GameObject::Destroy(root);
    root = engine::GameObject::Create("PadScene", *padScene);
    BuildScene();
    EXPECT_NE(&engine->scenes().GetActiveScene(), padScene);
    StartLaunch();
    EXPECT_EQ(&engine->scenes().GetActiveScene(), padScene);
}

TEST_F(PadSceneLauncherTest, OnceTheFirstUseHintWasClosedTheCatalogueOpensWithItsTabBar) {
    BuildScene();
    // Has to be marked before the launch starts, since the launch picks its first screen from it.
    // Undiscovered leads to the pad screen, discovered to the catalogue with the bottom bar shown
    // first.
    PadSceneGraph::GetFeatureDiscoveryManager()->MarkFeatureAsDiscovered(
        Lessons::Feature::IncentivePopupClosed);
    StartLaunch();
    Frame();
    EXPECT_FALSE(launch.IsRunning());
    EXPECT_EQ(screens.calls, (Strings{"HidePadScreen LaunchScreen NoTransition", "ShowNavigationBottomBar",
                                      "ShowCatalogueScreen LaunchScreen NoTransition",
                                      "HideLoadingScreen None NoTransition", "DisplayGdprIfNeeded"}));
}

// Splits the onboarding launch in two. The routine ends at the first flow change, and the rest
// (first screen, events, consent, pushes) happens when the onboarding completes.
TEST_F(PadSceneLauncherTest, TheOnboardingEndsTheLaunchAtItsFirstFlowChangeAndLandsOnTheDefaultPack) {
    struct Case {
        const char* name;
        const char* lastUsed;
        std::vector<std::string> refused;
        Strings atEnd;      // screen calls once the onboarding completes
        bool loadsDefault;  // the default pack is loaded behind the loading screen
    };
    const std::string pad = "ShowDefaultViewPadScreen None NoTransition first_time";
    const std::string hide = "HideLoadingScreen None NoTransition";
    const std::string after[] = {"DisplayGdprIfNeeded", "DisplayCustomScreen offer push_notification"};
    // The cases differ in who hides the loading screen. Starting on "P", the switch to "Devevuz"
    // loads samples behind the loading screen, so no hide call is expected from the launch. With
    // "Devevuz" already current or refused nothing is loaded, and the launch has to hide it
    // itself.
    for (const Case& c : {
             Case{"another pack current", "P", {}, {pad, after[0], after[1]}, true},
             Case{"default pack current", nullptr, {}, {hide, pad, after[0], after[1]}, false},
             // The default pack cannot be loaded: no load would hide the loading screen.
             Case{"default pack refused", "P", {"Devevuz"}, {hide, pad, after[0], after[1]}, false},
         }) {
        SCOPED_TRACE(c.name);
        lastUsed.writes.clear();
        if (c.lastUsed) lastUsed.writes.push_back(c.lastUsed);
        packs.refused = c.refused;
        packs.loaded.clear();
        journal.clear();
        helper.onboarding = true;
        root = engine::GameObject::Create("PadScene");
        BuildScene();
        // Kept for the refused case, where the switch to the default pack fails and the scene must
        // stay on the pack it started with.
        const std::string startPack = PadSceneGraph::GetSampleManager()->GetCurrentSamplePackId();
        pushScreens.PushDisplayDynamicScreen("offer");
        StartLaunch();
        Frame();
        // The flow is on screen: the launch is over, nothing else is shown or allowed yet.
        EXPECT_FALSE(launch.IsRunning());
        EXPECT_EQ(screens.calls, (Strings{"HidePadScreen LaunchScreen NoTransition", "DisplayOnBoarding"}));
        EXPECT_TRUE(journal.empty());
        EXPECT_TRUE(pushScreens.HasAScreenWaitingToBeDisplayed());
        // The launch listens for one flow change and then unsubscribes, so the change raised at
        // the end of the onboarding finds no handler.
        EXPECT_EQ(helper.FlowChanged.Count(), 0u);

        screens.calls.clear();
        helper.EndOnboarding();
        EXPECT_EQ(screens.calls, c.atEnd);
        EXPECT_EQ(journal, (Strings{"onboarding_completed", "amplitude:enter_app"}));
        EXPECT_EQ(PadSceneGraph::GetSampleManager()->GetCurrentSamplePackId(),
                  c.refused.empty() ? "Devevuz" : startPack);
        EXPECT_EQ(audio.loadScreens, c.loadsDefault ? std::vector<bool>{true} : std::vector<bool>{});

        engine::GameObject::Destroy(root);
        Frame();
        // The display manager belongs to the fixture and the launch has made it available. It is
        // closed again so that the next case's push waits as it would at a fresh start.
        pushScreens.SetPushScreenDisplayAvailable(false);
    }
    // Gives TearDown a living root to destroy, since the last case has destroyed its own.
    root = engine::GameObject::Create("PadScene");
}

// Downloads only when the test says how the download ends.
class HeldUnlockHelper final : public Sample::IUnlockSamplePackFlowHelper {
public:
    explicit HeldUnlockHelper(Strings& journal) : _journal(journal) {}
    std::function<void(bool)> finish;
    // Keeps the request open by storing its answer in finish. The pack is captured by value
    // because the reference may be gone by the time the test answers.
    void HelpMeUnlockASamplePack(const Content::Data::SamplePack& pack, Common::ScreenNavigationEnum,
                                 Sample::UnlockSamplePackProcessCallback callback,
                                 Event::EventEnums::PadScreenArrivedFromDetail) override {
        _journal.push_back("download " + pack.Id);
        finish = [callback = std::move(callback), pack](bool success) { callback(success, pack); };
    }
    bool IsDownloadingSamplePack() const override { return false; }

private:
    Strings& _journal;
};

// A genre chosen in the onboarding names the pack to land on, but it has to be downloaded first. A
// failed download or an unknown id leads to the default pack, and the pad screen appears in every
// case.
TEST_F(PadSceneLauncherTest, TheOnboardingsGenreChoiceLandsOnItsPackOnceOnDisk) {
    struct Case {
        const char* name;
        const char* chosen;
        std::optional<bool> downloaded;  // how the download ends; none when no download runs
        const char* current;
    };
    for (const Case& c : {Case{"downloaded", "P", true, "P"}, Case{"download failed", "P", false, "Devevuz"},
                          Case{"unknown to the catalogue", "Nowhere", std::nullopt, "Devevuz"}}) {
        SCOPED_TRACE(c.name);
        helper.onboarding = true;
        root = engine::GameObject::Create("PadScene");
        BuildScene();
        HeldUnlockHelper unlock(screens.calls);
        // Built by hand, not taken from the graph, so that the test can pass its own unlock helper
        // and choose the pack before the routine starts.
        PadSceneLauncher launcher(PadSceneGraph::GetSampleManager(), &events, &amplitude, &helper, &screens,
                                  PadSceneGraph::GetFeatureDiscoveryManager(), &pushScreens, &ads,
                                  root->GetComponent<Ads::GdprDisplayer>(), "Devevuz", &unlock);
        launcher.SetOnboardingSamplePackId(c.chosen);
        auto* host = root->AddComponent<RoutineHost>();
        host->StartRoutine(launcher.LaunchScene());
        screens.calls.clear();
        helper.EndOnboarding();
        // Tests whether an outcome is given, not its value: a failed download holds false and
        // still enters here, while the unknown pack holds nothing and must not ask for a download.
        if (c.downloaded) {
            // The pad screen waits behind the loading screen until the pack is on disk.
            EXPECT_EQ(screens.calls, Strings{std::string("download ") + c.chosen});
            ASSERT_TRUE(unlock.finish);
            unlock.finish(*c.downloaded);
        }
        EXPECT_EQ(PadSceneGraph::GetSampleManager()->GetCurrentSamplePackId(), c.current);
        // The consent request comes last, so the pad screen is the entry before it. With fewer
        // than two entries the unsigned index wraps round to a huge value and at() throws.
        EXPECT_EQ(screens.calls.at(screens.calls.size() - 2),
                  "ShowDefaultViewPadScreen None NoTransition first_time");
        // The scene and its routine go before the local launcher and unlock helper they use.
        engine::GameObject::Destroy(root);
        Frame();
        pushScreens.SetPushScreenDisplayAvailable(false);
    }
    root = engine::GameObject::Create("PadScene");
}

TEST_F(PadSceneLauncherTest, AnOnboardingThatReportsNoChangeHoldsTheLaunchUntilItEnds) {
    helper.onboarding = true;
    helper.raisesFlow = false;
    BuildScene();
    StartLaunch();
    // Many frames pass with no flow event, which shows that the launch is held by the onboarding
    // and not by a short wait. The completion alone then releases it.
    Frames(120);
    EXPECT_TRUE(launch.IsRunning());
    helper.EndOnboarding();
    Frame();
    EXPECT_FALSE(launch.IsRunning());
    EXPECT_EQ(screens.calls.back(), "DisplayGdprIfNeeded");
}

// Covers both extremes of timing: a completion that arrives before DisplayOnBoarding returns, and
// one that arrives after the scene has gone.
TEST_F(PadSceneLauncherTest, OnboardingThatEndsInsideItsCallAndAGoneSceneLeaveNothingBehind) {
    helper.onboarding = true;
    helper.endsAtOnce = true;
    BuildScene();
    StartLaunch();
    Frame();
    EXPECT_FALSE(launch.IsRunning());
    EXPECT_EQ(helper.FlowChanged.Count(), 0u);

    // A scene unloaded while its onboarding runs: its handler goes and the late completion
    // does nothing.
    engine::GameObject::Destroy(root);
    Frame();
    helper.endsAtOnce = false;
    helper.raisesFlow = false;
    root = engine::GameObject::Create("PadScene");
    BuildScene();
    StartLaunch();
    // The handler is attached before the routine first waits, so it is counted here without a
    // frame.
    EXPECT_EQ(helper.FlowChanged.Count(), 1u);
    engine::GameObject::Destroy(root);
    Frame();
    EXPECT_EQ(helper.FlowChanged.Count(), 0u);
    screens.calls.clear();
    // The helper outlives the scene and still holds the completion, so this really calls it; an
    // empty call list shows that it did nothing.
    helper.EndOnboarding();
    EXPECT_TRUE(screens.calls.empty());
    root = engine::GameObject::Create("PadScene");
}

TEST_F(PadSceneLauncherTest, EveryCollaboratorIsRequired) {
    Lessons::FeatureDiscoveryManagerInMemory discovery;
    auto* front = root->AddComponent<Sample::DebounceSampleManager>();
    auto* displayer = root->AddComponent<Ads::GdprDisplayer>();
    // The complete set is tried first, so the throws below can be put down to the single null in
    // each call. The unlock helper is left out here, which shows that it is optional.
    EXPECT_NO_THROW(PadSceneLauncher(front, &events, &amplitude, &helper, &screens, &discovery, &pushScreens,
                                     &ads, displayer, "Devevuz"));
    EXPECT_THROW(PadSceneLauncher(front, &events, &amplitude, &helper, &screens, &discovery, nullptr, &ads,
                                  displayer, "Devevuz"),
                 engine::Exception);
    EXPECT_THROW(PadSceneLauncher(front, &events, &amplitude, &helper, &screens, &discovery, &pushScreens,
                                  &ads, nullptr, "Devevuz"),
                 engine::Exception);
}

}  // namespace
}  // namespace StompwellScripts::PadScene
