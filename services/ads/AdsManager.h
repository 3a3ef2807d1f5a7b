#pragma once
// The app's advertising services as the pad scene, the shell and the screens see them, and the
// plain forms that show no advert and log what they are asked.
#include <functional>

#include "engine/core/Event.h"
#include "shell/navigation/ButtonNavigationEnum.h"

namespace StompwellScripts::Ads {

// The scene component that shows the consent dialog.
class GdprDisplayer;

// The loader shown while a rewarded video is requested.
class ILoaderDisplayer {
public:
    virtual ~ILoaderDisplayer() = default;
    virtual void ShowLoader() = 0;
    virtual void HideLoader() = 0;
};

class IAdsManager {
public:
    virtual ~IAdsManager() = default;
    // Raised when the ads kit reports its initialisation, successful or not.
    engine::Event<> OnInitializationComplete;
    // Raised with whether the banner is (wished) on screen after each change.
    engine::Event<bool> BannerDisplayStateChanged;
    // Raised just before an interstitial or rewarded video is requested, and when it reports back.
    engine::Event<> AdsDisplaying;
    engine::Event<> AdsClosing;

    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    // The completion may be empty.
    virtual void DisplayGdprIfNeeded(GdprDisplayer* displayer, std::function<void()> completion) = 0;
    virtual bool IsGdprWindowOpen() const = 0;
    virtual void SetLoaderDisplayer(ILoaderDisplayer* loaderDisplayer) = 0;
    // Each calls back once with whether an advert was shown (rewarded: whether it paid).
    // TryToDisplayInterstitial keeps to the interval between adverts; the others do not.
    virtual void TryToDisplayInterstitial(std::function<void(bool)> callback) = 0;
    virtual void ForceDisplayInterstitial(std::function<void(bool)> callback) = 0;
    virtual void DisplayRewardedVideo(std::function<void(bool)> callback) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool IsBannerDisplayed() const = 0;
    virtual void DisplayMediationDebugger() = 0;
};

class IInterstitialManager {
public:
    virtual ~IInterstitialManager() = default;
    // Calls back once with whether an interstitial was displayed.
    virtual void ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum source,
                                               std::function<void(bool)> completionCallback) = 0;
    // Ignores the interval between adverts; refuses (false) where nothing can be shown.
    virtual void ShowForcedInterstitial(Common::ButtonNavigationEnum /*source*/,
                                        std::function<void(bool)> completionCallback) {
        if (completionCallback) completionCallback(false);
    }
    // Whether a full-screen advert covers the app now.
    virtual bool IsShowingAdvert() const { return false; }
};

class IBannerManager {
public:
    virtual ~IBannerManager() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// Initialises at once, asks for no consent and shows no advert.
class LoggingAdsManager final : public IAdsManager {
public:
    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    void DisplayGdprIfNeeded(GdprDisplayer* displayer, std::function<void()> completion) override;
    bool IsGdprWindowOpen() const override { return false; }
    void SetLoaderDisplayer(ILoaderDisplayer* loaderDisplayer) override { _loader = loaderDisplayer; }
    void TryToDisplayInterstitial(std::function<void(bool)> callback) override {
        ForceDisplayInterstitial(std::move(callback));
    }
    void ForceDisplayInterstitial(std::function<void(bool)> callback) override;
    void DisplayRewardedVideo(std::function<void(bool)> callback) override;
    void DisplayBanner() override;
    void HideBanner() override;
    bool IsBannerDisplayed() const override { return false; }
    void DisplayMediationDebugger() override;

    bool WantsBanner() const { return _wantsBanner; }
    ILoaderDisplayer* GetLoaderDisplayer() const { return _loader; }

private:
    bool _initialized = false;
    bool _wantsBanner = false;
    ILoaderDisplayer* _loader = nullptr;
};

// Never displays an interstitial: calls back false at once.
class LoggingInterstitialManager final : public IInterstitialManager {
public:
    void ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum source,
                                       std::function<void(bool)> completionCallback) override;
};

class LoggingBannerManager final : public IBannerManager {
public:
    void Show() override;
    void Hide() override;
};

}  // namespace StompwellScripts::Ads
