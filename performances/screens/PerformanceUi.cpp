#include "performances/screens/PerformanceUi.h"

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Performances::Ui {

using engine::ui::RectTransform;

engine::GameObject* Node(const std::string& name, engine::GameObject* parent, Vector2 anchor, Vector2 size,
                         Vector2 position) {
    engine::GameObject* object = engine::ui::CreateUIObject(name, parent);
    RectTransform& rect = RectTransform::Of(*object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return object;
}

engine::GameObject* Filling(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* object = engine::ui::CreateUIObject(name, parent);
    RectTransform& rect = RectTransform::Of(*object);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    return object;
}

engine::ui::Text* Label(engine::GameObject& object, const std::string& text, int fontSize, Color color,
                        engine::ui::TextAnchor alignment, bool bold) {
    auto* label = object.AddComponent<engine::ui::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(alignment);
    if (bold) label->SetFontStyle(engine::ui::FontStyle::Bold);
    label->SetRaycastTarget(false);
    return label;
}

engine::ui::Image* Picture(engine::GameObject& object, const std::string& sprite, Color color, bool raycast) {
    return engine::render::AddAppImage(object, sprite, color, raycast);
}

namespace {

engine::ui::Button* Clickable(engine::GameObject& object, engine::ui::Image* target,
                              std::function<void()> action) {
    auto* button = object.AddComponent<engine::ui::Button>();
    target->SetRaycastTarget(true);
    button->SetTargetGraphic(target);
    button->onClick.Subscribe(std::move(action));
    return button;
}

}  // namespace

engine::ui::Button* TextButton(const std::string& name, engine::GameObject* parent, Vector2 anchor,
                               Vector2 size, Vector2 position, const std::string& text, Color color,
                               std::function<void()> action) {
    engine::GameObject* object = Node(name, parent, anchor, size, position);
    engine::ui::Image* background = Picture(*object, "rounded_rect", color, true);
    Label(*Filling("Label", object), text, 44, Color::white(), engine::ui::TextAnchor::MiddleCenter, true);
    return Clickable(*object, background, std::move(action));
}

engine::ui::Button* IconButton(const std::string& name, engine::GameObject* parent, Vector2 anchor,
                               float size, Vector2 position, const std::string& sprite,
                               std::function<void()> action, engine::ui::Image** icon) {
    engine::GameObject* object = Node(name, parent, anchor, {size, size}, position);
    engine::ui::Image* background = Picture(*object, "circle", Accent, true);
    engine::GameObject* glyph = Node("Icon", object, {0.5f, 0.5f}, {size * 0.5f, size * 0.5f});
    engine::ui::Image* picture = Picture(*glyph, sprite, Color::white());
    if (icon) *icon = picture;
    return Clickable(*object, background, std::move(action));
}

engine::ui::InputField* NameField(engine::GameObject* parent, Vector2 anchor, Vector2 size,
                                  Vector2 position) {
    engine::GameObject* object = Node("NameField", parent, anchor, size, position);
    Picture(*object, "rounded_rect", Field, true);
    engine::GameObject* textObject = Filling("Text", object);
    RectTransform::Of(*textObject).SetOffsetMin({40, 0});
    RectTransform::Of(*textObject).SetOffsetMax({-120, 0});
    engine::ui::Text* text = Label(*textObject, "", 46, Color::white(), engine::ui::TextAnchor::MiddleLeft);
    engine::GameObject* placeholderObject = Filling("Placeholder", object);
    RectTransform::Of(*placeholderObject).SetOffsetMin({40, 0});
    engine::ui::Text* placeholder = Label(*placeholderObject, Text("record_name_placeholder"), 46, Secondary,
                                          engine::ui::TextAnchor::MiddleLeft);
    auto* field = object->AddComponent<engine::ui::InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    return field;
}

std::string SmallCoverId(const Content::Data::SamplePack& pack) {
    if (!pack.Images) return "";
    if (const auto* device = Screen::ScreenDevice::Get())
        return pack.GetCoverId(Content::Data::CoverSize::Small, *device);
    return !pack.Images->Small2x.empty() ? pack.Images->Small2x : pack.Images->Small1x;
}

std::shared_ptr<engine::ui::Sprite> CoverPlaceholder() {
    static std::shared_ptr<engine::ui::Sprite> sprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Gradient(64, 64, {0.24f, 0.2f, 0.42f, 1},
                                                                             {0.12f, 0.1f, 0.22f, 1}, true),
                                     "cover");
    return sprite;
}

void ShowCover(Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer,
               const std::string& coverId, engine::ui::Image* image) {
    if (image == nullptr) return;
    image->SetSprite(CoverPlaceholder());
    if (displayer == nullptr || coverId.empty()) return;
    displayer->DisplayOrvixFileTexture(
        coverId, image, CoverPlaceholder(), [coverId](const Orvix::Kit::BaseKit::Network::RequestError&) {
            engine::Log::Warning("[PerformanceScreens] cover " + coverId + " not shown");
        });
}

void ShakeBehaviour::Shake() {
    if (_shake.IsRunning()) {
        _shake.Stop();
        RectTransform::Of(gameObject()).SetAnchoredPosition(_origin);
    }
    _origin = RectTransform::Of(gameObject()).anchoredPosition();
    _shake = StartRoutine(Run());
}

engine::Routine ShakeBehaviour::Run() {
    RectTransform& rect = RectTransform::Of(gameObject());
    const double start = engine::Time::timeAsDouble();
    std::uniform_real_distribution<float> uniform(-0.2f, 0.2f);
    for (double elapsed = 0; elapsed < Duration; elapsed = engine::Time::timeAsDouble() - start) {
        const float r = _random ? _random() : uniform(_engine);
        rect.SetAnchoredPosition(
            {_origin.x + (Duration - static_cast<float>(elapsed)) * r * PixelsPerUnit, _origin.y});
        co_await engine::WaitForNextFrame();
    }
    rect.SetAnchoredPosition(_origin);
}

std::string Text(const std::string& key) {
    if (i18n::LocalizationManager::LoadedLanguage().empty()) return key;
    return i18n::LocalizationManager::GetLocalizedValue(key);
}

}  // namespace StompwellScripts::Performances::Ui
