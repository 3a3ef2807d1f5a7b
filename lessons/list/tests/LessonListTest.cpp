// The lesson list over recording stand-ins: rows drawn from stored scores, the header's counts
// and kind, starting a lesson from a row, back, the delayed emptying, and the pictures at phone
// and 4:3 sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/io/Paths.h"
#include "engine/render/testing/UiShot.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/list/HeaderVideo.h"
#include "lessons/list/LessonListScreen.h"
#include "lessons/ui/testing/LessonScreenWorld.h"
#include "platform/video/VideoClip.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Lessons {
namespace {

using Nav = Common::ScreenNavigationEnum;
using Screen::Orientation;
using testing::Journal;

// A label's font size as drawn in the window, in pixels.
float DrawnSize(const engine::ui::Text& text) {
    const engine::ui::RectTransform& rect = text.rectTransform();
    return static_cast<float>(text.fontSize()) * rect.worldRect().width / rect.rect().width;
}

class LessonListTest : public testing::LessonScreenWorld {
protected:
    LessonListScreen* screen = nullptr;

    void Open(int lessonCount = 4) {
        if (!root) SetUpWorld(lessonCount);
        screen = BuildLessonListScreen(root)->GetComponent<LessonListScreen>();
        screen->Show(Nav::FreePad, static_cast<int>(PadScreenArrivedFromDetail::FreePad),
                     Orientation::NoTransition);
        Frames(3);
        engine::ui::Canvas::ForceUpdateCanvases();
        Frames(2);
    }
    LessonListItemViewBehaviour& Row(std::size_t i) {
        auto* view = dynamic_cast<LessonListItemViewBehaviour*>(screen->rows().at(i)->view());
        EXPECT_NE(view, nullptr) << "row " << i << " has no view";
        return *view;
    }
    // A one-second clip as the default pack's header video, in an assets folder of the test's own.
    bool InstallDefaultPackHeaderClip() {
        const auto assets = folders.root() / "assets";
        std::filesystem::create_directories(assets / "LessonHeaders");
        if (!platform::video::WriteTestPatternClip((assets / "LessonHeaders" / "Devevuz.mp4").string(), 64,
                                                   36, 10, 1.0))
            return false;
        engine::io::Paths::Override(
            {folders.root() / "data", folders.root() / "cache", folders.root() / "config", {assets}});
        return true;
    }
    std::string Score(std::size_t i) { return Row(i).parts().bestScore->text(); }
    int Stars(std::size_t i) {
        int n = 0;
        for (auto* star : Row(i).parts().stars) n += star->color() == Palette::Gold;
        return n;
    }
};

TEST_F(LessonListTest, RowsFollowTheStoredScores) {
    SetUpWorld(5);
    lessons.bestScores = {{"Lumora1", 0.8349f}, {"Lumora2", 0.51f}, {"Lumora4", 0.95f}};
    Open();
    // Tried with its score and stars; exactly 0.51 is tried but does not unlock the next one.
    EXPECT_EQ(Score(0), "83%");
    EXPECT_EQ(Stars(0), 2);
    EXPECT_TRUE(Row(0).parts().retryIcon->activeSelf());
    EXPECT_EQ(Score(1), "51%");
    EXPECT_EQ(Stars(1), 1);
    // Locked rows show nothing of their stored score and cannot be launched, even a stored 0.95.
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(Score(i), "0%");
        EXPECT_EQ(Stars(i), 0);
        EXPECT_TRUE(Row(i).parts().lockIcon->activeSelf());
        EXPECT_FALSE(Row(i).parts().launchButton->interactable());
        EXPECT_FLOAT_EQ(Row(i).parts().group->alpha(), 0.3f);
    }
    // The header counts completed lessons (0.51 and above) and the stars of every best score.
    auto* header = dynamic_cast<SamplePackDetailsViewBehaviour*>(screen->header()->view());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->parts().completedLessons->text(), "3");
    EXPECT_EQ(header->parts().totalLessons->text(), "5");
    EXPECT_EQ(header->parts().earnedStars->text(), "6");
    EXPECT_EQ(header->parts().totalStars->text(), "15");
}

TEST_F(LessonListTest, AnUnlockedRowWithoutScoreIsNewAndOnlyTheFirstBounces) {
    Open();
    EXPECT_TRUE(Row(0).parts().playIcon->activeSelf());
    EXPECT_FALSE(Row(0).parts().lockIcon->activeSelf());
    EXPECT_TRUE(Row(0).bouncing());
    EXPECT_FALSE(Row(1).bouncing());
    discovery.MarkFeatureAsDiscovered(Feature::StartLesson);
    screen->Show(Nav::FreePad, 0, Orientation::NoTransition);
    Frames(2);
    EXPECT_FALSE(Row(0).bouncing());
}

TEST_F(LessonListTest, PercentTextsRoundHalvesAwayFromZero) {
    SetUpWorld(1);
    auto* row = BuildLessonRow(root, false)->GetComponent<LessonListItemViewBehaviour>();
    const std::pair<float, const char*> cases[] = {
        {0.8349f, "83%"}, {0.825f, "83%"}, {0.845f, "85%"}, {0.9996f, "100%"}, {0, "0%"}};
    for (const auto& [best, text] : cases) {
        row->SetBestScorePercentage(best * 100.0f);
        EXPECT_EQ(row->parts().bestScore->text(), text) << best;
    }
}

TEST_F(LessonListTest, DeckPreviewPicksTheDecksTheLessonUses) {
    using S = PadPreviewState;
    auto states = [](std::size_t n, std::vector<std::size_t> on) {
        std::vector<S> s(n, S::Disable);
        for (auto i : on) s[i] = S::Enable;
        return s;
    };
    struct Case {
        std::vector<S> states;
        const char* label;
        std::size_t firstEnabled;
    } cases[] = {
        {states(12, {3}), "A", 3},
        {states(24, {1, 20}), "A B", 1},
        {states(24, {14}), "B", 2},
        // A lesson using no pad of a 12-pad pack, and an 18-pad pack, show a whole deck.
        {states(12, {}), "A", 12},
        {states(18, {15}), "B", 3},
    };
    for (const auto& c : cases) {
        const DeckPreview deck = LessonListItemPresenter::ChooseDeck(c.states);
        EXPECT_EQ(deck.label, c.label);
        ASSERT_EQ(deck.states.size(), 12u);
        const auto first = std::find(deck.states.begin(), deck.states.end(), S::Enable) - deck.states.begin();
        EXPECT_EQ(static_cast<std::size_t>(first), c.firstEnabled) << c.label;
    }
    std::vector<engine::ui::Image*> noImages;
    EXPECT_THROW(ApplyPadPreview(noImages, states(12, {}), {}, {}), engine::Exception);
}

TEST_F(LessonListTest, TheFirstTapStartsTheLessonWithoutAdvertLaterOnesAfterIt) {
    lessons.bestScores = {{"Lumora1", 0.9f}};
    Open();
    Take();
    Row(0).parts().launchButton->onClick.Raise();
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ShowPadScreen LessonList NoTransition 11",
                                                       "HideLessonsScreen LessonPad Right"}));
    EXPECT_EQ(Take(), (Journal{"start Lumora1 LessonList", "sound:ui 0"}));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::StartLesson), DiscoveryState::Discovered);
    // The interstitial answers false: the lesson starts all the same.
    Row(1).parts().launchButton->onClick.Raise();
    EXPECT_EQ(Take(), (Journal{"interstitial 10", "start Lumora2 LessonList", "sound:ui 0"}));
}

TEST_F(LessonListTest, ATapOnALockedRowSaysWhichLessonToPassAndStartsNothing) {
    struct ShownToasts final : Toasts::ToastManager {
        std::vector<std::string> shown;
        void ShowToast(const std::string& text) override { shown.push_back("top: " + text); }
        // Clear of the back button in the top bar.
        void ShowBottomToast(const std::string& text) override { shown.push_back("low: " + text); }
    } toasts;
    SetUpWorld(4);
    services.toastManager = &toasts;
    Open();
    EXPECT_FALSE(Row(0).parts().lockedButton->gameObject().activeSelf());
    ASSERT_TRUE(Row(2).parts().lockedButton->gameObject().activeSelf());
    screens.calls.clear();
    Take();
    Row(2).parts().lockedButton->onClick.Raise();
    EXPECT_EQ(toasts.shown, std::vector<std::string>{"low: Pass lesson 2 to unlock this one"});
    EXPECT_TRUE(screens.calls.empty());
    EXPECT_EQ(Take(), Journal{});
    services.toastManager = nullptr;
}

TEST_F(LessonListTest, BackButtonAndBackKeyReturnToFreePlay) {
    Open();
    Take();
    screen->parts().backButton->onClick.Raise();
    const std::vector<std::string> expected{"ShowPadScreen LessonList Left 11",
                                            "HideLessonsScreen FreePad Right"};
    EXPECT_EQ(screens.calls, expected);
    EXPECT_EQ(journal, (Journal{"sound:ui 6"}));
    Take();
    input->OnBackKeyDown();
    Frames(20);
    EXPECT_EQ(screens.calls, expected);
}

TEST_F(LessonListTest, CentresOnTheFirstLessonToPlayUnlessTheVideoHeaderIsDue) {
    SetUpWorld(10);
    lessons.latestPlayable = 3;
    Open();
    const float centred = screen->recycler()->GetScrollPosition();
    EXPECT_GT(centred, 0);
    // The default pack shows its video header and, while the video is to be discovered, stays on top.
    samples.current = "Devevuz";
    screen->Show(Nav::FreePad, 0, Orientation::NoTransition);
    Frames(2);
    EXPECT_NE(dynamic_cast<SamplePackDetailsVideoPresenter*>(screen->header()), nullptr);
    // A refilled list starts one unit from its top.
    EXPECT_LE(screen->recycler()->GetScrollPosition(), 1.0f);
    // Once the tooltip over the video has gone, the default pack's list centres as well.
    screen->parts().videoTooltip->parts().backgroundDismissButton->onClick.Raise();
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PlayVideo), DiscoveryState::Discovered);
    screen->Show(Nav::FreePad, 0, Orientation::NoTransition);
    Frames(2);
    EXPECT_GT(screen->recycler()->GetScrollPosition(), 0);
    samples.current = "Lumora";
    screen->Show(Nav::FreePad, 0, Orientation::NoTransition);
    Frames(2);
    EXPECT_EQ(dynamic_cast<SamplePackDetailsVideoPresenter*>(screen->header()), nullptr);
}

TEST_F(LessonListTest, HidingEmptiesTheListLaterAndAQuickShowKeepsIt) {
    Open();
    screen->Hide(Nav::FreePad, Orientation::NoTransition);
    Frames(6);
    screen->Show(Nav::FreePad, 0, Orientation::NoTransition);
    Frames(30);
    EXPECT_EQ(screen->rows().size(), 4u);
    screen->Hide(Nav::FreePad, Orientation::NoTransition);
    Frames(30);
    EXPECT_TRUE(screen->rows().empty());
}

TEST_F(LessonListTest, HeaderFollowsThePreviewWithOneSubscriptionAcrossShows) {
    Open();
    for (int i = 0; i < 3; ++i) {
        screen->Show(Nav::FreePad, 0, Orientation::NoTransition);
        Frames(2);
    }
    EXPECT_EQ(preview.PreviewStatusChanged.Count(), 1u);
    auto* header = dynamic_cast<SamplePackDetailsViewBehaviour*>(screen->header()->view());
    header->parts().previewButton->onClick.Raise();
    EXPECT_TRUE(header->previewPlaying());  // loading shows the playing looks
    header->parts().previewButton->onClick.Raise();
    EXPECT_EQ(Take().back(), "preview:start Lumora sample_pack_details");  // a tap while loading does nothing
    preview.Set(Audio::Preview::PreviewStatus::Playing);
    header->parts().previewButton->onClick.Raise();
    EXPECT_FALSE(header->previewPlaying());
}

TEST_F(LessonListTest, APackWithoutLessonsShowsItsHeaderOnly) {
    SetUpWorld(0);
    Open();
    EXPECT_TRUE(screen->rows().empty());
    EXPECT_NE(screen->header(), nullptr);
    EXPECT_EQ(screen->Get1stLessonButtonReference(), nullptr);
}

TEST_F(LessonListTest, TheVideoHeaderPlaysItsClipOverTheThumbnailUntilItEnds) {
    ASSERT_TRUE(InstallDefaultPackHeaderClip());
    SetUpWorld(2);
    samples.current = "Devevuz";
    Open();
    auto* video = screen->header()->view()
                      ? dynamic_cast<SamplePackDetailsViewBehaviour*>(screen->header()->view())
                            ->gameObject()
                            .GetComponentInChildren<VideoPlayerBehaviour>()
                      : nullptr;
    ASSERT_NE(video, nullptr);
    std::vector<bool> playing;
    screen->header()->OnVideoPlayingStateChange.Subscribe([&](bool p) { playing.push_back(p); });
    for (int i = 0; i < 200 && !video->parts().playButtonGroup->gameObject().activeSelf(); ++i) {
        video->player().WaitUntilBuffered();
        Frame();
    }
    ASSERT_TRUE(video->player().isPrepared()) << video->player().error();
    // The header the list measured first still shows its play button.
    EXPECT_TRUE(video->parts().playButtonGroup->gameObject().activeInHierarchy());
    EXPECT_EQ(video->parts().video->sprite(), video->player().sprite());
    // The picture area has the 16:9 clip's shape: the clip fills it with no bars at its sides.
    const engine::ui::Rect area = engine::ui::RectTransform::Of(video->parts().video->gameObject()).rect();
    EXPECT_NEAR(area.width / area.height, 16.0f / 9.0f, 0.01f);
    // The tooltip over the video goes when it starts playing; the video is discovered.
    const Tutorial::VideoTooltipView* tooltip = screen->parts().videoTooltip;
    ASSERT_TRUE(tooltip->parts().tooltipGroup->activeInHierarchy());
    EXPECT_FALSE(screen->parts().scroll->vertical);
    video->parts().playButton->onClick.Raise();
    EXPECT_FALSE(tooltip->parts().tooltipGroup->activeInHierarchy());
    EXPECT_TRUE(screen->parts().scroll->vertical);
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PlayVideo), DiscoveryState::Discovered);
    EXPECT_FALSE(video->parts().thumbnail->gameObject().activeSelf());
    for (int i = 0; i < 90; ++i) {
        video->player().WaitUntilBuffered();
        Frame();
    }
    // The clip's end stops it: the thumbnail and the play button come back.
    EXPECT_TRUE(video->parts().thumbnail->gameObject().activeSelf());
    EXPECT_EQ(playing, (std::vector<bool>{true, false}));
    int dismissed = 0;
    screen->header()->OnVideoBackgroundClicked.Subscribe([&] { ++dismissed; });
    video->parts().backgroundButton->onClick.Raise();
    EXPECT_EQ(dismissed, 1);
}

struct TabletDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

class LessonListRenderTest : public LessonListTest, public ::testing::WithParamInterface<bool> {
protected:
    TabletDevice tablet;
    void TearDown() override {
        LessonListTest::TearDown();
        Screen::ScreenDevice::Set(nullptr);
    }
};

TEST_P(LessonListRenderTest, ListAtPhoneAndTabletSizes) {
    const bool isTablet = GetParam();
    if (isTablet) Screen::ScreenDevice::Set(&tablet);
    SetUpWorld(6);
    const int width = isTablet ? 768 : 540, height = isTablet ? 1024 : 960;
    engine::ui::Screen::SetSize(width, height);
    lessons.bestScores = {{"Lumora1", 0.93f}, {"Lumora2", 0.62f}};
    Open();
    // The deck label reads under the pads' miniature, not over its last row.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& parts = Row(i).parts();
        const engine::ui::Rect label =
            engine::ui::RectTransform::Of(parts.deckLabel->gameObject()).worldRect();
        for (const auto* pad : parts.pads) {
            const engine::ui::Rect cell = engine::ui::RectTransform::Of(pad->gameObject()).worldRect();
            EXPECT_LE(label.yMax(), cell.yMin()) << "row " << i;
        }
        const engine::ui::Rect card = parts.bounceTarget->worldRect();
        EXPECT_GE(label.yMin(), card.yMin()) << "row " << i;
        // The small print reads nearly as large as the row's title, and as on a phone on 4:3.
        const float title = DrawnSize(*parts.title);
        for (const engine::ui::Text* text : {parts.deckLabel, parts.bestScore}) {
            EXPECT_GE(DrawnSize(*text), 0.8f * title) << "row " << i << " " << text->text();
            EXPECT_GE(DrawnSize(*text), isTablet ? 16.0f : 15.0f) << "row " << i << " " << text->text();
        }
    }
    const auto& header = dynamic_cast<SamplePackDetailsViewBehaviour*>(screen->header()->view())->parts();
    EXPECT_GE(DrawnSize(*header.artist), isTablet ? 16.0f : 15.0f);
    EXPECT_GE(DrawnSize(*header.totalLessons), DrawnSize(*header.artist));
    ASSERT_TRUE(engine::render::testing::UiShot::Shoot(
        width, height, folders.root(), std::string("lesson_list_") + (isTablet ? "tablet" : "phone") + ".png",
        "LESSONS_PNG_DIR"));
}

// The default pack's first visit dims the screen below its video and points at it: the dimming
// starts at the video's lower edge, so the pack's card below is dimmed whole, not cut through.
TEST_P(LessonListRenderTest, TheVideoTooltipDimsEverythingBelowTheVideo) {
    const bool isTablet = GetParam();
    if (isTablet) Screen::ScreenDevice::Set(&tablet);
    ASSERT_TRUE(InstallDefaultPackHeaderClip());
    SetUpWorld(3);
    const int width = isTablet ? 768 : 540, height = isTablet ? 1024 : 960;
    engine::ui::Screen::SetSize(width, height);
    samples.current = "Devevuz";
    Open();
    const Tutorial::VideoTooltipView* tooltip = screen->parts().videoTooltip;
    ASSERT_TRUE(tooltip->parts().tooltipGroup->activeInHierarchy());
    auto* video = dynamic_cast<SamplePackDetailsViewBehaviour*>(screen->header()->view())
                      ->gameObject()
                      .GetComponentInChildren<VideoPlayerBehaviour>();
    ASSERT_NE(video, nullptr);
    const engine::ui::Rect picture =
        engine::ui::RectTransform::Of(video->parts().video->gameObject()).worldRect();
    const engine::ui::Rect dim = tooltip->parts().overlayTransform->worldRect();
    EXPECT_LE(dim.yMax(), picture.yMin() + 1) << "the dimming covers the video";
    EXPECT_GE(dim.yMax(), picture.yMin() - 0.03f * static_cast<float>(height))
        << "the card below is cut through";
    // Its words read nearly as large as the rows' titles, on 4:3 too, and fit its frame.
    const engine::ui::Text& label = *tooltip->parts().tooltipLabel;
    EXPECT_GE(DrawnSize(label), 0.7f * DrawnSize(*Row(0).parts().title));
    EXPECT_LE(label.MeasuredSize().y, label.rectTransform().rect().height);
    ASSERT_TRUE(engine::render::testing::UiShot::Shoot(
        width, height, folders.root(),
        std::string("lesson_list_video_") + (isTablet ? "tablet" : "phone") + ".png", "LESSONS_PNG_DIR"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LessonListRenderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& size) {
                             return size.param ? "Tablet" : "Phone";
                         });

}  // namespace
}  // namespace StompwellScripts::Lessons
