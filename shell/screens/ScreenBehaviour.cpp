/*
 * Drives a screen through Hidden, Showing, Shown and Hiding, and builds the animations and object
 * tree this needs. Show and Hide change the visibility, raise VisibilityChanged, reset the
 * animator and play a named state; the event at the end of that clip calls back into the screen to
 * complete the change. ScreenTransitions makes the clips and ScreenSkeleton the tree they move, so
 * state names, event names and the object name "Content" must agree across all three. A visibility
 * handler may destroy the screen, which is why the code checks a weak reference after raising.
 */
#include "shell/screens/ScreenBehaviour.h"

#include <map>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace StompwellScripts::Screen {

using engine::anim::AnimationClip;
using engine::anim::AnimationCurve;
using engine::anim::Animator;
using Orvix::Kit::BaseKit::ScreenRatio;
using Orvix::Kit::BaseKit::Devices::DeviceManager;

namespace {
// Borrowed, not owned: whoever calls Set must keep the manager alive until it is replaced or
// cleared. While it is null, the device counts as a phone.
const DeviceManager* g_deviceManager = nullptr;

// Hashes of the state names, computed once for the class.
struct StateHashes {
    std::map<std::string, int> byName;
    int Of(const char* name) {
        auto it = byName.find(name);
        // Each name is hashed on first use and then looked up, so repeated transitions do not hash
        // it again.
        if (it == byName.end()) it = byName.emplace(name, Animator::StringToHash(name)).first;
        return it->second;
    }
};
StateHashes& Hashes() {
    static StateHashes hashes;
    return hashes;
}
}  // namespace

void ScreenDevice::Set(const DeviceManager* deviceManager) {
    g_deviceManager = deviceManager;
}
const DeviceManager* ScreenDevice::Get() {
    return g_deviceManager;
}
bool ScreenDevice::IsTablet() {
    return g_deviceManager != nullptr && g_deviceManager->GetScreenRatio() == ScreenRatio::ratio_4_3;
}
// A square window counts as portrait, since the width must be strictly larger.
bool ScreenDevice::IsLandscape() {
    return engine::ui::Screen::width() > engine::ui::Screen::height();
}

std::string ToString(ScreenBehaviour::Visibility visibility) {
    switch (visibility) {
        case ScreenBehaviour::Visibility::Showing:
            return "Showing";
        case ScreenBehaviour::Visibility::Shown:
            return "Shown";
        case ScreenBehaviour::Visibility::Hiding:
            return "Hiding";
        case ScreenBehaviour::Visibility::Hidden:
            return "Hidden";
    }
    // Reached only by a value cast from outside the enum; the number keeps error messages
    // readable.
    return std::to_string(static_cast<int>(visibility));
}

std::string ToString(ScreenBehaviour::TransitionOrientation orientation) {
    using O = ScreenBehaviour::TransitionOrientation;
    switch (orientation) {
        case O::Bottom:
            return "Bottom";
        case O::Left:
            return "Left";
        case O::Right:
            return "Right";
        case O::NoTransition:
            return "NoTransition";
        case O::Top:
            return "Top";
        case O::BottomSlow:
            return "BottomSlow";
        case O::FadeBottom:
            return "FadeBottom";
        case O::HideDelayed:
            return "HideDelayed";
        case O::Fade:
            return "Fade";
    }
    return std::to_string(static_cast<int>(orientation));
}

// Gives the animator state for a show, or an empty string when the orientation has none, which
// Show turns into an exception. HideDelayed ends up there because it exists only as a hide. The
// names must match the states added in ScreenTransitions::Controller.
const char* ScreenBehaviour::ShowStateFor(TransitionOrientation orientation) {
    using O = TransitionOrientation;
    switch (orientation) {
        case O::Bottom:
            return "ShowBottom";
        case O::Left:
            return "ShowLeft";
        case O::Right:
            return "ShowRight";
        case O::Top:
            return "ShowTop";
        case O::BottomSlow:
            return "ShowBottomSlow";
        case O::FadeBottom:
            return "FadeInBottom";
        case O::Fade:
            return "FadeIn";
        default:
            return "";
    }
}

// The counterpart for hides. BottomSlow has no hide state and gives the empty string, so a screen
// shown with it must be hidden with another orientation, such as Bottom.
const char* ScreenBehaviour::HideStateFor(TransitionOrientation orientation) {
    using O = TransitionOrientation;
    switch (orientation) {
        case O::Bottom:
            return "HideBottom";
        case O::Left:
            return "HideLeft";
        case O::Right:
            return "HideRight";
        case O::Top:
            return "HideTop";
        case O::FadeBottom:
            return "FadeOutBottom";
        case O::HideDelayed:
            return "HideDelayed";
        case O::Fade:
            return "FadeOut";
        default:
            return "";
    }
}

ScreenBehaviour::ScreenBehaviour() {
    // The end events of the transition clips call these handlers by name; renaming one side alone
    // would leave a screen stuck in Showing or Hiding.
    RegisterAnimationHandler("OnShowAnimationEnd",
                             [this](const engine::anim::AnimationEvent&) { OnShowAnimationEnd(); });
    RegisterAnimationHandler("OnHideAnimationEnd",
                             [this](const engine::anim::AnimationEvent&) { OnHideAnimationEnd(); });
}

void ScreenBehaviour::Awake() {
    if (IsTablet()) AdaptForTablet();
    // A subclass must set its id before this point, because every visibility event carries it.
    if (_screenName == ScreenNavigationEnum::None)
        throw engine::ArgumentException("You should set _screenName protected value before the call to awake",
                                        "_screenName");
    engine::ui::Canvas* canvas = _internalCanvas.Get();
    // Assigned directly, not through SetInternalVisibility, so taking over the canvas's initial
    // state raises no event.
    _currentVisibility = canvas != nullptr && canvas->enabled() ? Visibility::Shown : Visibility::Hidden;
}

bool ScreenBehaviour::IsTablet() const {
    return ScreenDevice::IsTablet();
}

void ScreenBehaviour::CheckResolutionForTablet() {
    if (IsTablet()) AdaptForTablet();
}

void ScreenBehaviour::AdaptForTablet() {
    engine::ui::Canvas* canvas = _internalCanvas.Get();
    // Relies on the canvas being set already and on the scaler sitting on the same object; without
    // either, the reference resolution stays as it was.
    if (canvas == nullptr) return;
    if (auto* scaler = canvas->gameObject().GetComponent<engine::ui::CanvasScaler>())
        scaler->SetReferenceResolution(TabletUtils::CanvasResolutionReference);
}

void ScreenBehaviour::SetCanvasCamera(UiCamera* camera) {
    _canvasCamera = camera;
    // A null camera is stored but leaves the render mode as it is.
    if (engine::ui::Canvas* canvas = _internalCanvas.Get(); canvas != nullptr && camera != nullptr)
        canvas->SetRenderMode(engine::ui::Canvas::RenderMode::ScreenSpaceCamera);
}

void ScreenBehaviour::ResetAnimator() {
    Animator* animator = _internalAnimatorController.Get();
    if (animator == nullptr) return;
    animator->SetEnabled(false);
    // Rebinding returns the content to the Idle pose, so the next transition does not start from
    // where the last one left it.
    animator->Rebind();
    animator->SetEnabled(true);
}

void ScreenBehaviour::Play(const char* state) {
    if (Animator* animator = _internalAnimatorController.Get()) animator->Play(Hashes().Of(state));
}

// Starts showing the screen, coming from origin; a call while it is already Showing or Shown does
// nothing. The visibility becomes Showing here, and Shown either at once, without a transition, or
// later from the clip's end event.
void ScreenBehaviour::Show(ScreenNavigationEnum origin, TransitionOrientation orientation) {
    if (_currentVisibility == Visibility::Showing || _currentVisibility == Visibility::Shown) return;
    const Visibility previous = _currentVisibility;
    // Enabled before the event is raised, so handlers of Showing find the canvas on.
    if (engine::ui::Canvas* canvas = _internalCanvas.Get()) canvas->SetEnabled(true);
    _screenAnimateWith = origin;
    engine::WeakRef<ScreenBehaviour> self(this);
    SetInternalVisibility(Visibility::Showing);
    if (!self) return;
    ResetAnimator();
    // A show that interrupts a hide skips its animation: Show with Bottom during Hiding raises
    // Showing and then Shown in the same call, with the content back in its resting pose.
    const TransitionOrientation used =
        previous == Visibility::Hiding ? TransitionOrientation::NoTransition : orientation;
    if (used == TransitionOrientation::NoTransition) {
        SetInternalVisibility(Visibility::Shown);
        if (self) OnScreenShown();
        return;
    }
    const char* state = ShowStateFor(used);
    if (*state == '\0')
        throw engine::ArgumentOutOfRangeException("orientation: " + ToString(used), "orientation");
    Play(state);
    // Runs when the animation starts, not when it ends, so an override may still see Showing here.
    if (self) OnScreenShown();
}

// Starts hiding the screen towards destination; a call while it is already Hiding or Hidden does
// nothing. Unlike Show, it plays its transition even when it interrupts the opposite one.
void ScreenBehaviour::Hide(ScreenNavigationEnum destination, TransitionOrientation orientation) {
    if (_currentVisibility == Visibility::Hiding || _currentVisibility == Visibility::Hidden) return;
    _screenAnimateWith = destination;
    engine::WeakRef<ScreenBehaviour> self(this);
    SetInternalVisibility(Visibility::Hiding);
    if (!self) return;
    ResetAnimator();
    if (orientation == TransitionOrientation::NoTransition) {
        // No clip will run, so the end handler is called directly to switch off the canvas and set
        // Hidden.
        OnHideAnimationEnd();
        // The Hidden event was raised inside the call above, so the screen may be gone by now.
        if (self) OnScreenHidden();
        return;
    }
    const char* state = HideStateFor(orientation);
    if (*state == '\0')
        throw engine::ArgumentOutOfRangeException("orientation: " + ToString(orientation), "orientation");
    Play(state);
    // As with Show, this comes at the start of the animation, while the canvas is still enabled.
    if (self) OnScreenHidden();
}

void ScreenBehaviour::OnShowAnimationEnd() {
    if (_currentVisibility != Visibility::Shown) SetInternalVisibility(Visibility::Shown);
}

void ScreenBehaviour::OnHideAnimationEnd() {
    // The canvas stays on for the whole hide animation and goes off just before Hidden is raised,
    // so handlers of Hidden see it disabled.
    if (engine::ui::Canvas* canvas = _internalCanvas.Get()) canvas->SetEnabled(false);
    if (_currentVisibility != Visibility::Hidden) SetInternalVisibility(Visibility::Hidden);
}

// Stores the new value before raising, so a handler that reads the visibility sees the current
// state. Setting the same value again raises nothing. Callers must check that the screen still
// exists before they touch it afterwards.
void ScreenBehaviour::SetInternalVisibility(Visibility visibility) {
    if (visibility == _currentVisibility) return;
    _currentVisibility = visibility;
    Raise();
}

// The first two arguments are the screen being left and the one being entered, so they swap
// between show and hide. CatalogueScreen shown from FreePad raises FreePad, CatalogueScreen;
// hidden towards FreePad it raises CatalogueScreen, FreePad. The third is always this screen.
void ScreenBehaviour::Raise() {
    if (VisibilityChanged.Empty()) return;
    switch (_currentVisibility) {
        case Visibility::Showing:
        case Visibility::Shown:
            VisibilityChanged.Raise(
                ScreenVisibilityData(_screenAnimateWith, _screenName, _screenName, _currentVisibility));
            return;
        case Visibility::Hiding:
        case Visibility::Hidden:
            VisibilityChanged.Raise(
                ScreenVisibilityData(_screenName, _screenAnimateWith, _screenName, _currentVisibility));
            return;
    }
    throw engine::ArgumentException("unknow visibility : " + ToString(_currentVisibility));
}

// Gives the opposite direction, so Left becomes Right. NoTransition and FadeBottom are their own
// reverse, while BottomSlow, HideDelayed and Fade have none here and throw.
ScreenBehaviour::TransitionOrientation ScreenTransitionUtils::GetReserveScreenTransition(
    ScreenBehaviour::TransitionOrientation orientation) {
    using O = ScreenBehaviour::TransitionOrientation;
    switch (orientation) {
        case O::Bottom:
            return O::Top;
        case O::Top:
            return O::Bottom;
        case O::Left:
            return O::Right;
        case O::Right:
            return O::Left;
        case O::NoTransition:
            return O::NoTransition;
        case O::FadeBottom:
            return O::FadeBottom;
        default:
            break;
    }
    throw engine::ArgumentOutOfRangeException("orientation: " + ToString(orientation), "orientation");
}

// ---- transition content ---------------------------------------------------------------------

namespace {

AnimationCurve Line(float t0, float v0, float t1, float v1) {
    return AnimationCurve::Linear(t0, v0, t1, v1);
}

// A clip that slides "Content" from an offset of (dx0, dy0) screens to (dx1, dy1), with alpha
// from a0 to a1, over the seconds after a hold, ending with the named call.
std::shared_ptr<AnimationClip> Slide(const std::string& name, float seconds, float dx0, float dy0, float dx1,
                                     float dy1, float a0, float a1, const std::string& endCall,
                                     float hold = 0) {
    auto clip = std::make_shared<AnimationClip>(name);
    const float t0 = hold;
    const float t1 = hold + seconds;
    // Offsets are added to the anchors, so 1 means a whole parent width or height at any
    // resolution. Minimum and maximum move together, which keeps the size: for ShowBottom,
    // anchorMin.y runs from -1 to 0 and anchorMax.y from 0 to 1, starting just below the screen.
    clip->SetCurve("Content", "anchorMin.x", Line(t0, dx0, t1, dx1));
    clip->SetCurve("Content", "anchorMax.x", Line(t0, 1 + dx0, t1, 1 + dx1));
    clip->SetCurve("Content", "anchorMin.y", Line(t0, dy0, t1, dy1));
    clip->SetCurve("Content", "anchorMax.y", Line(t0, 1 + dy0, t1, 1 + dy1));
    clip->SetCurve("Content", "alpha", Line(t0, a0, t1, a1));
    engine::anim::AnimationEvent end;
    // The event sits exactly at the clip's length, after the hold and the slide, so the screen
    // completes its change once the movement is over.
    end.time = t1;
    end.functionName = endCall;
    clip->AddEvent(end);
    clip->SetLength(t1);
    return clip;
}

}  // namespace

std::shared_ptr<engine::anim::AnimatorController> ScreenTransitions::Controller(float seconds) {
    auto controller = std::make_shared<engine::anim::AnimatorController>();
    controller->name = "ScreenTransitions";
    // The resting pose: entered by every rebind, so a screen shown without transition after a
    // hide that slid it away stands in place.
    auto idle = std::make_shared<AnimationClip>("Idle");
    idle->SetCurve("Content", "anchorMin.x", AnimationCurve::Constant(0, seconds, 0));
    idle->SetCurve("Content", "anchorMax.x", AnimationCurve::Constant(0, seconds, 1));
    idle->SetCurve("Content", "anchorMin.y", AnimationCurve::Constant(0, seconds, 0));
    idle->SetCurve("Content", "anchorMax.y", AnimationCurve::Constant(0, seconds, 1));
    idle->SetCurve("Content", "alpha", AnimationCurve::Constant(0, seconds, 1));
    controller->AddState("Idle", idle);
    const std::string showEnd = "OnShowAnimationEnd";
    const std::string hideEnd = "OnHideAnimationEnd";
    // The first pair of offsets is the start and the second the end: shows finish at 0, 0 and
    // hides begin there. A new state also needs its case in ShowStateFor or HideStateFor to be
    // reachable.
    controller->AddState("ShowBottom", Slide("ShowBottom", seconds, 0, -1, 0, 0, 1, 1, showEnd));
    controller->AddState("HideBottom", Slide("HideBottom", seconds, 0, 0, 0, -1, 1, 1, hideEnd));
    controller->AddState("ShowTop", Slide("ShowTop", seconds, 0, 1, 0, 0, 1, 1, showEnd));
    controller->AddState("HideTop", Slide("HideTop", seconds, 0, 0, 0, 1, 1, 1, hideEnd));
    controller->AddState("ShowLeft", Slide("ShowLeft", seconds, -1, 0, 0, 0, 1, 1, showEnd));
    controller->AddState("HideLeft", Slide("HideLeft", seconds, 0, 0, -1, 0, 1, 1, hideEnd));
    controller->AddState("ShowRight", Slide("ShowRight", seconds, 1, 0, 0, 0, 1, 1, showEnd));
    controller->AddState("HideRight", Slide("HideRight", seconds, 0, 0, 1, 0, 1, 1, hideEnd));
    controller->AddState("ShowBottomSlow", Slide("ShowBottomSlow", seconds * 2, 0, -1, 0, 0, 1, 1, showEnd));
    // Moves by only a tenth of the height while alpha goes from 0 to 1, so the fade carries the
    // effect.
    controller->AddState("FadeInBottom", Slide("FadeInBottom", seconds, 0, -0.1f, 0, 0, 0, 1, showEnd));
    controller->AddState("FadeOutBottom", Slide("FadeOutBottom", seconds, 0, 0, 0, -0.1f, 1, 0, hideEnd));
    // The last argument is the hold. With seconds at 0.3 the content stays in place until 0.3 s,
    // slides down until 0.6 s, and only then is the hide completed.
    controller->AddState("HideDelayed", Slide("HideDelayed", seconds, 0, 0, 0, -1, 1, 1, hideEnd, seconds));
    controller->AddState("FadeIn", Slide("FadeIn", seconds, 0, 0, 0, 0, 0, 1, showEnd));
    controller->AddState("FadeOut", Slide("FadeOut", seconds, 0, 0, 0, 0, 1, 0, hideEnd));
    controller->defaultState = "Idle";
    return controller;
}

// Builds the tree that screens share: a root with canvas, scaler and animator, and a "Content"
// child that the transitions move. The root is returned inactive, so the caller can add and set up
// the screen component before activating it.
ScreenSkeleton ScreenSkeleton::Build(const std::string& name, engine::GameObject* parent, int sortingOrder,
                                     bool visible) {
    ScreenSkeleton s;
    s.root = engine::ui::CreateUIObject(name, parent);
    s.root->SetActive(false);
    auto& rect = engine::ui::RectTransform::Of(*s.root);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    s.canvas = s.root->AddComponent<engine::ui::Canvas>();
    s.canvas->SetOverrideSorting(true);
    s.canvas->SetSortingOrder(sortingOrder);
    // Awake takes its starting visibility from this flag: an enabled canvas starts as Shown, a
    // disabled one as Hidden.
    s.canvas->SetEnabled(visible);
    auto* scaler = s.root->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The default for phones; AdaptForTablet replaces it on a 4:3 device.
    scaler->SetReferenceResolution({1242, 2208});
    s.animator = s.root->AddComponent<engine::anim::Animator>();
    // The clips address this child by name, so another name would leave the transitions without a
    // target.
    s.content = engine::ui::CreateUIObject("Content", s.root);
    auto& content = engine::ui::RectTransform::Of(*s.content);
    content.SetAnchors({0, 0}, {1, 1});
    content.SetSizeDelta({0, 0});
    // Carries the alpha that the fade clips animate for the content as a whole.
    s.content->AddComponent<engine::ui::CanvasGroup>();
    s.animator->SetController(ScreenTransitions::Controller());
    return s;
}

}  // namespace StompwellScripts::Screen
