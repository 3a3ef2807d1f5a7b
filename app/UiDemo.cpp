/*
 * Builds a fixed screen of renderer samples entirely in code. BuildUiDemo sets up a scaled canvas
 * and fills it from top to bottom, using Place for position and size, then AddImage and AddText to
 * put a graphic on the rectangle. Two parts change after the build: the ring, which Sweep refills
 * on each update, and the button's label, which counts taps.
 */
#include "app/UiDemo.h"

#include <cmath>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace app {

namespace {

using engine::ui::Color;
using engine::ui::Image;
using engine::ui::RectTransform;

// Placed by its centre, in reference pixels from the canvas' top-left corner.
RectTransform* Place(RectTransform* parent, const std::string& name, float cx, float cy, float w, float h) {
    RectTransform* r = engine::ui::CreateRect(name, parent);
    // Both anchors sit in the parent's top-left corner, where y grows upwards, hence the negated
    // cy. The title at 540, 140 with size 980 by 120 thus covers x 50 to 1030 and 80 to 200 down
    // from the top. For a nested rectangle the numbers count from its own parent's corner: an icon
    // at 60, 60 is centred in its 120 by 120 cell.
    r->SetAnchors({0, 1}, {0, 1});
    r->SetPivot({0.5f, 0.5f});
    r->SetSizeDelta({w, h});
    r->SetAnchoredPosition({cx, -cy});
    return r;
}

Image* AddImage(RectTransform* r, const std::string& sprite, Color color,
                Image::Type type = Image::Type::Simple) {
    auto* image = r->gameObject().AddComponent<Image>();
    // An empty name skips the sprite lookup and leaves the image without one, as the bars and the
    // mask's box do.
    if (!sprite.empty()) image->SetSprite(engine::render::AppSprite(sprite));
    image->SetColor(color);
    image->SetType(type);
    return image;
}

engine::ui::Text* AddText(RectTransform* r, const std::string& text, int size,
                          engine::ui::TextAnchor anchor) {
    auto* t = r->gameObject().AddComponent<engine::ui::Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetAlignment(anchor);
    return t;
}

// Sweeps the fill of its image round and round.
class Sweep final : public engine::Behaviour {
protected:
    void Update() override {
        // The remainder of time over 3 makes one turn every three seconds: at 7.5 seconds, 2.5
        // turns leave a fill of 0.5. Unscaled time keeps it turning when the game's time scale is
        // changed.
        if (auto* image = gameObject().GetComponent<Image>())
            image->SetFillAmount(static_cast<float>(std::fmod(engine::Time::unscaledTime() / 3.0, 1.0)));
    }
};

}  // namespace

void BuildUiDemo() {
    auto* canvasObject = engine::ui::CreateUIObject("DemoCanvas", nullptr);
    canvasObject->AddComponent<engine::ui::Canvas>();
    auto* scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // All positions and sizes below are in these 1080 by 1920 units, so changing them means laying
    // out the whole screen again.
    scaler->SetReferenceResolution({1080, 1920});
    scaler->matchWidthOrHeight = 0.5f;
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    RectTransform* root = &RectTransform::Of(*canvasObject);

    RectTransform* background = engine::ui::CreateRect("Background", root);
    // Anchored to opposite corners with no extra size, the background follows the canvas at any
    // window shape.
    background->SetAnchors({0, 0}, {1, 1});
    background->SetSizeDelta({0, 0});
    AddImage(background, "gradient_vertical", {0.16f, 0.12f, 0.35f, 1});

    AddText(Place(root, "Title", 540, 140, 980, 120), "<b>Orvix Pads</b> renderer", 72,
            engine::ui::TextAnchor::MiddleCenter);

    RectTransform* panel = Place(root, "Panel", 540, 520, 960, 520);
    AddImage(panel, "rounded_rect", {1, 1, 1, 0.12f}, Image::Type::Sliced);
    const char* icons[] = {"play", "pause", "stop",  "record", "back", "close",
                           "star", "lock",  "check", "plus",   "menu", "heart"};
    // Six columns and two rows: i = 7, "lock", has remainder 1 and quotient 1, so its centre is at
    // 258, 330. The bound must match the number of names in the array.
    for (int i = 0; i < 12; ++i) {
        RectTransform* cell = Place(panel, icons[i], 110.0f + static_cast<float>(i % 6) * 148,
                                    130.0f + static_cast<float>(i / 6) * 200, 120, 120);
        AddImage(cell, "rounded_rect_small", {0.3f, 0.8f, 1, 1}, Image::Type::Sliced);
        // The name doubles as the cell's object name and, after "icon_", as the sprite's, so a new
        // entry needs a sprite called that way.
        AddImage(Place(cell, "Icon", 60, 60, 80, 80), std::string("icon_") + icons[i], {0.1f, 0.1f, 0.2f, 1});
    }
    AddText(Place(panel, "Caption", 480, 470, 900, 60), "Icons made by code, sliced pads", 36,
            engine::ui::TextAnchor::MiddleCenter);

    RectTransform* ring = Place(root, "Ring", 270, 1000, 320, 320);
    AddImage(ring, "ring", {1, 1, 1, 0.25f});
    // Same sprite, size and centre as the faint ring beneath, which stays visible as the track
    // where the fill has not reached.
    Image* fill =
        AddImage(Place(ring, "Fill", 160, 160, 320, 320), "ring", {1, 0.5f, 0.2f, 1}, Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Radial360);
    fill->SetFillOrigin(2);
    // Holds until the first update of Sweep, which then overwrites it.
    fill->SetFillAmount(0.25f);
    fill->gameObject().AddComponent<Sweep>();

    RectTransform* bars = Place(root, "Bars", 780, 1000, 420, 320);
    const float amounts[] = {0.3f, 0.6f, 0.9f, 0.45f};
    for (int i = 0; i < 4; ++i) {
        // Centres run from 60 to 360 in steps of 100, so the last bar ends at 395 inside the 420
        // wide box. Each needs its own entry in amounts.
        Image* bar = AddImage(Place(bars, "Bar", 60.0f + static_cast<float>(i) * 100, 160, 70, 300), "",
                              {0.4f, 1, 0.6f, 1}, Image::Type::Filled);
        bar->SetFillMethod(Image::FillMethod::Vertical);
        bar->SetFillAmount(amounts[i]);
    }

    RectTransform* clip = Place(root, "Mask", 540, 1380, 960, 200);
    AddImage(clip, "", {0, 0, 0, 0.3f});
    clip->gameObject().AddComponent<engine::ui::RectMask2D>();
    // The 1400 wide text is centred in a 960 wide box, so it reaches 220 beyond both sides. Being
    // left aligned, it loses its beginning to the mask as well as its end.
    auto* long_text = AddText(Place(clip, "Clipped", 480, 100, 1400, 160),
                              "A mask clips this line of text, which is far wider than the box it sits in.",
                              48, engine::ui::TextAnchor::MiddleLeft);
    long_text->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Overflow;

    RectTransform* faded = Place(root, "Faded", 540, 1620, 960, 140);
    // The alpha is set on the group alone; the image and label below keep their own colours and
    // are faded through it.
    faded->gameObject().AddComponent<engine::ui::CanvasGroup>()->SetAlpha(0.5f);
    AddImage(faded, "rounded_rect", {1, 0.3f, 0.5f, 1}, Image::Type::Sliced);
    AddText(Place(faded, "Label", 480, 70, 900, 120), "A group at half alpha", 48,
            engine::ui::TextAnchor::MiddleCenter);

    RectTransform* buttonRect = Place(root, "Button", 540, 1800, 520, 130);
    AddImage(buttonRect, "rounded_rect", {1, 1, 1, 1}, Image::Type::Sliced);
    auto* button = buttonRect->gameObject().AddComponent<engine::ui::Button>();
    auto* label = AddText(Place(buttonRect, "Label", 260, 65, 500, 120), "Tap me", 54,
                          engine::ui::TextAnchor::MiddleCenter);
    label->SetColor({0.1f, 0.1f, 0.2f, 1});
    // Shared ownership keeps the counter alive in the click handler after this function returns.
    // It is incremented before use, so the first tap shows "Tapped 1".
    auto count = std::make_shared<int>(0);
    button->onClick.Subscribe([label, count] { label->SetText("Tapped " + std::to_string(++*count)); });
}

}  // namespace app
