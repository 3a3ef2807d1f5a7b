/*
 * Builds the loading panel in code and ties its spinner to the screen's visibility. Build takes
 * the common skeleton, adds backdrop, ring and label, then attaches the screen component and
 * activates the root. The ring has its own animator, separate from the one that plays the screen's
 * transitions, and the show and hide hooks switch it on and off.
 */
#include "shell/screens/LoadingScreen.h"

#include "engine/render/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::Common {

using namespace engine::anim;
using namespace engine::ui;

void LoadingScreen::OnScreenShown() {
    // Show calls this as soon as its transition starts, so the ring already spins while the panel
    // comes in.
    if (Animator* loader = _loaderAnimator.Get()) loader->SetEnabled(true);
}

void LoadingScreen::OnScreenHidden() {
    if (Animator* loader = _loaderAnimator.Get()) loader->SetEnabled(false);
}

LoadingScreen* LoadingScreen::Build(engine::GameObject* parent) {
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build("LoadingScreen", parent, 10000);
    Image* backdrop = s.content->AddComponent<Image>();
    backdrop->SetColor({0.07f, 0.07f, 0.1f, 0.94f});

    engine::GameObject* ring = CreateUIObject("Loader", s.content);
    RectTransform& ringRect = RectTransform::Of(*ring);
    ringRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    ringRect.SetSizeDelta({220, 220});
    // With centred pivots the ring spans -50 to 170 around the middle and the label below spans
    // -185 to -95, which leaves 45 units between them.
    ringRect.SetAnchoredPosition({0, 60});
    Image* ringImage = ring->AddComponent<Image>();
    ringImage->SetSprite(engine::render::AppSprite("ring"));
    ringImage->SetType(Image::Type::Filled);
    ringImage->SetFillMethod(Image::FillMethod::Radial360);
    ringImage->SetFillAmount(0.75f);
    ringImage->SetColor({1.0f, 0.42f, 0.2f, 1});
    ringImage->SetRaycastTarget(false);
    auto spin = std::make_shared<AnimationClip>("Spin");
    spin->wrapMode = engine::anim::WrapMode::Loop;
    // One turn per second: at 0.25 s the angle is -90, and at 1 s it is -360, the same pose as 0,
    // so the loop has no visible jump.
    spin->SetCurve("", "localRotation.z", AnimationCurve::Linear(0, 0, 1, -360));
    auto controller = std::make_shared<AnimatorController>();
    controller->AddState("Spin", spin);
    auto* loader = ring->AddComponent<Animator>();
    loader->SetController(controller);
    loader->SetEnabled(false);

    engine::GameObject* label = CreateUIObject("Label", s.content);
    RectTransform& labelRect = RectTransform::Of(*label);
    labelRect.SetAnchors({0, 0.5f}, {1, 0.5f});
    labelRect.SetSizeDelta({0, 90});
    labelRect.SetAnchoredPosition({0, -140});
    Text* text = label->AddComponent<Text>();
    text->SetText("Loading...");
    // The translation callback holds a weak reference, so a value that arrives after the text is
    // destroyed is ignored.
    engine::WeakRef<Text> translated(text);
    label->AddComponent<i18n::TranslatableElement>(LoadingTextKey, [translated](const std::string& value) {
        if (Text* t = translated.Get()) t->SetText(value);
    });
    text->SetFontSize(52);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::white());
    text->SetRaycastTarget(false);

    // The backdrop takes taps so nothing under the loader reacts.
    LoadingScreen* screen = s.root->AddComponent<LoadingScreen>();
    screen->SetInternalCanvas(s.canvas);
    screen->SetInternalAnimator(s.animator);
    screen->SetLoaderAnimator(loader);
    // Activated last, because Awake reads the canvas to choose the starting visibility.
    s.root->SetActive(true);
    return screen;
}

}  // namespace StompwellScripts::Common
