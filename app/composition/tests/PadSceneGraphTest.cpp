// The pad scene's root: the getters before and after initialisation, one live instance, and
// the start pack.
#include "app/composition/PadSceneGraph.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/io/File.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "pad/scene/tests/SceneFakes.h"
#include "screens_kit/bridge/tests/EmptyPackageScreensHelper.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenScene.h"

namespace StompwellScripts::PadScene {
namespace {

using namespace Sample::testing;

// Fixture that builds a real screen scene under one root object and takes its remaining services
// from SceneFakes. Members initialise in declaration order, which matters here: pushScreens takes
// the address of screensHelper, and gdpr is added to root. The services live in the fixture, so
// they outlast a graph destroyed inside a test and can still raise events afterwards.
class PadSceneGraphTest : public engine::testing::EngineTest, protected testing::SceneFakes {
protected:
    DynamicScreens::testing::EmptyPackageScreensHelper screensHelper;
    DynamicScreens::PushScreenDisplayManagerImpl pushScreens{&screensHelper};
    Ads::LoggingAdsManager ads;
    engine::GameObject* root = engine::GameObject::Create("PadScene");
    Ads::GdprDisplayer* gdpr = root->AddComponent<Ads::GdprDisplayer>();
    Screen::ScreenScene screens;

    // Two packs of one pad each are enough to tell the default pack, "Devevuz", from another one,
    // "P". The screen scene is built here because it needs root.
    void SetUp() override {
        packs.packs["Devevuz"] = {Sample::testing::Pad("Devevuz", "d0", Sample::SampleGroup::Drums, 0)};
        packs.packs["P"] = {Sample::testing::Pad("P", "p0", Sample::SampleGroup::Lead, 0)};
        screens = Screen::ScreenScene::Build(root);
    }
    // The screen scene was built under root, so it is taken down first. One frame then runs while
    // the fixture's services still exist.
    void TearDown() override {
        screens.Destroy();
        engine::GameObject::Destroy(root);
        Frame();
    }

    // Starts from the set made by SceneFakes and puts this fixture's own objects over it. The
    // result is a copy, so a test can null or replace one field and call this again for a complete
    // set.
    PadSceneGraph::Collaborators SceneCollaborators(Sample::DebounceSampleManager* front) {
        PadSceneGraph::Collaborators w = SceneFakes::SceneCollaborators(front, screens.screenManager);
        w.dynamicScreenHelper = &screensHelper;
        w.pushScreenDisplayManager = &pushScreens;
        w.adsManager = &ads;
        w.gdprDisplayer = gdpr;
        w.globalInputManager = screens.globalInput;
        return w;
    }
};

// Follows the graph through its three states: no instance, live but not initialised, and
// initialised. The first two throw different messages, so the test catches the exception and
// compares its text; FAIL() after the getter covers the case where nothing is thrown.
TEST_F(PadSceneGraphTest, GettersThrowUntilInitialisedAndASecondInstanceRemovesItself) {
    try {
        PadSceneGraph::GetSampleManager();
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "Pad Scene graph not instantiated. The pad scene graph behaviour must be attached to "
                     "the PadScene.");
    }
    auto* front = root->AddComponent<Sample::DebounceSampleManager>();
    // A missing service stops initialisation: the instance is live but not initialised.
    PadSceneGraph::Collaborators broken = SceneCollaborators(front);
    // With this one service missing, the object still becomes the live instance. That is why the
    // getter below reports "not initialized" and no longer "not instantiated".
    broken.screenManager = nullptr;
    engine::GameObject* failed = engine::GameObject::Create("Broken", root);
    failed->AddComponent<PadSceneGraph>(broken);
    EXPECT_TRUE(log.Contains("Object is null"));
    EXPECT_FALSE(PadSceneGraph::Initialized());
    try {
        PadSceneGraph::GetDeckManager();
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Pad Scene graph not initialized. You should not Get it now.");
    }
    // The failed instance still holds the single live place, so it has to go before the next
    // attempt; otherwise the new graph would remove itself as a second instance and the consent
    // check would not be reached.
    engine::GameObject::Destroy(failed);
    // A fresh set brings the screen manager back, which leaves the consent displayer as the one
    // thing missing.
    broken = SceneCollaborators(front);
    broken.gdprDisplayer = nullptr;
    failed = engine::GameObject::Create("NoConsent", root);
    failed->AddComponent<PadSceneGraph>(broken);
    EXPECT_TRUE(log.Contains("A GDPRDiplayer must be provided to the pad scene graph"));
    EXPECT_FALSE(PadSceneGraph::Initialized());
    engine::GameObject::Destroy(failed);
    Frame();

    PadSceneGraph::Collaborators wiring = SceneCollaborators(front);
    wiring.mainCamera = screens.camera;
    auto* graph = root->AddComponent<PadSceneGraph>(wiring);
    ASSERT_TRUE(PadSceneGraph::Initialized());
    EXPECT_EQ(PadSceneGraph::GetSampleManager(), front);
    EXPECT_EQ(PadSceneGraph::GetMainCamera(), screens.camera);
    EXPECT_EQ(PadSceneGraph::GetEngineAudioManager(), wiring.engineAudioManager);
    // Without this check the comparison above would also pass with null on both sides.
    ASSERT_NE(wiring.engineAudioManager, nullptr);
    EXPECT_EQ(PadSceneGraph::GetLessonManager()->GetCurrentMode(), Lessons::LessonMode::Manual);
    EXPECT_EQ(PadSceneGraph::GetLessonManager()->GetCurrentLessonStep(), nullptr);
    EXPECT_EQ(&PadSceneGraph::Get(), graph);
    EXPECT_EQ(PadSceneGraph::GetFeatureDiscoveryManager()->GetDiscoveryState(
                  Lessons::Feature::IncentivePopupClosed),
              Lessons::DiscoveryState::ToDiscover);

    // The second graph is already gone when AddComponent returns, with no frame run in between,
    // and the first one stays the instance that Get() hands out.
    engine::GameObject* second = engine::GameObject::Create("Second", root);
    second->AddComponent<PadSceneGraph>(SceneCollaborators(front));
    EXPECT_EQ(second->GetComponent<PadSceneGraph>(), nullptr);
    EXPECT_EQ(&PadSceneGraph::Get(), graph);
}

// Runs the choice of the start pack through its fallbacks. With "P" stored and "P" refused, the
// scene starts on "Devevuz"; with nothing stored and "Devevuz" refused, it moves on to "P". An id
// missing from the catalogue, such as "Gone", is treated like no stored id.
TEST_F(PadSceneGraphTest, StartPackIsTheLastUsedOneWhenTheCatalogueHasItElseTheDefault) {
    struct Case {
        // Null stands for a player who has no last used pack yet.
        const char* stored;
        const char* expected;
        std::vector<std::string> refused;
    };
    for (const Case& c : {Case{nullptr, "Devevuz", {}}, Case{"P", "P", {}}, Case{"Gone", "Devevuz", {}},
                          Case{"P", "Devevuz", {"P"}}, Case{nullptr, "P", {"Devevuz"}}}) {
        packs.refused = c.refused;
        // The stored id is set up through the list of writes, and a running scene can add to that
        // list, so it is emptied before every case.
        lastUsed.writes.clear();
        if (c.stored) lastUsed.writes.push_back(c.stored);
        engine::GameObject* scene = engine::GameObject::Create("Scene", root);
        auto* front = scene->AddComponent<Sample::DebounceSampleManager>();
        scene->AddComponent<PadSceneGraph>(SceneCollaborators(front));
        EXPECT_EQ(front->GetCurrentSamplePackId(), c.expected) << (c.stored ? c.stored : "nothing stored");
        // Frees the single live place, without which the next case's graph would remove itself.
        // Initialized() keeps its value after this, so IsLive() is the one that tells whether a
        // scene exists; the getters throw again as soon as the instance is gone.
        engine::GameObject::Destroy(scene);
        EXPECT_TRUE(PadSceneGraph::Initialized()) << "never set back";
        EXPECT_FALSE(PadSceneGraph::IsLive());
        EXPECT_THROW(PadSceneGraph::GetSampleManager(), engine::Exception);
    }
}

// The graph connects the adverts to the audio: an advert opening turns rendering off and its
// closing turns it on, which gives the recorded pair false, true. The same graph also registers
// the loader displayer with the adverts manager.
TEST_F(PadSceneGraphTest, AdvertsSilenceThePadsWhileTheSceneLives) {
    engine::GameObject* scene = engine::GameObject::Create("Scene", root);
    auto* front = scene->AddComponent<Sample::DebounceSampleManager>();
    scene->AddComponent<PadSceneGraph>(SceneCollaborators(front));
    ASSERT_NE(ads.GetLoaderDisplayer(), nullptr);
    ads.AdsDisplaying.Raise();
    ads.AdsClosing.Raise();
    EXPECT_EQ(audio.renderings, (std::vector<bool>{false, true}));

    // The adverts manager outlives the scene, so the graph must take back its displayer and its
    // event handlers. If a handler stayed, the next raise would add a third rendering entry.
    engine::GameObject::Destroy(scene);
    Frame();
    EXPECT_EQ(ads.GetLoaderDisplayer(), nullptr);
    ads.AdsDisplaying.Raise();
    EXPECT_EQ(audio.renderings.size(), 2u);
}

// Checks the path from a started lesson, through loss of focus, to a notification waiting in the
// system's list. A reminder needs a lesson that belongs to the current pack and was started after
// that pack was last chosen.
TEST_F(PadSceneGraphTest, LosingFocusAfterStartingALessonOfTheCurrentPackSchedulesItsReminder) {
    // The helper below cuts the notification text at English words, so the language has to be
    // fixed first.
    i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager device;
    platform::os::LocalNotifications os(platform::os::LocalNotifications::DefaultSchedulePath(), nullptr);
    LocalNotifications::LocalNotificationManager reminders(
        &device, root->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>(), &events, &os);
    reminders.Initialize([] {});
    // "<lesson number> <pack title>" of the lesson reminder waiting, empty when none.
    auto scheduled = [&os]() -> std::string {
        for (const platform::os::Notification& n : os.Scheduled()) {
            // The lesson reminder is recognised by its empty title. From a text that begins
            // "Lesson 2 of Devevuz is waiting", the prefix and everything from " is waiting" on
            // are cut, which leaves "2 of Devevuz".
            if (!n.title.empty()) continue;
            const std::string text = n.text.substr(std::string("Lesson ").size());
            return text.substr(0, text.find(" is waiting"));
        }
        return "";
    };
    engine::GameObject* scene = engine::GameObject::Create("Scene", root);
    auto* front = scene->AddComponent<Sample::DebounceSampleManager>();
    PadSceneGraph::Collaborators w = SceneCollaborators(front);
    w.localNotificationManager = &reminders;
    scene->AddComponent<PadSceneGraph>(w);
    // Steps and pads are left empty because the reminder depends on the pack and the index. The
    // index counts from zero while the text counts from one, so index 1 is announced as lesson 2.
    auto lesson = [](const std::string& pack, int index) {
        return std::make_shared<const Lessons::Lesson>("L", 4.0f,
                                                       std::vector<std::shared_ptr<Lessons::LessonStep>>{},
                                                       std::vector<Sample::PadSample*>{}, pack, index);
    };

    engine->SetApplicationFocus(false);
    EXPECT_EQ(scheduled(), "") << "no lesson started";
    PadSceneGraph::GetLessonManager()->StartLesson(lesson("Devevuz", 1),
                                                   Common::ScreenNavigationEnum::FreePad, {});
    // Focus was already reported lost above and was not regained, yet this second report still
    // schedules the reminder. Getting focus back afterwards withdraws it.
    engine->SetApplicationFocus(false);
    EXPECT_EQ(scheduled(), "2 of Devevuz");
    engine->SetApplicationFocus(true);
    EXPECT_EQ(scheduled(), "");

    // A lesson of another pack than the current one reminds of nothing, nor does one started
    // before the current pack was chosen again.
    PadSceneGraph::GetLessonManager()->StartLesson(lesson("P", 0), Common::ScreenNavigationEnum::FreePad, {});
    engine->SetApplicationFocus(false);
    EXPECT_EQ(scheduled(), "");
    engine->SetApplicationFocus(true);
    PadSceneGraph::GetLessonManager()->StartLesson(lesson("Devevuz", 0),
                                                   Common::ScreenNavigationEnum::FreePad, {});
    auto* samples = PadSceneGraph::GetSampleManager();
    // Goes to "P" and back, so the current pack matches the lesson's pack again. The reminder must
    // still stay away, which shows that comparing pack ids alone is not enough: choosing a pack
    // drops the lesson started before.
    for (const char* id : {"P", "Devevuz"})
        samples->SetCurrentSamplePackId(id, Common::ScreenNavigationEnum::CatalogueScreen, false,
                                        Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    engine->SetApplicationFocus(false);
    EXPECT_EQ(scheduled(), "");
    // The graph was given a pointer to the local reminders object, so the scene is destroyed
    // before that object goes out of scope.
    engine::GameObject::Destroy(scene);
    i18n::LocalizationManager::Reset();
}

TEST_F(PadSceneGraphTest, ADamagedScoreFileDoesNotStopTheScene) {
    // The file has to be in place before the graph is added, because the scores are read while the
    // graph initialises. Unreadable content is logged as an error and counts as having no scores,
    // hence the best score of 0 below.
    ASSERT_TRUE(engine::io::File::WriteAtomic(Lessons::FileLessonScoreStorage::BestScoresPath(),
                                              std::string_view("not a score file")));
    engine::GameObject* scene = engine::GameObject::Create("Scene", root);
    auto* front = scene->AddComponent<Sample::DebounceSampleManager>();
    scene->AddComponent<PadSceneGraph>(SceneCollaborators(front));
    EXPECT_TRUE(PadSceneGraph::Initialized());
    EXPECT_TRUE(log.ContainsError("unreadable score file"));
    EXPECT_EQ(PadSceneGraph::GetLessonManager()->GetBestScore("Devevuz1"), 0.0f);
    engine::GameObject::Destroy(scene);
}

TEST_F(PadSceneGraphTest, CategoriesComeFromTheCatalogueAndPackChangesAreRecentlyUsed) {
    Content::Data::Raw::CatalogConfigRaw catalogue;
    catalogue.SamplePacks = raws;
    Content::Data::Raw::CategoryRaw popular;
    popular.Id = "catalog_category_popular";
    popular.OrderedPackIds->push_back("P");
    catalogue.Categories.push_back(popular);
    engine::GameObject* scene = engine::GameObject::Create("Scene", root);
    auto* front = scene->AddComponent<Sample::DebounceSampleManager>();
    PadSceneGraph::Collaborators w = SceneCollaborators(front);
    // The graph receives a pointer to this local catalogue, which therefore has to stay alive
    // until the scene is destroyed at the end of the test.
    w.catalogue = &catalogue;
    scene->AddComponent<PadSceneGraph>(w);
    ASSERT_NE(PadSceneGraph::GetGenreManager(), nullptr);
    EXPECT_EQ(PadSceneGraph::GetGenreManager()->GetSamplePackIds("catalog_category_popular"),
              (std::vector<std::string>{"P"}));

    front->SetCurrentSamplePackId("P", Common::ScreenNavigationEnum::CatalogueScreen, false,
                                  Event::EventEnums::PadScreenArrivedFromDetail::Catalog);
    // The newest pack stands at the front of the list, so changing the pack through the front
    // manager is enough to move it there.
    EXPECT_EQ(PadSceneGraph::GetRecentlyUsedSamplePackManager()->GetRecentlyUsedSamplePackIds().front(), "P");
    engine::GameObject::Destroy(scene);
    Frame();
}

}  // namespace
}  // namespace StompwellScripts::PadScene

namespace StompwellScripts::PadScene {
namespace {

struct RecordingToasts final : Toasts::ToastManager {
    std::vector<std::string> shown;
    void ShowToast(const std::string& text) override { shown.push_back(text); }
};

// Covers two ways a pack can fail: its data is refused when the scene starts, or its samples fail
// to load later. Each failure adds one toast, so the count goes 1, 2, 3.
TEST_F(PadSceneGraphTest, APackThatCannotBePlayedGivesWayToTheDefaultPackWithAToast) {
    i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    RecordingToasts toasts;
    // The default pack's data is refused at the start: another pack sounds, and the next start
    // tries the default pack first again.
    packs.refused = {"Devevuz"};
    engine::GameObject* scene = engine::GameObject::Create("Scene", root);
    auto* front = scene->AddComponent<Sample::DebounceSampleManager>();
    PadSceneGraph::Collaborators wiring = SceneCollaborators(front);
    wiring.toastManager = &toasts;
    scene->AddComponent<PadSceneGraph>(wiring);
    EXPECT_EQ(front->GetCurrentSamplePackId(), "P");
    // "P" is playing but is not stored as last used; storing it would make the next start skip the
    // default pack.
    EXPECT_EQ(lastUsed.ReadLastUsedSamplePackId(), "Devevuz");
    ASSERT_EQ(toasts.shown.size(), 1u);
    // The toast names the pack that failed, not the one that took its place.
    EXPECT_NE(toasts.shown[0].find("Devevuz"), std::string::npos) << toasts.shown[0];

    // The samples of the current pack cannot be loaded into the sampler.
    packs.refused.clear();
    // The event carries no pack id, so the failure is charged to the current pack. "P" is marked
    // unplayable, and the default pack, no longer refused, takes over.
    audio.SamplesLoadFailedEvent.Raise();
    EXPECT_EQ(packs.unplayable, (std::vector<std::string>{"P"}));
    EXPECT_EQ(front->GetCurrentSamplePackId(), "Devevuz");
    EXPECT_EQ(toasts.shown.size(), 2u);
    // Then the default pack's own: nothing better to move to.
    audio.SamplesLoadFailedEvent.Raise();
    EXPECT_EQ(packs.unplayable, (std::vector<std::string>{"P", "Devevuz"}));
    EXPECT_EQ(front->GetCurrentSamplePackId(), "Devevuz");
    EXPECT_EQ(toasts.shown.size(), 3u);

    engine::GameObject::Destroy(scene);
    Frame();
    // The audio service still exists after the scene, so a handler left behind would show a fourth
    // toast here.
    audio.SamplesLoadFailedEvent.Raise();
    EXPECT_EQ(toasts.shown.size(), 3u) << "the scene's root is gone";
    i18n::LocalizationManager::Reset();
}

}  // namespace
}  // namespace StompwellScripts::PadScene
