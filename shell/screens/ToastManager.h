#pragma once
// The toast: a transient text banner shown for four seconds.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Toasts {

class ToastManager {
public:
    virtual ~ToastManager() = default;
    virtual void ShowToast(const std::string& text) = 0;
    // A toast that can be tapped: onClick runs once, on the first tap while it shows; a tap on
    // a control that lies under it goes to the control.
    virtual void ShowTappableToast(const std::string& text, std::function<void()> onClick) {
        static_cast<void>(onClick);
        ShowToast(text);
    }
    // A toast held low, just above the advert banner's strip, for a screen whose way back sits
    // in its top bar: the toast would hide it for its four seconds.
    virtual void ShowBottomToast(const std::string& text) { ShowToast(text); }
};

class ToastManagerBehavior : public engine::Behaviour, public ToastManager {
public:
    static constexpr const char* ToastValueDisplay = "Display";
    static constexpr double kDisplaySeconds = 4.0;
    // The banner hangs from the top of the screen and grows downwards with its text's lines:
    // clear of the advert banner and of the buttons of the bottom sheets and bars.
    static constexpr float BannerTopMargin = 60, BannerPadding = 40, BannerMinHeight = 150;
    static constexpr int TextSize = 44;
    // On an upright 4:3 screen the tablet canvas is twice the phone's width: the banner and its
    // text grow by this much so that they read as on a phone.
    static constexpr float TabletScale = 1.5f;
    // The advert banner's strip at the bottom, in the phone's canvas and in the 4:3 one.
    static constexpr float AdvertBannerRoom = 200, AdvertBannerRoomTablet = 280;

    void ShowToast(const std::string& text) override { ShowTappableToast(text, nullptr); }
    void ShowTappableToast(const std::string& text, std::function<void()> onClick) override;
    void ShowBottomToast(const std::string& text) override;
    // A reminder gives way to what the app has to say: it waits while another toast shows, and
    // a toast shown over it takes the banner for its own four seconds.
    void ShowReminderToast(const std::string& text, std::function<void()> onClick);
    // What a tap on the banner does.
    void OnBannerClicked();

    // Template wiring, before the object first becomes active.
    void Wire(engine::ui::Text* text, engine::anim::Animator* animator, engine::ui::CanvasScaler* scaler) {
        _toastText = text;
        _toastAnimator = animator;
        _toastCanvasScaler = scaler;
    }
    engine::ui::Text* toastText() const { return _toastText.Get(); }
    engine::anim::Animator* toastAnimator() const { return _toastAnimator.Get(); }

    // The toast's object tree: an overlay canvas with a rounded banner near the top, faded in
    // and out by an animator on its "Display" flag.
    static ToastManagerBehavior* Build(engine::GameObject* parent);

protected:
    void Awake() override;

private:
    void ShowNow(const std::string& text, std::function<void()> onClick, bool atBottom);
    engine::Routine Display();
    engine::Routine ShowReminderWhenFree(std::string text, std::function<void()> onClick);
    bool Displaying() const;
    void Present(const std::string& text, std::function<void()> onClick, bool atBottom = false);
    void FitBanner();
    void Grow(float scale);

    engine::WeakRef<engine::ui::Text> _toastText;
    engine::WeakRef<engine::anim::Animator> _toastAnimator;
    engine::WeakRef<engine::ui::CanvasScaler> _toastCanvasScaler;
    engine::WeakRef<engine::ui::CanvasGroup> _bannerGroup;
    engine::WeakRef<engine::ui::Image> _bannerBackground;
    engine::WeakRef<engine::ui::RectTransform> _bannerRect;
    std::function<void()> _onClick;
    std::vector<engine::RoutineHandle> _displays;  // of the toasts shown, finished ones included
    engine::RoutineHandle _reminderDisplay;
    int _shown = 0;    // toasts shown so far; a routine clears the tap only for its own
    float _scale = 1;  // of the banner's margins and text, over the phone's
    bool _atBottom = false;
    engine::Subscription _bannerClick;
};

}  // namespace StompwellScripts::Toasts
