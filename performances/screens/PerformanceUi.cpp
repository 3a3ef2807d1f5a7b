/*
 * Builds the small interface parts the performance screens share and runs the shake of the
 * invalid-name message. The builders place an object under the given parent, draw its background
 * first and then add the label, icon or input component on top. Covers go through two steps:
 * SmallCoverId picks an id, and ShowCover turns it into a picture, with the placeholder standing
 * in whenever the id or the displayer is missing.
 */
#include "performances/screens/PerformanceUi.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "pad/content/CoverPlaceholder.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Performances::Ui {

using engine::ui::RectTransform;
using namespace engine::ui::kit;

engine::ui::Button* TextButton(const std::string& name, engine::GameObject* parent, Vector2 anchor,
                               Vector2 size, Vector2 position, const std::string& text, Color color,
                               std::function<void()> action) {
    engine::GameObject* object = Place(name, parent, anchor, size, position);
    engine::ui::Image* background = Picture(*object, "rounded_rect", color, true);
    Label(*Stretch("Label", object), 44, Color::white(), engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(text);
    engine::ui::Button* button = Clickable(*object, background);
    button->onClick.Subscribe(std::move(action));
    return button;
}

engine::ui::Button* IconButton(const std::string& name, engine::GameObject* parent, Vector2 anchor,
                               float size, Vector2 position, const std::string& sprite,
                               std::function<void()> action, engine::ui::Image** icon) {
    engine::GameObject* object = Place(name, parent, anchor, {size, size}, position);
    engine::ui::Image* background = Picture(*object, "circle", Accent, true);
    // The glyph is half the button's size, centred: a button of 110 gets an icon of 55.
    engine::GameObject* glyph = Place("Icon", object, {0.5f, 0.5f}, {size * 0.5f, size * 0.5f});
    engine::ui::Image* picture = Picture(*glyph, sprite, Color::white());
    if (icon) *icon = picture;
    engine::ui::Button* button = Clickable(*object, background);
    button->onClick.Subscribe(std::move(action));
    return button;
}

engine::ui::InputField* NameField(engine::GameObject* parent, Vector2 anchor, Vector2 size,
                                  Vector2 position) {
    engine::GameObject* object = Place("NameField", parent, anchor, size, position);
    Picture(*object, "rounded_rect", Field, true);
    // The text stops 120 short of the right edge, which leaves room for the rename screen's clear
    // button: 90 wide and 20 in from the edge, it takes 110.
    engine::GameObject* textObject = Stretch("Text", object, {0, 0}, {1, 1}, {40, 0}, {-120, 0});
    engine::ui::Text* text = Label(*textObject, 46, Color::white(), engine::ui::TextAnchor::MiddleLeft);
    engine::GameObject* placeholderObject = Stretch("Placeholder", object, {0, 0}, {1, 1}, {40, 0});
    engine::ui::Text* placeholder =
        Label(*placeholderObject, 46, Secondary, engine::ui::TextAnchor::MiddleLeft);
    placeholder->SetText(Text("record_name_placeholder"));
    auto* field = object->AddComponent<engine::ui::InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    return field;
}

std::string SmallCoverId(const Content::Data::SamplePack& pack) {
    if (!pack.Images) return "";
    if (const auto* device = Screen::ScreenDevice::Get())
        return pack.GetCoverId(Content::Data::CoverSize::Small, *device);
    // With no screen device to choose by, the larger picture is preferred; if both are empty, so
    // is the result, and ShowCover stays with the placeholder.
    return !pack.Images->Small2x.empty() ? pack.Images->Small2x : pack.Images->Small1x;
}

void ShowCover(Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer,
               const std::string& coverId, engine::ui::Image* image) {
    if (image == nullptr) return;
    // Set before any request, so an image that showed another cover does not keep it while the new
    // one loads or after a failure.
    image->SetSprite(Content::Data::CoverPlaceholder());
    if (displayer == nullptr || coverId.empty()) return;
    displayer->DisplayOrvixFileTexture(
        coverId, image, Content::Data::CoverPlaceholder(),
        [coverId](const Orvix::Kit::BaseKit::Network::RequestError&) {
            engine::Log::Warning("[PerformanceScreens] cover " + coverId + " not shown");
        });
}

void ShakeBehaviour::Shake() {
    if (_shake.IsRunning()) {
        _shake.Stop();
        // A shake cut short leaves the object off its place. Without this step the shifted
        // position would be read as the new origin, and repeated shakes would make the message
        // drift.
        RectTransform::Of(gameObject()).SetAnchoredPosition(_origin);
    }
    _origin = RectTransform::Of(gameObject()).anchoredPosition();
    _shake = StartRoutine(Run());
}

engine::Routine ShakeBehaviour::Run() {
    RectTransform& rect = RectTransform::Of(gameObject());
    const double start = engine::Time::timeAsDouble();
    std::uniform_real_distribution<float> uniform(-0.2f, 0.2f);
    // The reach shrinks with the time left: a draw of 0.2 moves the object 0.5 * 0.2 * 100 = 10
    // pixels at the start and 5 after a quarter of a second.
    for (double elapsed = 0; elapsed < Duration; elapsed = engine::Time::timeAsDouble() - start) {
        const float r = _random ? _random() : uniform(_engine);
        rect.SetAnchoredPosition(
            {_origin.x + (Duration - static_cast<float>(elapsed)) * r * PixelsPerUnit, _origin.y});
        co_await engine::WaitForNextFrame();
    }
    // The last jitter is seldom exactly zero, so the origin is written back once the time is up.
    rect.SetAnchoredPosition(_origin);
}

std::string Text(const std::string& key) {
    // Before a language is loaded the key itself is returned, so a text is never looked up in an
    // empty table.
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

}  // namespace StompwellScripts::Performances::Ui
