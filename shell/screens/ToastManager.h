#pragma once
// The toast: a transient text banner shown for four seconds.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Toasts {

class ToastManager {
public:
    virtual ~ToastManager() = default;
    virtual void ShowToast(const std::string& text) = 0;
};

class ToastManagerBehavior : public engine::Behaviour, public ToastManager {
public:
    static constexpr const char* ToastValueDisplay = "Display";
    static constexpr double kDisplaySeconds = 4.0;

    void ShowToast(const std::string& text) override;

    // Template wiring, before the object first becomes active.
    void Wire(engine::ui::Text* text, engine::anim::Animator* animator, engine::ui::CanvasScaler* scaler) {
        _toastText = text;
        _toastAnimator = animator;
        _toastCanvasScaler = scaler;
    }
    engine::ui::Text* toastText() const { return _toastText.Get(); }
    engine::anim::Animator* toastAnimator() const { return _toastAnimator.Get(); }

    // The toast's object tree: an overlay canvas with a rounded banner at the bottom, faded in
    // and out by an animator on its "Display" flag.
    static ToastManagerBehavior* Build(engine::GameObject* parent);

protected:
    void Awake() override;

private:
    engine::Routine Display();

    engine::WeakRef<engine::ui::Text> _toastText;
    engine::WeakRef<engine::anim::Animator> _toastAnimator;
    engine::WeakRef<engine::ui::CanvasScaler> _toastCanvasScaler;
};

}  // namespace StompwellScripts::Toasts
