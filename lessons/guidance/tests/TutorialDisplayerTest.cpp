// The tutorial displayer's queue of hints (duplicates, taps, background, dismiss) and where the
// tooltip and its arrow go for each alignment.
#include "lessons/guidance/TutorialDisplayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Tutorial {
namespace {

using namespace engine::ui;
using Lessons::DiscoveryState;
using Alignment = TutorialTipAlignment;
using Config = TutorialDisplayer::TutorialConfig;

// Each test starts from a new in-memory discovery store, a canvas and a displayer. Hint callbacks
// and the controls' own clicks are appended to the one list, calls, so a test can check which of
// them ran, which did not, and in what order.
class TutorialDisplayerTest : public Screen::testing::ScreenFixture {
protected:
    Lessons::FeatureDiscoveryManagerInMemory discovery;
    TutorialDisplayerBehaviour* displayer = nullptr;
    engine::GameObject* screen = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        // The base fixture is set up first and torn down last, so what is built here lives within
        // its span.
        ScreenFixture::SetUp();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        screen = CreateUIObject("Screen", nullptr);
        screen->AddComponent<Canvas>();
        // The displayer asks for the discovery store through this function. The pointer it gets is
        // to a member of the fixture, which lives until the test is over.
        displayer = TutorialDisplayerBehaviour::Build(nullptr, [this] { return &discovery; });
    }
    void TearDown() override {
        // The loaded language is static state, so it is dropped here and the next test does not
        // inherit it.
        i18n::LocalizationManager::Reset();
        ScreenFixture::TearDown();
    }

    // A control of 200 by 100 on the screen whose own click is recorded.
    Button* Control(const std::string& name) {
        engine::GameObject* o = CreateUIObject(name, screen);
        RectTransform::Of(*o).SetSizeDelta({200, 100});
        Image* image = o->AddComponent<Image>();
        auto* button = o->AddComponent<Button>();
        button->SetTargetGraphic(image);
        // The name is captured by value because the click comes long after this call has returned.
        button->onClick.Subscribe([this, name] { calls.push_back(name + " clicked"); });
        return button;
    }
    // Records the flag that the displayer passes to the callback: true for the hint whose copy was
    // tapped, false for a hint closed in another way.
    TutorialDisplayer::Callback Recorder(const std::string& name) {
        return [this, name](bool tapped) { calls.push_back(name + (tapped ? " true" : " false")); };
    }
    // Counts what the displayer has put on its overlay, to show that closing leaves nothing
    // behind.
    std::size_t CopiesInContainer() const { return displayer->parts().container->childCount(); }
};

// The feature is what identifies a hint. The second request has another control, text and
// alignment, but it names OpenLesson again and is turned away. The third has the same settings
// under OpenCatalog and is queued.
TEST_F(TutorialDisplayerTest, AHintForAFeatureOnScreenIsIgnoredAndATapClosesEveryHint) {
    Button* lessons = Control("lessons");
    Button* catalogue = Control("catalogue");
    displayer->DisplayTutorial(Config(lessons, "pad_tutorial_button_first_open_text", Alignment::BottomRight,
                                      Feature::OpenLesson, 90, 0),
                               false, true, Recorder("lessons hint"));
    EXPECT_TRUE(displayer->overlayShown());
    // The config carries a key. The bubble shows the English text for it, which is why SetUp loads
    // that language.
    EXPECT_EQ(displayer->toolTipOf(0)->text()->text(), "Learn a beat step by step with lessons");
    displayer->DisplayTutorial(
        Config(catalogue, "pad_catalog_first_open", Alignment::BottomLeft, Feature::OpenLesson, 40, -16),
        false, true, Recorder("duplicate"));
    EXPECT_EQ(displayer->hintCount(), 1u);
    EXPECT_TRUE(log.Contains("already on screen"));
    displayer->DisplayTutorial(
        Config(catalogue, "pad_catalog_first_open", Alignment::BottomLeft, Feature::OpenCatalog, 40, -16),
        false, true, Recorder("catalogue hint"));
    ASSERT_EQ(displayer->hintCount(), 2u);

    // One tap closes both hints, and the callbacks run in the order in which the hints were shown.
    // The list has no "duplicate" entry, since a refused hint never reports, and no "lessons
    // clicked", since with the flags false and true the control's own click stays out.
    displayer->highlightedCopy(0)->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"lessons hint true", "catalogue hint false"}));
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);
    // A hint closed because another was tapped is marked as discovered too.
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::OpenCatalog), DiscoveryState::Discovered);
    EXPECT_FALSE(displayer->overlayShown());
    EXPECT_EQ(displayer->hintCount(), 0u);
    EXPECT_EQ(CopiesInContainer(), 0u) << "every copy and tooltip is destroyed";
}

// Two empty optionals compare equal, so hints without a feature are duplicates of each other and
// only one can be on screen. The one callback that runs is that of the first request.
TEST_F(TutorialDisplayerTest, TwoHintsWithoutAFeatureCountAsTheSame) {
    Button* a = Control("a");
    displayer->DisplayTutorial(Config(a, "k", Alignment::TopMiddle, std::nullopt, 0, 0), false, true,
                               Recorder("1"));
    displayer->DisplayTutorial(Config(a, "k", Alignment::TopMiddle, std::nullopt, 0, 0), false, true,
                               Recorder("2"));
    EXPECT_EQ(displayer->hintCount(), 1u);
    displayer->Dismiss();
    EXPECT_EQ(calls, std::vector<std::string>{"1 false"});
}

// Runs the two flags in both combinations. With true and false, the background leaves the hint
// alone and a tap passes on to the control. With false and true, the background closes the hint
// and the control is never clicked.
TEST_F(TutorialDisplayerTest, TheBackgroundClosesOnlyDismissableHintsAndTheBaseClickRunsAfterTheCallback) {
    Button* record = Control("record");
    displayer->DisplayTutorial(Config(record, "k", Alignment::TopLeft, Feature::StartLesson, 10, 0), true,
                               false, Recorder("hint"));
    displayer->parts().bgButton->Press();
    EXPECT_EQ(displayer->hintCount(), 1u) << "not dismissable";
    EXPECT_TRUE(calls.empty());
    // The order matters here: the hint's callback has finished before the control's own click
    // starts.
    displayer->highlightedCopy(0)->Press();
    EXPECT_EQ(calls, (std::vector<std::string>{"hint true", "record clicked"}));

    calls.clear();
    displayer->DisplayTutorial(Config(record, "k", Alignment::TopLeft, Feature::PlayVideo, 10, 0), false,
                               true, Recorder("again"));
    displayer->parts().bgButton->Press();
    EXPECT_EQ(calls, std::vector<std::string>{"again false"}) << "the control's own click never runs";
    // Closing by the background marks the feature as discovered, just as a tap does.
    EXPECT_EQ(discovery.GetDiscoveryState(Feature::PlayVideo), DiscoveryState::Discovered);
}

// Dismiss has to be harmless on an empty queue, and a hint whose control has died must not open an
// overlay with nothing highlighted.
TEST_F(TutorialDisplayerTest, DismissWithoutHintsOnlyHidesAndAGoneControlShowsNothing) {
    displayer->Dismiss();
    EXPECT_FALSE(displayer->overlayShown());
    Button* gone = Control("gone");
    // The config is made while the control is alive and used after its destruction, so the
    // displayer has to notice this when it shows the hint. It logs the case and drops the hint
    // without calling back.
    const Config config(gone, "k", Alignment::TopLeft, Feature::OpenCatalog, 0, 0);
    engine::GameObject::Destroy(&gone->gameObject());
    displayer->DisplayTutorial(config, false, true, Recorder("hint"));
    EXPECT_EQ(displayer->hintCount(), 0u);
    EXPECT_FALSE(displayer->overlayShown());
    EXPECT_TRUE(log.Contains("is gone"));
    EXPECT_TRUE(calls.empty());
}

TEST_F(TutorialDisplayerTest, TheCopyCoversTheControlAndTheTooltipFollowsTheAlignmentTable) {
    // One row of the table: the alignment, and where the tooltip and its arrow must end up. In {0,
    // 130} the height is the control's 100 plus the distance of 30. A gap of 0 marks the alignment
    // beside the control, for which no vertical gap is measured.
    struct Case {
        Alignment alignment;
        Vector2 pivot, position, arrowAnchor;
        float arrowX, gap;  // gap: from the control's near edge to the bubble, when above or below
    };
    // The control is 200 by 100, the distance 30 and the arrow offset 5.
    const Case cases[] = {
        {Alignment::TopLeft, {0, 0}, {0, 130}, {0, 0}, 111, 30},
        {Alignment::TopRight, {1, 0}, {0, 130}, {1, 0}, -195, 30},
        {Alignment::TopMiddle, {0.5f, 0}, {0, 130}, {0.5f, 0}, 0, 30},
        {Alignment::BottomLeft, {0, 1}, {0, -130}, {0, 1}, 111, 30},
        {Alignment::BottomRight, {1, 1}, {0, -130}, {1, 1}, -195, 30},
        {Alignment::RightTop, {0, 0.5f}, {290, -25}, {0, 0.6f}, 0, 0},
        {Alignment::BottomMiddle, {0.5f, 1}, {0, -130}, {0.5f, 1}, 0, 30},
    };
    Button* control = Control("control");
    // The control is put away from the origin, so a copy left at its default place would fail the
    // position checks.
    RectTransform::Of(control->gameObject()).SetAnchoredPosition({-120, -340});
    // A bubble small enough to fit beside the control whatever the side, so none is moved in.
    RectTransform::Of(displayer->parts().toolTip->gameObject()).SetSizeDelta({200, 100});
    // Every pass must end with Dismiss. These hints have no feature, so a hint left open would
    // make the next one a duplicate, and index 0 would still be the previous alignment.
    for (const Case& c : cases) {
        const std::string name = ToString(c.alignment);
        displayer->DisplayTutorial(Config(control, "k", c.alignment, std::nullopt, 30, 5), false, true, {});
        RectTransform& copy = RectTransform::Of(displayer->highlightedCopy(0)->gameObject());
        EXPECT_NEAR(copy.position().x, RectTransform::Of(control->gameObject()).position().x, 0.01f) << name;
        EXPECT_NEAR(copy.position().y, RectTransform::Of(control->gameObject()).position().y, 0.01f) << name;
        ToolTipBehaviour* tip = displayer->toolTipOf(0);
        RectTransform& tipRect = RectTransform::Of(tip->gameObject());
        // The tooltip hangs under the copy, so the anchored position checked below is relative to
        // the copy and not to the screen.
        EXPECT_EQ(tipRect.parent(), &copy) << name;
        EXPECT_EQ(tipRect.pivot(), c.pivot) << name;
        EXPECT_EQ(tipRect.anchoredPosition(), c.position) << name;
        EXPECT_TRUE(tip->arrow()->gameObject().activeSelf()) << name;
        EXPECT_EQ(tip->arrow()->anchorMin(), c.arrowAnchor) << name;
        EXPECT_EQ(tip->arrow()->anchorMax(), c.arrowAnchor) << name;
        EXPECT_NEAR(tip->arrow()->localPosition().x, c.arrowX, 0.01f) << name;
        if (c.gap > 0) {
            const Rect bubble = tipRect.worldRect(), at = copy.worldRect();
            // A pivot at the bottom (y 0) means that the bubble stands above, so the gap runs from
            // the control's top to the bubble's bottom. Otherwise the bubble hangs below, and the
            // two edges change roles.
            const float gap = c.pivot.y == 0 ? bubble.yMin() - at.yMax() : at.yMin() - bubble.yMax();
            EXPECT_NEAR(gap, c.gap, 0.01f) << name;
        }
        displayer->Dismiss();
    }
    // A value outside the table must throw, with its number in the message. FAIL covers the case
    // where nothing is thrown.
    try {
        ToolTipBehaviour::GetPivotFromAlignment(static_cast<Alignment>(7));
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "unknown Alignment7");
    }
}

// A control stretched over the left half of a card row is copied at its own size, not
// stretched over the whole overlay.
TEST_F(TutorialDisplayerTest, TheCopyOfAStretchedControlKeepsItsSize) {
    engine::GameObject* row = CreateUIObject("Row", screen);
    RectTransform::Of(*row).SetSizeDelta({600, 300});
    RectTransform::Of(*row).SetAnchoredPosition({50, -200});
    Button* control = Control("card");
    RectTransform& card = RectTransform::Of(control->gameObject());
    card.SetParent(&RectTransform::Of(*row), false);
    // The anchors span half of the 600-wide row, which is 300, and the size delta takes off 20, so
    // the card is 280 by 300. The same anchors and delta under the overlay would give half of the
    // overlay's width less 20.
    card.SetAnchors({0, 0}, {0.5f, 1});
    card.SetSizeDelta({-20, 0});
    card.SetAnchoredPosition({-10, 0});
    displayer->DisplayTutorial(Config(control, "k", Alignment::BottomMiddle, std::nullopt, 30, 0), false,
                               true, {});
    // The layout is brought up to date before the world rectangles are read and compared edge by
    // edge.
    Canvas::ForceUpdateCanvases();
    const Rect copy = RectTransform::Of(displayer->highlightedCopy(0)->gameObject()).worldRect();
    const Rect original = card.worldRect();
    EXPECT_NEAR(copy.xMin(), original.xMin(), 0.01f);
    EXPECT_NEAR(copy.xMax(), original.xMax(), 0.01f);
    EXPECT_NEAR(copy.yMin(), original.yMin(), 0.01f);
    EXPECT_NEAR(copy.yMax(), original.yMax(), 0.01f);
}

// The statistics' left card at phone width: its centred tooltip is wider than the room left of
// the card's middle, so it is moved in and its arrow still points at the card.
TEST_F(TutorialDisplayerTest, ATooltipThatWouldRunOffASideIsMovedInWithItsArrowOnTheControl) {
    const float edges[] = {-440, 440};  // the control's middle, left and right of the screen's
    for (float x : edges) {
        Button* control = Control("card");
        RectTransform::Of(control->gameObject()).SetAnchoredPosition({x, -300});
        displayer->DisplayTutorial(Config(control, "k", Alignment::BottomMiddle, std::nullopt, 75, 0), false,
                                   true, {});
        ToolTipBehaviour* tip = displayer->toolTipOf(0);
        // The screen object's rectangle is the room in which the bubble has to stay.
        const Rect room = RectTransform::Of(*screen).worldRect();
        const Rect bubble = RectTransform::Of(tip->gameObject()).worldRect();
        EXPECT_GE(bubble.xMin(), room.xMin()) << x;
        EXPECT_LE(bubble.xMax(), room.xMax()) << x;
        const Rect arrow = tip->arrow()->worldRect();
        // The bubble has moved sideways, so the arrow must have moved within it by the opposite
        // amount to stay on the control's middle.
        EXPECT_NEAR(arrow.x + arrow.width / 2, RectTransform::Of(control->gameObject()).position().x, 0.5f)
            << x;
        displayer->Dismiss();
    }
}

// A window resized under a hint moves and resizes its control: the next frame puts the copy back
// over it with the bubble beside it, and a frame that moved nothing places nothing.
TEST_F(TutorialDisplayerTest, TheCopyFollowsItsControlWhenTheLayoutMovesIt) {
    Button* control = Control("lessons");
    RectTransform& rect = RectTransform::Of(control->gameObject());
    rect.SetAnchoredPosition({300, 400});
    // The bubble is kept small so that it is not moved in from a side. The check that it is
    // centred on the control depends on this.
    RectTransform::Of(displayer->parts().toolTip->gameObject()).SetSizeDelta({200, 100});
    displayer->DisplayTutorial(Config(control, "k", Alignment::BottomMiddle, std::nullopt, 30, 0), false,
                               true, {});
    // Both position and size change after the hint is shown, and the displayer is not told. Only
    // the frame that follows can bring the copy back over the control.
    rect.SetAnchoredPosition({-250, -200});
    rect.SetSizeDelta({300, 120});
    Frame();
    RectTransform& copy = RectTransform::Of(displayer->highlightedCopy(0)->gameObject());
    const Rect at = copy.worldRect(), original = rect.worldRect();
    EXPECT_NEAR(at.xMin(), original.xMin(), 0.01f);
    EXPECT_NEAR(at.xMax(), original.xMax(), 0.01f);
    EXPECT_NEAR(at.yMin(), original.yMin(), 0.01f);
    EXPECT_NEAR(at.yMax(), original.yMax(), 0.01f);
    const Rect bubble = RectTransform::Of(displayer->toolTipOf(0)->gameObject()).worldRect();
    EXPECT_NEAR(at.yMin() - bubble.yMax(), 30, 0.01f);
    EXPECT_NEAR(bubble.x + bubble.width / 2, rect.position().x, 0.01f);
    // This frame lets any remaining placement settle before the counter is read. If the counter is
    // then unchanged after another frame, the displayer is not placing its copy again on every
    // frame.
    Frame();
    const std::uint64_t layout = RectTransform::LayoutGeneration();
    Frame();
    EXPECT_EQ(RectTransform::LayoutGeneration(), layout);
}

}  // namespace
}  // namespace StompwellScripts::Tutorial
