/*
 * Takes a snapshot of a UI scene's draw list in a UiFrameWatch and checks when that snapshot stops
 * standing for what would be drawn. The fixture builds one scene and keeps pointers into it, so
 * that a test can alter a single input of the drawing. Take() builds a draw list from the scene as
 * it stands and hands it to the watch; Holds() is then asked again after frames have run or
 * something was altered. One test expects the answer to stay true over idle frames and repeated
 * layout, the other expects it to turn false for each entry of a table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/render/UiFrameWatch.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace engine::render {
namespace {

std::shared_ptr<ui::Texture2D> Picture(std::uint8_t green) {
    auto t = std::make_shared<ui::Texture2D>();
    t->width = t->height = 4;
    // Appends 16 opaque RGBA pixels, 64 bytes in all, which matches the 4 x 4 size set above.
    for (int i = 0; i < 16; ++i) t->rgba.insert(t->rgba.end(), {0, green, 0, 255});
    return t;
}

// A screen with what the drawing reads: a row laid out by a group, a sprite and a material, a
// text, a field, a group, a mask and a canvas of its own sorting over the rest.
class UiFrameWatchTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        ui::Screen::SetSize(300, 200);
        GameObject* canvasObject = ui::CreateUIObject("Canvas", nullptr);
        canvasObject->AddComponent<ui::Canvas>();
        scaler = canvasObject->AddComponent<ui::CanvasScaler>();
        root = &ui::RectTransform::Of(*canvasObject);
        ui::RectTransform* row = ui::CreateRect("Row", root);
        row->SetSizeDelta({280, 60});
        row->gameObject().AddComponent<ui::HorizontalLayoutGroup>();
        group = row->gameObject().AddComponent<ui::CanvasGroup>();
        // Kept by the fixture as well as by the sprite, so a case can rewrite the pixels of the
        // very texture being drawn.
        picture = Picture(40);
        sprite = AddImage("Sprite", row);
        sprite->SetSprite(ui::Sprite::Create(picture, {0, 0, 4, 4}));
        material = std::make_shared<ui::ImageMaterial>();
        material->mainTex = Picture(90);
        AddImage("Material", row)->SetMaterial(material);
        masked = AddImage("Masked", row);
        mask = masked->gameObject().AddComponent<ui::Mask>();
        ui::RectTransform* fieldRect = ui::CreateRect("Field", root);
        fieldRect->SetSizeDelta({200, 30});
        field = fieldRect->gameObject().AddComponent<ui::InputField>();
        text = ui::CreateRect("Text", fieldRect)->gameObject().AddComponent<ui::Text>();
        text->SetText("pads");
        field->SetTextComponent(text);
        GameObject* overlay = ui::CreateOverlayCanvas("Overlay", canvasObject, 5, {300, 200});
        overlayCanvas = overlay->GetComponent<ui::Canvas>();
        AddImage("Veil", &ui::RectTransform::Of(*overlay));
        // Runs a frame so that layout has placed the row before a test takes the watch; otherwise
        // a later pass could move graphics and look like a change.
        Frame();
    }
    void TearDown() override {
        // One of the changes installs its own metrics, which are shared beyond the fixture, so
        // they are removed here before another test measures text.
        ui::FontMetrics::Install(nullptr);
        engine.reset();
        ui::Screen::Reset();
    }
    ui::Image* AddImage(const std::string& name, ui::RectTransform* parent) {
        ui::RectTransform* r = ui::CreateRect(name, parent);
        r->SetSizeDelta({40, 40});
        return r->gameObject().AddComponent<ui::Image>();
    }
    void Take() { watch.Take(ui::Canvas::BuildDrawList()); }

    // The fixture is built anew for each test, so a test starts with a watch that has taken
    // nothing.
    UiFrameWatch watch;
    // The raw pointers from here on are borrowed from the scene's objects; the fixture never
    // deletes them.
    ui::RectTransform* root = nullptr;
    ui::CanvasScaler* scaler = nullptr;
    ui::CanvasGroup* group = nullptr;
    std::shared_ptr<ui::Texture2D> picture;
    std::shared_ptr<ui::ImageMaterial> material;
    ui::Image* sprite = nullptr;
    ui::Image* masked = nullptr;
    ui::Mask* mask = nullptr;
    ui::InputField* field = nullptr;
    ui::Text* text = nullptr;
    ui::Canvas* overlayCanvas = nullptr;
};

TEST_F(UiFrameWatchTest, HoldsWhileFramesRunAndLayoutPassesPlaceTheSame) {
    EXPECT_FALSE(watch.Holds()) << "nothing taken";
    Take();
    EXPECT_TRUE(watch.Holds());
    // Nothing animates here: no fade is started and the field is not focused, so ten frames leave
    // the picture alone.
    Frames(10);
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_TRUE(watch.Holds()) << "the canvases' and the row's layout set what they had set";
    watch.Forget();
    EXPECT_FALSE(watch.Holds());
}

// Each kind of change that the drawing would show; `before` runs before the watch is taken.
TEST_F(UiFrameWatchTest, EachKindOfChangeIsSeen) {
    struct Change {
        const char* kind;
        std::function<void()> apply;
        // The default does nothing but can be called, so the loop runs it without a check; calling
        // an empty std::function would throw.
        std::function<void()> before = [] {};
    };
    // The entries run in order on one scene and nothing is undone between them. "hidden" leaves
    // the masked image inactive and "disabled" leaves the sprite off, so a new case that alters
    // either must stand before those.
    const std::vector<Change> changes{
        {"colour",
         [&] {
             sprite->SetColor({1, 0, 0, 1});
         }},
        {"tint fading on", [&] { Frame(0.1); },
         [&] {
             // The one-second fade starts before the watch is taken, so the case tests a step of
             // it: the 0.1 s frame carries it a tenth of the way.
             sprite->CrossFadeColor({0.5f, 0.5f, 0.5f, 1}, 1, true, true);
         }},
        {"sprite rectangle",
         [&] {
             // Written straight into the shared sprite without calling the image, so the watch has
             // to notice the value itself.
             sprite->sprite()->rect = {0, 0, 2, 2};
         }},
        {"sprite borders", [&] { sprite->sprite()->borderLeft = 1; }},
        {"video frame",
         [&] {
             picture->rgba = Picture(200)->rgba;
             // The texture object and its size stay the same while the pixels differ. "material
             // picture" below raises only the revision and expects that alone to be seen.
             ++picture->revision;
         }},
        {"picture of the same size", [&] { sprite->sprite()->texture = Picture(40); }},
        {"sprite",
         [&] {
             sprite->SetSprite(ui::Sprite::Create(Picture(40), {0, 0, 4, 4}));
         }},
        {"fill", [&] { sprite->SetFillAmount(0.5f); }},
        {"image type", [&] { sprite->SetType(ui::Image::Type::Tiled); }},
        {"material tint",
         [&] {
             // Counts as a change only if the material's default tint, which SetUp leaves in
             // place, is not opaque white.
             material->tint = {1, 1, 1, 1};
         }},
        {"material picture", [&] { ++material->mainTex->revision; }},
        {"material corners", [&] { material->cornerRadius = 0.5f; }},
        {"text", [&] { text->SetText("beats"); }},
        {"text size", [&] { text->SetFontSize(20); }},
        {"line spacing", [&] { text->lineSpacing = 2; }},
        {"overflow", [&] { text->horizontalOverflow = ui::Text::HorizontalWrapMode::Ellipsis; }},
        {"font",
         [&] {
             text->SetFont(std::make_shared<ui::Font>(ui::Font{"mono", ""}));
         }},
        {"font file", [&] { text->font()->path = "/other.ttf"; },
         [&] { text->SetFont(std::make_shared<ui::Font>()); }},
        {"font metrics", [&] { ui::FontMetrics::Install(std::make_unique<ui::AverageGlyphMetrics>(0.6f)); }},
        {"move",
         [&] {
             // SetUp gives the field no image of its own; its text child is what moves with it.
             ui::RectTransform::Of(field->gameObject()).SetAnchoredPosition({5, 0});
         }},
        {"layout",
         [&] {
             ui::RectTransform::Of(masked->gameObject()).SetSizeDelta({50, 40});
         }},
        {"mask graphic", [&] { mask->showMaskGraphic = false; }},
        {"order", [&] { masked->gameObject().SetSiblingIndex(0); }},
        {"parent", [&] { masked->gameObject().SetParent(&root->gameObject()); }},
        {"hidden", [&] { masked->gameObject().SetActive(false); }},
        {"disabled", [&] { sprite->SetEnabled(false); }},
        {"new graphic", [&] { AddImage("New", root); }},
        {"group alpha", [&] { group->SetAlpha(0.5f); }},
        {"group ignores its parents", [&] { group->ignoreParentGroups = true; }},
        {"sorting", [&] { overlayCanvas->SetSortingOrder(-1); }},
        {"reference pixels", [&] { scaler->referencePixelsPerUnit = 50; }},
        {"scale",
         [&] {
             scaler->scaleFactor = 2;
             // The scale factor is a plain field on the scaler, so a frame runs to let it reach
             // the canvas before the watch is asked.
             Frame();
         }},
        {"screen",
         [&] {
             ui::Screen::SetSize(400, 200);
             ui::Canvas::ForceUpdateCanvases();
         }},
        {"caret shown", [&] { field->ActivateInputField(); }},
        {"caret blinks", [&] { Frames(3, 0.15); }, [&] { field->ActivateInputField(); }},
        {"caret gone", [&] { field->DeactivateInputField(); }, [&] { field->ActivateInputField(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.kind);
        change.before();
        Take();
        // Without this, a watch that never held would pass the check below for every entry.
        ASSERT_TRUE(watch.Holds());
        change.apply();
        EXPECT_FALSE(watch.Holds());
    }
}

}  // namespace
}  // namespace engine::render
