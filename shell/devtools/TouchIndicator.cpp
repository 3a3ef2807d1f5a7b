/*
 * Shows a marker where the screen is touched or the mouse is held. The detector polls the input at
 * each update and raises down and up events; the behaviour, subscribed from Start to OnDestroy,
 * moves and shows the marker or hides it. The events repeat while nothing changes, so their
 * handlers must bear being called again in the same state.
 */
#include "shell/devtools/TouchIndicator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"

namespace StompwellScripts::ClickScreen {

using namespace engine::ui;

void ClickDetector::Update() {
    if (Input::touchCount() == 0)
        OnPointerUpEvent.Raise();
    else
        OnPointerDownEvent.Raise(Input::GetTouch(0).position);
    // Raised after the touch event, so the mouse's event settles the marker's state for the frame.
    if (Input::GetMouseButton(0))
        OnPointerDownEvent.Raise(Input::mousePosition());
    else
        OnPointerUpEvent.Raise();
}

void ClickScreenBehavior::Start() {
    if (ClickDetector* detector = _clickDetector.Get()) {
        _down = detector->OnPointerDownEvent.Scoped([this](Vector2 p) { Down(p); });
        _up = detector->OnPointerUpEvent.Scoped([this] { Up(); });
    }
}

void ClickScreenBehavior::OnDestroy() {
    // Both handlers capture this object, so they must not outlive it.
    _down.Reset();
    _up.Reset();
}

// Both axes are scaled by the canvas's width over the screen's, from the canvas's centre.
void ClickScreenBehavior::Down(Vector2 p) {
    RectTransform* zone = _clickZone.Get();
    if (!zone) return;
    zone->gameObject().SetActive(true);
    _shouldDisplay = true;
    Canvas* canvas = zone->gameObject().GetComponentInParent<Canvas>();
    const Rect area = canvas ? RectTransform::Of(canvas->gameObject()).rect() : Rect{};
    const float scale = area.width / static_cast<float>(Screen::width());
    // With a canvas of 1000 by 2000 and a screen 500 wide the scale is 2: a pointer at (500, 1000)
    // lands at (1000 - 500, 2000 - 1000) = (500, 1000), the top right corner.
    zone->SetLocalPosition({p.x * scale - area.width / 2, p.y * scale - area.height / 2, 0});
}

void ClickScreenBehavior::Up() {
    _shouldDisplay = false;
    if (RectTransform* zone = _clickZone.Get()) zone->gameObject().SetActive(false);
}

engine::GameObject* ClickScreenBehavior::Build(engine::GameObject* parent) {
    engine::GameObject* root = CreateUIObject(TemplateName, parent);
    RectTransform& rect = RectTransform::Of(*root);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(28000);
    engine::GameObject* marker = CreateUIObject("ClickZone", root);
    RectTransform& zone = RectTransform::Of(*marker);
    zone.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    zone.SetSizeDelta({120, 120});
    Image* image = marker->AddComponent<Image>();
    image->SetSprite(engine::render::AppSprite("circle"));
    image->SetColor({1, 1, 1, 0.5f});
    // The marker lies right under the pointer and must not take the touches meant for the screen
    // below.
    image->SetRaycastTarget(false);
    marker->SetActive(false);
    // Both components sit on the root, since the marker is deactivated on each release; the
    // detector comes first because the behaviour is built with it.
    auto* detector = root->AddComponent<ClickDetector>();
    root->AddComponent<ClickScreenBehavior>(detector, &zone);
    return root;
}

void ClickScreenBehavior::RegisterTemplate() {
    engine::Templates::Register(TemplateName, Build);
}

}  // namespace StompwellScripts::ClickScreen
