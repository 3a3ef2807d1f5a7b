// The interruption overlay over a real pad grid: the step's pads above the dark layer, the
// bubble's row, the close icon and the off-screen look at phone and 4:3 sizes.
#include "pad/guidance/InterruptionScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/testing/UiShot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "pad/screen/PadScreen.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Pad {
namespace {

using Sample::SampleGroup;

// Each test builds a whole pad screen through Open and reads the results from real pads, so the
// overlay is checked against the laid-out grid and not against invented positions.
class InterruptionScreenTest : public Screen::testing::ScreenFixture {
protected:
    // The overlay's provider hands out this object's address, and the tests raise its events by
    // hand to play the lesson's part.
    Lessons::testing::FakeLessonManager lessons;
    // The fixture owns the samples; the screen, the presenter and the overlay are given raw
    // pointers to them.
    std::vector<std::unique_ptr<PadSample>> samples;
    PadScreen* screen = nullptr;
    InterruptionScreen* overlay = nullptr;
    engine::ui::Button* back = nullptr;

    // Call it once per test: the samples are appended, not replaced. Size, ratio and language are
    // set before the screen is built from them.
    void Open(int width, int height) {
        engine::ui::Screen::SetSize(width, height);
        // Compares the ratio in whole numbers: 1536 x 2048 gives 6144 <= 6144 and counts as 4:3,
        // while 540 x 960 gives 2880 <= 2160 and keeps the fixture's ratio.
        if (height * 3 <= width * 4) device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // Twelve samples fill four rows of three pads, so sample i belongs to row i / 3: samples 0
        // to 2 to row 0, sample 4 to row 1.
        for (int i = 0; i < 12; ++i)
            samples.push_back(std::make_unique<PadSample>(i < 3 ? SampleGroup::Drums : SampleGroup::Lead,
                                                          "s" + std::to_string(i), i, 0.5f, false));
        // A root screen, scaled as in the app.
        screen = PadScreen::Build(nullptr);
        std::vector<PadSample*> raw;
        for (auto& s : samples) raw.push_back(s.get());
        screen->SetSamples(raw);
        screen->internalCanvas()->SetEnabled(true);
        // A back control at the top left, as the navigation bar has.
        engine::GameObject* bar = engine::ui::CreateUIObject("Bar", &screen->gameObject());
        engine::ui::RectTransform::Of(*bar).SetAnchors({0, 1}, {0, 1});
        engine::ui::RectTransform::Of(*bar).SetAnchoredPosition({120, -120});
        engine::GameObject* backObject = engine::ui::CreateUIObject("Back", bar);
        backObject->AddComponent<engine::ui::Image>();
        back = backObject->AddComponent<engine::ui::Button>();
        PadScreen* s = screen;
        overlay = InterruptionScreen::Build(
            &screen->gameObject(),
            [s](const std::vector<PadSample*>& list) { return s->GetPadsForSamples(list); },
            [this] { return &lessons; }, back);
        // Lays everything out now, so that a test can read positions without waiting for a frame.
        engine::ui::Canvas::ForceUpdateCanvases();
    }
    // Language and screen size are static state; left as they are, they would carry over into the
    // next test.
    void TearDown() override {
        i18n::LocalizationManager::Reset();
        engine::ui::Screen::Reset();
        ScreenFixture::TearDown();
    }
    PadView* PadAt(int i) const { return screen->parts().deckA->pads()[static_cast<std::size_t>(i)]; }
    // World height of a pad. The tests use differences of it, so the direction of the axis does
    // not matter.
    float Y(PadView* pad) const { return pad->rectTransform().position().y; }
};

TEST_F(InterruptionScreenTest, TheStepsPadsRiseAboveTheOverlayAndTheBubbleTakesAFreeRow) {
    Open(540, 960);
    Lessons::IInterruptionScreen::Presenter* presenter = overlay->LoadPresenter();
    EXPECT_EQ(presenter, overlay->LoadPresenter()) << "one presenter";
    // Samples 0 and 4 lie in rows 0 and 1, which leaves rows 2 and 3 for the bubble.
    presenter->Setup({samples[0].get(), samples[4].get()}, false, "Tap these pads together");
    EXPECT_TRUE(overlay->shown());
    EXPECT_EQ(overlay->bubbleRow(), 2) << "rows 0 and 1 are taken";
    // Pads 0 and 3 are one row apart, so their difference is the row pitch; two pitches from row 0
    // is the height of row 2.
    EXPECT_NEAR(overlay->parts().textContainer->position().y, Y(PadAt(0)) + 2 * (Y(PadAt(3)) - Y(PadAt(0))),
                0.5f);
    // A pad rises above the dark layer by its own canvas overriding the sorting. Pad 1 shares row
    // 0 with pad 0 but is not in the step, so it has to stay below.
    EXPECT_TRUE(PadAt(0)->parts().canvas->overrideSorting());
    EXPECT_TRUE(PadAt(4)->parts().canvas->overrideSorting());
    EXPECT_FALSE(PadAt(1)->parts().canvas->overrideSorting());
    // Setup was called without the close icon, so no button may have been copied.
    EXPECT_EQ(overlay->backButtonCopy(), nullptr);

    // The picture checks run only where an off-screen shot can be made; elsewhere the test rests
    // on the state checks.
    engine::render::testing::UiShot shot(540, 960);
    if (shot.ok()) {
        shot.Draw();
        EXPECT_TRUE(shot.Save((std::filesystem::path(folders.root()) / "interruption.png").string(),
                              "INTERRUPTION_PNG"));
        // The highlighted pad stays bright; its dimmed neighbour is darker.
        const auto lit = shot.Pixel(PadAt(4)->rectTransform().worldRect().center());
        // Pads 4 and 5 are neighbours in row 1 and both hold Lead samples, so the pair is a close
        // match for comparing brightness.
        const auto dim = shot.Pixel(PadAt(5)->rectTransform().worldRect().center());
        EXPECT_GT(lit.r + lit.g + lit.b, dim.r + dim.g + dim.b);
    }

    // The event reaches the presenter, which hides the overlay; hiding must also give the raised
    // pads their normal sorting back.
    lessons.CurrentLessonStepCompleted.Raise();
    EXPECT_FALSE(overlay->shown());
    EXPECT_EQ(overlay->maskedPadCount(), 0u);
    EXPECT_FALSE(PadAt(0)->parts().canvas->overrideSorting());
}

TEST_F(InterruptionScreenTest, TheCloseIconIsACopyOfTheBackButtonAndPadsOfEveryRowPutTheBubbleAbove) {
    Open(1536, 2048);
    Lessons::IInterruptionScreen::Presenter* presenter = overlay->LoadPresenter();
    // These four samples are the first pad of each row, so no row is free and the bubble goes
    // above the grid, reported as −1.
    presenter->Setup({samples[0].get(), samples[3].get(), samples[6].get(), samples[9].get()}, true, "Tap");
    EXPECT_EQ(overlay->bubbleRow(), -1);
    ASSERT_NE(overlay->backButtonCopy(), nullptr);
    engine::render::testing::UiShot shot(1536, 2048);
    if (shot.ok()) {
        shot.Draw();
        EXPECT_TRUE(shot.Save((std::filesystem::path(folders.root()) / "interruption_tablet.png").string(),
                              "INTERRUPTION_TABLET_PNG"));
    }
    // Pressing the copy must close the overlay through the presenter, which the next Setup relies
    // on: it would be ignored while the first was still up.
    overlay->backButtonCopy()->Press();
    EXPECT_FALSE(overlay->shown());

    // At the tablet font a long step text takes more lines than the phone bubble; it grows to them.
    presenter->Setup({samples[0].get()}, false, "Touchez les pads de batterie ensemble");
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::ui::Text* text = overlay->parts().text;
    EXPECT_EQ(text->fontSize(), InterruptionScreen::TabletFontSize);
    EXPECT_GT(text->preferredHeight(), 230.0f);
    // The text has to fit inside its own rectangle, with half a unit allowed for rounding.
    EXPECT_LE(text->preferredHeight(), text->rectTransform().rect().height + 0.5f);
    // Hide is called on the overlay itself here, without the presenter.
    overlay->Hide();
    EXPECT_EQ(overlay->backButtonCopy(), nullptr);

    // No pad to show: reported, nothing shown.
    overlay->HighlightPads({});
    EXPECT_FALSE(overlay->shown());
    // An empty list is logged as an error and not thrown, so the call above returns normally.
    EXPECT_TRUE(log.ContainsError("Called InterruptionScreen.HighlightPads with 0 pads."));
}

}  // namespace
}  // namespace StompwellScripts::Pad
