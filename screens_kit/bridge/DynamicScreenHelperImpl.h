#pragma once
// The app's side of the screens kit: it starts the kit during the launch, answers every host
// hook of its display service (events through the event kit, sign-in and mail status through
// the account, the loading screen), runs the onboarding with the app's own onboarding inside its
// "custom_onboarding" element, opens custom screens by name and tells whether a flow of kit
// screens is on screen. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Liveness.h"
#include "foundation/eventkit/EventSender.h"
#include "screens_kit/bridge/AccountManager.h"
#include "screens_kit/bridge/DynamicScreenHelper.h"
#include "screens_kit/display/DynamicViewDisplay.h"

namespace StompwellScripts::DynamicScreens {

class DynamicScreenHelperImpl final : public DynamicScreenHelper {
public:
    static constexpr const char* OnboardingScreenName = "on_boarding_internal";
    static constexpr const char* PopupScreenName = "pop_up_internal";
    static constexpr const char* AppGalleryScreenName = "app_gallery_internal";
    static constexpr const char* MyApps = "MyApps";
    static constexpr const char* MyAppsRegistered = "MyAppsRegistered";
    static constexpr const char* CustomOnboardingId = "custom_onboarding";

    // Adds the "dynamic_screens" column to every event built once the kit has started.
    class DynamicViewEventInterceptor final : public Orvix::Kit::EventKit::EventInterceptor {
    public:
        explicit DynamicViewEventInterceptor(const Orvix::Kit::DynamicView::DynamicViewSceneManager* kit)
            : _kit(kit) {}
        void Intercept(Orvix::Kit::EventKit::Event::Builder& builder) override;

    private:
        const Orvix::Kit::DynamicView::DynamicViewSceneManager* _kit;
        // The column is made from the kit's three ids, so it is asked for again only when one
        // of them changed; every event in between shares the text.
        std::string _patchID, _abtestID, _variationID;
        Orvix::Kit::EventKit::SharedText _column;
    };

    // All three must be given and outlive the helper.
    DynamicScreenHelperImpl(Orvix::Kit::DynamicView::DynamicViewService* dynamicViewSceneManager,
                            IAccountManager* accountManager, Orvix::Kit::EventKit::EventSender* eventSender);
    ~DynamicScreenHelperImpl() override;
    DynamicScreenHelperImpl(const DynamicScreenHelperImpl&) = delete;
    DynamicScreenHelperImpl& operator=(const DynamicScreenHelperImpl&) = delete;

    bool IsReady() const override { return _isReady; }
    bool IsFlowStarted() const override { return !_screenNames.empty(); }
    void Initialize(const std::string& gcpId, const std::string& appId, const std::string& appToken,
                    std::function<void()> completion) override;
    void SetOnboardingManager(Onboarding::IOnboardingManager* onboardingManager) override;
    void DisplayOnBoarding(std::function<void()> completion) override;
    bool ShouldDisplayOnBoarding() const override;
    bool OnboardingContainsCustomView(const std::string& customViewId) const override;
    void DisplayMyAppGallery(const std::string& source, std::function<void()> completion) override;
    void DisplayCustomScreen(const std::string& screenName, const std::string& source) override;
    bool CustomViewExists(const std::string& screenName) const override;
    // Null is a programming error.
    void SetCustomLoaderDisplayAction(std::function<void(bool)> displayLoaderAction) override;
    bool IsUserRegistered() const;

    const std::vector<std::string>& screenNames() const { return _screenNames; }

private:
    void ScreenDisplayed(const std::string& name);
    void ScreenFinished(const std::string& name);
    void DisplayLoader(bool show);
    // An account answer that hides the loading screen, then goes to the page.
    IAccountManager::Callback BehindLoader(Orvix::Kit::DynamicView::PageHost::Done done);
    void OnCustomViewCreated(Orvix::Kit::DynamicView::ICustomView* view);
    void OnCustomViewDisplayed(Orvix::Kit::DynamicView::ICustomView* view);

    Orvix::Kit::DynamicView::DynamicViewService* _dynamicViewSceneManager;
    engine::WeakRef<Orvix::Kit::DynamicView::DynamicViewService> _kitAlive;
    IAccountManager* _accountManager;
    Orvix::Kit::EventKit::EventSender* _eventSender;
    Onboarding::IOnboardingManager* _onboardingManager = nullptr;
    std::function<void(bool)> _displayLoaderAction;
    bool _isReady = false;
    std::vector<std::string> _screenNames;
    bool _isCustomOnboarding = false;
    std::function<void()> _onBoardingCompletion;
    std::function<void()> _myAppGalleryCompletion;
    std::unique_ptr<DynamicViewEventInterceptor> _interceptor;
    std::vector<std::function<void()>> _unsubscribe;
    // Account answers may come after the helper is gone.
    engine::Liveness _liveness;
};

}  // namespace StompwellScripts::DynamicScreens
