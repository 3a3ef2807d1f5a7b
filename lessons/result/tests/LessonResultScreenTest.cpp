// The result screen over the lesson screens' stand-ins on the manual clock: what it shows at the
// end of its sequence for three stars and for none, the completion bar of a pack's last lesson,
// a hide in the middle, and pictures of a three-star result at phone and 4:3 sizes.
#include "lessons/result/LessonResultScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "lessons/ui/testing/LessonScreenWorld.h"

namespace StompwellScripts::Lessons {
namespace {

using engine::ui::RectTransform;
using testing::Journal;

class LessonResultScreenTest : public testing::LessonScreenWorld {
protected:
    LessonResultScreen* screen = nullptr;

    int windowWidth = 0, windowHeight = 0;  // of the window the screen is made for, when set

    void Build(int lessonCount = 3) {
        SetUpWorld(lessonCount);
        if (windowWidth > 0) engine::ui::Screen::SetSize(windowWidth, windowHeight);
        screen = BuildLessonResultScreen(root, Screen::ScreenDevice::IsTablet())
                     ->GetComponent<LessonResultScreen>();
        Frames(2);
        ASSERT_NE(screen->presenter(), nullptr);
    }
    void Finish(int index, float score, bool isNew) {
        auto lesson = packs.lessons.at(static_cast<std::size_t>(index));
        lessons.current = lesson;
        lessons.Finish(LessonScoreResult(lesson, "LessonList", score, score, 1, 0, 2, 3, 4, 5),
                       LessonMode::Manual, isNew);
    }
    static float Scale(engine::ui::Graphic* g) { return RectTransform::Of(g->gameObject()).localScale().x; }
    std::vector<std::string> Sounds() {
        std::vector<std::string> sounds;
        for (const auto& line : journal)
            if (line.rfind("sound:other ", 0) == 0) sounds.push_back(line.substr(12));
        return sounds;
    }
};

TEST_F(LessonResultScreenTest, AThreeStarResultEndsWithEveryPartShown) {
    Build();
    Finish(0, 0.93f, true);
    EXPECT_EQ(screen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Showing);
    Frames(60 * 8);
    const auto& p = screen->parts();
    EXPECT_TRUE(screen->sequenceEnded());
    EXPECT_FLOAT_EQ(p.vinylGroup->alpha(), 1);
    EXPECT_FLOAT_EQ(Scale(p.vinyl), 1);
    EXPECT_NEAR(p.scoreProgress->fillAmount(), 0.93f, 1e-4f);
    EXPECT_NEAR(p.gaugePivot->localRotation(), -360 * 0.93f, 0.5f);
    for (auto* star : p.stars) {
        EXPECT_FLOAT_EQ(star->fillAmount(), 1);
        EXPECT_NEAR(Scale(star), 1, 1e-3f);
    }
    for (const auto& hit : p.hits) EXPECT_FLOAT_EQ(hit.group->alpha(), 1);
    EXPECT_EQ(p.hits[0].text->text(), "5");
    EXPECT_EQ(p.score->text(), "93%");
    EXPECT_FLOAT_EQ(p.mainButtonGroup->alpha(), 1);
    EXPECT_FLOAT_EQ(p.backLabel->color().a, 1);
    EXPECT_TRUE(p.backButton->interactable());
    EXPECT_EQ(p.mainButtonLabel->text(), "Next lesson");
    // Stars at 0, 0.33 and 0.67 s into the star step, which lasts 0.5 s: the third one comes
    // with the hit counts.
    EXPECT_EQ(screen->playedStates(),
              (std::vector<std::string>{"ResultStarAppearFilled", "ResultStarAppearFilled",
                                        "ResultSparklesAppear", "ResultStarAppearFilled"}));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{
                            "RewardBarProgress", "ResultVinylAndGauge", "GaugeEndFullStars",
                            "ResultStarsReveal", "ResultStar1", "ResultStar2", "LessonResultStatApparition",
                            "LessonResultStatApparition2", "ResultStar3", "LessonResultStatApparition",
                            "LessonResultStatApparition2", "LessonResultStatApparition"}));
    EXPECT_EQ(screens.calls.back(), "HidePadScreen LessonResult NoTransition");
    // The main button waits for the trophy popups, and a moment more: the second tap of a double
    // tap that closed the last one finds it still asleep.
    EXPECT_FALSE(p.mainButton->interactable());
    trophies.CloseLastPopup();
    Frames(6);
    EXPECT_FALSE(p.mainButton->interactable());
    Frames(30);
    EXPECT_TRUE(p.mainButton->interactable());
    EXPECT_TRUE(p.retryButton->interactable());
}

TEST_F(LessonResultScreenTest, NoStarFillsFasterRevealsEmptyStarsAndOffersRetry) {
    Build();
    Finish(1, 0.3f, false);
    Frames(60 * 8);
    const auto& p = screen->parts();
    EXPECT_TRUE(screen->sequenceEnded());
    for (auto* star : p.stars) EXPECT_FLOAT_EQ(star->fillAmount(), 0);
    EXPECT_EQ(screen->playedStates(),
              (std::vector<std::string>{"ResultStarAppearEmpty", "ResultStarAppearEmpty",
                                        "ResultStarAppearEmpty"}));
    const auto sounds = Sounds();
    ASSERT_GE(sounds.size(), 3u);
    EXPECT_EQ(sounds[0], "ResultVinylAndGauge");  // no new completion: the bar stays
    EXPECT_EQ(sounds[1], "GaugeEndNoStar");
    EXPECT_EQ(sounds[2], "ResultStarsRevealNone");
    EXPECT_EQ(p.mainButtonLabel->text(), "Try again");
    EXPECT_FALSE(p.retryButton->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(RectTransform::Of(p.mainButton->gameObject()).anchoredPosition().x, 0);  // alone, centred
    for (auto* sparkle : p.sparkles) EXPECT_FLOAT_EQ(sparkle->color().a, 0);
}

TEST_F(LessonResultScreenTest, TheLastLessonCompletedFillsTheBarAndOffersDone) {
    Build();
    lessons.latestPlayable = -1;  // the pack is complete now
    Finish(2, 0.8f, true);
    Frames(60 * 8);
    const auto& p = screen->parts();
    EXPECT_EQ(p.completedLessons->text(), "3");
    EXPECT_FLOAT_EQ(p.completionFill->fillAmount(), 1);
    EXPECT_FALSE(p.completionHandle->gameObject().activeSelf());
    EXPECT_EQ(p.mainButtonLabel->text(), "All done!");
    EXPECT_FALSE(p.backButton->gameObject().activeSelf());
    const auto sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "RewardUnlocked"), sounds.end());
    EXPECT_EQ(p.lessonNumber->text(), "Lesson 3 / <color=#9695FF>3</color>");
}

// Each label of the main button, in English and French, is laid out whole before its icon, with
// the fonts the screen is drawn with, at a small and a large pixel size.
TEST_F(LessonResultScreenTest, EveryMainButtonLabelFitsBeforeItsIcon) {
    using Language = i18n::LocalizationManager::Language;
    engine::render::UiRenderer::InstallFontMetrics();
    Build();
    const auto& p = screen->parts();
    for (const auto& [width, height] : {std::pair{405, 720}, std::pair{768, 1024}})
        for (Language language : {Language::English, Language::French})
            for (const auto& [variation, last] : {std::pair{ResultScreenVariation::Failure, false},
                                                  std::pair{ResultScreenVariation::Good, false},
                                                  std::pair{ResultScreenVariation::Good, true}}) {
                engine::ui::Screen::SetSize(width, height);
                i18n::LocalizationManager::LoadLanguageFile(language, false);
                screen->SetMainButtonBehaviour(variation, last);
                engine::ui::Canvas::ForceUpdateCanvases();
                const engine::ui::Text& label = *p.mainButtonLabel;
                const engine::ui::Rect box = label.rectTransform().worldRect();
                const float drawn = label.MeasuredSize().x * box.width / label.rectTransform().rect().width;
                EXPECT_LE(drawn, box.width) << label.text() << " at " << width;
                const auto* icon =
                    last || variation != ResultScreenVariation::Failure ? p.mainNextIcon : p.mainRetryIcon;
                // A gap of a quarter of the icon at least, so the label does not run into it.
                const engine::ui::Rect iconBox = icon->GetComponent<RectTransform>()->worldRect();
                EXPECT_GE(iconBox.xMin() - (box.center().x + drawn / 2), iconBox.width / 4)
                    << label.text() << " runs into its icon at " << width;
            }
    engine::ui::FontMetrics::Install(nullptr);
}

TEST_F(LessonResultScreenTest, HidingMidwayStopsTheSequenceAndLeavesNoTweenBehind) {
    Build();
    Finish(0, 0.95f, false);
    Frames(60 * 3);
    screen->HideView(Common::ScreenNavigationEnum::LessonPad);
    Frames(60 * 6);
    const auto& p = screen->parts();
    EXPECT_FALSE(screen->sequenceEnded());
    for (auto* star : p.stars) EXPECT_FLOAT_EQ(Scale(star), 0);
    for (auto* sparkle : p.sparkles)
        EXPECT_FALSE(engine::anim::Tweens::IsTweening(&RectTransform::Of(sparkle->gameObject())));
    // Demo results change nothing.
    journal.clear();
    lessons.Finish(LessonScoreResult(packs.lessons[0], "", 1, 1, 0, 0, 0, 0, 0, 0), LessonMode::Demo, false);
    Frames(10);
    EXPECT_TRUE(Sounds().empty());
}

// In the A/B branch with an advert before the result, the advert always shows (whatever the
// interval since the last one), and the result follows its end.
TEST_F(LessonResultScreenTest, TheAdvertBeforeTheResultIsTheForcedOne) {
    Build();
    abTests.interstitialBeforeResult = true;
    interstitial.immediate = false;
    journal.clear();
    Finish(0, 0.93f, true);
    Frames(2);
    const std::string forced =
        "forced interstitial " +
        std::to_string(static_cast<int>(Common::ButtonNavigationEnum::ABTESTlessonEnded));
    EXPECT_NE(std::find(journal.begin(), journal.end(), forced), journal.end());
    EXPECT_NE(screen->GetCurrentVisibility(), Screen::ScreenBehaviour::Visibility::Shown);
    ASSERT_TRUE(interstitial.pending);
    interstitial.pending(false);
    Frames(60 * 8);
    EXPECT_TRUE(screen->sequenceEnded());
}

struct TabletDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

struct WindowSize {
    const char* name;
    int width, height;
    bool tablet;
};

class LessonResultRenderTest : public LessonResultScreenTest,
                               public ::testing::WithParamInterface<WindowSize> {
protected:
    TabletDevice tablet;
    bool isTablet = false;
    bool UprightTablet() const { return isTablet && windowHeight > windowWidth; }
    void BuildAtSize(int lessonCount = 3) {
        isTablet = GetParam().tablet;
        if (isTablet) Screen::ScreenDevice::Set(&tablet);
        windowWidth = GetParam().width, windowHeight = GetParam().height;
        Build(lessonCount);
    }
    void TearDown() override {
        LessonResultScreenTest::TearDown();
        Screen::ScreenDevice::Set(nullptr);
    }
};

// The advert banner may stand over the screen's bottom: its strip is 200 units of a 1242-wide
// canvas on phones and 140 on 4:3 screens, in screen pixels here.
TEST_P(LessonResultRenderTest, AThreeStarResultAtPhoneAndTabletSizesKeepsItsButtonsClearOfTheBanner) {
    BuildAtSize();
    const int width = windowWidth, height = windowHeight;
    Finish(0, 0.96f, true);
    Frames(60 * 8);
    engine::ui::Canvas::ForceUpdateCanvases();
    const float banner = static_cast<float>(width) * (isTablet ? 140.0f : 200.0f) / 1242.0f;
    const auto& p = screen->parts();
    std::vector<engine::ui::Rect> boxes;
    for (const engine::ui::Button* button : {p.mainButton, p.retryButton, p.backButton}) {
        ASSERT_TRUE(button->gameObject().activeInHierarchy());
        const engine::ui::Rect box = RectTransform::Of(button->gameObject()).worldRect();
        EXPECT_GE(box.yMin(), banner) << button->gameObject().name() << " under the banner";
        EXPECT_LE(box.yMax(), static_cast<float>(height));
        for (const engine::ui::Rect& other : boxes)
            EXPECT_TRUE(box.yMin() >= other.yMax() || box.yMax() <= other.yMin() ||
                        box.xMin() >= other.xMax() || box.xMax() <= other.xMin())
                << button->gameObject().name() << " overlaps another button";
        boxes.push_back(box);
    }
    // The main button and the retry button beside it stand in the middle as a pair.
    EXPECT_NEAR((boxes[0].xMin() + boxes[1].xMax()) / 2, static_cast<float>(width) / 2, 1.0f);
    // The gauge's rounded start is as wide as its band and on it, with the handle's middle there too.
    const engine::ui::Rect gauge = p.centralGroup->worldRect();
    const float band = gauge.width * LessonResultScreen::GaugeBand;
    const engine::ui::Rect start = RectTransform::Of(p.scoreProgressCorner->gameObject()).worldRect();
    EXPECT_NEAR(start.width, band, 1.0f);
    EXPECT_NEAR(start.center().y, gauge.yMax() - band / 2, 1.0f);
    const engine::ui::Rect knob = RectTransform::Of(p.gaugeHandleGroup->gameObject()).worldRect();
    EXPECT_NEAR((knob.center() - gauge.center()).magnitude(), gauge.width / 2 - band / 2, 1.5f);
    const engine::ui::Rect counts = p.hits[0].container->worldRect();
    EXPECT_GE(counts.yMin(), boxes[0].yMax()) << "the hit counts stand above the buttons";
    // No word of it drawn smaller than the phone's hit labels, 4:3 screens included.
    std::function<void(const RectTransform&)> expectReadable = [&](const RectTransform& rect) {
        if (!rect.gameObject().activeInHierarchy()) return;
        if (const auto* text = rect.gameObject().GetComponent<engine::ui::Text>();
            text && rect.rect().width > 0)
            EXPECT_GE(static_cast<float>(text->fontSize()) * rect.worldRect().width / rect.rect().width,
                      11.0f)
                << rect.gameObject().name();
        for (std::size_t i = 0; i < rect.childCount(); ++i) expectReadable(*rect.GetChild(i));
    };
    expectReadable(RectTransform::Of(screen->gameObject()));
    ASSERT_TRUE(engine::render::testing::UiShot::Shoot(
        width, height, folders.root(), std::string("lesson_result_") + GetParam().name + ".png",
        "LESSONS_PNG_DIR"));
}

// The columns of ink in a strip of the picture: [first, last] pixel of each run, left to right.
std::vector<std::pair<int, int>> InkRuns(const engine::render::testing::UiShot& shot,
                                         const engine::ui::Rect& strip) {
    std::vector<std::pair<int, int>> runs;
    for (int x = static_cast<int>(strip.xMin()); x < static_cast<int>(strip.xMax()); ++x) {
        bool ink = false;
        for (int y = static_cast<int>(strip.yMin()); y < static_cast<int>(strip.yMax()) && !ink; ++y) {
            const engine::render::Rgba8 c = shot.Pixel({static_cast<float>(x), static_cast<float>(y)});
            ink = c.r + c.g + c.b > 3 * 90;
        }
        if (!ink) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// The hit kinds' labels read whole in their columns and nearly as large as the counts above
// them, in English and French; the slash of the pack's "1 / 5" stands as far from either
// number as drawn.
TEST_P(LessonResultRenderTest, HitLabelsReadWholeAndTheLessonCountsSlashStandsMidway) {
    using Language = i18n::LocalizationManager::Language;
    engine::render::UiRenderer::InstallFontMetrics();
    BuildAtSize(5);
    const int width = windowWidth, height = windowHeight;
    Finish(1, 0.8f, true);
    Frames(60 * 8);
    engine::render::testing::UiShot shot(width, height);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    const auto& p = screen->parts();
    ASSERT_EQ(p.completedLessons->text().size(), 1u);
    ASSERT_EQ(p.lessonCount->text(), "5");
    const engine::ui::Rect counter = p.completedLessons->rectTransform().parent()->worldRect();
    const auto runs = InkRuns(shot, counter);
    ASSERT_EQ(runs.size(), 3u) << "the count, the slash and the total";
    // As drawn, in pixels: the gaps as in "Lesson 1 / 5" above, a space's width each side, within
    // a pixel of each other.
    const float em = static_cast<float>(p.lessonCount->fontSize()) * counter.width /
                     p.completedLessons->rectTransform().parent()->rect().width;
    const int before = runs[1].first - runs[0].second, after = runs[2].first - runs[1].second;
    EXPECT_GE(static_cast<float>(std::min(before, after)), 0.25f * em) << before << " px before the slash";
    EXPECT_LE(std::abs(before - after), 1) << before << " px before the slash, " << after << " after";
    const char* keys[] = {"lesson_feedback_perfect", "lesson_feedback_good", "lesson_feedback_early",
                          "lesson_feedback_late", "lesson_feedback_miss"};
    for (Language language : {Language::English, Language::French}) {
        i18n::LocalizationManager::LoadLanguageFile(language, false);
        float lastRight = -1e9f;
        for (std::size_t i = 0; i < 5; ++i) {
            const LessonResultScreen::HitKind& hit = screen->parts().hits[i];
            engine::ui::Text& label =
                *hit.container->GetChild(1)->gameObject().GetComponent<engine::ui::Text>();
            label.SetText(i18n::LocalizationManager::GetLocalizedValue(keys[i]));
            engine::ui::Canvas::ForceUpdateCanvases();
            const RectTransform& box = label.rectTransform();
            // In canvas units: the words' ends, with the column's middle as theirs.
            const float scale = box.worldRect().width / box.rect().width;
            const float middle = box.worldRect().center().x / scale;
            EXPECT_GE(middle - label.MeasuredSize().x / 2 - lastRight,
                      0.6f * static_cast<float>(label.fontSize()))
                << label.text() << " reads as one with the label before it";
            lastRight = middle + label.MeasuredSize().x / 2;
            EXPECT_LE(label.MeasuredSize().x, box.rect().width) << label.text();
            EXPECT_LE(label.MeasuredSize().y, box.rect().height) << label.text();
            EXPECT_GE(static_cast<float>(label.fontSize()) * scale, UprightTablet() ? 20.0f : 14.5f)
                << label.text();
            EXPECT_GE(static_cast<float>(label.fontSize()), 0.7f * static_cast<float>(hit.text->fontSize()))
                << label.text();
        }
    }
    engine::ui::FontMetrics::Install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LessonResultRenderTest,
                         ::testing::Values(WindowSize{"phone", 405, 720, false},
                                           WindowSize{"tablet", 768, 1024, true},
                                           WindowSize{"tablet_sideways", 1024, 768, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace StompwellScripts::Lessons
