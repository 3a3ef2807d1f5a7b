// The video tooltip over a pack header: what hides it and what it marks discovered.
#include "lessons/list/VideoTooltipView.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Tutorial {
namespace {

using namespace engine::ui;
using Lessons::DiscoveryState;
using Lessons::Feature;

// Puts the tooltip on a bare canvas with an in-memory discovery store, so the test can read back
// what was marked. The header is a plain source whose events the test raises by hand.
class VideoTooltipTest : public Screen::testing::ScreenFixture {
protected:
    Lessons::FeatureDiscoveryManagerInMemory discovery;
    engine::GameObject* screen = nullptr;
    VideoTooltipSource header;
    VideoTooltipView* tooltip = nullptr;
    std::vector<bool> visibility;

    // English is loaded before the build because the test compares the label with its English
    // text. Visibility events are recorded in order, so a repeated or missing one shows up as
    // well.
    void SetUp() override {
        ScreenFixture::SetUp();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        screen = CreateUIObject("Screen", nullptr);
        screen->AddComponent<Canvas>();
        tooltip = VideoTooltipView::Build(screen, [this] { return &discovery; });
        tooltip->OnVideoTooltipVisibilityChange.Subscribe([this](bool v) { visibility.push_back(v); });
    }
    void TearDown() override {
        i18n::LocalizationManager::Reset();
        ScreenFixture::TearDown();
    }
    bool Shown() const { return tooltip->parts().tooltipGroup->activeSelf(); }
};

TEST_F(VideoTooltipTest, HidesOnPlayOrTapButNotOnPauseAndMarksItsFeatureOnce) {
    tooltip->Hide();
    EXPECT_TRUE(visibility.empty()) << "hidden: nothing happens";
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PlayVideo), DiscoveryState::ToDiscover);

    tooltip->Show(Feature::PlayVideo, &header, "first_xp_video_description");
    EXPECT_TRUE(Shown());
    EXPECT_EQ(tooltip->parts().tooltipLabel->text(), "Watch how this pack is played");
    EXPECT_EQ(tooltip->parts().overlayTransform->offsetMax(), (Vector2{0, -700}));
    // False stands for a pause and must leave the tooltip up; the true that follows hides it and
    // marks the feature.
    header.OnVideoPlayingStateChange.Raise(false);
    EXPECT_TRUE(Shown());
    header.OnVideoPlayingStateChange.Raise(true);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PlayVideo), DiscoveryState::Discovered);
    EXPECT_EQ(header.OnVideoPlayingStateChange.Count(), 0u) << "the header is forgotten";

    // The hide above dropped the subscription to the header, so this Show has to subscribe again
    // for the background click to work.
    tooltip->Show(Feature::StartLesson, &header, "first_xp_video_description");
    header.OnVideoBackgroundClicked.Raise();
    EXPECT_FALSE(Shown());
    tooltip->Show(Feature::LessonDemoFirstTime, &header, "first_xp_video_description");
    tooltip->parts().backgroundDismissButton->Press();
    EXPECT_FALSE(Shown());
    // Three shows and three hides give six entries; the Hide at the start and the pause added
    // none.
    EXPECT_EQ(visibility, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::LessonDemoFirstTime), DiscoveryState::Discovered);

    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    // The ratio is changed before Show and the offset read after it: the same overlay now takes
    // the tablet thickness instead of 700. A null header is accepted here.
    tooltip->Show(Feature::PlayVideo, nullptr, "first_xp_video_description");
    EXPECT_EQ(tooltip->parts().overlayTransform->offsetMax(),
              (Vector2{0, -VideoTooltipView::VideoThicknessTablet}));
}

}  // namespace
}  // namespace StompwellScripts::Tutorial
