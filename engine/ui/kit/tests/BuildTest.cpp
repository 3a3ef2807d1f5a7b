/*
 * Checks the kit's builders against a parent of known size, reading back the rectangles they
 * produce and the settings on the components they add. SetUp makes the parent, and the tests lay
 * out a new child for each case, so one layout does not disturb the next.
 */
#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "engine/ui/kit/Build.h"

namespace engine::ui::kit {
namespace {

// A 400 x 200 parent; children are laid out against it.
class BuildTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        parent = CreateUIObject("Parent", nullptr);
        RectTransform& rect = RectTransform::Of(*parent);
        // Coinciding anchors make the size delta the full size, so the parent measures 400 x 200
        // although it has no parent of its own.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetSizeDelta({400, 200});
    }
    GameObject* Child() { return CreateUIObject("Child", parent); }
    GameObject* parent = nullptr;
};

TEST_F(BuildTest, TheThreeLayoutsSizeAndPinTheChildAsTheySay) {
    RectTransform& inset = Stretch(*Child(), 10);
    // The inset comes off both sides of each axis: 400 - 2 * 10 and 200 - 2 * 10.
    EXPECT_EQ(inset.size(), (Vector2{380, 180}));

    // The anchors take the upper half, 400 x 100; the offsets then remove 20 at each side and 10
    // at the top, which leaves 360 x 90.
    RectTransform& band = Stretch(*Child(), {0, 0.5f}, {1, 1}, {20, 0}, {-20, -10});
    EXPECT_EQ(band.size(), (Vector2{360, 90}));

    RectTransform& pinned = Place(*Child(), {1, 0}, {50, 30}, {-5, 5});
    EXPECT_EQ(pinned.pivot(), (Vector2{1, 0}));
    EXPECT_EQ(pinned.size(), (Vector2{50, 30}));
    EXPECT_EQ(pinned.anchoredPosition(), (Vector2{-5, 5}));

    // A span keeps the centre pivot: its growth is shared by both sides.
    RectTransform& span = Span(*Child(), {0, 1}, {1, 1}, {-40, 60}, {0, -30});
    EXPECT_EQ(span.pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(span.size(), (Vector2{360, 60}));
    // The height is 60 around a centre moved to -30, so the lower edge is at -60; the 40 taken
    // from the width moves the left edge in by 20.
    EXPECT_EQ(span.offsetMin(), (Vector2{20, -60}));

    // The child forms make the node under the parent and lay it out the same way.
    GameObject* child = Place("Pinned", parent, {1, 0}, {50, 30}, {-5, 5});
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(child->name(), "Pinned");
    EXPECT_EQ(RectTransform::Of(*child).rect(), pinned.rect());
}

TEST_F(BuildTest, OnlyMadeSpritesWithBordersAreSliced) {
    EXPECT_EQ(Picture(*Child(), "rounded_rect", Color::white())->type(), Image::Type::Sliced);
    EXPECT_EQ(Picture(*Child(), "circle", Color::white())->type(), Image::Type::Simple);
    Image* plain = Picture(*Child(), "", Color::white());
    EXPECT_EQ(plain->sprite(), nullptr);
    EXPECT_FALSE(plain->raycastTarget());

    // A sprite handed over is drawn as given, borders or not.
    auto bordered = std::make_shared<Sprite>();
    // The borders are what would call for slicing, so the Simple type below shows that this
    // overload ignores them.
    bordered->borderLeft = bordered->borderTop = 8;
    Image* given = Picture(*Child(), bordered, Color::white(), true);
    EXPECT_EQ(given->type(), Image::Type::Simple);
    EXPECT_TRUE(given->raycastTarget());
}

TEST_F(BuildTest, ALabelLetsTouchesThroughAndAClickableTargetCatchesThem) {
    Text* label = Label(*Child(), 40, Color::white(), TextAnchor::MiddleLeft, true);
    EXPECT_FALSE(label->raycastTarget());
    EXPECT_EQ(label->fontStyle(), FontStyle::Bold);
    EXPECT_EQ(label->alignment(), TextAnchor::MiddleLeft);

    GameObject* object = Child();
    // Made with raycast off by default, so the true read below can only come from Clickable.
    Image* target = Picture(*object, "rounded_rect", Color::white());
    Button* button = Clickable(*object, target);
    EXPECT_TRUE(target->raycastTarget());
    EXPECT_EQ(button->targetGraphic(), target);

    EXPECT_FLOAT_EQ(Group(*Child(), 0.5f)->alpha(), 0.5f);
    EXPECT_FLOAT_EQ(Alpha(Color::white(), 0.25f).a, 0.25f);
}

TEST_F(BuildTest, AButtonsLabelKeepsItsInsetAndItsIconHalfItsSize) {
    GameObject* rounded = Place("Rounded", parent, {0.5f, 0.5f}, {300, 100});
    LabelledButton labelled = RoundedButton(*rounded, Color::black(), 44, Color::white(), 24);
    // The picture sits on the button's own node, not on a child.
    EXPECT_EQ(labelled.button->targetGraphic(), rounded->GetComponent<Image>());
    // 300 - 2 * 24 is 252; the height stays 100 because the inset is for the sides only.
    EXPECT_EQ(RectTransform::Of(labelled.label->gameObject()).size(), (Vector2{252, 100}));
    EXPECT_EQ(labelled.label->fontStyle(), FontStyle::Bold);

    GameObject* round = Place("Round", parent, {0.5f, 0.5f}, {120, 120});
    IconButton icon = RoundButton(*round, Color::black(), "icon_play");
    EXPECT_EQ(icon.button->targetGraphic(), round->GetComponent<Image>());
    EXPECT_EQ(RectTransform::Of(icon.icon->gameObject()).size(), (Vector2{60, 60}));
    // The icon lets the touch pass, so the circle beneath it is what gets hit.
    EXPECT_FALSE(icon.icon->raycastTarget());
}

}  // namespace
}  // namespace engine::ui::kit
