/*
 * Checks the UI helpers by building small object trees, driving them through setters, pointer
 * events and stepped frames, and reading back labels, tints, counters and raised events. Where a
 * component needs its references or settings before it starts, the test builds the tree inactive
 * and activates the root once everything is in place. Tests that depend on time advance it with
 * Frame and Frames, so a delay or fade is checked against a number of frames times their length.
 */
#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/utils/ui/UiUtils.h"

namespace StompwellScripts::Utils {
namespace {

using namespace engine::ui;
using engine::GameObject;

class UiUtilsTest : public engine::testing::EngineTest {};

TEST_F(UiUtilsTest, CustomNumberFormats) {
    struct Case {
        double value;
        const char* format;
        const char* text;
    };
    // The cases pin down rounding and padding: a percent sign scales by 100 first, halves round
    // away from zero, and the zeros set a least width, not a limit. So 0.005 becomes 0.5 and
    // prints as 001 %, 0.0049 becomes 0.49 and prints as 000 %, -2.5 gives -3, and 1234 keeps its
    // four digits under "00".
    for (Case c :
         {Case{0.5, "000 %", "050 %"}, Case{1, "000 %", "100 %"}, Case{0.999, "000 %", "100 %"},
          Case{0.005, "000 %", "001 %"}, Case{0.0049, "000 %", "000 %"}, Case{12.345, "0.00", "12.35"},
          Case{3, "#.#", "3"}, Case{2.5, "0", "3"}, Case{-2.5, "0", "-3"}, Case{1234, "00", "1234"}}) {
        EXPECT_EQ(FormatCustomNumber(c.value, c.format), c.text) << c.value << " " << c.format;
    }
}

TEST_F(UiUtilsTest, SliderControllerLabelsAndHidesTheHandleAtOne) {
    GameObject* root = CreateUIObject("Slider", nullptr);
    // The root stays inactive until Wire has set the slider and label, so activation finds the
    // controller fully wired.
    root->SetActive(false);
    auto* slider = root->AddComponent<Slider>();
    RectTransform* handle = CreateRect("Handle", &RectTransform::Of(*root));
    slider->SetHandleRect(handle);
    auto* label = CreateUIObject("Label", root)->AddComponent<Text>();
    auto* controller = root->AddComponent<SliderController>();
    controller->Wire(slider, label);
    root->SetActive(true);

    controller->SetValue(0.5f);
    EXPECT_EQ(label->text(), "050 %");
    EXPECT_TRUE(handle->gameObject().activeSelf());
    controller->SetValue(1.0f);
    EXPECT_EQ(label->text(), "100 %");
    EXPECT_FALSE(handle->gameObject().activeSelf());
    // Label and handle follow different rules: 0.999 rounds up to the text 100 %, yet the handle
    // comes back because the value itself is still below one.
    controller->SetValue(0.999f);
    EXPECT_EQ(label->text(), "100 %");
    EXPECT_TRUE(handle->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(slider->value(), 0.999f);

    // The replacement function gets the raw slider value, not a percentage: 0.3 times 10 is cut to
    // 3.
    controller->SetFloatParsingFunction([](float v) { return std::to_string(static_cast<int>(v * 10)); });
    controller->SetValue(0.3f);
    EXPECT_EQ(label->text(), "3");
}

TEST_F(UiUtilsTest, InteractableSliderReportsSlidesOnlyWhenInteractable) {
    GameObject* root = CreateUIObject("Slider", nullptr);
    auto* slider = root->AddComponent<Slider>();
    auto* slides = root->AddComponent<InteractableSlider>();
    int starts = 0, ends = 0;
    slides->SlideStart.Subscribe([&] { ++starts; });
    slides->SlideEnd.Subscribe([&] { ++ends; });
    PointerEventData data;
    EXPECT_EQ(slides->GetSlider(), slider);

    slider->SetInteractable(false);
    // While the slider is locked the press starts no slide, so the release after it has nothing to
    // end and both counters stay at zero.
    slides->OnPointerDown(data);
    slides->OnPointerUp(data);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(ends, 0);

    slider->SetInteractable(true);
    slides->OnPointerDown(data);
    EXPECT_TRUE(slides->IsSliding());
    slider->SetInteractable(false);  // a slide in progress still ends
    slides->OnPointerUp(data);
    EXPECT_FALSE(slides->IsSliding());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
}

TEST_F(UiUtilsTest, MultipleLayersButtonTintsEveryActiveLayer) {
    GameObject* root = CreateUIObject("Button", nullptr);
    root->SetActive(false);
    auto* own = root->AddComponent<Image>();
    auto* icon = CreateUIObject("Icon", root)->AddComponent<Image>();
    GameObject* hiddenObject = CreateUIObject("Hidden", root);
    auto* hidden = hiddenObject->AddComponent<Image>();
    hiddenObject->SetActive(false);
    auto* button = root->AddComponent<MultipleLayersButton>();
    ColorBlock block;
    block.disabledColor = {0.2f, 0.3f, 0.4f, 0.5f};
    block.colorMultiplier = 2.0f;  // not applied
    block.fadeDuration = 0.2f;
    button->SetColors(block);
    // Activation comes after the children exist and Hidden is switched off, so the two images
    // counted next are the root's own and Icon's.
    root->SetActive(true);
    EXPECT_EQ(button->sourceImages().size(), 2u);

    button->SetInteractable(false);
    // 20 frames of 0.02 s make 0.4 s, twice the 0.2 s fade, so the tints have settled when they
    // are read. Red must end at 0.2; with the multiplier it would be 0.4.
    Frames(20, 0.02);
    for (Image* layer : {own, icon}) {
        EXPECT_NEAR(layer->tint().r, 0.2f, 1e-4);
        EXPECT_NEAR(layer->tint().a, 0.5f, 1e-4);
    }
    EXPECT_NEAR(hidden->tint().r, 1.0f, 1e-4);
}

TEST_F(UiUtilsTest, AnimatedStarStartsAfterItsDelayAndLoops) {
    GameObject* root = CreateUIObject("Star", nullptr);
    root->SetActive(false);
    auto* star = root->AddComponent<AnimatedStar>();
    star->_star = &RectTransform::Of(*root);
    star->_autoAnimate = true;
    star->_loopDuration = 0.5f;
    star->_endScale = {2, 2, 1};
    star->_randomStartRange = {0.2f, 0.8f};
    float asked[2] = {0, 0};
    // Fixes the delay at 0.3 s and records the range asked for. It is replaced before activation
    // so that the delay is predictable from the first frame.
    star->randomRange = [&](float lo, float hi) {
        asked[0] = lo;
        asked[1] = hi;
        return 0.3f;
    };
    root->SetActive(true);
    // 10 frames of 0.02 s reach 0.2 s, short of the 0.3 s delay, so there is no tween yet; the
    // next 15 bring the total to 0.5 s.
    Frames(10, 0.02);
    EXPECT_FLOAT_EQ(asked[1], 0.8f);
    EXPECT_EQ(star->tween(), nullptr);
    Frames(15, 0.02);  // past 0.3 s
    // ASSERT rather than EXPECT, because the lines below dereference the tween.
    ASSERT_NE(star->tween(), nullptr);
    // Another 1.2 s spans two full loops of 0.5 s, which leaves a margin over the single completed
    // loop required below.
    Frames(60, 0.02);
    EXPECT_TRUE(star->tween()->IsActive());
    EXPECT_GE(star->tween()->CompletedLoops(), 1);
}

TEST_F(UiUtilsTest, StarWithoutAutoAnimateStaysStill) {
    GameObject* root = CreateUIObject("Star", nullptr);
    auto* star = root->AddComponent<AnimatedStar>();
    star->_star = &RectTransform::Of(*root);
    Frames(10);
    EXPECT_EQ(star->tween(), nullptr);
}

TEST_F(UiUtilsTest, ForceRecomputeSizeRebuildsOneFrameAfterActivation) {
    GameObject* root = CreateUIObject("Layout", nullptr);
    auto* force = root->AddComponent<ForceRecomputeSize>();
    EXPECT_EQ(force->rebuildCount(), 0);
    Frame();
    EXPECT_EQ(force->rebuildCount(), 1);
    // The request only takes effect on the next frame, so the count holds until Frame runs,
    // whereas ForceRebuildLayout below counts at once.
    force->ForceRebuildNextFrame();
    EXPECT_EQ(force->rebuildCount(), 1);
    Frame();
    EXPECT_EQ(force->rebuildCount(), 2);
    force->ForceRebuildLayout();
    EXPECT_EQ(force->rebuildCount(), 3);
    // Switching off and on again must schedule a fresh rebuild, just as the first activation did.
    root->SetActive(false);
    root->SetActive(true);
    Frame();
    EXPECT_EQ(force->rebuildCount(), 4);
}

TEST_F(UiUtilsTest, AnimationEventThrowerRelaysClipEvents) {
    GameObject* root = CreateUIObject("Thrower", nullptr);
    auto* thrower = root->AddComponent<AnimationEventThrower>();
    // Raising without subscribers must be harmless, and the string is not kept for later: only
    // "StarOne" arrives after subscribing.
    thrower->RaiseAnimationEvent("nobody listens");
    std::vector<std::string> got;
    thrower->AnimationStringEvent.Subscribe([&](const std::string& s) { got.push_back(s); });
    engine::anim::AnimationEvent e;
    e.functionName = "RaiseAnimationEvent";
    e.stringParameter = "StarOne";
    engine::anim::SendAnimationEvent(*root, e, "clip");
    EXPECT_EQ(got, (std::vector<std::string>{"StarOne"}));
}

TEST_F(UiUtilsTest, TextWithEventRaisesBothEventsEvenForTheSameText) {
    GameObject* root = CreateUIObject("Text", nullptr);
    auto* text = root->AddComponent<TextWithEvent>();
    std::vector<std::string> got;
    text->OnTextWillChangedEvent.Subscribe([&](const std::string& o, const std::string& n) {
        // The current text is read inside the handler, which proves the order: the first event
        // fires while the old text is still in place, the second once the new one is stored.
        got.push_back("will " + o + ">" + n + " now=" + text->text());
    });
    text->OnTextHasChangedEvent.Subscribe([&](const std::string& o, const std::string& n) {
        got.push_back("has " + o + ">" + n + " now=" + text->text());
    });
    text->SetText("a");
    text->SetText("a");
    EXPECT_EQ(got,
              (std::vector<std::string>{"will >a now=", "has >a now=a", "will a>a now=a", "has a>a now=a"}));
}

TEST_F(UiUtilsTest, SetAlphaKeepsTheColour) {
    auto* image = CreateUIObject("Image", nullptr)->AddComponent<Image>();
    image->SetColor({0.1f, 0.2f, 0.3f, 1});
    Extensions::SetAlpha(*image, 0.25f);
    EXPECT_FLOAT_EQ(image->color().r, 0.1f);
    EXPECT_FLOAT_EQ(image->color().a, 0.25f);
}

}  // namespace
}  // namespace StompwellScripts::Utils
