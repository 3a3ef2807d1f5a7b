/*
 * Drives the button, toggle, slider and input field the way a user would, and through their
 * setters, then checks state, visuals and raised events. Pointer, text and key input goes in
 * through `events` and its effects are read after a Frame(), while the results of setters are read
 * at once. Listeners collect what was raised into local vectors, so order and repeats are checked
 * too.
 */
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/tests/UiFixture.h"

namespace engine::ui {
namespace {

using ControlsTest = testing::UiFixture;

TEST_F(ControlsTest, ButtonTintFollowsPointerStatesAndFades) {
    Image* image = ImageBox("Button", root, 0, 0, 100, 100);
    auto* button = image->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    ColorBlock colors;
    colors.pressedColor = Color::red();
    colors.highlightedColor = Color::green();
    colors.fadeDuration = 0.1f;
    button->SetColors(colors);
    std::vector<Selectable::SelectionState> states;
    button->stateTransition.Subscribe([&](Selectable::SelectionState s, bool) { states.push_back(s); });

    events->PointerDown(-1, {50, 50});
    Frame();
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
    Frame(0.05);
    const Color half = image->tint();
    // Red has no green in it, so this channel shows the fade: above 0.2 it has not arrived, below
    // 1 it has left its start.
    EXPECT_GT(half.g, 0.2f);
    EXPECT_LT(half.g, 1.0f);
    // 0.05 and 0.1 together exceed the fade of 0.1, so the tint must now be exactly red.
    Frame(0.1);
    EXPECT_EQ(image->tint(), Color::red());
    button->SetInteractable(false);
    EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Disabled);
    // An assert, since back() on an empty vector is undefined.
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.back(), Selectable::SelectionState::Disabled);
    // The listener refers to the local `states`; dropping it here keeps a later transition, such
    // as one during teardown, from writing to a dead vector.
    button->stateTransition.Clear();
}

TEST_F(ControlsTest, ToggleRaisesOnlyOnRealChangesAndGroupsKeepOneOn) {
    auto* groupObject = CreateUIObject("Group", &root->gameObject());
    auto* group = groupObject->AddComponent<ToggleGroup>();
    auto* t1 = ImageBox("T1", root, 0, 0, 100, 100)->gameObject().AddComponent<Toggle>();
    auto* t2 = ImageBox("T2", root, 200, 0, 100, 100)->gameObject().AddComponent<Toggle>();
    std::vector<std::string> changes;
    t1->onValueChanged.Subscribe([&](bool v) { changes.push_back(std::string("t1 ") + (v ? "on" : "off")); });
    t2->onValueChanged.Subscribe([&](bool v) { changes.push_back(std::string("t2 ") + (v ? "on" : "off")); });
    t1->SetIsOn(true);
    // Setting the value it already has raises nothing.
    t1->SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<std::string>{"t1 on"}));
    t1->SetGroup(group);
    t2->SetGroup(group);
    // T2 covers x 200 to 300, so the press and release at 250 click it.
    events->PointerDown(0, {250, 50});
    events->PointerUp(0, {250, 50});
    Frame();
    // The group switches the old toggle off before the new one reports on.
    EXPECT_EQ(changes, (std::vector<std::string>{"t1 on", "t1 off", "t2 on"}));
    // The only toggle on cannot be switched off.
    t2->SetIsOn(false);
    EXPECT_TRUE(t2->isOn());
    t2->SetIsOnWithoutNotify(true);
    // Still three: neither the refused switch-off nor the silent set raised an event.
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(ControlsTest, SliderClampsRoundsAndFollowsThePointer) {
    RectTransform* track = &ImageBox("Slider", root, 100, 100, 400, 40)->rectTransform();
    auto* slider = track->gameObject().AddComponent<Slider>();
    RectTransform* fill = CreateRect("Fill", track);
    // With no size of its own the fill is as wide as its anchored span, so a quarter of the 400
    // wide track reads as 100.
    fill->SetSizeDelta({0, 0});
    slider->SetFillRect(fill);
    slider->SetMaxValue(10);
    std::vector<float> values;
    slider->onValueChanged.Subscribe([&](float v) { values.push_back(v); });
    slider->SetValue(25);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->SetValue(2.5f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.25f);
    EXPECT_FLOAT_EQ(fill->worldRect().width, 100);
    // Switching to whole numbers rounds the current 2.5 to 3 at once and raises the change.
    slider->SetWholeNumbers(true);
    EXPECT_FLOAT_EQ(slider->value(), 3);

    // The track starts at x 100 and is 400 wide: 300 is half way, giving 5, and 400 is three
    // quarters, giving 7.5, rounded to 8.
    events->PointerDown(0, {300, 120});
    events->PointerMove(0, {400, 120});
    events->PointerUp(0, {400, 120});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 8);
    EXPECT_EQ(values, (std::vector<float>{10, 2.5f, 3, 5, 8}));
}

TEST_F(ControlsTest, InputFieldTakesTextWhenFocusedAndFiltersIt) {
    auto* field = ImageBox("Field", root, 0, 0, 400, 80)->gameObject().AddComponent<InputField>();
    auto* label = CreateRect("Text", &field->rectTransform())->gameObject().AddComponent<Text>();
    auto* hint = CreateRect("Placeholder", &field->rectTransform())->gameObject().AddComponent<Text>();
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    std::vector<std::string> ended;
    field->onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });
    EXPECT_TRUE(hint->enabled());

    // Text that arrives without focus is dropped, not kept: it does not show up after the click
    // below.
    events->QueueText("ignored");
    Frame();
    EXPECT_EQ(field->text(), "");

    events->PointerDown(0, {10, 10});
    events->PointerUp(0, {10, 10});
    // Handled in order within one frame: the click focuses, the line break is filtered out, and
    // Backspace removes the whole two-byte é, leaving "abc".
    events->QueueText("ab\ncé");
    events->QueueKey(KeyCode::Backspace);
    Frame();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(label->text(), "abc");
    EXPECT_FALSE(hint->enabled());

    events->QueueKey(KeyCode::Return);
    Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"abc"}));

    struct Case {
        InputField::ContentType type;
        int limit;
        std::string in, out, shown;
    };
    // Integers keep a minus only in front, decimals their first point, addresses their first @ and
    // no spaces. A password is stored as typed and shown as one star per character, not per byte.
    // A limit of 0 means none.
    const Case cases[] = {
        {InputField::ContentType::IntegerNumber, 0, "-12-3a4", "-1234", "-1234"},
        {InputField::ContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
        {InputField::ContentType::EmailAddress, 0, "a b@c@d.e", "ab@cd.e", "ab@cd.e"},
        {InputField::ContentType::Password, 0, "sécret", "sécret", "******"},
        {InputField::ContentType::Standard, 3, "abcdef", "abc", "abc"},
    };
    for (const Case& c : cases) {
        field->contentType = c.type;
        field->characterLimit = c.limit;
        // Type and limit are set first because the filtering is seen when the text is set.
        field->SetText(c.in);
        EXPECT_EQ(field->text(), c.out);
        EXPECT_EQ(label->text(), c.shown);
    }
}

}  // namespace
}  // namespace engine::ui
