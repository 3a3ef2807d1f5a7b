#pragma once
// The loading screen: a screen with a running loader, shown while packs load.
#include "engine/anim/Animator.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Common {

class LoadingScreen : public Screen::ScreenBehaviour {
public:
    static constexpr const char* LoadingTextKey = "common__loading";

    LoadingScreen() { _screenName = ScreenNavigationEnum::LoadingScreen; }

    void SetLoaderAnimator(engine::anim::Animator* animator) { _loaderAnimator = animator; }
    engine::anim::Animator* loaderAnimator() const { return _loaderAnimator.Get(); }

    // The loading screen's object tree: a dark full-screen panel with a spinning ring and the
    // text of LoadingTextKey in the localisation table. Hidden until shown.
    static LoadingScreen* Build(engine::GameObject* parent);

protected:
    // The loader animates only while the screen is showing or shown.
    void OnScreenShown() override;
    void OnScreenHidden() override;

private:
    engine::WeakRef<engine::anim::Animator> _loaderAnimator;
};

}  // namespace StompwellScripts::Common
