/*
 * Builds the demo scenes' controls on the engine's UI objects. DemoCanvas comes first: its root is
 * the parent the other builders hang their controls on. DemoButton and DemoInput share one path:
 * Placed sets the rectangle, Panel puts an image on it, Label adds stretched text, and the control
 * component is then added to the same object and wired to those parts. The pointers returned
 * belong to the scene objects, not to the caller.
 */
#include "foundation/demo/DemoUi.h"

#include "engine/core/GameObject.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Orvix::Kit::Demo {

using namespace engine::ui;

namespace {

constexpr float kRowHeight = 130;

// Both anchors sit on the parent's top edge and the pivot on the rectangle's own, so `top` is
// negative going down: -120 covers -120 to -250, and a next row at -270 leaves a gap of 20. The
// width is the span less 20: {0.1, 0.9} of 1242 gives 993.6 - 20 = 973.6.
RectTransform* Placed(const std::string& name, RectTransform* parent, float top, Span span) {
    RectTransform* rect = CreateRect(name, parent);
    rect->SetAnchors({span.from, 1}, {span.to, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({-20, kRowHeight});
    rect->SetAnchoredPosition({0, top});
    return rect;
}

Text* Label(RectTransform* parent, const std::string& text, Color color) {
    RectTransform* rect = CreateRect("Label", parent);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({-30, 0});
    auto* label = rect->gameObject().AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(48);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor(color);
    // The text covers most of its panel, so it must not take the pointer hits meant for the
    // control below it.
    label->SetRaycastTarget(false);
    return label;
}

Image* Panel(RectTransform* rect, Color color) {
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetSprite(engine::render::AppSprite("rounded_rect"));
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    return image;
}

}  // namespace

RectTransform* DemoCanvas(const std::string& name) {
    if (EventSystem::current() == nullptr)
        engine::GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    auto* canvasObject = CreateUIObject(name, nullptr);
    canvasObject->AddComponent<Canvas>();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution({1242, 2208});
    scaler->matchWidthOrHeight = 0.5f;
    RectTransform* root = &RectTransform::Of(*canvasObject);
    // Created before any control, so it is the root's first child and the controls lie over it.
    RectTransform* background = CreateRect("Background", root);
    background->SetAnchors({0, 0}, {1, 1});
    background->SetSizeDelta({0, 0});
    background->gameObject().AddComponent<Image>()->SetColor({0.08f, 0.07f, 0.14f, 1});
    return root;
}

Button* DemoButton(RectTransform* parent, const std::string& label, float top, Span span) {
    RectTransform* rect = Placed(label, parent, top, span);
    Image* image = Panel(rect, {0.22f, 0.55f, 1.00f, 1});
    Label(rect, label, Color::white());
    auto* button = rect->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    return button;
}

InputField* DemoInput(RectTransform* parent, const std::string& placeholder, float top, Span span) {
    RectTransform* rect = Placed(placeholder, parent, top, span);
    Image* image = Panel(rect, {1, 1, 1, 0.12f});
    Text* hint = Label(rect, placeholder, {1, 1, 1, 0.4f});
    // Lies on the same rectangle as the hint; the field is given both, each in its own role.
    Text* typed = Label(rect, "", Color::white());
    auto* field = rect->gameObject().AddComponent<InputField>();
    field->SetTargetGraphic(image);
    field->SetTextComponent(typed);
    field->SetPlaceholder(hint);
    return field;
}

Text* DemoStatus(RectTransform* parent) {
    RectTransform* rect = CreateRect("Status", parent);
    rect->SetAnchors({0.05f, 0.05f}, {0.95f, 0.35f});
    rect->SetSizeDelta({0, 0});
    auto* status = rect->gameObject().AddComponent<Text>();
    status->SetFontSize(44);
    status->SetAlignment(TextAnchor::MiddleCenter);
    status->SetColor({1, 1, 1, 0.8f});
    status->SetRaycastTarget(false);
    return status;
}

}  // namespace Orvix::Kit::Demo
