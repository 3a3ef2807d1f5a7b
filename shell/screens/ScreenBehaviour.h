#pragma once
// Base of every full screen and popup: one canvas, one animator playing the transitions, four
// visibility states and an event at every change. The screen manager calls Show and Hide;
// presenters and services listen to VisibilityChanged.
#include <functional>
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Math.h"
#include "foundation/base/DeviceManager.h"
#include "shell/navigation/ScreenNavigationEnum.h"

namespace StompwellScripts::Screen {

using Common::ScreenNavigationEnum;

// The camera a screen's canvas is drawn with: screen-space-camera canvases remember it.
class UiCamera : public engine::Component {};

// Where screens read the device facts from; the application's composition root sets it.
// Without one, screens take the phone layout.
class ScreenDevice {
public:
    static void Set(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);
    static const Orvix::Kit::BaseKit::Devices::DeviceManager* Get();
    static bool IsTablet();
    // The window is wider than it is high: a 4:3 screen held this way has far less height on the
    // tablet canvas (2484 units wide) than a phone's, so what grows on 4:3 may not fit there.
    static bool IsLandscape();
};

class TabletUtils {
public:
    static constexpr engine::ui::Vector2 CanvasResolutionReference{2484, 3312};
};

struct ScreenVisibilityData;

class ScreenBehaviour : public engine::Behaviour, public engine::anim::AnimationEventReceiver {
public:
    enum class Visibility { Showing = 0, Shown = 1, Hiding = 2, Hidden = 3 };
    enum class TransitionOrientation {
        Bottom = 0,
        Left = 1,
        Right = 2,
        NoTransition = 3,
        Top = 4,
        BottomSlow = 5,
        FadeBottom = 6,
        HideDelayed = 7,
        Fade = 8,
    };
    using VisibilityHandler = std::function<void(const ScreenVisibilityData&)>;

    ScreenBehaviour();

    // Held as the subscriber's member, the subscription ends with it.
    engine::Subscription ScopedVisibilityChanged(VisibilityHandler handler) {
        return VisibilityChanged.Scoped(std::move(handler));
    }
    virtual void Show(ScreenNavigationEnum origin, TransitionOrientation orientation);
    virtual void Hide(ScreenNavigationEnum destination, TransitionOrientation orientation);
    virtual void SetCanvasCamera(UiCamera* camera);
    virtual void AdaptForTablet();

    // Called by the end events of the show and hide clips.
    void OnShowAnimationEnd();
    void OnHideAnimationEnd();

    Visibility GetCurrentVisibility() const { return _currentVisibility; }
    ScreenNavigationEnum GetScreenName() const { return _screenName; }
    ScreenNavigationEnum screenAnimateWith() const { return _screenAnimateWith; }
    void SetScreenAnimateWith(ScreenNavigationEnum value) { _screenAnimateWith = value; }
    bool IsTablet() const;
    void CheckResolutionForTablet();
    UiCamera* canvasCamera() const { return _canvasCamera.Get(); }

    // Template wiring, before the object first becomes active.
    void SetInternalCanvas(engine::ui::Canvas* canvas) { _internalCanvas = canvas; }
    void SetInternalAnimator(engine::anim::Animator* animator) { _internalAnimatorController = animator; }
    engine::ui::Canvas* internalCanvas() const { return _internalCanvas.Get(); }
    engine::anim::Animator* internalAnimator() const { return _internalAnimatorController.Get(); }

    // Animator states by orientation; empty when the operation does not take the orientation.
    static const char* ShowStateFor(TransitionOrientation orientation);
    static const char* HideStateFor(TransitionOrientation orientation);

protected:
    // The creation step: subclasses set _screenName first (in their constructor, or in their own
    // Awake before calling this one).
    void Awake() override;
    virtual void OnScreenShown() {}
    virtual void OnScreenHidden() {}
    void SetInternalVisibility(Visibility visibility);

    ScreenNavigationEnum _screenName = ScreenNavigationEnum::None;

private:
    void ResetAnimator();
    void Play(const char* state);
    void Raise();

    engine::WeakRef<engine::ui::Canvas> _internalCanvas;
    engine::WeakRef<engine::anim::Animator> _internalAnimatorController;
    engine::WeakRef<UiCamera> _canvasCamera;
    Visibility _currentVisibility = Visibility::Hidden;
    ScreenNavigationEnum _screenAnimateWith = ScreenNavigationEnum::None;
    engine::Event<const ScreenVisibilityData&> VisibilityChanged;
};

struct ScreenVisibilityData {
    ScreenVisibilityData(ScreenNavigationEnum originValue, ScreenNavigationEnum destinationValue,
                         ScreenNavigationEnum screenValue, ScreenBehaviour::Visibility visibilityValue)
        : origin(originValue),
          destination(destinationValue),
          screen(screenValue),
          visibility(visibilityValue) {}
    ScreenNavigationEnum origin;
    ScreenNavigationEnum destination;
    ScreenNavigationEnum screen;
    ScreenBehaviour::Visibility visibility;
    bool operator==(const ScreenVisibilityData&) const = default;
};

std::string ToString(ScreenBehaviour::Visibility visibility);
std::string ToString(ScreenBehaviour::TransitionOrientation orientation);

class ScreenTransitionUtils {
public:
    // Bottom and Top, Left and Right swap; NoTransition and FadeBottom stay; BottomSlow,
    // HideDelayed and Fade throw engine::ArgumentOutOfRangeException naming "orientation".
    static ScreenBehaviour::TransitionOrientation GetReserveScreenTransition(
        ScreenBehaviour::TransitionOrientation orientation);
};

// The animator content every screen template uses: a "Content" child (stretched over the
// screen, with a canvas group) slid or faded by one state per transition, each clip ending with
// the screen's end call. Clips last `seconds` at speed 1.
class ScreenTransitions {
public:
    static constexpr float kDefaultSeconds = 0.3f;
    static std::shared_ptr<engine::anim::AnimatorController> Controller(float seconds = kDefaultSeconds);
};

// Builds the object tree of a screen template: the root with canvas, scaler (phone reference
// resolution 1242 x 2208), animator and the transition controller, and a stretched "Content"
// child with a canvas group. The root is left inactive so the caller adds the screen component
// and wires it before activating it. `visible` leaves the canvas enabled (the screen starts Shown).
struct ScreenSkeleton {
    engine::GameObject* root = nullptr;
    engine::GameObject* content = nullptr;
    engine::ui::Canvas* canvas = nullptr;
    engine::anim::Animator* animator = nullptr;

    static ScreenSkeleton Build(const std::string& name, engine::GameObject* parent, int sortingOrder = 0,
                                bool visible = false);
    // Adds the screen component, wires canvas and animator, and activates the root (which runs
    // the screen's creation step).
    template <class T, class... Args>
    T* Finish(Args&&... args) {
        T* screen = root->AddComponent<T>(std::forward<Args>(args)...);
        screen->SetInternalCanvas(canvas);
        screen->SetInternalAnimator(animator);
        root->SetActive(true);
        return screen;
    }
};

}  // namespace StompwellScripts::Screen
