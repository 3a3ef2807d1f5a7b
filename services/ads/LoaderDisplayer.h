#pragma once
// The loader shown while a rewarded video is requested: the scene's loading screen.
#include "services/ads/AdsManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Ads {

class LoaderDisplayer final : public ILoaderDisplayer {
public:
    // The screen manager must outlive the loader.
    explicit LoaderDisplayer(Screen::ScreenManager* screenManager) : _screenManager(screenManager) {}
    void ShowLoader() override {
        _screenManager->ShowLoadingScreen(Common::ScreenNavigationEnum::None,
                                          Screen::Orientation::NoTransition);
    }
    void HideLoader() override {
        _screenManager->HideLoadingScreen(Common::ScreenNavigationEnum::None,
                                          Screen::Orientation::NoTransition);
    }

private:
    Screen::ScreenManager* _screenManager;
};

}  // namespace StompwellScripts::Ads
