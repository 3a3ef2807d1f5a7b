/*
 * Connects the screens kit's display service to the app: the constructor subscribes to the kit's
 * events, and the destructor undoes this if the kit still exists. Display calls go out to the kit,
 * and its displayed and finished events come back to maintain the list of open screens, hide the
 * loader and run the stored completions. Sign-in requests from pages go to the account manager and
 * return through a wrapper that hides the loader first. The loader action must be set before a
 * screen is shown or a login starts, since both use it.
 */
#include "screens_kit/bridge/DynamicScreenHelperImpl.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::DynamicScreens {

namespace {
const engine::Logger kLog("DynamicScreenHelper");
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::DynamicView::DynamicViewType;
using Orvix::Kit::DynamicView::ICustomView;
using Orvix::Kit::DynamicView::PageHost;
using Orvix::Kit::DynamicView::GlobalOffer::AuthType;

// Subscribes the handler and returns the function that removes it. That function keeps a reference
// to the event, so it must not run after the event's owner is destroyed.
template <class Event, class Handler>
std::function<void()> Hook(Event& event, Handler handler) {
    const auto id = event.Subscribe(std::move(handler));
    return [&event, id] { event.Unsubscribe(id); };
}
}  // namespace

void DynamicScreenHelperImpl::DynamicViewEventInterceptor::Intercept(
    Orvix::Kit::EventKit::Event::Builder& builder) {
    static constexpr Orvix::Kit::EventKit::SharedText::Literal kColumn{
        Orvix::Kit::DynamicView::DynamicViewSceneManager::DynamicScreenColumnName};
    // An empty column forces the first build. After that, a change in any one of the three ids
    // rebuilds it, and the ids are stored along with the text so that the next event compares
    // against what the column was made from.
    if (_column.empty() || _kit->patchID() != _patchID || _kit->abtestID() != _abtestID ||
        _kit->variationID() != _variationID) {
        _patchID = _kit->patchID();
        _abtestID = _kit->abtestID();
        _variationID = _kit->variationID();
        _column = _kit->BuildEventColumn();
    }
    builder.Put(kColumn, _column);
}

DynamicScreenHelperImpl::DynamicScreenHelperImpl(
    Orvix::Kit::DynamicView::DynamicViewService* dynamicViewSceneManager, IAccountManager* accountManager,
    Orvix::Kit::EventKit::EventSender* eventSender)
    : _dynamicViewSceneManager(dynamicViewSceneManager),
      _kitAlive(dynamicViewSceneManager),
      _accountManager(accountManager),
      _eventSender(eventSender) {
    // The checks come before the first subscription, so a null argument leaves no handler behind
    // in the kit.
    Precondition::CheckNotNull(dynamicViewSceneManager);
    Precondition::CheckNotNull(accountManager);
    Precondition::CheckNotNull(eventSender);
    auto& kit = *_dynamicViewSceneManager;

    _unsubscribe.push_back(
        Hook(kit.OnDisplayingDynamicCustomView, [this](const std::string& name) { ScreenDisplayed(name); }));
    _unsubscribe.push_back(Hook(kit.OnCustomDynamicViewFinished, [this](const std::string& name) {
        // Either gallery page ends the gallery, whichever was opened. The exchange empties the
        // slot before the call, so the completion runs once and may itself open the gallery with a
        // new completion. It runs before ScreenFinished, so IsFlowStarted still counts this page
        // at that point.
        if (name == MyApps || name == MyAppsRegistered)
            if (auto completion = std::exchange(_myAppGalleryCompletion, nullptr)) completion();
        ScreenFinished(name);
    }));
    _unsubscribe.push_back(
        Hook(kit.OnCustomViewInstantiated, [this](ICustomView* view) { OnCustomViewCreated(view); }));
    _unsubscribe.push_back(Hook(kit.OnCustomViewWillBeDisplayed, [](ICustomView*) {}));
    _unsubscribe.push_back(
        Hook(kit.OnCustomViewDisplayed, [this](ICustomView* view) { OnCustomViewDisplayed(view); }));
    _unsubscribe.push_back(Hook(kit.OnCustomViewHide, [](ICustomView*) {}));
    // Tells the app's onboarding only if its element was created on the page; the handler for the
    // same event further down closes the screen and runs the completion.
    _unsubscribe.push_back(Hook(kit.OnOnboardingFinished, [this] {
        if (_isCustomOnboarding && _onboardingManager) _onboardingManager->OnOnboardingFinished();
    }));
    _unsubscribe.push_back(
        Hook(kit.OnDisplayingOnboarding, [this] { ScreenDisplayed(OnboardingScreenName); }));
    _unsubscribe.push_back(Hook(kit.OnOnboardingFinished, [this] {
        // The screen leaves the list first, so if it was the last one, FlowChanged(false) has been
        // raised before the completion continues the app.
        ScreenFinished(OnboardingScreenName);
        if (auto completion = std::exchange(_onBoardingCompletion, nullptr)) completion();
    }));
    _unsubscribe.push_back(Hook(kit.OnDisplayingPopup, [this] { ScreenDisplayed(PopupScreenName); }));
    _unsubscribe.push_back(Hook(kit.OnPopupFinished, [this] { ScreenFinished(PopupScreenName); }));
    _unsubscribe.push_back(
        Hook(kit.OnDisplayingAppGallery, [this] { ScreenDisplayed(AppGalleryScreenName); }));
    _unsubscribe.push_back(Hook(kit.OnAppGalleryFinished, [this] { ScreenFinished(AppGalleryScreenName); }));
    _unsubscribe.push_back(Hook(
        kit.OnRequestSendEvent,
        [this](const std::string& type, const std::string& value) { _eventSender->SendEvent(type, value); }));
    _unsubscribe.push_back(
        Hook(kit.OnLogin, [this](const std::string& email, const std::string& password, PageHost::Done done) {
            // The loader goes up before the request starts, because the answer, which takes it
            // down, might come at once.
            DisplayLoader(true);
            _accountManager->SignInEmailUser(email, password, BehindLoader(std::move(done)));
        }));
    _unsubscribe.push_back(Hook(kit.OnRegister, [this](const std::string& email, const std::string& password,
                                                       std::optional<bool> consent, PageHost::Done done) {
        DisplayLoader(true);
        _accountManager->SignUpEmailUser(email, password, consent, BehindLoader(std::move(done)));
    }));
    _unsubscribe.push_back(Hook(kit.OnRequestMailStatus, [this](std::function<void(bool, bool)> done) {
        _accountManager->GetMyCredentialAccountState(
            [done](bool success, const std::string& email, bool needToConfirm, const std::string&) {
                // Registered: the account has an e-mail; validated: that e-mail is confirmed.
                const bool registered = success && !email.empty();
                // An address still to be confirmed gives (true, false), a confirmed one (true,
                // true). A failed request or an empty address gives (false, false), so validated
                // is never true without registered.
                if (done) done(registered, registered && !needToConfirm);
            });
    }));
    // This is a single slot and not an event, so it has no entry in the unsubscribe list and the
    // destructor clears it separately.
    kit.getAccessToken = [this] { return _accountManager->GetAccessToken(); };
    _unsubscribe.push_back(
        Hook(kit.OnRequestAppleSignIn, [this](std::optional<bool> consent, PageHost::Done done) {
            _accountManager->SignInAppleUser(consent, std::move(done));
        }));
    // Nothing remains to be done on the app's side after these sign-ins, so the kit is told at
    // once to go on.
    _unsubscribe.push_back(Hook(kit.OnFacebookSignInCompleted, [](std::function<void(bool)> done) {
        if (done) done(true);
    }));
    _unsubscribe.push_back(Hook(kit.OnAppleSignInCompleted, [](std::function<void(bool)> done) {
        if (done) done(true);
    }));
    _unsubscribe.push_back(Hook(kit.OnRequestShowLoader, [this] { DisplayLoader(true); }));
    _unsubscribe.push_back(Hook(kit.OnRequestHideLoader, [this] { DisplayLoader(false); }));
}

DynamicScreenHelperImpl::~DynamicScreenHelperImpl() {
    // The kit is a scene component: it may already be gone.
    if (_kitAlive) {
        // The handlers capture this helper and have to go before it does. With the kit gone they
        // are skipped, as each would touch an event that no longer exists.
        for (auto& unsubscribe : _unsubscribe) unsubscribe();
        _dynamicViewSceneManager->getAccessToken = nullptr;
    }
}

void DynamicScreenHelperImpl::Initialize(const std::string& gcpId, const std::string& appId,
                                         const std::string& appToken, std::function<void()> completion) {
    engine::LivenessObserver liveness = _liveness.Observe();
    _dynamicViewSceneManager->InitDynamicView(
        gcpId, appId, appToken, _eventSender->InstallationId(),
        [this, liveness, completion = std::move(completion)] {
            // The kit may finish its start-up after the helper is destroyed; no member may be
            // touched then, and the caller's completion is dropped too.
            if (!liveness.alive()) return;
            _isReady = true;
            // Added once, even if Initialize completes again, and before the completion runs, so
            // events sent from there already carry the column.
            if (!_interceptor) {
                _interceptor = std::make_unique<DynamicViewEventInterceptor>(_dynamicViewSceneManager);
                _eventSender->AddInterceptor(_interceptor.get());
            }
            if (completion) completion();
        });
}

void DynamicScreenHelperImpl::SetOnboardingManager(Onboarding::IOnboardingManager* onboardingManager) {
    _onboardingManager = onboardingManager;
}

void DynamicScreenHelperImpl::DisplayOnBoarding(std::function<void()> completion) {
    // Stored before the page opens, so that the finished handler finds it however soon it runs.
    _onBoardingCompletion = std::move(completion);
    // A page with a host-filled element is driven by that element, not by swipes.
    const bool enabledScroll = !_dynamicViewSceneManager->PageContainsCustomView(
        DynamicViewType::SubscriptionOnboarding, std::nullopt);
    _dynamicViewSceneManager->DisplayOnboarding(true, enabledScroll);
}

bool DynamicScreenHelperImpl::ShouldDisplayOnBoarding() const {
    return _dynamicViewSceneManager->ShouldDisplayOnboarding();
}

bool DynamicScreenHelperImpl::OnboardingContainsCustomView(const std::string& /*customViewId*/) const {
    // The onboarding shown is the subscribed one: that is the page tested.
    return _dynamicViewSceneManager->PageContainsCustomView(DynamicViewType::SubscriptionOnboarding,
                                                            std::nullopt);
}

void DynamicScreenHelperImpl::DisplayMyAppGallery(const std::string& source,
                                                  std::function<void()> completion) {
    // Covers the time until the page appears; ScreenDisplayed takes the loader down. The page
    // depends on the account at this moment: Registered opens MyAppsRegistered, while Anonymous
    // and None both open MyApps.
    DisplayLoader(true);
    _myAppGalleryCompletion = std::move(completion);
    _dynamicViewSceneManager->DisplayView(DynamicViewType::Custom, source,
                                          IsUserRegistered() ? MyAppsRegistered : MyApps);
}

void DynamicScreenHelperImpl::DisplayCustomScreen(const std::string& screenName, const std::string& source) {
    _dynamicViewSceneManager->DisplayView(DynamicViewType::Custom, source, screenName);
}

bool DynamicScreenHelperImpl::CustomViewExists(const std::string& screenName) const {
    return _dynamicViewSceneManager->CustomViewExists(screenName);
}

void DynamicScreenHelperImpl::SetCustomLoaderDisplayAction(std::function<void(bool)> displayLoaderAction) {
    // Checked before the assignment, so a null action does not replace one that was set earlier.
    Precondition::CheckNotNull(displayLoaderAction);
    _displayLoaderAction = std::move(displayLoaderAction);
}

bool DynamicScreenHelperImpl::IsUserRegistered() const {
    return _accountManager->GetUserInfos().authType == AuthType::Registered;
}

IAccountManager::Callback DynamicScreenHelperImpl::BehindLoader(PageHost::Done done) {
    engine::LivenessObserver liveness = _liveness.Observe();
    // The loader is hidden before the page gets its answer, so whatever the page shows next is not
    // covered. Once the helper is gone, neither step runs.
    return [this, liveness, done = std::move(done)](bool success, const std::string& error) {
        if (!liveness.alive()) return;
        DisplayLoader(false);
        if (done) done(success, error);
    };
}

void DynamicScreenHelperImpl::DisplayLoader(bool show) {
    // Showing or hiding before the app has set the action is a programming error and fails here
    // instead of being ignored.
    Precondition::CheckNotNull(_displayLoaderAction);
    _displayLoaderAction(show);
}

void DynamicScreenHelperImpl::ScreenDisplayed(const std::string& name) {
    DisplayLoader(false);
    // With a popup over the onboarding the list grows from one to two, and only the first entry
    // raises FlowChanged(true). A name shown twice is listed twice, so it also needs two finishes.
    _screenNames.push_back(name);
    if (_screenNames.size() == 1) FlowChanged.Raise(true);
}

void DynamicScreenHelperImpl::ScreenFinished(const std::string& name) {
    auto it = std::find(_screenNames.begin(), _screenNames.end(), name);
    // A finish for a name not in the list is ignored; otherwise an empty list would raise
    // FlowChanged(false) without a flow having started.
    if (it == _screenNames.end()) return;
    _screenNames.erase(it);
    if (_screenNames.empty()) FlowChanged.Raise(false);
}

void DynamicScreenHelperImpl::OnCustomViewCreated(ICustomView* view) {
    if (view->GetId() != CustomOnboardingId) return;
    // Set even if the app gave no onboarding, which is why the finished handler tests the manager
    // as well.
    _isCustomOnboarding = true;
    if (!_onboardingManager) {
        kLog.Error(
            "the onboarding page holds the app's onboarding, but the app gave none: its slide is passed");
        return;
    }
    // Gives the app's onboarding its element on creation; ShowFirstSlide follows when the element
    // is displayed.
    _onboardingManager->Initialize(*view);
}

void DynamicScreenHelperImpl::OnCustomViewDisplayed(ICustomView* view) {
    if (view->GetId() != CustomOnboardingId) return;
    if (_onboardingManager) {
        _onboardingManager->ShowFirstSlide();
        return;
    }
    // Nothing fills the element: the page moves on, once the slide has settled.
    engine::WeakRef<engine::Object> element(dynamic_cast<engine::Object*>(view));
    // Posted so that the page does not move on from inside its own displayed event. The element
    // may be destroyed before the task runs, so the raw view is used only while the weak reference
    // holds. A view that is not an engine object leaves that reference empty, and the task does
    // nothing.
    engine::Engine::Current().mainThread().Post([element, view] {
        if (element) view->GoToNextView();
    });
}

}  // namespace StompwellScripts::DynamicScreens
