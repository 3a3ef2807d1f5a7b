#pragma once
// The screens kit's service, display side: server-driven screens of seven kinds shown as a stack
// (a new screen on top, closing one pops it), each built from its page of the package, with the
// analytics events and host hooks of every display and close, and the requests of pages that
// only the host app can carry out. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "screens_kit/supply/DynamicViewSceneManager.h"
#include "screens_kit/view/ICustomView.h"
#include "screens_kit/view/PageController.h"

namespace engine::ui {
class CanvasScaler;
}
namespace Orvix::Platform::Os {
class NativeAlertDialog;
}

namespace Orvix::Kit::DynamicView {

// The name of a shown screen in the kit's events: the custom page's name for Custom, the kind's
// name otherwise ("Onboarding", "AppGallery").
std::string ViewName(DynamicViewType type, const std::string& customViewName);

// One displayed screen: its page controller, kind and draw depth.
class DynamicViewController : public engine::Behaviour {
public:
    // Screens draw above the app's own canvases and below toasts and dialogs.
    static constexpr int kLayerBase = 10000;

    void Setup(DynamicViewType type, int cameraDepth, const ViewElementsAsset& dynamicViewElements,
               const std::string& customViewName, const std::string& source);

    DynamicViewManager* ViewManager() const { return _viewManager; }
    DynamicViewType ViewType() const { return _viewType; }
    int cameraDepth() const { return _cameraDepth; }
    const std::string& customViewName() const { return _customViewName; }
    const std::string& source() const { return _source; }
    engine::ui::CanvasScaler* canvasScaler() const { return _canvasScaler; }
    std::string Name() const { return ViewName(_viewType, _customViewName); }

private:
    friend class SceneCreator;
    DynamicViewManager* _viewManager = nullptr;
    engine::ui::CanvasScaler* _canvasScaler = nullptr;
    DynamicViewType _viewType = DynamicViewType::None;
    int _cameraDepth = 0;
    std::string _customViewName;
    std::string _source;
};

class DynamicViewService;

class SceneCreator {
public:
    // A new screen object named by a new GUID, set up and hosted by the service.
    static DynamicViewController* CreateDynamicViewScene(DynamicViewService& service, DynamicViewType type,
                                                         int depth, const ViewElementsAsset& elementsAsset,
                                                         const std::string& customViewName,
                                                         const std::string& source);
};

class DynamicViewService : public DynamicViewSceneManager, public PageHost {
public:
    static constexpr const char* HasDisplayedOnboardingKey = "DynamicView.hasDisplayedOnboarding";
    // Frames a new screen is drawn, once built, before its package counts as sound.
    static constexpr int kTrialFrames = 3;

    // Loads the bundle of packaged assets and calls done with the outcome, now or on a later
    // frame. The default one reads the app's assets.
    using BundleLoader = std::function<void(std::function<void(bool loaded)> done)>;

    DynamicViewService(DynamicScreenInternalConfig config, SupplyDevice device);
    ~DynamicViewService() override;

    // The running service, null when none runs.
    static DynamicViewService* Instance();

    // ---- Display operations ----
    void DisplayOnboarding(bool isAlreadySubscribed, bool enabledScroll);
    virtual bool ShouldDisplayOnboarding() const;
    void DisplayView(DynamicViewType type, const std::string& source, const std::string& viewName) override;
    void DisplayStore(const std::string& source);
    void DisplaySplash(const std::string& source);
    void DisplayPopup(const std::string& source);
    void DisplayAppGallery(const std::string& source);
    void DisplayCustomView(const std::string& viewName, const std::string& source);
    bool ContainsViewType(DynamicViewType viewType) const;
    // Runs callback once the user's account state is known, asking the host when it is not.
    virtual void CheckConditionsPresence(std::function<void()> callback);

    // ---- Closing ----
    void onExit() override;
    void onExitStack() override;
    void UnloadAllScenes() override;
    void UnloadLastScene();
    void UnloadScene(int sceneIdx);

    // ---- Requests relayed to the host ----
    void onRegister(const std::string& username, const std::string& password, std::optional<bool> rgpd,
                    Done callback) override;
    void onLogin(const std::string& username, const std::string& password, Done callback) override;
    void onRequestMailStatus(std::function<void(bool registered, bool validated)> callback) override;
    void RequestAppleSignIn(std::optional<bool> rgpd, Done callback);
    void FacebookCompleted(std::function<void(bool)> callback) override;
    void AppleSignCompleted(std::function<void(bool)> callback);
    void RequestShowLoader() override;
    void RequestHideLoader() override;
    bool HasAppActionHandler() const override { return !OnRequestAppAction.Empty(); }
    void OnAppAction(std::function<void(bool, const std::string&)> callback) override;
    void SendEvent(const std::string& eventType, const std::string& eventValue) override;
    // A body of keys and values in the order given; empty text for none.
    void SendEvent(const std::string& eventType,
                   const std::vector<std::pair<std::string, std::string>>& eventBody);
    void SendFormattedEvent(const std::string& eventType, const std::string& eventValue);
    void SendCustomViewInstantiated(CustomView& view) override;
    void SendCustomViewWillBeDisplayed(CustomView& view) override;
    void SendCustomViewDisplayed(CustomView& view) override;
    void SendCustomViewHide(CustomView& view) override;
    std::optional<std::string> GetAccessToken() const override;
    void ShowAlert(const std::string& title, const std::string& message) override;

    // ---- What pages read ----
    std::optional<std::string> GetPageDescription(
        DynamicViewType type, const std::optional<std::string>& customName) const override {
        return DynamicViewSceneManager::GetPageDescription(type, customName);
    }
    bool isSubscriptionOnboardingRegistered() const override { return _isSubscriptionOnboardingRegistered; }
    bool shouldDisplayLastSlide() const override { return _shouldDisplayLastSlide; }
    AccountStates accountStates() const override;

    // ---- Host hooks ----
    engine::Event<> OnDisplayingOnboarding;
    engine::Event<> OnOnboardingFinished;
    engine::Event<> OnDisplayingStore;
    engine::Event<> OnStoreFinished;
    engine::Event<> OnDisplayingSplash;
    engine::Event<> OnSplashFinished;
    engine::Event<> OnDisplayingPopup;
    engine::Event<> OnPopupFinished;
    engine::Event<std::string> OnDisplayingDynamicCustomView;
    engine::Event<ICustomView*> OnCustomViewInstantiated;
    engine::Event<ICustomView*> OnCustomViewWillBeDisplayed;
    engine::Event<ICustomView*> OnCustomViewDisplayed;
    engine::Event<ICustomView*> OnCustomViewHide;
    engine::Event<std::string> OnCustomDynamicViewFinished;
    engine::Event<> OnDisplayingAppGallery;
    engine::Event<> OnAppGalleryFinished;
    engine::Event<std::string, std::string, std::optional<bool>, Done> OnRegister;
    engine::Event<std::string, std::string, Done> OnLogin;
    engine::Event<std::string, std::string> OnRequestSendEvent;
    engine::Event<std::function<void(bool, const std::string&)>> OnRequestAppAction;
    engine::Event<std::function<void(bool, bool)>> OnRequestMailStatus;
    engine::Event<std::optional<bool>, Done> OnRequestAppleSignIn;
    engine::Event<std::function<void(bool)>> OnFacebookSignInCompleted;
    engine::Event<std::function<void(bool)>> OnAppleSignInCompleted;
    engine::Event<> OnRequestShowLoader;
    engine::Event<> OnRequestHideLoader;
    // Set by the host; pages ask it for their sign-in requests.
    std::function<std::optional<std::string>()> getAccessToken;

    // ---- Set up by the composition root ----
    ViewElementsAsset elementsAsset;
    FacebookLogin* facebook = nullptr;
    std::string usersApiUrl;
    BundleLoader bundleLoader;

    const std::vector<DynamicViewController*>& ViewStack() const { return _viewStack; }
    std::optional<bool> currentlyRegistered() const { return _currentlyRegistered; }
    std::optional<bool> currentlyValidated() const { return _currentlyValidated; }
    bool assetBundleLoaded() const { return _bundleLoaded; }
    bool bundleLoading() const { return static_cast<bool>(_bundleLoad); }

protected:
    void OnDestroy() override;

private:
    struct BundleLoad {
        bool done = false;
        bool loaded = false;
    };
    engine::Routine WaitForBundle();
    engine::Routine DisplayRoutine(DynamicViewType type, std::string source, std::string customViewName);
    engine::Routine OnboardingRoutine(bool isAlreadySubscribed, bool enabledScroll);
    // Builds the screen when its page can be shown (it is read whole and gives the user something
    // to act on), else logs why, sets a cached package aside, and returns null.
    DynamicViewController* Show(DynamicViewType type, const std::string& source,
                                const std::string& customViewName);
    engine::Routine EndTrialOnceShown(engine::WeakRef<DynamicViewController> screen);
    void StartDisplay(DynamicViewType type, const std::string& source);
    void SendDisplayEvent(DynamicViewType type, const std::string& source, const std::string& name);
    bool TopIs(DynamicViewType type) const;
    // Passes the answer on, the user registered when it succeeded.
    Done RegisteredOnSuccess(Done callback);

    std::vector<DynamicViewController*> _viewStack;
    std::optional<bool> _currentlyRegistered, _currentlyValidated;
    bool _isSubscriptionOnboardingRegistered = false;
    bool _shouldDisplayLastSlide = true;
    bool _bundleLoaded = false;
    std::shared_ptr<BundleLoad> _bundleLoad;
    std::unique_ptr<Orvix::Platform::Os::NativeAlertDialog> _alert;
};

// The bundle of the app's read-only assets ("DynamicViewAssetBundles/dynamicviewbundle"), a
// folder of named pictures and clips. False when it is missing, logged.
bool LoadAssetBundle();

// The social SDK's sign-in as pages use it.
std::unique_ptr<FacebookLogin> SocialSdkFacebookLogin();

}  // namespace Orvix::Kit::DynamicView
