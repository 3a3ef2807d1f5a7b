#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "engine/ui/tests/UiFixture.h"

namespace engine::ui {
namespace {

using GraphicTest = testing::UiFixture;

std::vector<std::string> Names(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.graphic->name());
    return out;
}

TEST_F(GraphicTest, DrawListFollowsHierarchyAndSortingOverrides) {
    Image* back = ImageBox("Back", root, 0, 0, 100, 100);
    Image* popup = ImageBox("Popup", root, 0, 0, 100, 100);
    ImageBox("PopupChild", &popup->rectTransform(), 0, 0, 10, 10);
    Image* front = ImageBox("Front", root, 0, 0, 100, 100);
    EXPECT_EQ(Names(Canvas::BuildDrawList()),
              (std::vector<std::string>{"Back", "Popup", "PopupChild", "Front"}));

    auto* own = popup->gameObject().AddComponent<Canvas>();
    own->SetOverrideSorting(true);
    own->SetSortingOrder(5);
    EXPECT_EQ(Names(Canvas::BuildDrawList()),
              (std::vector<std::string>{"Back", "Front", "Popup", "PopupChild"}));
    own->SetSortingOrder(-1);
    EXPECT_EQ(Names(Canvas::BuildDrawList()),
              (std::vector<std::string>{"Popup", "PopupChild", "Back", "Front"}));
    front->SetEnabled(false);
    back->gameObject().SetActive(false);
    EXPECT_EQ(Names(Canvas::BuildDrawList()), (std::vector<std::string>{"Popup", "PopupChild"}));
}

// A screen hidden by disabling its canvas hides the pads with canvases of their own inside it:
// they neither draw nor take touches, and keep the place their screen gives them.
TEST_F(GraphicTest, ADisabledScreenCanvasHidesTheCanvasesInsideIt) {
    Image* pad = ImageBox("Pad", root, 100, 100, 200, 200);
    pad->SetRaycastTarget(true);
    auto* padCanvas = pad->gameObject().AddComponent<Canvas>();
    padCanvas->SetOverrideSorting(true);
    padCanvas->SetSortingOrder(3);
    canvas->SetEnabled(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(Canvas::BuildDrawList().empty());
    EXPECT_FALSE(padCanvas->isRootCanvas());
    EXPECT_FLOAT_EQ(pad->rectTransform().rect().width, 200) << "not stretched over the screen";
    canvas->SetEnabled(true);
    EXPECT_EQ(Names(Canvas::BuildDrawList()), (std::vector<std::string>{"Pad"}));
    EXPECT_EQ(pad->rectTransform().worldRect().xMin(), 100);
}

// The same at any depth: a screen canvas inside the scene's canvas, hidden by disabling it,
// hides its own pictures and the canvases inside it, and its neighbours still draw.
TEST_F(GraphicTest, ADisabledCanvasInsideAnEnabledOneHidesAllItHolds) {
    Image* screen = ImageBox("Screen", root, 0, 0, 400, 400);
    auto* screenCanvas = screen->gameObject().AddComponent<Canvas>();
    screenCanvas->SetOverrideSorting(true);
    screenCanvas->SetSortingOrder(2);
    Image* pad = ImageBox("Pad", &screen->rectTransform(), 100, 100, 200, 200);
    pad->SetRaycastTarget(true);
    auto* padCanvas = pad->gameObject().AddComponent<Canvas>();
    padCanvas->SetOverrideSorting(true);
    padCanvas->SetSortingOrder(3);
    ImageBox("Label", &pad->rectTransform(), 0, 0, 50, 50);
    ImageBox("Neighbour", root, 0, 0, 10, 10);
    screenCanvas->SetEnabled(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(Names(Canvas::BuildDrawList()), (std::vector<std::string>{"Neighbour"}));
    EXPECT_FLOAT_EQ(pad->rectTransform().rect().width, 200) << "not stretched over the screen";
    screenCanvas->SetEnabled(true);
    EXPECT_EQ(Names(Canvas::BuildDrawList()),
              (std::vector<std::string>{"Neighbour", "Screen", "Pad", "Label"}));
}

TEST_F(GraphicTest, GroupsMultiplyAlphaAndMasksClip) {
    RectTransform* panel = Box("Panel", root, 100, 100, 200, 200);
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    auto* mask = panel->gameObject().AddComponent<Mask>();
    mask->showMaskGraphic = false;
    Image* panelImage = panel->gameObject().AddComponent<Image>();
    Image* child = ImageBox("Child", panel, 150, 150, 200, 200);
    child->SetColor({1, 1, 1, 0.5f});
    auto inner = CreateRect("Inner", &child->rectTransform());
    auto* innerGroup = inner->gameObject().AddComponent<CanvasGroup>();
    innerGroup->ignoreParentGroups = true;
    inner->gameObject().AddComponent<Image>();

    const auto items = Canvas::BuildDrawList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].graphic, panelImage);
    EXPECT_FALSE(items[0].visible);
    EXPECT_FALSE(items[0].clip.has_value());
    EXPECT_FLOAT_EQ(items[1].color.a, 0.25f);
    ASSERT_TRUE(items[1].clip.has_value());
    EXPECT_EQ(*items[1].clip, Rect(100, 100, 200, 200));
    EXPECT_FLOAT_EQ(items[2].groupAlpha, 1.0f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(child->gameObject()), 0.5f);
}

// The draw list places each graphic going down the tree; it must land where the graphic's own
// rectangle says, through stretched anchors, pivots, scales, rotations, an object without a
// rectangle and a root canvas under a rectangle.
TEST_F(GraphicTest, TheDrawListPlacesEachGraphicWhereItsRectangleIs) {
    RectTransform* panel = Box("Panel", root, 100, 200, 400, 300);
    panel->SetLocalScale({0.5f, 2, 1});
    panel->SetLocalRotation(30);
    panel->gameObject().AddComponent<Image>();
    RectTransform* stretched = CreateRect("Stretched", panel);
    stretched->SetAnchors({0.1f, 0.2f}, {0.9f, 0.7f});
    stretched->SetPivot({0.25f, 0.75f});
    stretched->SetSizeDelta({-20, 10});
    stretched->SetAnchoredPosition({7, -3});
    stretched->gameObject().AddComponent<Image>();
    ImageBox("Deep", stretched, 5, 6, 30, 40)->rectTransform().SetLocalRotation(-45);
    engine::GameObject* bare = engine::GameObject::Create("Bare", &panel->gameObject());
    RectTransform* under = &RectTransform::Of(*engine::GameObject::Create("UnderBare", bare));
    under->SetSizeDelta({50, 60});
    under->SetAnchoredPosition({11, 12});
    under->gameObject().AddComponent<Image>();

    RectTransform* holder = Box("Holder", nullptr, 30, 40, 300, 200);
    holder->SetLocalScale({2, 2, 1});
    RectTransform* inner = CreateRect("InnerCanvas", holder);
    inner->gameObject().AddComponent<Canvas>()->SetRenderMode(Canvas::RenderMode::WorldSpace);
    ImageBox("InInner", inner, 10, 20, 30, 40);

    const auto items = Canvas::BuildDrawList();
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Panel", "Stretched", "Deep", "UnderBare", "InInner"}));
    for (const DrawItem& item : items) {
        const auto expected = item.graphic->rectTransform().GetWorldCorners();
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(item.corners[c].x, expected[c].x, 1e-3f) << item.graphic->name() << " corner " << c;
            EXPECT_NEAR(item.corners[c].y, expected[c].y, 1e-3f) << item.graphic->name() << " corner " << c;
        }
    }
}

TEST_F(GraphicTest, FilledImagesCoverTheirFillAmount) {
    Image* bar = ImageBox("Bar", root, 0, 0, 200, 100);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.25f);
    EXPECT_FLOAT_EQ(bar->FilledLocalRect().width, 50);
    bar->SetFillOrigin(1);
    EXPECT_FLOAT_EQ(bar->FilledLocalRect().xMin(), 150);  // pivot at the lower left: local 0 .. 200
    bar->SetFillAmount(3);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1);

    Image* ring = ImageBox("Ring", root, 0, 0, 100, 100);
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(2);  // top, clockwise
    ring->SetFillAmount(0.25f);
    EXPECT_TRUE(ring->InRadialFill({70, 80}));   // upper right quarter of 0 .. 100
    EXPECT_FALSE(ring->InRadialFill({30, 80}));  // upper left
    EXPECT_FALSE(ring->InRadialFill({70, 20}));  // lower right
    ring->SetFillClockwise(false);
    EXPECT_TRUE(ring->InRadialFill({30, 80}));

    // A half disc from an edge sweeps the inside half, from either side edge.
    Image* half = ImageBox("Half", root, 0, 0, 100, 100);
    half->SetType(Image::Type::Filled);
    half->SetFillMethod(Image::FillMethod::Radial180);
    half->SetFillAmount(0.5f);
    for (bool clockwise : {true, false}) {
        half->SetFillClockwise(clockwise);
        half->SetFillOrigin(1);  // left edge
        EXPECT_TRUE(half->InRadialFill({70, clockwise ? 80.0f : 20.0f})) << clockwise;
        EXPECT_FALSE(half->InRadialFill({70, clockwise ? 20.0f : 80.0f})) << clockwise;
        half->SetFillOrigin(3);  // right edge
        EXPECT_TRUE(half->InRadialFill({30, clockwise ? 20.0f : 80.0f})) << clockwise;
        EXPECT_FALSE(half->InRadialFill({30, clockwise ? 80.0f : 20.0f})) << clockwise;
    }
}

TEST_F(GraphicTest, TextMeasuresWithTheHeadlessFontAndFindsLinks) {
    auto* text = CreateRect("Label", root)->gameObject().AddComponent<Text>();
    text->rectTransform().SetSizeDelta({400, 100});
    text->SetFontSize(20);
    text->SetText("Read <b>the</b> <link=\"terms\"><color=#FF0000>terms</color></link>");
    EXPECT_EQ(text->plainText(), "Read the terms");
    EXPECT_EQ(text->MeasuredSize(), Vector2(14 * 10, 24));
    ASSERT_EQ(text->links().size(), 1u);
    EXPECT_EQ(text->links()[0].id, "terms");
    EXPECT_EQ(text->links()[0].text, "terms");
    // Upper-left aligned in a 400 x 100 box centred on the screen (340 .. 740, 910 .. 1010):
    // "terms" spans glyphs 9 to 13, x 430 .. 480 on the first line.
    EXPECT_EQ(text->FindIntersectingLink({435, 1000}), 0);
    EXPECT_EQ(text->FindIntersectingLink({345, 1000}), -1);
    EXPECT_EQ(text->FindIntersectingLink({435, 950}), -1);
    const auto glyphs = text->LayoutGlyphs();
    EXPECT_EQ(glyphs[9].color, Color::red());
    EXPECT_EQ(glyphs[5].style, FontStyle::Bold);

    // Unknown tags stay visible; without rich text every tag does.
    text->SetText("<u>x</u>");
    EXPECT_EQ(text->plainText(), "<u>x</u>");
    text->SetText("<b>x</b>");
    text->SetSupportRichText(false);
    EXPECT_EQ(text->plainText(), "<b>x</b>");

    // Wrapping at words inside the box width.
    text->SetSupportRichText(true);
    text->rectTransform().SetSizeDelta({100, 200});
    text->SetText("aaaa bbbb cc");
    EXPECT_FLOAT_EQ(text->preferredHeight(), 48);
    text->SetAlignment(TextAnchor::UpperRight);
    EXPECT_FLOAT_EQ(text->LayoutGlyphs().back().box.xMax(), 50);
}

// Layouts and placed glyphs are kept between frames: measuring (one line per paragraph) and
// placing (wrapped in the box) in turn, each answer still follows every change.
TEST_F(GraphicTest, KeptTextLayoutsFollowWhatTheyDependOn) {
    auto* text = CreateRect("Label", root)->gameObject().AddComponent<Text>();
    text->rectTransform().SetSizeDelta({100, 200});
    text->SetFontSize(20);
    text->SetText("aaaa bbbb cc");
    auto lastX = [&] { return text->LayoutGlyphs().back().box.xMax(); };
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(text->MeasuredSize(), Vector2(12 * 10, 24));
        EXPECT_FLOAT_EQ(text->preferredHeight(), 48);  // two wrapped lines
        EXPECT_EQ(text->LayoutGlyphs().size(), 11u);
        EXPECT_FLOAT_EQ(lastX(), -30);  // "cc" on the last line, from the left edge at -50
    }
    text->SetAlignment(TextAnchor::UpperRight);
    EXPECT_FLOAT_EQ(lastX(), 50);
    text->rectTransform().SetSizeDelta({300, 200});
    EXPECT_EQ(text->LayoutGlyphs().size(), 12u);  // one line now
    EXPECT_FLOAT_EQ(lastX(), 150);
    text->SetColor(Color::blue());
    EXPECT_EQ(text->LayoutGlyphs().front().color, Color::blue());
    text->SetText("dd");
    EXPECT_EQ(text->MeasuredSize(), Vector2(2 * 10, 24));
    EXPECT_EQ(text->LayoutGlyphs().size(), 2u);
    text->SetFontSize(10);
    EXPECT_FLOAT_EQ(lastX(), 150);
    EXPECT_FLOAT_EQ(text->LayoutGlyphs().front().box.xMin(), 140);
}

TEST_F(GraphicTest, MalformedTextIsShownAsWritten) {
    auto* text = CreateRect("Label", root)->gameObject().AddComponent<Text>();
    const std::string cases[][2] = {
        {"<color=#ZZZZZZ>x</color>", "<color=#ZZZZZZ>x"},  // a bad colour keeps the tag; the close is known
        {"a < b", "a < b"},
        {"<b>never closed", "never closed"},
        {"</i>stray close", "stray close"},
        {"<size=-3>x", "<size=-3>x"},
        {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        text->SetText(c[0]);
        EXPECT_EQ(text->plainText(), c[1]) << c[0];
        EXPECT_NO_THROW(text->LayoutGlyphs());
    }
}

// French puts a no-break space before ":" and "!": at every width a line can take, the mark
// stays on the line of the word before it, where an ordinary space lets it begin a line alone.
TEST_F(GraphicTest, WrappingKeepsAMarkWithTheWordBeforeItsNoBreakSpace) {
    auto* text = CreateRect("Label", root)->gameObject().AddComponent<Text>();
    text->SetFontSize(20);  // 10 units a glyph
    // The line holding the mark at each width, as the text read without the line breaks.
    auto lineOfMark = [&](const std::string& s, float width) {
        text->rectTransform().SetSizeDelta({width, 500});
        text->SetText(s);
        const auto glyphs = text->LayoutGlyphs();
        float markY = 0;
        for (const auto& g : glyphs)
            if (g.codepoint == ':' || g.codepoint == '!') markY = g.box.y;
        std::string line;
        for (const auto& g : glyphs)
            if (g.box.y == markY) line += g.codepoint < 128 ? static_cast<char>(g.codepoint) : '_';
        return line;
    };
    for (const char* space : {"\u00a0", "\u202f"}) {
        for (float width = 60; width <= 200; width += 10) {
            SCOPED_TRACE(width);
            EXPECT_NE(lineOfMark(std::string("aaaa bbbb") + space + ": cc", width).find("bbbb_:"),
                      std::string::npos);
            EXPECT_NE(lineOfMark(std::string("aaaa bbbb") + space + "!", width).find("bbbb_!"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(lineOfMark("aaaa bbbb : cc", 100), ": cc");  // what an ordinary space does
}

// A file's path longer than a line breaks after one of its slashes, not inside a name; the
// slash that begins a path stays with it.
TEST_F(GraphicTest, APathWiderThanTheLineBreaksAfterASlash) {
    auto* text = CreateRect("Label", root)->gameObject().AddComponent<Text>();
    text->SetFontSize(20);  // 10 units a glyph
    auto lines = [&](const std::string& s, float width) {
        text->rectTransform().SetSizeDelta({width, 500});
        text->SetText(s);
        std::vector<std::string> out;
        float y = 1e9f;
        for (const auto& g : text->LayoutGlyphs()) {
            if (g.box.y != y) out.emplace_back(), y = g.box.y;
            out.back() += static_cast<char>(g.codepoint);
        }
        return out;
    };
    EXPECT_EQ(lines("Shared as /data/shared/take_1.aac", 150),
              (std::vector<std::string>{"Shared as", "/data/shared/", "take_1.aac"}));
    EXPECT_EQ(lines("at /tmp", 50), (std::vector<std::string>{"at", "/tmp"}));
}

TEST_F(GraphicTest, InstalledMetricsReplaceTheHeadlessModel) {
    auto* text = CreateRect("Label", root)->gameObject().AddComponent<Text>();
    text->SetFontSize(10);
    text->SetText("abc");
    FontMetrics::Install(std::make_unique<AverageGlyphMetrics>(1.0f, 2.0f));
    EXPECT_EQ(text->MeasuredSize(), Vector2(30, 20));
    FontMetrics::Install(nullptr);
    EXPECT_EQ(text->MeasuredSize(), Vector2(15, 12));
}

}  // namespace
}  // namespace engine::ui
