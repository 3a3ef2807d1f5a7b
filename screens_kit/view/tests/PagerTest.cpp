/*
 * Drives a pager through simulated input, 1/64 s per frame, and checks the current slide, slide
 * anchors, alpha and the events that the host receives. Touch sets one finger position and runs a
 * frame, Drag chains touches and lifts, and SnapTime then counts frames until the slide comes to
 * rest. Most tests follow that order: build the slides, move, let frames pass, then look at the
 * result. The last test sends pointer events through the event system instead of overriding the
 * input.
 */
#include "screens_kit/view/Slides.h"

#include <gtest/gtest.h>

#include "screens_kit/view/tests/PageFixture.h"

namespace screens_view_testing {
namespace {

namespace ui = engine::ui;
// 1/64 is exact in binary, so adding frames gathers no rounding error and 64 frames are exactly
// one second.
constexpr double kFrame = 1.0 / 64;

class PagerTest : public PageTest {
protected:
    void Touch(std::optional<ui::Vector2> at) {
        // An empty list means that no finger is down. The override is set before the frame runs,
        // so that very frame sees the new position.
        InputManager::SetOverride(at ? std::vector<ui::Vector2>{*at} : std::vector<ui::Vector2>{});
        Frame(kFrame);
    }
    // Presses at x (fraction of the width), moves to each later x, one frame each, and lifts.
    void Drag(std::vector<float> xs) {
        // The fraction is scaled to a screen 1080 pixels wide, so 0.8 becomes 864. The height
        // stays at 900, which makes the drag purely horizontal.
        for (float x : xs) Touch(ui::Vector2{x * 1080, 900});
        Touch(std::nullopt);
    }
    // Frames until the snap has ended, in seconds.
    double SnapTime() {
        double t = kFrame;  // the lift's frame started it
        // The limit of 5 s keeps a snap that never ends from hanging the test; the time check then
        // fails instead.
        while (pager().isSnapping() && t < 5) {
            Frame(kFrame);
            t += kFrame;
        }
        return t;
    }
    // The horizontal anchors in screen widths: {0, 1} is the slide on screen, {1, 2} the column to
    // its right.
    ui::Vector2 XAnchors(int slide) const {
        const auto& r = ui::RectTransform::Of(*pager().slides[slide]);
        return {r.anchorMin().x, r.anchorMax().x};
    }
    float Alpha(int slide) const { return pager().slides[slide]->GetComponent<ui::CanvasGroup>()->alpha(); }
};

TEST_F(PagerTest, DragsSnapToTheNextSlideOrBack) {
    Build(Slides(3));
    EXPECT_EQ(host.EventNames(), std::vector<std::string>{"010_intro_carousel_display_slide"});
    // The finger travels 0.4 of the width to the left, enough to turn the slide. The remaining 0.6
    // at 0.5 s per width gives the 0.3 s expected below, within two frames.
    Drag({0.8f, 0.7f, 0.6f, 0.5f, 0.4f});
    EXPECT_NEAR(SnapTime(), 0.3, 2 * kFrame) << "0.5 s per slide over the 0.6 left";
    EXPECT_EQ(pager().CurrentSlideIdx(), 1);
    EXPECT_EQ(XAnchors(1), (ui::Vector2{0, 1}));
    EXPECT_FALSE(pager().slides[0]->activeSelf()) << "only the shown slide stays active";
    EXPECT_EQ(host.EventNames().back(), "020_intro_carousel_display_slide");

    // Cleared so that the empty list at the end proves that snapping back reports no slide as
    // displayed again.
    host.events.clear();
    Drag({0.8f, 0.7f, 0.6f});
    EXPECT_NEAR(SnapTime(), 0.1, 2 * kFrame) << "20 % snaps back";
    EXPECT_EQ(pager().CurrentSlideIdx(), 1);
    EXPECT_EQ(XAnchors(1), (ui::Vector2{0, 1}));
    EXPECT_TRUE(host.events.empty());
}

TEST_F(PagerTest, NothingBeforeTheFirstSlideAndNothingWhileInhibited) {
    Build(Slides(2));
    // Moving the finger to the right asks for the slide before the first one. There is none, so
    // the slide stays in place and the lift has nothing to snap.
    Drag({0.2f, 0.4f, 0.6f});
    EXPECT_FALSE(pager().isSnapping());
    EXPECT_EQ(XAnchors(0), (ui::Vector2{0, 1}));
    pager().inhibitScroll = true;
    // This covers 0.6 of the width, more than the 0.4 that turns a slide in the first test, so
    // only inhibitScroll can hold it back.
    Drag({0.8f, 0.6f, 0.4f, 0.2f});
    EXPECT_EQ(pager().CurrentSlideIdx(), 0);
}

TEST_F(PagerTest, FadingSlidesLieOnTheirPredecessorAndCrossFade) {
    // Slide 1 is marked as fading, which affects its successor: slide 2 shares column {1, 2} and
    // starts transparent. As it uses no column of its own, slide 3 lies at {2, 3} and not at {3,
    // 4}.
    Build(Slides(4, {"", "fade", ""}));
    EXPECT_EQ(XAnchors(1), (ui::Vector2{1, 2}));
    EXPECT_EQ(XAnchors(2), XAnchors(1)) << "after a fading slide, on top of it";
    EXPECT_EQ(XAnchors(3), (ui::Vector2{2, 3}));
    EXPECT_EQ(Alpha(2), 0);
    ASSERT_TRUE(pager().ScrollToNextSlide());
    // 40 frames are 0.625 s, longer than the 0.5 s that a move of one slide takes, so the pager is
    // at rest before the next call.
    Frames(40, kFrame);
    ASSERT_TRUE(pager().ScrollToNextSlide());
    Frames(3, kFrame);  // a quarter of the way, eased
    EXPECT_LT(Alpha(1), 1);
    EXPECT_EQ(Alpha(2), 0) << "fades in over the second half only";
    Frames(40, kFrame);
    EXPECT_EQ(pager().CurrentSlideIdx(), 2);
    EXPECT_EQ(Alpha(2), 1);
    EXPECT_FALSE(pager().slides[1]->activeSelf());
    ASSERT_TRUE(pager().ScrollToNextSlide());
    Frames(40, kFrame);
    EXPECT_EQ(XAnchors(3), (ui::Vector2{0, 1})) << "slides on from the faded-in slide's column";
}

TEST_F(PagerTest, TallSlidesScrollBetweenTopAndBottom) {
    // The view starts 1.0 screen down and is 0.5 high, so the content ends at 1.5 screens. Aligned
    // to the top, the slide's vertical anchors therefore run from -0.5 to 1.
    const std::string tall =
        R"(,{"type":"view","viewParameters":{"size":[0.5,0.5],"position":[0.1,1.0],"alpha":1}})";
    Build(Slides(1, {}, {tall}, R"(,"scrollable":true)"));
    const auto& r = ui::RectTransform::Of(*pager().slides[0]);
    EXPECT_NEAR(r.anchorMin().y, -0.5, 1e-6) << "1.5 screens high, top-aligned";
    // The finger moves up 1600 of 1920 pixels, about 0.83 of a screen, but only 0.5 is hidden, so
    // the scroll must stop at the slide's bottom edge.
    for (float y : {200.f, 600.f, 1000.f, 1400.f, 1800.f}) Touch(ui::Vector2{500, y});
    EXPECT_NEAR(r.anchorMin().y, 0, 1e-6) << "at most half a screen up";
    EXPECT_NEAR(r.anchorMax().y, 1.5, 1e-6);
    // The finger was not lifted, so this goes on from 1800, where it stopped, and pulls the slide
    // back by the same 1600 pixels.
    for (float y : {1800.f, 1000.f, 200.f}) Touch(ui::Vector2{500, y});
    EXPECT_NEAR(r.anchorMax().y, 1, 1e-6) << "and back down to the top";
}

TEST_F(PagerTest, SlideShowRunsThroughAndLoopsBack) {
    Build(Slides(4), DynamicViewType::Custom);
    pager().SetUpSlideShow(3, true);
    // 3 * 3 s and 3 * 0.5 s are 10.5 s or 672 frames; the four extra ones make sure that the third
    // move has ended.
    Frames(static_cast<int>(3 * 64 * 3 + 3 * 32 + 4),
           kFrame);  // three slides of 3 s and three moves of 0.5 s
    EXPECT_EQ(pager().CurrentSlideIdx(), 3);
    // The last slide's own 3 s. The four spare frames from before put this point just inside the
    // move back.
    Frames(3 * 64, kFrame);
    EXPECT_TRUE(pager().isSnapping()) << "back to the first slide";
    // The way back crosses three slides at 0.5 s each, hence 1.5 s.
    Frames(static_cast<int>(1.5 * 64) + 2, kFrame);
    EXPECT_EQ(pager().CurrentSlideIdx(), 0);
    EXPECT_FALSE(pager().isSnapping());

    pager().StopSlideShow();
    pager().SetUpSlideShow(1, false);
    // 512 frames are 8 s. The last slide is reached after 4.5 s and its second is over at 5.5 s,
    // so a looping show would have left it by now.
    Frames(4 * 64 * 2, kFrame);
    EXPECT_EQ(pager().CurrentSlideIdx(), 3) << "without loop it stays on the last slide";
}

TEST_F(PagerTest, FormValuesOfTheCurrentSlide) {
    const std::string email =
        R"(,{"type":"textfield","viewParameters":{"size":[0.8,0.1],"position":[0.1,0.5],"alpha":1},)"
        R"("typeParameters":{"text":"E-mail","capitalization":null,"fontSize":14,"fontType":null,)"
        R"("textfield_style":"email"}})";
    // Both fields have the same style, so the second one must not overwrite the first one's value.
    // No password field exists, which is why that entry stays empty.
    Build(Slides(2, {}, {email + email}));
    auto fields = pager().slides[0]->GetComponent<SlideManager>()->views();
    dynamic_cast<TextFieldView*>(fields[1])->field().SetText("ada@example.org");
    dynamic_cast<TextFieldView*>(fields[2])->field().SetText("second@example.org");
    auto values = pager().GetFormValues();
    EXPECT_EQ(values["username"], "ada@example.org") << "the first plain field";
    EXPECT_EQ(values["password"], std::nullopt);
    EXPECT_TRUE(pager().GetCheckBoxesValues().empty());
}

TEST_F(PagerTest, TheMouseDragsSlidesAndClicksButtonsUnderTheirLabels) {
    // The label has the button's exact rectangle and follows it in the list, so it lies on top.
    // The middle is 0.8 + 0.05 = 0.85 from the top, which is the 0.15 from the bottom used for the
    // click.
    const std::string button =
        R"(,{"type":"button","viewParameters":{"size":[0.8,0.1],"position":[0.1,0.8],"alpha":1,)"
        R"("backgroundColor":"#3366FF"},"typeParameters":{"action":"continue"}})"
        R"(,{"type":"label","viewParameters":{"size":[0.8,0.1],"position":[0.1,0.8],"alpha":1},)"
        R"("typeParameters":{"text":"Next","capitalization":null,"fontSize":16,"fontType":null}})";
    Build(Slides(3, {}, {button}));
    auto* events = engine::ui::EventSystem::current();
    ASSERT_TRUE(events);
    // The button's middle, in screen pixels from the bottom.
    events->PointerDown(-1, {540, 1920 * 0.15f});
    Frame(kFrame);
    events->PointerUp(-1, {540, 1920 * 0.15f});
    Frames(40, kFrame);
    EXPECT_EQ(pager().CurrentSlideIdx(), 1) << "the click went through the label to the button";

    events->PointerDown(-1, {860, 900});
    Frame(kFrame);
    // From 860 to 430 is 0.4 of the width, the same distance that turns the slide by touch.
    for (float x : {760.f, 650.f, 540.f, 430.f}) {
        events->PointerMove(-1, {x, 900});
        Frame(kFrame);
    }
    events->PointerUp(-1, {430, 900});
    Frames(40, kFrame);
    EXPECT_EQ(pager().CurrentSlideIdx(), 2);
}

}  // namespace
}  // namespace screens_view_testing
