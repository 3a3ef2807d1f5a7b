// The trophy-unlocked popup in the screen framework, shown by the real trophy manager: its texts,
// pictures, sound, analytics, rockets and haptic countdown, the queue unstacked one popup after
// another by the popup's own Hidden, and the popup drawn at phone and 4:3 sizes.
#include "lessons/progress/TrophyUnlockedScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Templates.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/progress/tests/ProgressFakes.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "platform/os/HapticFeedback.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenScene.h"

namespace StompwellScripts::Progress {
namespace {

using Lessons::TrophyEnum;
using platform::os::HapticFeedback;
using testing::Journal;
using Nav = Common::ScreenNavigationEnum;
using Visibility = Screen::ScreenBehaviour::Visibility;
using Slot = Screen::ScreenManagerBehavior::Slot;
using Strings = std::vector<std::string>;

// The haptics manager is built over this device, and the haptic test expects its requests to be
// recorded with iOS as the runtime.
struct IosDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::RuntimeType GetRuntimeType() const override {
        return Orvix::Kit::BaseKit::RuntimeType::Ios;
    }
};
// Differs from the phone only in its screen ratio. The render test pairs it with a 768 by 1024
// screen and expects larger type and a taller trophy area.
struct IosTablet : IosDevice {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

// Wires the real trophy, sample and haptics managers and a real screen scene to fakes that record
// what reaches them. A test calls Build with a device, changes statistics or shows a popup, runs
// frames, then reads the popup's refs and the recordings.
class TrophyUnlockedScreenTest : public engine::testing::EngineTest,
                                 protected Sample::testing::SampleManagerFakes {
protected:
    // Both analytics fakes below write into this one journal, so a comparison also checks the
    // order between them. It is declared first because they are constructed with a reference to
    // it.
    Journal journal;
    testing::HandStatistics stats;
    testing::MemoryTrophyStorage storage;
    testing::JournalEvents analytics{journal};
    testing::JournalAmplitude amplitude{journal};
    Sample::testing::FakeNativeAudioManager audio;
    std::unique_ptr<Sample::SampleManager> samples;
    IosDevice phone;
    IosTablet tablet;
    std::unique_ptr<Haptics::HapticsManager> haptics;
    Lessons::TrophyRepositoryImpl repository{nullptr};
    Lessons::TrophyAssetManagerImpl assets{&Lessons::DrawnTrophyAssets()};
    Screen::ScreenScene scene;
    std::unique_ptr<Lessons::TrophyManagerImpl> trophies;
    // Holds plain pointers to the other members. Build fills it and installs it as the override,
    // so the override must be withdrawn before the fixture goes away.
    ProgressServices services;

    void SetUp() override {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // Preferences and haptic requests are reached through static calls and would otherwise
        // carry over from an earlier test.
        engine::io::PlayerPrefs::DeleteAll();
        HapticFeedback::ClearRequests();
        samples = std::make_unique<Sample::SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played,
                                                          &amplitude, &events, &switches, "Devevuz");
        engine::Templates::Clear();
    }
    void TearDown() override {
        // The trophy manager was given the scene's screen manager, so it goes before the scene is
        // destroyed.
        trophies.reset();
        scene.Destroy();
        engine.reset();
        // The services override and the screen device both point at members of this fixture. They
        // are set back to null here, before those members are destroyed.
        ProgressServices::Override(nullptr);
        engine::Templates::Clear();
        Screen::ScreenDevice::Set(nullptr);
        engine::io::PlayerPrefs::DeleteAll();
    }
    // Called by each test rather than by SetUp because the device differs, and the render test
    // needs a new scene for each size. The device is set and the popup's template registered
    // before the scene is built.
    void Build(const Orvix::Kit::BaseKit::Devices::DeviceManager& device) {
        Screen::ScreenDevice::Set(&device);
        haptics = std::make_unique<Haptics::HapticsManager>(&device);
        TrophyUnlockedScreenBehaviour::RegisterTemplate();
        scene = Screen::ScreenScene::Build(engine::GameObject::Create("PadScene"));
        services.eventManager = &analytics;
        services.amplitudeSender = &amplitude;
        services.trophyRepository = &repository;
        services.trophyAssetManager = &assets;
        services.screenManager = scene.screenManager;
        services.sampleManager = samples.get();
        services.hapticsManager = haptics.get();
        ProgressServices::Override(&services);
        trophies =
            std::make_unique<Lessons::TrophyManagerImpl>(&stats, scene.screenManager, &storage, &repository);
        // Drops whatever was recorded while the scene was being built, so Sounds() counts only
        // what the test itself causes.
        audio.calls.clear();
    }
    // Gives null when the slot has no screen yet or holds one of another type. The popup is looked
    // up on each call, so callers need not keep a pointer across frames.
    TrophyUnlockedScreenBehaviour* Popup() const {
        return dynamic_cast<TrophyUnlockedScreenBehaviour*>(
            scene.screenManager->GetCreated(Slot::TrophyUnlocked));
    }
    // Counts the play calls since audio.calls was last cleared and ignores other kinds of call.
    int Sounds() const {
        return static_cast<int>(std::count_if(audio.calls.begin(), audio.calls.end(),
                                              [](const std::string& c) { return c.starts_with("play:"); }));
    }
    // Presses the button and runs 30 frames, about half a second, which lets the popup finish
    // hiding and a queued one finish appearing.
    void Close() {
        Popup()->refs().button->Press();
        Frames(30);
    }
};

TEST_F(TrophyUnlockedScreenTest, QueuedTrophiesComeOneAfterAnotherThenTheCallerGoesOn) {
    Build(phone);
    // Two different kinds reach their bronze threshold in the same statistics update, which is
    // what puts two popups in the queue.
    stats.starsUnlocked = 15;  // StarsBronze
    stats.packsFinished = 1;   // SamplePacksBronze
    stats.OnStatisticsUpdate.Raise();
    ASSERT_EQ(trophies->PendingPopups().size(), 2u);
    int finished = 0;
    // The callback must wait for the whole queue: finished stays 0 while either popup is up and
    // becomes 1 after the second has closed.
    trophies->DisplayPopupIsNecessary([&] { ++finished; });
    Frames(30);

    struct Expected {
        std::string analytics, title, description;
        TrophyEnum trophy;
    };
    // Listed in the order the popups must appear. The texts are the English ones loaded in SetUp.
    const Expected shown[] = {{"stars_bronze", "Stars", "Earn 15 stars", TrophyEnum::StarsBronze},
                              {"sample_packs_bronze", "Sample packs", "Complete every lesson of 1 pack",
                               TrophyEnum::SamplePacksBronze}};
    for (int i = 0; i < 2; ++i) {
        const Expected& e = shown[i];
        SCOPED_TRACE(e.analytics);
        TrophyUnlockedScreenBehaviour* popup = Popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetCurrentVisibility(), Visibility::Shown);
        EXPECT_TRUE(popup->refs().backgroundCanvas->activeSelf());
        EXPECT_EQ(popup->refs().trophyName->text(), e.title);
        EXPECT_EQ(popup->refs().trophyDescription->text(), e.description);
        EXPECT_EQ(popup->refs().trophyImage->sprite(), assets.GetTrophySprite(e.trophy));
        EXPECT_EQ(popup->refs().trophyBackgroundImage->sprite(),
                  assets.GetTrophyBackgroundSprite(Lessons::TrophyRarenessEnum::Bronze));
        // Comparing the whole journal proves that each popup sends one event and one amplitude
        // entry, in that order, and that nothing from the next popup has arrived early.
        EXPECT_EQ(journal, (Journal{"event trophy " + e.analytics, "amplitude trophy " + e.analytics}));
        EXPECT_EQ(Sounds(), 1);
        EXPECT_EQ(
            audio.calls.back(),
            "play:" +
                samples->GetApplicationSample(Audio::ApplicationSoundOther::TrophyUnlockedPopup)->FileName());
        EXPECT_TRUE(popup->refs().rocketContainer->activeSelf());
        for (engine::fx::ParticleSystem* rocket : popup->refs().rockets) EXPECT_TRUE(rocket->isPlaying());
        EXPECT_EQ(finished, 0);
        // Cleared before the button is pressed, because the next popup appears during the frames
        // run below and its own records must survive for the next round.
        journal.clear();
        audio.calls.clear();
        // A double tap: the first closes this one, whose Hidden brings the next one, which the
        // second leaves up to be seen.
        popup->refs().button->Press();
        // Four frames are about 0.07 s, short enough for the press in Close to count as the second
        // half of a double tap.
        Frames(4);
        Close();
    }
    // The popup object outlives its hiding, so its rockets, container and canvas can still be
    // checked for having been switched off.
    for (engine::fx::ParticleSystem* rocket : Popup()->refs().rockets) EXPECT_FALSE(rocket->isPlaying());
    EXPECT_EQ(Popup()->GetCurrentVisibility(), Visibility::Hidden);
    EXPECT_FALSE(Popup()->refs().rocketContainer->activeSelf());
    EXPECT_FALSE(Popup()->refs().backgroundCanvas->activeSelf());
    // Two rounds of two presses each still finish the queue exactly once.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TrophyUnlockedScreenTest, DescriptionIsFormattedWithTheTrophysOwnThresholdButTheRarestTier) {
    Build(phone);
    struct Case {
        TrophyEnum trophy;
        std::string title, description;
    };
    // The first and last cases put a number into the text, 3 lessons and 20 perfect scores. The
    // mega platinum text has none, so it must come out whole without one.
    const Case cases[] = {
        {TrophyEnum::LessonsBronze, "Lessons", "Complete 3 lessons"},
        {TrophyEnum::LessonsMegaPlatinum, "Lesson master", "You completed every lesson trophy"},
        {TrophyEnum::ScoreSilver, "Perfect scores", "Get a perfect score 20 times"},
    };
    for (const Case& c : cases) {
        // The popup is asked for directly, without the trophy manager's queue. The trophy travels
        // as its enum value written in decimal.
        scene.screenManager->ShowTrophyUnlockedScreen(std::to_string(static_cast<int>(c.trophy)), Nav::None,
                                                      Screen::Orientation::NoTransition);
        Frames(30);  // a press sooner would be taken for a double tap's second
        EXPECT_EQ(Popup()->refs().trophyName->text(), c.title);
        EXPECT_EQ(Popup()->refs().trophyDescription->text(), c.description);
        Close();
    }
    // A value that is no trophy is refused with a log line.
    scene.screenManager->ShowTrophyUnlockedScreen("32776", Nav::None, Screen::Orientation::NoTransition);
    // 32776 is 0x8008, the Score platinum value that no trophy has. The popup was hidden by the
    // last Close and has to stay hidden.
    EXPECT_TRUE(log.ContainsError("no trophy 32776"));
    EXPECT_EQ(Popup()->GetCurrentVisibility(), Visibility::Hidden);
}

TEST_F(TrophyUnlockedScreenTest, HapticBuzzFadesInTenStepsOverTwoSecondsThenStops) {
    Build(phone);
    scene.screenManager->ShowTrophyUnlockedScreen("4097", Nav::None, Screen::Orientation::NoTransition);
    Frames(10);
    // The start request, then ten updates falling from 1 to 0.1 in steps of 0.1. The first update
    // raises the strength above the 0.4 of the start.
    const Strings fading{"Continuous 0.4 0.4 10", "Update 1 1",     "Update 0.9 0.9", "Update 0.8 0.8",
                         "Update 0.7 0.7",        "Update 0.6 0.6", "Update 0.5 0.5", "Update 0.4 0.4",
                         "Update 0.3 0.3",        "Update 0.2 0.2", "Update 0.1 0.1"};
    // Ten frames are about 0.17 s, less than one 0.2 s step, so only the start and the first
    // update may have been sent. The end iterator is exclusive, so begin() + 2 gives two entries.
    EXPECT_EQ(HapticFeedback::Requests(), Strings(fading.begin(), fading.begin() + 2));
    Frames(150);  // 2.5 s: ten settings 0.2 s apart, then the stop, and nothing after it
    Strings stopped = fading;
    stopped.push_back("Stop");
    // By now 160 frames, about 2.7 s, have passed. Ten steps of 0.2 s end at 2 s, so equality with
    // the full list also shows that nothing follows the stop.
    EXPECT_EQ(HapticFeedback::Requests(), stopped);
}

TEST_F(TrophyUnlockedScreenTest, OffscreenRenderOnPhoneAndTablet) {
    struct Size {
        const char* name;
        int width, height;
        const Orvix::Kit::BaseKit::Devices::DeviceManager* device;
    };
    engine::render::UiRenderer::InstallFontMetrics();
    // Each size gets its own scene. TearDown runs only once, after both, so the end of the loop
    // takes the first scene down by hand.
    for (Size size : {Size{"phone", 540, 960, &phone}, Size{"tablet", 768, 1024, &tablet}}) {
        // The same size is used for the shot, so a worldRect can be read as pixel coordinates
        // further down.
        engine::ui::Screen::SetSize(size.width, size.height);
        Build(*size.device);
        scene.screenManager->ShowTrophyUnlockedScreen("4100", Nav::None, Screen::Orientation::NoTransition);
        Frames(60);  // the trophy has popped in and the rockets fly
        engine::render::testing::UiShot shot(size.width, size.height);
        ASSERT_TRUE(shot.ok());
        shot.Draw();
        const std::string file = std::string("trophy_popup_") + size.name + ".png";
        ASSERT_TRUE(shot.SaveIn(folders.root(), file, "PROGRESS_SHOTS_DIR"));
        SCOPED_TRACE(file);
        const bool isTablet = size.device == &tablet;
        // Expected sizes depend on the device, not on the window's pixels. With a name of 96 on
        // the tablet, the header and button label must be at least 72; with 78 on the phone, at
        // least 58.5.
        EXPECT_EQ(Popup()->refs().trophyName->fontSize(), isTablet ? 96 : 78);
        // The header and the button's word keep their phone proportion to the name.
        for (const engine::ui::Text* text : {Popup()->refs().header, Popup()->refs().buttonLabel})
            EXPECT_GE(static_cast<float>(text->fontSize()),
                      0.75f * static_cast<float>(Popup()->refs().trophyName->fontSize()))
                << text->text();
        EXPECT_FLOAT_EQ(Popup()->refs().trophyLayout->preferredHeightValue, isTablet ? 1300 : 915);
        // The gold cup in the middle of its hexagon.
        const engine::ui::Rect trophy = Popup()->refs().trophyImage->rectTransform().worldRect();
        // Samples halfway across the picture and 40% of its height from trophy.y, where the cup's
        // metal is expected. Red above 180 and green well over blue mean gold.
        const auto gold = shot.Pixel({trophy.x + trophy.width / 2, trophy.y + trophy.height * 0.4f});
        EXPECT_GT(gold.r, 180);
        EXPECT_GT(gold.g, gold.b + 60);
        // Same order as in TearDown: the manager that uses the screen manager goes first, then the
        // popup and the scene.
        trophies.reset();
        engine::GameObject::Destroy(&Popup()->gameObject());  // made at the scene's root
        scene.Destroy();
        engine::GameObject::Destroy(scene.root);
        Frame();
        // Build registers the popup's template again on the next pass, so the old registration is
        // removed first.
        engine::Templates::Clear();
    }
    engine::ui::FontMetrics::Install(nullptr);
}

}  // namespace
}  // namespace StompwellScripts::Progress
