// The incentive popup's answers, its events and the banner around it.
#include "lessons/guidance/IncentiveLessonPopup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/tests/CatalogueFakes.h"
#include "engine/core/GameObject.h"
#include "engine/render/testing/UiShot.h"
#include "engine/ui/Screen.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Lessons {
namespace {

using Visibility = Screen::ScreenBehaviour::Visibility;

// Presses the incentive popup's answers through its presenter and its view, with recording fakes
// in place of the services. Event, amplitude, banner and hint fakes append to one shared list of
// strings, so a single comparison checks both what was called and the order across those four.
// Lesson starts and screen requests are kept by their own fakes and are checked separately. Later
// tests build the real popup, press its buttons, and draw it at three window sizes to measure its
// labels and its card.
struct Journaled {
    std::vector<std::string> journal;
};

// Writes to the fixture's own list through a reference, so the list must exist before this object
// and outlive it. The answer is part of the text, which lets a test tell "yes" from "no" by
// comparing strings.
class JournalEvents final : public Sample::testing::RecordingEvents {
public:
    explicit JournalEvents(std::vector<std::string>& j) : RecordingEvents(j), _j(j) {}
    void SendIncentivePopupDisplayed() override { _j.push_back("event displayed"); }
    void SendIncentivePopupDismiss(bool answer) override { _j.push_back(answer ? "event yes" : "event no"); }

private:
    std::vector<std::string>& _j;
};

class JournalAmplitude final : public Sample::testing::RecordingAmplitude {
public:
    explicit JournalAmplitude(std::vector<std::string>& j) : RecordingAmplitude(j), _j(j) {}
    void SendIncentivePopupDisplayed() override { _j.push_back("amplitude displayed"); }
    void SendIncentivePopupDismiss(bool answer) override {
        _j.push_back(answer ? "amplitude yes" : "amplitude no");
    }

private:
    std::vector<std::string>& _j;
};

// Notes each request without keeping any shown or hidden state, so two hides in a row would appear
// as two entries and fail an exact comparison.
class JournalBanner final : public Ads::IBannerManager {
public:
    explicit JournalBanner(std::vector<std::string>& j) : _j(j) {}
    void Show() override { _j.push_back("banner show"); }
    void Hide() override { _j.push_back("banner hide"); }

private:
    std::vector<std::string>& _j;
};

class JournalDisplayer final : public Tutorial::TutorialDisplayer {
public:
    explicit JournalDisplayer(std::vector<std::string>& j) : _j(j) {}
    void DisplayTutorial(const TutorialConfig&, bool, bool, Callback) override { _j.push_back("tutorial"); }
    void Dismiss() override { _j.push_back("tutorial dismiss"); }

private:
    std::vector<std::string>& _j;
};

// Journaled is a base class, and bases are constructed before members and destroyed after them.
// The fakes below can therefore bind to the journal in their initialisers.
class IncentiveLessonPopupTest : public Screen::testing::ScreenFixture, protected Journaled {
protected:
    // Must stay above the sample manager, which takes it in its constructor. It is separate from
    // the main journal, so it adds nothing to the sequences the tests compare.
    Catalogue::testing::Journal catalogueJournal;
    Catalogue::testing::FakeSampleManager samples{catalogueJournal};
    Sample::testing::FakePackManager packs;
    testing::FakeLessonManager lessons;
    FeatureDiscoveryManagerInMemory discovery;
    PadScene::testing::RecordingScreenManager screens;
    JournalEvents events{journal};
    JournalAmplitude amplitude{journal};
    JournalBanner banner{journal};
    JournalDisplayer displayer{journal};
    // Both lessons made in SetUp refer to this one pad by raw pointer; the fixture owns it.
    PadSample drum{Sample::SampleGroup::Drums, "d", 0, 0.5f, false};

    void SetUp() override {
        ScreenFixture::SetUp();
        // The same id is given to the lessons below, so the current pack is the one they belong
        // to.
        samples.current = "Pack";
        // Two lessons, with indices 0 and 1, make the choice visible: with a single one, a
        // presenter that picked the last lesson would pass as well.
        for (int i = 0; i < 2; ++i)
            packs.lessons.push_back(std::make_shared<Lesson>(
                "L", 2.0f,
                std::vector<std::shared_ptr<LessonStep>>{
                    std::make_shared<LessonStep>(0.0f, std::vector<PadSample*>{&drum})},
                std::vector<PadSample*>{&drum}, "Pack", i));
    }
    // The entries are matched by position, so their order must follow the fields of Collaborators.
    // Each call returns a fresh set of pointers to the same fakes, and a test can replace one
    // entry without touching the others.
    IncentiveLessonPopupPresenter::Collaborators Services() {
        return {&screens, &lessons, &samples, &displayer, &discovery, &events, &amplitude, &banner, &packs};
    }
};

TEST_F(IncentiveLessonPopupTest, YesStartsTheFirstLessonAndMarksBothFeatures) {
    IncentiveLessonPopupPresenter presenter(Services());
    presenter.OnPositiveButtonClicked();
    ASSERT_EQ(lessons.starts.size(), 1u);
    // Compares the pointers, so an equal copy of the lesson would not do.
    EXPECT_EQ(lessons.starts[0].lesson, packs.lessons[0]);
    EXPECT_EQ(lessons.starts[0].origin, Common::ScreenNavigationEnum::IncentivePopup);
    EXPECT_EQ(lessons.starts[0].mode, std::nullopt);
    EXPECT_EQ(screens.calls, std::vector<std::string>{"HideIncentiveLessonPopup LessonPad Bottom"});
    // The whole list is compared. The hint is dismissed after both answer events, and the banner
    // is absent because no view state is sent here.
    EXPECT_EQ(journal, (std::vector<std::string>{"event yes", "amplitude yes", "tutorial dismiss"}));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::IncentivePopupClosed), DiscoveryState::Discovered);
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);
}

TEST_F(IncentiveLessonPopupTest, LaterReturnsToFreePlayAndLeavesTheLessonsHintForThisRun) {
    // The storage starts with the lesson feature already discovered, so the change to "to
    // discover" below can only come from the "later" answer.
    FeatureDiscoveryStorageInMemory stored({Feature::OpenLesson});
    DiscoveryLessonSuggestionPerTrackStorageInMemory suggestions;
    FeatureDiscoveryManagerPersistent persistent(&stored, &suggestions);
    auto services = Services();
    services.featureDiscoveryManager = &persistent;
    IncentiveLessonPopupPresenter presenter(services);
    presenter.OnNegativeButtonClicked();
    EXPECT_TRUE(lessons.starts.empty());
    EXPECT_EQ(screens.calls, std::vector<std::string>{"HideIncentiveLessonPopup FreePad Bottom"});
    EXPECT_EQ(journal, (std::vector<std::string>{"event no", "amplitude no"}));
    EXPECT_EQ(persistent.GetDiscoveryState(Feature::IncentivePopupClosed), DiscoveryState::Discovered);
    EXPECT_EQ(persistent.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::ToDiscover);
    // A second manager over the same storages stands for the next launch. It still reads the
    // feature as discovered, which shows that the reset stayed in the first manager and was not
    // written to storage.
    FeatureDiscoveryManagerPersistent nextLaunch(&stored, &suggestions);
    EXPECT_EQ(nextLaunch.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);

    // A pack without lessons answers "later".
    packs.lessons.clear();
    // The first answer left the same two entries, so without clearing them the comparison below
    // would see four.
    journal.clear();
    presenter.OnPositiveButtonClicked();
    EXPECT_TRUE(lessons.starts.empty());
    // The positive button was pressed, yet the answer is reported as "no", since no lesson could
    // start.
    EXPECT_EQ(journal, (std::vector<std::string>{"event no", "amplitude no"}));
    EXPECT_TRUE(log.ContainsError("has no lesson to start"));
}

TEST_F(IncentiveLessonPopupTest, TheBannerHidesAroundThePopupAndItIsCountedOnceFullyShown) {
    IncentiveLessonPopupPresenter presenter(Services());
    for (Visibility v : {Visibility::Showing, Visibility::Shown, Visibility::Hiding, Visibility::Hidden})
        presenter.OnViewStateChanged(v);
    EXPECT_EQ(journal, (std::vector<std::string>{"banner hide", "event displayed", "amplitude displayed",
                                                 "banner show"}));

    auto missing = Services();
    missing.sampleManager = nullptr;
    // The braces matter: with round brackets the statement would declare a new variable called
    // missing instead of constructing a presenter from the services.
    EXPECT_THROW(IncentiveLessonPopupPresenter{missing}, engine::Exception);
}

TEST_F(IncentiveLessonPopupTest, ThePopupsButtonsReachThePresenterAndHidingTakesTheBackOverlay) {
    IncentiveLessonPopupBehaviour* popup =
        IncentiveLessonPopupBehaviour::Build(nullptr, [this] { return Services(); });
    // Without a transition the overlay can be checked straight after the call, with no frames run
    // in between.
    popup->Show(Common::ScreenNavigationEnum::None,
                Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    EXPECT_TRUE(popup->parts().backOverlay->activeSelf());
    popup->parts().negativeButton->Press();
    EXPECT_EQ(screens.calls, std::vector<std::string>{"HideIncentiveLessonPopup FreePad Bottom"});
    // The press above is checked only as a request to the screen manager, so the test hides the
    // popup itself.
    popup->Hide(Common::ScreenNavigationEnum::FreePad,
                Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
    EXPECT_FALSE(popup->parts().backOverlay->activeSelf());
    // Looks at the last entry alone, because showing and answering have already written theirs.
    EXPECT_EQ(journal.back(), "banner show");
}

// Every shown label under the object is drawn at least `pixels` high in the window.
void ExpectLabelsAtLeast(engine::GameObject& object, float pixels, const char* size) {
    // An inactive object ends the walk for its whole branch, so hidden labels are not measured.
    if (!object.activeInHierarchy()) return;
    if (const auto* text = object.GetComponent<engine::ui::Text>(); text && !text->text().empty()) {
        const auto& rect = engine::ui::RectTransform::Of(object);
        // The drawn width over the layout width is the scale of the label. A font of 40 in a rect
        // 600 wide that is drawn 300 wide comes out at 40 * 300 / 600 = 20 pixels, which just
        // passes a limit of 20.
        EXPECT_GE(static_cast<float>(text->fontSize()) * rect.worldRect().width / rect.rect().width, pixels)
            << size << " " << text->text();
    }
    for (std::size_t i = 0; i < object.childCount(); ++i)
        ExpectLabelsAtLeast(*object.GetChild(i), pixels, size);
}

// The popup's texts read as large on 4:3 as on a phone, and its card leaves the upper part of the
// window, where the pads are, in view; a 4:3 window held in landscape is no exception.
TEST_F(IncentiveLessonPopupTest, ThePopupAtPhoneAndTabletSizes) {
    using Orvix::Kit::BaseKit::ScreenRatio;
    i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    const struct {
        int width, height;
        ScreenRatio ratio;
        const char* name;
    } sizes[] = {{540, 960, ScreenRatio::ratio_16_9, "incentive_phone.png"},
                 {768, 1024, ScreenRatio::ratio_4_3, "incentive_tablet.png"},
                 {2048, 1536, ScreenRatio::ratio_4_3, "incentive_tablet_landscape.png"}};
    for (const auto& size : sizes) {
        // Ratio and window size are set before the popup is built, so that it is laid out for
        // them. The landscape case has the same ratio value as the upright tablet, and only its
        // width and height tell them apart.
        device.ratio = size.ratio;
        engine::ui::Screen::SetSize(size.width, size.height);
        IncentiveLessonPopupBehaviour* popup =
            IncentiveLessonPopupBehaviour::Build(nullptr, [this] { return Services(); });
        popup->Show(Common::ScreenNavigationEnum::None,
                    Screen::ScreenBehaviour::TransitionOrientation::NoTransition);
        Frame();
        engine::render::testing::UiShot shot(size.width, size.height);
        if (!shot.ok()) GTEST_SKIP() << "no off-screen renderer";
        shot.Draw();
        const char* dir = std::getenv("GUIDANCE_PNG_DIR");
        EXPECT_TRUE(
            shot.Save((std::filesystem::path(dir ? dir : folders.root().string()) / size.name).string()));
        // The positive button is drawn in its colour inside the screen.
        const auto rect = popup->parts().positiveButton->rectTransform().worldRect();
        EXPECT_GT(rect.x, 0) << size.name;
        EXPECT_LT(rect.x + rect.width, static_cast<float>(size.width)) << size.name;
        EXPECT_GT(shot.Pixel(rect.center()).r, 200) << size.name;
        ExpectLabelsAtLeast(popup->gameObject(), 20.0f, size.name);
        engine::GameObject* card = popup->gameObject().Find("Content")->Find("Card");
        ASSERT_NE(card, nullptr);
        // World y grows upwards, so this limits the card's top edge: at most 576 in a window 960
        // high, 614.4 at 1024 and 921.6 at 1536.
        EXPECT_LE(engine::ui::RectTransform::Of(*card).worldRect().yMax(),
                  0.6f * static_cast<float>(size.height))
            << size.name;
        // Each round builds a popup of its own, and one left alive would still be there for the
        // next size.
        engine::GameObject::Destroy(&popup->gameObject());
    }
    // Screen size and language are static state shared by the whole process, so they are put back
    // for the tests that follow.
    engine::ui::Screen::Reset();
    i18n::LocalizationManager::Reset();
}

}  // namespace
}  // namespace StompwellScripts::Lessons
