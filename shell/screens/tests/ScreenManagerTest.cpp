/*
 * Drives ScreenManagerBehavior through its show and hide calls and checks which screens it makes,
 * where they live and which visibility events it passes on. The pad screen, the loading screen and
 * the bottom bar are handed to it ready made, while the others are built from registered templates
 * when first shown. SetUp registers the templates and makes the references, Build wires and wakes
 * the manager, and Relay begins to record its events. A test chooses when to call Relay, and what
 * happened earlier is not recorded.
 */
#include <gtest/gtest.h>

#include "engine/core/Templates.h"
#include "engine/ui/Selectable.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Screen {
namespace {

using testing::Line;
using E = ScreenNavigationEnum;
using O = ScreenBehaviour::TransitionOrientation;
using Slot = ScreenManagerBehavior::Slot;

// The pad scene's screen framework built in code, the way the scene hosts it.
class ScreenManagerTest : public testing::ScreenFixture {
protected:
    ScreenManagerBehavior* manager = nullptr;
    PadScreenBase* pad = nullptr;
    Common::LoadingScreen* loading = nullptr;
    BottomTabBar* bar = nullptr;
    UiCamera* camera = nullptr;
    engine::GameObject* sceneRoot = nullptr;
    std::vector<std::string> relayed;
    engine::Subscription relay;
    std::map<std::string, int> built;

    void SetUp() override {
        ScreenFixture::SetUp();
        engine::Templates::Clear();
        PlaceholderScreens::RegisterMissing();
        engine::Templates::Register(ScreenTemplateNames::TouchIndicator, [](engine::GameObject* parent) {
            return engine::GameObject::Create(ScreenTemplateNames::TouchIndicator, parent);
        });
        // Count how often each template is instantiated.
        for (const char* name :
             {ScreenTemplateNames::LessonList, ScreenTemplateNames::SampleListPhone,
              ScreenTemplateNames::SampleListTablet, ScreenTemplateNames::SuggestionPhone}) {
            // The builder runs long after this loop has ended, so it captures its own copy of the
            // name.
            const std::string n = name;
            engine::Templates::Register(n, [this, n](engine::GameObject* parent) {
                ++built[n];
                // The phone and the tablet sample list are two templates for one and the same
                // screen id.
                E id = n == ScreenTemplateNames::LessonList        ? E::LessonList
                       : n == ScreenTemplateNames::SuggestionPhone ? E::SuggestionPack
                                                                   : E::SampleList;
                return &PlaceholderScreens::Build(parent, n, id)->gameObject();
            });
        }
        camera = engine::GameObject::Create("Camera")->AddComponent<UiCamera>();
        // The pad is built visible and so starts as Shown; a test can hide it without showing it
        // first.
        ScreenSkeleton padSkeleton = ScreenSkeleton::Build("PadScreen", nullptr, 0, true);
        pad = padSkeleton.Finish<PadScreenBase>();
        loading = Common::LoadingScreen::Build(nullptr);
        engine::GameObject* barObject = engine::ui::CreateUIObject("BottomBar", nullptr);
        auto* barCanvas = barObject->AddComponent<engine::ui::Canvas>();
        // The bar counts as hidden until a screen that wants it is shown.
        barCanvas->SetEnabled(false);
        bar = barObject->AddComponent<BottomTabBar>();
        bar->SetCanvas(barCanvas);
    }
    void TearDown() override {
        // The templates are shared by all tests, and the builders above capture this fixture, so
        // they must not outlive it.
        engine::Templates::Clear();
        ScreenFixture::TearDown();
    }

    ScreenManagerBehavior* Build(ScreenManagerBehavior::References refs) {
        sceneRoot = engine::GameObject::Create("PadScene");
        engine::GameObject* holder = engine::GameObject::Create("ScreenManager", sceneRoot);
        // The manager reads its references when its object becomes active. Wire has to come before
        // that, so the object is held inactive until then.
        holder->SetActive(false);
        manager = holder->AddComponent<ScreenManagerBehavior>();
        manager->Wire(std::move(refs));
        holder->SetActive(true);
        return manager;
    }
    // A complete set of references; a test that wants a failure takes one away before calling
    // Build.
    ScreenManagerBehavior::References Refs() {
        ScreenManagerBehavior::References r;
        r.screenCamera = camera;
        r.loadingScreen = loading;
        r.padScreen = pad;
        r.bottomBar = bar;
        return r;
    }
    void Relay() {
        relay = manager->ScopedOnScreenVisibilityChanged(
            [this](const ScreenVisibilityData& d) { relayed.push_back(Line(d)); });
    }
    // Empties the record, so that the next check starts from nothing.
    std::vector<std::string> Take() { return std::exchange(relayed, {}); }
};

TEST_F(ScreenManagerTest, CreatesOnFirstUseOnceAndRelaysToLaterSubscribers) {
    Build(Refs());
    EXPECT_EQ(manager->GetCreated(Slot::LessonList), nullptr);
    // A hide never creates a screen.
    manager->HideLessonsScreen(E::FreePad, O::NoTransition);  // before creation: ignored
    manager->ShowLessonsScreen(E::FreePad, 3, O::NoTransition);
    ScreenBehaviour* lessons = manager->GetCreated(Slot::LessonList);
    ASSERT_NE(lessons, nullptr);
    EXPECT_EQ(lessons->canvasCamera(), camera);
    EXPECT_EQ(lessons->gameObject().parent(), nullptr);  // at the scene root

    Relay();  // subscribes after the creation
    manager->HideLessonsScreen(E::CatalogueScreen, O::Bottom);
    // The animated hide just before is still running, so this show cuts it short and completes in
    // the call. That is why the list below has no "Hidden" event.
    manager->ShowLessonsScreen(E::CatalogueScreen, 0, O::NoTransition);
    EXPECT_EQ(built[ScreenTemplateNames::LessonList], 1);
    EXPECT_EQ(manager->GetCreated(Slot::LessonList), lessons);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hiding LessonList>CatalogueScreen",
                                                "Showing CatalogueScreen>LessonList",
                                                "Shown CatalogueScreen>LessonList"}));
}

// During the hand-over the launch scene is still active while the pad scene's screens are first
// shown: they belong to the manager's scene, not to the one about to unload.
TEST_F(ScreenManagerTest, ScreensMadeOnFirstUseBelongToTheManagersScene) {
    constexpr int kPadSceneIndex = 41;
    // The scene's builder runs Build when the scene loads, which places the manager and its parent
    // in that scene.
    engine->scenes().RegisterScene(kPadSceneIndex, "Pad", [this](engine::Scene&) { Build(Refs()); });
    engine->scenes().LoadSceneAsync(kPadSceneIndex, engine::LoadSceneMode::Additive);
    Frame();
    engine::Scene* padScene = engine->scenes().GetSceneByBuildIndex(kPadSceneIndex);
    ASSERT_NE(padScene, nullptr);
    ASSERT_EQ(&manager->gameObject().scene(), padScene);
    engine::Scene& active = engine->scenes().GetActiveScene();
    // The test means something only while another scene is active; otherwise new objects would
    // land in the pad scene anyway.
    ASSERT_NE(&active, padScene);

    manager->ShowLessonsScreen(E::FreePad, 0, O::NoTransition);
    manager->ShowSamplePackListScreen({"p1"}, "Hip hop", E::CatalogueScreen, O::NoTransition);
    for (Slot slot : {Slot::LessonList, Slot::SampleList}) {
        ScreenBehaviour* screen = manager->GetCreated(slot);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(&screen->gameObject().scene(), padScene) << screen->gameObject().name();
    }
    // Creating a screen may steer new objects to the manager's scene only for the moment. The
    // target must be the active scene again afterwards.
    EXPECT_EQ(&engine->scenes().TargetScene(), &active) << "later objects go where they did";
}

TEST_F(ScreenManagerTest, TabletScreensTakeTheTabletTemplate) {
    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    Build(Refs());
    // Here the recording starts before the screen exists, so its very first events must be relayed
    // too.
    Relay();
    manager->ShowSamplePackListScreen({"p1", "p2"}, "Hip hop", E::CatalogueScreen, O::NoTransition);
    EXPECT_EQ(built[ScreenTemplateNames::SampleListTablet], 1);
    // Asking for a name that was never built adds an entry of 0 to the map, so the comparison
    // holds.
    EXPECT_EQ(built[ScreenTemplateNames::SampleListPhone], 0);
    auto* list = dynamic_cast<PlaceholderScreen*>(manager->GetCreated(Slot::SampleList));
    ASSERT_NE(list, nullptr);
    // The ids arrive joined by commas, in the order given.
    EXPECT_EQ(list->recorded(), (std::vector<std::string>{"title:Hip hop", "ids:p1,p2"}));
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(ScreenManagerTest, TrophyHideCarriesTheDestination) {
    Build(Refs());
    manager->ShowTrophyUnlockedScreen("trophy_first", E::LessonResult, O::NoTransition);
    // Subscribing after the show keeps its two events out of the list, which then holds only the
    // hide.
    Relay();
    manager->HideTrophyUnlockedScreen(E::LessonResult, O::NoTransition);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hiding TrophyUnlockedScreen>LessonResult",
                                                "Hidden TrophyUnlockedScreen>LessonResult"}));
}

TEST_F(ScreenManagerTest, SettingsAndProgressShowTheBottomBarAndHidingHidesIt) {
    Build(Refs());
    EXPECT_FALSE(bar->IsVisible());
    manager->ShowSettingsScreen(E::FreePad, O::NoTransition);
    EXPECT_TRUE(bar->IsVisible());
    // The bar is hidden in between, so the second check proves that the progress screen brings it
    // back by itself.
    manager->HideNavigationBottomBar();
    EXPECT_FALSE(bar->IsVisible());
    manager->ShowProgressScreen(E::FreePad, O::NoTransition);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(manager->GetBottomBar(), bar);
}

TEST_F(ScreenManagerTest, SuggestionIsRecreatedAfterItsDestructionAndWithoutCelebrationNeedsOne) {
    Build(Refs());
    // This variant only shows a suggestion that already exists. With none it logs a message and
    // creates nothing.
    manager->ShowSamplePackSuggestionScreenWithoutCelebration(E::FreePad, O::NoTransition);
    EXPECT_TRUE(log.Contains("no pack suggestion screen"));
    manager->ShowSamplePackSuggestionScreenWithCelebration("pack_a", E::LessonResult, O::NoTransition);
    ScreenBehaviour* first = manager->GetCreated(Slot::Suggestion);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().parent(), sceneRoot);  // a child of the manager's parent
    // A weak reference turns empty when its target is destroyed, so it can be tested after the
    // frame, when the plain pointer may no longer be used.
    engine::WeakRef<ScreenBehaviour> firstRef(first);
    manager->DestroySamplePackSuggestion();
    EXPECT_TRUE(firstRef);  // one frame later
    Frame();
    EXPECT_FALSE(firstRef);
    // The slot reads as empty again, so the next show builds a second screen and the count reaches
    // 2.
    EXPECT_EQ(manager->GetCreated(Slot::Suggestion), nullptr);
    manager->ShowSamplePackSuggestionScreenWithCelebration("pack_b", E::LessonResult, O::NoTransition);
    EXPECT_EQ(built[ScreenTemplateNames::SuggestionPhone], 2);
}

TEST_F(ScreenManagerTest, FpsCounterIsNotRelayedAndHasNoCamera) {
    Build(Refs());
    Relay();
    manager->ShowFPSCounter(E::ToolsScreen, O::NoTransition);
    // The counter's events are held back from subscribers, unlike those of the hand placing popup
    // below, which give the usual two.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(manager->GetCreated(Slot::FpsCounter)->canvasCamera(), nullptr);
    bool called = false;
    manager->ShowPopupHandPlacing(
        1, [&] { called = true; }, O::NoTransition);
    EXPECT_EQ(Take().size(), 2u);
    EXPECT_EQ(manager->GetCreated(Slot::HandPlacing)->canvasCamera(), nullptr);
    // The manager keeps the callback it was given, and the test fetches and runs it directly.
    manager->handPlacingCallback()();
    EXPECT_TRUE(called);
}

TEST_F(ScreenManagerTest, InSceneScreensAreRelayedAndDrivenDirectly) {
    Build(Refs());
    Relay();
    manager->ShowLoadingScreen(E::CatalogueScreen, O::NoTransition);
    manager->HideLoadingScreen(E::FreePad, O::Fade);
    // The fade needs its clip to end before "Hidden" is raised; the loading screen was shown
    // without animation.
    loading->internalAnimator()->FinishCurrentState();
    manager->HidePadScreen(E::CatalogueScreen, O::Bottom);
    // The pad is still hiding when this show arrives, so it completes at once despite its Top
    // orientation, and no "Hidden" is raised for the pad.
    manager->ShowPadScreen(E::LessonResultRestart, 7, O::Top, true);
    EXPECT_EQ(pad->originDetail(), 7);
    EXPECT_TRUE(pad->isRetry());
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "Showing CatalogueScreen>LoadingScreen", "Shown CatalogueScreen>LoadingScreen",
                          "Hiding LoadingScreen>FreePad", "Hidden LoadingScreen>FreePad",
                          "Hiding FreePad>CatalogueScreen", "Showing LessonResultRestart>FreePad",
                          "Shown LessonResultRestart>FreePad"}));
}

TEST_F(ScreenManagerTest, EveryPlaceholderScreenNavigatesEndToEnd) {
    Build(Refs());
    Relay();
    manager->ShowCatalogueScreen(E::FreePad, O::NoTransition);
    manager->ShowPendingPerformanceScreen(E::RecordScreen, O::NoTransition);
    manager->ShowSavedPerformanceScreen("perf-1", E::PendingPerformanceScreen, O::NoTransition);
    manager->ShowEditPerformanceScreen("perf-1", E::SavedPerformanceScreen, O::NoTransition);
    manager->ShowRenamePerformanceScreen("perf-1", E::EditPerformance, O::NoTransition);
    manager->ShowDeletePerformanceScreen("perf-1", E::EditPerformance, O::NoTransition);
    manager->ShowIncentiveLessonPopup(E::FreePad, O::NoTransition);
    // Seven screens are shown, each raising Showing and Shown: 7 * 2 = 14.
    EXPECT_EQ(Take().size(), 14u);
    auto* saved = dynamic_cast<PlaceholderScreen*>(manager->GetCreated(Slot::SavedPerformance));
    EXPECT_EQ(saved->recorded().back(), "SetPerformanceId:perf-1");
    // The placeholder's close control hides it.
    auto* catalogue = dynamic_cast<PlaceholderScreen*>(manager->GetCreated(Slot::Catalogue));
    // The hide goes to FreePad, the origin the catalogue was shown from, and completes in the
    // call.
    catalogue->gameObject().GetComponentInChildren<engine::ui::Button>()->Press();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"Hiding CatalogueScreen>FreePad", "Hidden CatalogueScreen>FreePad"}));

    manager->DisplayClickScreen();
    ASSERT_NE(manager->clickScreen(), nullptr);
    EXPECT_TRUE(manager->clickScreen()->activeSelf());
    manager->HideClickScreen();
    // Hiding only deactivates the click screen. The object stays, so it can still be asked for its
    // state.
    EXPECT_FALSE(manager->clickScreen()->activeSelf());
}

TEST_F(ScreenManagerTest, EveryHideBeforeCreationIsIgnored) {
    Build(Refs());
    Relay();
    using Hide = void (ScreenManagerBehavior::*)(E, O);
    // These hides share one signature and can be called through a single pointer type. The two
    // calls after the loop take no arguments and are made separately.
    for (Hide hide :
         {&ScreenManagerBehavior::HideLessonsScreen, &ScreenManagerBehavior::HideCatalogueScreen,
          &ScreenManagerBehavior::HideSamplePackListScreen,
          &ScreenManagerBehavior::HideSamplePackSuggestionScreen,
          &ScreenManagerBehavior::HidePendingPerformanceScreen,
          &ScreenManagerBehavior::HideSavedPerformanceScreen,
          &ScreenManagerBehavior::HideEditPerformanceScreen,
          &ScreenManagerBehavior::HideRenamePerformanceScreen,
          &ScreenManagerBehavior::HideDeletePerformanceScreen, &ScreenManagerBehavior::HideFPSCounter,
          &ScreenManagerBehavior::HidePopupHandPlacing, &ScreenManagerBehavior::HideProgressScreen,
          &ScreenManagerBehavior::HideSettingsScreen, &ScreenManagerBehavior::HideTrophyUnlockedScreen,
          &ScreenManagerBehavior::HideIncentiveLessonPopup}) {
        (manager->*hide)(E::FreePad, O::Bottom);
    }
    manager->HideClickScreen();
    manager->DestroySamplePackSuggestion();
    // A destruction takes effect a frame later, so one frame runs before the checks.
    Frame();
    EXPECT_TRUE(Take().empty());
    // Walks every slot up to Count, so a slot added before it is covered without a change here.
    for (int slot = 0; slot < static_cast<int>(Slot::Count); ++slot)
        EXPECT_EQ(manager->GetCreated(static_cast<Slot>(slot)), nullptr);
}

TEST_F(ScreenManagerTest, MissingReferencesFailTheCreationStep) {
    auto noCamera = Refs();
    noCamera.screenCamera = nullptr;
    // Build itself does not throw; the failed creation step shows up as an error in the log.
    Build(noCamera);
    EXPECT_TRUE(log.ContainsError("Object is null"));
    // Both cases log the same text, so without this the first error would satisfy the second
    // check.
    log.Clear();
    auto noTemplate = Refs();
    // No template is registered under this name. The error is there right after Build, before
    // anyone asks for the settings screen.
    noTemplate.settingsTemplate = "Missing";
    Build(noTemplate);
    EXPECT_TRUE(log.ContainsError("Object is null"));
}

}  // namespace
}  // namespace StompwellScripts::Screen
