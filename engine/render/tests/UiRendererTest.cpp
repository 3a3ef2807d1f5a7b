#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/render/FontLibrary.h"
#include "engine/render/UiRenderer.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace engine::render {
namespace {

// A 200 x 200 screen with one canvas at scale 1: world units are pixels, y up from the bottom.
class UiRendererTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        ui::Screen::SetSize(kSize, kSize);
        canvasObject = ui::CreateUIObject("Canvas", nullptr);
        canvas = canvasObject->AddComponent<ui::Canvas>();
        root = &ui::RectTransform::Of(*canvasObject);
        renderer = Renderer::CreateOffscreen(kSize, kSize);
        ASSERT_NE(renderer, nullptr);
        ui = std::make_unique<UiRenderer>(*renderer);
        UiRenderer::InstallFontMetrics();
    }
    void TearDown() override {
        ui::FontMetrics::Install(nullptr);
        engine.reset();
        ui::Screen::Reset();
    }

    ui::RectTransform* Box(const std::string& name, ui::RectTransform* parent, float x, float y, float w,
                           float h) {
        ui::RectTransform* r = ui::CreateRect(name, parent);
        r->SetAnchors({0, 0}, {0, 0});
        r->SetPivot({0, 0});
        r->SetSizeDelta({w, h});
        r->SetAnchoredPosition({x, y});
        return r;
    }
    ui::Image* ImageBox(const std::string& name, ui::RectTransform* parent, float x, float y, float w,
                        float h, ui::Color color = ui::Color::white()) {
        auto* image = Box(name, parent, x, y, w, h)->gameObject().AddComponent<ui::Image>();
        image->SetColor(color);
        return image;
    }
    void Render() {
        ui::Canvas::ForceUpdateCanvases();
        ui->RenderFrame(Color::Black());
    }
    // A pixel by UI coordinates (y up).
    Rgba8 At(int x, int y) const { return renderer->ReadPixel(x, kSize - 1 - y); }

    static constexpr int kSize = 200;
    engine::GameObject* canvasObject = nullptr;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> ui;
};

TEST_F(UiRendererTest, RadialFillAtAQuarterCoversOneQuarter) {
    ui::Image* image = ImageBox("Fill", root, 0, 0, 100, 100);
    image->SetType(ui::Image::Type::Filled);
    image->SetFillMethod(ui::Image::FillMethod::Radial360);
    image->SetFillOrigin(2);  // top
    image->SetFillAmount(0.25f);
    Render();
    EXPECT_EQ(At(75, 75).r, 255);  // top-right quarter
    EXPECT_EQ(At(25, 75).r, 0);
    EXPECT_EQ(At(25, 25).r, 0);
    EXPECT_EQ(At(75, 25).r, 0);
    image->SetFillAmount(0.5f);
    Render();
    EXPECT_EQ(At(75, 25).r, 255);
    EXPECT_EQ(At(25, 25).r, 0);
}

TEST_F(UiRendererTest, ColoursTintsAndGroupAlphaMultiply) {
    ImageBox("Red", root, 0, 0, 50, 50, {1, 0, 0, 1});
    ui::Image* tinted = ImageBox("Tinted", root, 50, 0, 50, 50, {1, 1, 1, 1});
    tinted->CrossFadeColor({0, 0, 1, 1}, 0, true, true);
    ui::RectTransform* group = Box("Group", root, 100, 0, 100, 100);
    group->gameObject().AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    ImageBox("InGroup", group, 0, 0, 50, 50);
    ui::RectTransform* inner = Box("Inner", group, 50, 0, 50, 50);
    inner->gameObject().AddComponent<ui::CanvasGroup>()->SetAlpha(0.5f);
    ImageBox("InInner", inner, 0, 0, 50, 50);
    Render();
    EXPECT_EQ(At(25, 25), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(At(75, 25), (Rgba8{0, 0, 255, 255}));
    EXPECT_NEAR(At(125, 25).r, 128, 2);
    EXPECT_NEAR(At(175, 25).r, 64, 2);
}

TEST_F(UiRendererTest, MasksClipTheirChildren) {
    ui::RectTransform* mask = Box("Mask", root, 50, 50, 50, 50);
    mask->gameObject().AddComponent<ui::RectMask2D>();
    ImageBox("Child", mask, -50, -50, 150, 150, {0, 1, 0, 1});
    ui::RectTransform* nested = Box("Nested", mask, 25, 25, 100, 100);
    nested->gameObject().AddComponent<ui::RectMask2D>();
    ImageBox("Grandchild", nested, 0, 0, 100, 100, {1, 0, 0, 1});
    Render();
    EXPECT_EQ(At(60, 60), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(At(90, 90), (Rgba8{255, 0, 0, 255}));  // inside both masks
    EXPECT_EQ(At(40, 60).g, 0);                      // outside the mask
    EXPECT_EQ(At(110, 90).r, 0);                     // inside the nested rectangle, outside the outer mask
    EXPECT_EQ(At(60, 110).g, 0);

    // A mask that hides its own graphic still clips.
    auto* shown = mask->gameObject().AddComponent<ui::Image>();
    shown->SetColor({0, 0, 1, 1});
    Render();
    EXPECT_EQ(At(60, 60), (Rgba8{0, 255, 0, 255}));  // the child draws over the mask graphic
    mask->gameObject().AddComponent<ui::Mask>()->showMaskGraphic = false;
    ui::Image* child = mask->gameObject().GetChild(0)->GetComponent<ui::Image>();
    child->SetColor({0, 0, 0, 0});
    Render();
    EXPECT_EQ(At(60, 60).b, 0);
}

TEST_F(UiRendererTest, SlicedAppSpriteKeepsRoundCorners) {
    ui::Image* panel = ImageBox("Panel", root, 0, 0, 200, 100, {1, 1, 0, 1});
    panel->SetSprite(AppSprite("rounded_rect"));
    panel->SetType(ui::Image::Type::Sliced);
    ASSERT_NE(panel->sprite(), nullptr);
    Render();
    EXPECT_EQ(At(0, 0).r, 0);  // the rounded corner
    EXPECT_EQ(At(0, 99).r, 0);
    EXPECT_EQ(At(100, 50), (Rgba8{255, 255, 0, 255}));
    EXPECT_EQ(At(100, 1).r, 255);  // the straight edge
    EXPECT_EQ(At(24, 24).r, 255);
    const long uploads = renderer->stats().imageUploads;
    Render();
    EXPECT_EQ(renderer->stats().imageUploads, uploads);
    EXPECT_EQ(AppSprite("unknown"), nullptr);
}

TEST_F(UiRendererTest, SpriteTexturesFollowTheirPixels) {
    auto texture = std::make_shared<ui::Texture2D>();
    texture->width = 2;
    texture->height = 2;
    ui::Image* image = ImageBox("Remote", root, 0, 0, 100, 100);
    image->SetSprite(ui::Sprite::Create(texture, {0, 0, 2, 2}));
    Render();  // no pixels yet: the image's colour alone
    EXPECT_EQ(At(50, 50), (Rgba8{255, 255, 255, 255}));

    // A picture loaded into the texture takes its size and shows.
    auto png = Renderer::CreateOffscreen(4, 4);
    png->BeginFrame(Color::Rgb8(255, 0, 0));
    const std::string path = (folders.root() / "red.png").string();
    ASSERT_TRUE(png->SavePng(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(LoadImageInto(*texture, bytes));
    EXPECT_EQ(texture->width, 4);
    image->SetSprite(ui::Sprite::Create(texture, {0, 0, 4, 4}));
    Render();
    EXPECT_EQ(At(50, 50), (Rgba8{255, 0, 0, 255}));

    std::string error;
    const std::string html = "<html>";
    EXPECT_FALSE(LoadImageInto(*texture, {html.begin(), html.end()}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(texture->width, 4);  // left as it was
    Render();
    EXPECT_EQ(At(50, 50), (Rgba8{255, 0, 0, 255}));
}

// A frame that draws again only where something changed shows, pixel for pixel, what a whole
// frame of the same scene shows: over stretched and sliced pictures, masks, text and a
// half-transparent layer, for changes in place, moves, and graphics that come and go.
TEST_F(UiRendererTest, AFrameDrawnAgainWhereItChangedShowsWhatAWholeFrameShows) {
    auto gradient = std::make_shared<ui::Texture2D>();
    gradient->width = 7;
    gradient->height = 5;
    for (int i = 0; i < gradient->width * gradient->height; ++i)
        gradient->rgba.insert(gradient->rgba.end(),
                              {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i * 5),
                               static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(120 + i * 3)});
    ui::Image* background = ImageBox("Background", root, 0, 0, 200, 200);
    background->SetSprite(ui::Sprite::Create(gradient, {0, 0, 7, 5}));
    ui::Image* panel = ImageBox("Panel", root, 20, 110, 130, 70, {1, 1, 0, 1});
    panel->SetSprite(AppSprite("rounded_rect"));
    panel->SetType(ui::Image::Type::Sliced);
    ui::RectTransform* mask = Box("Mask", root, 30, 20, 80, 60);
    mask->gameObject().AddComponent<ui::RectMask2D>();
    ui::Image* masked = ImageBox("Masked", mask, -20, -20, 70, 70, {0, 0.5f, 1, 1});
    ui::Text* label = Box("Label", root, 10, 85, 180, 24)->gameObject().AddComponent<ui::Text>();
    label->SetText("Pads 1 2 3");
    label->SetFontSize(16);
    ui::Image* veil = ImageBox("Veil", root, 90, 40, 100, 100, {0.2f, 0.1f, 0.6f, 0.5f});

    auto wholeFrame = [&] {
        auto other = Renderer::CreateOffscreen(kSize, kSize);
        UiRenderer(*other).RenderFrame(Color::Black());
        return other->ReadFrame();
    };
    ui::Canvas::ForceUpdateCanvases();
    ASSERT_TRUE(ui->DrawIfChanged());
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"a colour",
         [&] {
             panel->SetColor({0, 1, 0, 1});
         }},
        {"a move",
         [&] {
             ui::RectTransform::Of(veil->gameObject()).SetAnchoredPosition({60, 10});
         }},
        {"a masked child",
         [&] {
             ui::RectTransform::Of(masked->gameObject()).SetAnchoredPosition({10, 5});
         }},
        {"a text", [&] { label->SetText("Pads 4"); }},
        {"a graphic gone", [&] { masked->gameObject().SetActive(false); }},
        {"a graphic back", [&] { masked->gameObject().SetActive(true); }},
        {"a stretched picture resized",
         [&] {
             ui::RectTransform::Of(background->gameObject()).SetSizeDelta({150, 190});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        ui::Canvas::ForceUpdateCanvases();
        ASSERT_TRUE(ui->DrawIfChanged());
        const RectF redrawn = renderer->stats().redrawn;
        const auto expected = wholeFrame();
        const auto drawn = renderer->ReadFrame();
        ASSERT_EQ(drawn->rgba.size(), expected->rgba.size());
        int differing = 0;
        for (std::size_t i = 0; i < drawn->rgba.size(); ++i) differing += drawn->rgba[i] != expected->rgba[i];
        EXPECT_EQ(differing, 0);
        if (std::string(what) == "a colour") EXPECT_LT(redrawn.w * redrawn.h, 0.5f * kSize * kSize);
        EXPECT_FALSE(ui->DrawIfChanged()) << "settled";
    }
    EXPECT_FALSE(log.ContainsError("taken as unchanged"));
    // Once what the target shows is lost, the next frame is drawn whole.
    ui->Invalidate();
    ASSERT_TRUE(ui->DrawIfChanged());
    EXPECT_EQ(renderer->stats().redrawn.w * renderer->stats().redrawn.h, static_cast<float>(kSize * kSize));
    EXPECT_FALSE(ui->DrawIfChanged());
}

TEST_F(UiRendererTest, TextIsDrawnInsideItsRectangleWithItsAlignment) {
    ASSERT_FALSE(FontLibrary::Shared().defaultFontPath().empty());
    auto* text = Box("Label", root, 20, 20, 160, 60)->gameObject().AddComponent<ui::Text>();
    text->SetText("Hello pads and beats");
    text->SetFontSize(18);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    Render();
    int lit = 0, outside = 0, left = 0, right = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (At(x, y).r < 64) continue;
            const bool in = x >= 20 && x < 180 && y >= 20 && y < 80;
            lit += in;
            outside += !in;
            (x < 100 ? left : right) += 1;
        }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(outside, 0);
    EXPECT_NEAR(static_cast<double>(left) / (left + right), 0.5, 0.15);  // centred

    // Drawn again without new text textures; a new string makes one.
    const long renders = renderer->stats().textRenders;
    Render();
    Render();
    EXPECT_EQ(renderer->stats().textRenders, renders);
    text->SetText("Other");
    Render();
    EXPECT_GT(renderer->stats().textRenders, renders);
}

// The lit columns of the screen, as [first, last].
std::pair<int, int> LitColumns(const Renderer& r, int size) {
    int first = size, last = -1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (r.ReadPixel(x, y).r > 64) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

// A canvas drawn smaller than its units, as on a phone: widths are those of the pixel size
// drawn, so centred bold text stays centred and a cut line ends with an ellipsis inside its box.
TEST_F(UiRendererTest, ScaledTextIsMeasuredAtTheSizeItIsDrawn) {
    canvas->SetScaleFactor(0.25f);  // 200 px show 800 units
    auto* text = Box("Title", root, 0, 0, 800, 800)->gameObject().AddComponent<ui::Text>();
    const std::string title = "Apprenez votre premier rythme";
    text->SetText(title);
    text->SetFontSize(40);
    text->SetFontStyle(ui::FontStyle::Bold);
    text->SetAlignment(ui::TextAnchor::MiddleCenter);
    Render();
    const float drawn = FontLibrary::Shared().MeasureWidth("", 10, TextStyle::Bold, title);
    EXPECT_NEAR(text->MeasuredSize().x * 0.25f, drawn, 0.01f);
    const auto [first, last] = LitColumns(*renderer, kSize);
    EXPECT_NEAR((first + last) / 2.0, 100.0, 1.5);
    EXPECT_NEAR((text->LayoutGlyphs().back().box.xMax() - text->LayoutGlyphs().front().box.x) * 0.25f, drawn,
                0.01f);

    struct Case {
        ui::Text::HorizontalWrapMode mode;
        std::string text;
        std::string laid;
    };
    const Case cases[] = {
        {ui::Text::HorizontalWrapMode::Ellipsis, "Take 2026-12-27 10:41 with a long name", ""},
        {ui::Text::HorizontalWrapMode::Ellipsis, "Short", "Short"},
        {ui::Text::HorizontalWrapMode::Wrap, "Take 2026-12-27 10:41 with a long name",
         "Take2026-12-2710:41withalongname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        text->horizontalOverflow = c.mode;
        text->SetText(c.text);
        text->SetFontStyle(ui::FontStyle::Normal);
        text->rectTransform().SetSizeDelta({300, 800});  // 75 px
        text->SetAlignment(ui::TextAnchor::MiddleLeft);
        Render();
        std::string laid;
        for (const auto& g : text->LayoutGlyphs())
            if (g.codepoint < 128 && g.codepoint != ' ') laid += static_cast<char>(g.codepoint);
        const auto [left, right] = LitColumns(*renderer, kSize);
        EXPECT_LE(right, 76);
        if (!c.laid.empty()) {
            EXPECT_EQ(laid, c.laid);  // whole, if on several lines (spaces left out)
            continue;
        }
        EXPECT_EQ(text->LayoutGlyphs().back().codepoint, U'\u2026');
        EXPECT_EQ(std::string("Take2026-12-2710:41withalongname").rfind(laid, 0), 0u) << laid;
        EXPECT_GT(right, 60);  // cut as late as fits
    }
}

// Every kind of space the texts use is drawn as wide as it is measured, at a phone's scale: the
// letter after it stands where the layout put it, and the line ends where it was measured to.
TEST_F(UiRendererTest, SpacesAreDrawnAsWideAsTheyAreMeasured) {
    canvas->SetScaleFactor(0.375f);
    auto* text = Box("Label", root, 0, 0, 530, 530)->gameObject().AddComponent<ui::Text>();
    text->SetFontSize(40);
    text->SetAlignment(ui::TextAnchor::MiddleLeft);
    for (const char* space : {" ", "\u00a0", "\u2009", "\u202f"}) {
        SCOPED_TRACE(space);
        text->SetText(std::string("I") + space + space + space + "I");
        Render();
        const auto glyphs = text->LayoutGlyphs();
        ASSERT_EQ(glyphs.size(), 5u);
        int secondInk = kSize;  // the first lit column right of the first letter's
        bool gap = false;
        for (int x = 0; x < kSize && secondInk == kSize; ++x) {
            bool lit = false;
            for (int y = 0; y < kSize; ++y) lit |= At(x, y).r > 64;
            gap |= !lit && x > 0;
            if (lit && gap) secondInk = x;
        }
        const float laid = glyphs.back().box.x * 0.375f;
        EXPECT_NEAR(secondInk, laid, 2.0f);
        EXPECT_GT(secondInk, 5);  // the spaces are drawn, not dropped
        EXPECT_LE(LitColumns(*renderer, kSize).second, text->MeasuredSize().x * 0.375f + 1);
    }
}

TEST_F(UiRendererTest, TextWrapsWithRealMetricsAndKeepsRichTextColours) {
    auto* text = Box("Label", root, 0, 0, 120, 200)->gameObject().AddComponent<ui::Text>();
    text->SetFontSize(16);
    text->SetText("one two three four five six");
    // The UI measures with the same fonts the renderer draws.
    EXPECT_NEAR(text->MeasuredSize().x,
                FontLibrary::Shared().MeasureWidth("", 16, TextStyle::Normal, "one two three four five six"),
                3.0f);
    EXPECT_GT(text->LayoutGlyphs().back().box.y + 1, 0.0f);
    float lowest = 1e9f;
    for (const auto& g : text->LayoutGlyphs()) lowest = std::min(lowest, g.box.y);
    EXPECT_LT(lowest, 200 - 2 * FontLibrary::Shared().LineHeight("", 16) + 1);  // at least two lines

    text->SetText("<color=#FF0000>red</color> <color=#00FF00>green</color>");
    Render();
    bool red = false, green = false;
    for (int y = 150; y < kSize; ++y)
        for (int x = 0; x < 120; ++x) {
            const Rgba8 p = At(x, y);
            red |= p.r > 200 && p.g < 50;
            green |= p.g > 200 && p.r < 50;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

// A word in another colour stands where it stands in one colour, at the sizes a 4:3 screen draws:
// no gap opens where the colour changes.
TEST_F(UiRendererTest, AColourChangeKeepsTheLettersWhereOneColourPutsThem) {
    // The brightest pixel of each column.
    auto columns = [&] {
        std::vector<int> cols(kSize, 0);
        for (int x = 0; x < kSize; ++x)
            for (int y = 0; y < kSize; ++y) cols[x] = std::max<int>(cols[x], renderer->ReadPixel(x, y).g);
        return cols;
    };
    for (float scale : {0.3f, 0.45f, 0.5f, 0.52f}) {
        SCOPED_TRACE(scale);
        canvas->SetScaleFactor(scale);
        auto* text = Box("Terms", root, 0, 0, 190 / scale, 40 / scale)->gameObject().AddComponent<ui::Text>();
        text->SetFontSize(34);
        text->SetAlignment(ui::TextAnchor::MiddleLeft);
        text->SetText("our Terms of Service.");
        Render();
        const std::vector<int> plain = columns();
        text->SetText("our <color=#FFFFFE>Terms of Service</color>.");
        Render();
        const std::vector<int> rich = columns();
        for (int x = 0; x < kSize; ++x) EXPECT_NEAR(rich[x], plain[x], 60) << "column " << x;
        engine::GameObject::Destroy(&text->gameObject());
    }
    // Each part keeps its colour.
    canvas->SetScaleFactor(1);
    auto* text = Box("Colours", root, 0, 0, 200, 40)->gameObject().AddComponent<ui::Text>();
    text->SetFontSize(30);
    text->SetAlignment(ui::TextAnchor::MiddleLeft);
    text->SetText("<color=#FF0000>III</color><color=#00FF00>III</color>");
    Render();
    int red = 0, green = 0, lastRed = -1, firstGreen = kSize;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) {
            const Rgba8 p = renderer->ReadPixel(x, y);
            if (p.r > 200 && p.g < 50) ++red, lastRed = std::max(lastRed, x);
            if (p.g > 200 && p.r < 50) ++green, firstGreen = std::min(firstGreen, x);
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
    EXPECT_LT(lastRed, firstGreen);
}

TEST_F(UiRendererTest, FocusedInputFieldShowsABlinkingCaretAfterItsText) {
    ui::RectTransform* box = Box("Field", root, 0, 100, 200, 40);
    box->gameObject().AddComponent<ui::Image>()->SetColor({0, 0, 0, 0});
    auto* field = box->gameObject().AddComponent<ui::InputField>();
    auto* label = Box("Text", box, 0, 0, 200, 40)->gameObject().AddComponent<ui::Text>();
    label->SetFontSize(20);
    label->SetAlignment(ui::TextAnchor::MiddleLeft);
    field->SetTextComponent(label);
    field->SetText("ab");
    const float end = FontLibrary::Shared().MeasureWidth("", 20, TextStyle::Normal, "ab");
    auto caretColumnLit = [&] {
        int lit = 0;
        for (int y = 100; y < 140; ++y) lit += At(static_cast<int>(end) + 1, y).r > 128;
        return lit;
    };
    Render();
    EXPECT_LT(caretColumnLit(), 5);  // not focused: no caret
    field->ActivateInputField();
    Render();  // the manual clock stands at 0: the caret's visible half second
    EXPECT_GT(caretColumnLit(), 15);
    Frames(4, 0.15);  // 0.6 s: the hidden half
    Render();
    EXPECT_LT(caretColumnLit(), 5);
}

// A rounded bar filled halfway is round at both ends of the fill, not a stretched sprite cut
// straight at the fill's end.
TEST_F(UiRendererTest, AHorizontalFillOfASlicedSpriteKeepsItsEndsRound) {
    ui::Image* bar = ImageBox("Bar", root, 0, 0, 200, 24);
    bar->SetSprite(AppSprite("rounded_rect_small"));
    bar->SetType(ui::Image::Type::Filled);
    bar->SetFillMethod(ui::Image::FillMethod::Horizontal);
    bar->SetFillOrigin(0);
    bar->SetFillAmount(0.5f);
    Render();
    EXPECT_GT(At(50, 12).r, 200);
    EXPECT_GT(At(97, 12).r, 200);  // the middle of the fill's end
    EXPECT_LT(At(99, 0).r, 60);    // its corner is rounded off
    EXPECT_LT(At(0, 0).r, 60);
    EXPECT_LT(At(104, 12).r, 10);  // nothing past the fill
    EXPECT_GT(At(6, 4).r, 200);    // the start's corner keeps its radius, not a stretched one
    bar->SetFillAmount(0);
    Render();
    EXPECT_LT(At(50, 12).r, 10);
}

TEST_F(UiRendererTest, PreservedAspectCentresTheSprite) {
    ui::Image* image = ImageBox("Wide", root, 0, 0, 100, 100);
    image->SetSprite(AppSprite("gradient_horizontal"));  // 256 x 4
    image->SetPreserveAspect(true);
    Render();
    EXPECT_GT(At(10, 50).r, 200);  // the opaque end of the gradient, on the middle row
    EXPECT_EQ(At(10, 60).r, 0);    // above the 1.6-pixel-high strip
    EXPECT_EQ(At(10, 40).r, 0);
}

TEST_F(UiRendererTest, MaterialsFitFillOrStretchTheirPictureWithTintCornersAndBorder) {
    // A 4 x 2 picture, red then blue, in square boxes: fitted it leaves bars above and below,
    // filled it shows its middle, stretched it spans the box.
    auto picture = std::make_shared<ui::Texture2D>();
    picture->width = 4;
    picture->height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture->rgba.insert(picture->rgba.end(),
                                 {std::uint8_t(x < 2 ? 255 : 0), 0, std::uint8_t(x < 2 ? 0 : 255), 255});
    auto boxed = [&](float x, ui::ImageMaterial::Fit fit) {
        auto material = std::make_shared<ui::ImageMaterial>();
        material->fit = fit;
        material->mainTex = picture;
        material->tint = ui::Color::white();
        // A clear colour still draws the material.
        ImageBox("box", root, x, 0, 60, 60, ui::Color::clear())->SetMaterial(material);
        return material;
    };
    boxed(0, ui::ImageMaterial::Fit::Fit);
    boxed(70, ui::ImageMaterial::Fit::Fill);
    auto stretched = boxed(140, ui::ImageMaterial::Fit::Stretch);
    stretched->cornerRadius = 1;
    stretched->borderWidth = 0.1f;
    stretched->borderColor = {0, 1, 0, 1};
    Render();
    EXPECT_EQ(At(10, 5).r, 0) << "fitted: a bar below the picture";
    EXPECT_GT(At(10, 30).r, 200);
    EXPECT_GT(At(80, 5).r, 200) << "filled: the red half covers the box's left";
    EXPECT_GT(At(120, 30).b, 200) << "and the blue half its right";
    EXPECT_EQ(At(141, 1).g, 0) << "rounded: the corner stays clear";
    EXPECT_GT(At(170, 2).g, 200) << "the border";
    EXPECT_GT(At(150, 30).r, 200);
}

TEST_F(UiRendererTest, CanvasScaleReachesThePixels) {
    canvas->SetScaleFactor(2.0f);
    ImageBox("Box", root, 10, 10, 20, 20);
    Render();
    EXPECT_EQ(At(21, 21).r, 255);
    EXPECT_EQ(At(58, 58).r, 255);
    EXPECT_EQ(At(62, 62).r, 0);
    EXPECT_EQ(At(18, 18).r, 0);
}

}  // namespace
}  // namespace engine::render
