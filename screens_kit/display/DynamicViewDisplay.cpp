/*
 * Shows the pages of a loaded package as a stack of screens and reports their opening and closing
 * to the host app through events. A display request starts a routine that waits for the asset
 * bundle, after which Show reads the page, has SceneCreator build a screen for it and pushes that
 * screen on _viewStack, whose last entry is the top. Most requests first make sure the mail status
 * is known, because a page is checked against the account's state. Pages reach back through the
 * service as their host, to close screens, sign in or send events. Answers can arrive after the
 * service is gone, so callbacks that use it hold it weakly.
 */
#include "screens_kit/display/DynamicViewDisplay.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "platform/guid/Guid.h"
#include "platform/os/NativeAlertDialog.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::DynamicView {

namespace {

const engine::Logger kLog("DynamicView");
using json = nlohmann::ordered_json;
using engine::io::PlayerPrefs;

constexpr const char* kAppLaunch = "app_launch";
constexpr const char* kReturnToApp = "RETURN_TO_APP";

// An enum value outside the kinds is named by its number.
std::string KindText(DynamicViewType type) {
    // The range test comes first so that DynamicViewTypeName is only asked about values from 0 to
    // Custom. UnloadScene uses this text in its exception for an unknown kind.
    const int value = static_cast<int>(type);
    return value >= 0 && value <= static_cast<int>(DynamicViewType::Custom) ? DynamicViewTypeName(type)
                                                                            : std::to_string(value);
}

// Turns event fields into JSON text, keeping the order in which they were given: source "home" and
// current "Store" become {"source":"home","current":"Store"}. An empty list gives an empty string,
// not "{}". A repeated key keeps its first place and takes the last value.
std::string Body(const std::vector<std::pair<std::string, std::string>>& body) {
    if (body.empty()) return "";
    json object = json::object();
    for (const auto& [key, value] : body) object[key] = value;
    return object.dump();
}

class SocialFacebook final : public FacebookLogin {
public:
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(Result)> done) override {
        // The SDK answers on its own thread; the page that asked lives on the main one.
        engine::MainThreadQueue& mainThread = engine::Engine::Current().mainThread();
        // The queue is looked up before this call, so the SDK's thread only has to post to it and
        // never asks for the current engine itself.
        platform::sdk::SocialSdk::Shared().LogInWithReadPermissions(
            permissions,
            [&mainThread, done = std::move(done)](const platform::sdk::SocialLoginResult& result) {
                if (!done) return;
                // Cancellation is tested first, so a cancelled login that also carries an error
                // text still counts as cancelled. Only an answer with neither counts as logged in.
                const Result answer = result.cancelled        ? Result::Cancelled
                                      : !result.error.empty() ? Result::Failed
                                                              : Result::LoggedIn;
                mainThread.Post([done, answer] { done(answer); });
            });
    }
    std::optional<std::string> CurrentAccessToken() const override {
        // The SDK's empty string means there is no token, and callers get that as nullopt instead
        // of a blank token.
        std::string token = platform::sdk::SocialSdk::Shared().CurrentAccessToken();
        if (token.empty()) return std::nullopt;
        return token;
    }
};

}  // namespace

// A custom view goes by its own name in events and logs, while the other kinds use the fixed name
// of their type and ignore customViewName.
std::string ViewName(DynamicViewType type, const std::string& customViewName) {
    return type == DynamicViewType::Custom ? customViewName : DynamicViewTypeName(type);
}

bool LoadAssetBundle() {
    // The folder is looked for under each of the app's asset roots.
    return AssetsHelper::LoadBundle();
}

std::unique_ptr<FacebookLogin> SocialSdkFacebookLogin() {
    return std::make_unique<SocialFacebook>();
}

// ---- DynamicViewController -----------------------------------------------------------------

void DynamicViewController::Setup(DynamicViewType type, int cameraDepth,
                                  const ViewElementsAsset& dynamicViewElements,
                                  const std::string& customViewName, const std::string& source) {
    // _viewManager must already be assigned when this runs, since the values are copied into it
    // without a check. The canvas and its scaler are optional, and their steps are skipped when
    // absent.
    _viewType = type;
    _cameraDepth = cameraDepth;
    _customViewName = customViewName;
    _source = source;
    if (auto* canvas = gameObject().GetComponent<engine::ui::Canvas>()) {
        canvas->SetOverrideSorting(true);
        // The depth comes from the stack size when the screen is made: the first screen gets
        // kLayerBase + 100, one opened over it kLayerBase + 101, so the newer one sorts higher.
        canvas->SetSortingOrder(kLayerBase + cameraDepth);
    }
    _viewManager->viewElements = dynamicViewElements;
    _viewManager->source = source;
    _viewManager->type = type;
    _viewManager->customViewName = customViewName;
    if (_canvasScaler) {
        // The reference size is sorted into its smaller and larger side first, so the result does
        // not depend on how it was authored. A reference of 1920 by 1080 becomes 1080 by 1920 in
        // portrait and stays as it is in landscape.
        const engine::ui::Vector2 reference = _canvasScaler->referenceResolution();
        const float small = std::min(reference.x, reference.y), large = std::max(reference.x, reference.y);
        const bool portrait = engine::ui::Screen::width() < engine::ui::Screen::height();
        _canvasScaler->SetReferenceResolution(portrait ? engine::ui::Vector2{small, large}
                                                       : engine::ui::Vector2{large, small});
        _canvasScaler->matchWidthOrHeight = portrait ? 0.0f : 1.0f;
    }
}

// Builds the page and wires it up before returning, but does not touch the stack: Show pushes the
// returned controller. The controller lives on the page's own root object, so destroying that
// object in UnloadScene removes both.
DynamicViewController* SceneCreator::CreateDynamicViewScene(DynamicViewService& service, DynamicViewType type,
                                                            int depth, const ViewElementsAsset& elementsAsset,
                                                            const std::string& customViewName,
                                                            const std::string& source) {
    DynamicViewManager* page = CreatePage();
    engine::GameObject& root = page->gameObject();
    // A fresh GUID keeps root names distinct even when two screens of the same kind are open.
    root.SetName(platform::guid::NewGuidV4());
    auto* controller = root.AddComponent<DynamicViewController>();
    // Both fields have to be set before Setup, which writes through the first and reads the
    // second.
    controller->_viewManager = page;
    controller->_canvasScaler = root.GetComponent<engine::ui::CanvasScaler>();
    // The page talks to the service through this plain pointer, so the service has to outlive the
    // screens it creates.
    page->host = &service;
    page->facebook = service.facebook;
    page->usersApiUrl = service.usersApiUrl;
    controller->Setup(type, depth, elementsAsset, customViewName, source);
    // Screens outlive the scene that asked for them, as the service does.
    engine::Engine::Current().scenes().DontDestroyOnLoad(root);
    return controller;
}

// ---- DynamicViewService ----------------------------------------------------------------------

DynamicViewService::DynamicViewService(DynamicScreenInternalConfig config, SupplyDevice device)
    : DynamicViewSceneManager(std::move(config), std::move(device)) {
    elementsAsset.useAndroidVideos = PrivateConfig().UseAndroidVideos;
    // WaitForBundle relies only on done being called with the result, at once or on a later frame,
    // so another loader can be put in its place.
    bundleLoader = [this](std::function<void(bool)> done) {
        // The bundle is read on the next frame, so the display waits on it as on any load.
        auto load = [](std::function<void(bool)> finished) -> engine::Routine {
            co_await engine::WaitForNextFrame{};
            finished(LoadAssetBundle());
        };
        // The lambda is a local that is gone by the time the routine resumes. That is why done is
        // passed as a parameter, which the coroutine keeps, and not captured.
        StartRoutine(load(std::move(done)));
    };
}

DynamicViewService::~DynamicViewService() = default;

DynamicViewService* DynamicViewService::Instance() {
    // Gives null when there is no instance and also when the registered one is a scene manager of
    // another class.
    return dynamic_cast<DynamicViewService*>(DynamicViewSceneManager::Instance());
}

void DynamicViewService::OnDestroy() {
    DynamicViewSceneManager::OnDestroy();
    if (_alert) _alert->Dismiss();
}

bool DynamicViewService::ShouldDisplayOnboarding() const {
    // A missing key reads as 0, so a new installation is offered the onboarding. UnloadScene
    // writes 1 when an onboarding screen closes.
    return PlayerPrefs::GetInt(HasDisplayedOnboardingKey, 0) == 0;
}

AccountStates DynamicViewService::accountStates() const {
    // A status that has not been answered yet counts as false here, whereas
    // CheckConditionsPresence tells unknown and false apart.
    return {_currentlyRegistered.value_or(false), _currentlyValidated.value_or(false), true};
}

bool DynamicViewService::TopIs(DynamicViewType type) const {
    return !_viewStack.empty() && _viewStack.back()->ViewType() == type;
}

bool DynamicViewService::ContainsViewType(DynamicViewType viewType) const {
    return std::any_of(_viewStack.begin(), _viewStack.end(),
                       [viewType](const DynamicViewController* c) { return c->ViewType() == viewType; });
}

// Runs the callback once both account flags are known, whatever their values: a user who is not
// registered still gets the screen. Known flags make the call immediate, otherwise the host is
// asked and the callback runs inside its answer.
void DynamicViewService::CheckConditionsPresence(std::function<void()> callback) {
    if (_currentlyRegistered && _currentlyValidated) {
        callback();
        return;
    }
    if (OnRequestMailStatus.Empty()) {
        kLog.Error("no host answers the mail status: the screen is not shown");
        return;
    }
    // The member function stores both flags before it calls back, so the display that follows
    // already sees them through accountStates.
    onRequestMailStatus([callback = std::move(callback)](bool, bool) { callback(); });
}

void DynamicViewService::DisplayOnboarding(bool isAlreadySubscribed, bool enabledScroll) {
    engine::WeakRef<DynamicViewService> self(this);
    // The strong check inside matters because the host may answer after the service was destroyed.
    CheckConditionsPresence([self, isAlreadySubscribed, enabledScroll] {
        if (!self) return;
        if (self->ShouldDisplayOnboarding())
            self->StartRoutine(self->OnboardingRoutine(isAlreadySubscribed, enabledScroll));
        else
            self->OnOnboardingFinished.Raise();
    });
}

void DynamicViewService::StartDisplay(DynamicViewType type, const std::string& source) {
    engine::WeakRef<DynamicViewService> self(this);
    CheckConditionsPresence([self, type, source] {
        if (self) self->StartRoutine(self->DisplayRoutine(type, source, ""));
    });
}

void DynamicViewService::DisplayStore(const std::string& source) {
    // The event is sent before the store is requested, while the popup is still the top screen.
    // Once the store is pushed, TopIs would no longer find it.
    if (TopIs(DynamicViewType::Popup)) SendEvent("popup_store_user_action", {{"action", "open_store"}});
    StartDisplay(DynamicViewType::Store, source);
}
void DynamicViewService::DisplaySplash(const std::string& source) {
    StartDisplay(DynamicViewType::Splash, source);
}
void DynamicViewService::DisplayPopup(const std::string& source) {
    StartDisplay(DynamicViewType::Popup, source);
}
void DynamicViewService::DisplayAppGallery(const std::string& source) {
    StartDisplay(DynamicViewType::AppGallery, source);
}

void DynamicViewService::DisplayCustomView(const std::string& viewName, const std::string& source) {
    // The name is checked before any routine starts, so an unknown view costs no bundle load. This
    // path does not wait for the mail status, so flags still unknown are read as false when the
    // page is checked.
    if (!CustomViewExists(viewName)) {
        kLog.Error("Unknown custom view " + viewName);
        return;
    }
    StartRoutine(DisplayRoutine(DynamicViewType::Custom, source, viewName));
}

// Switches from the current top to another view and reports the change as a pair of events. With
// the store on top and "offer" requested, view_dismiss carries the store as current and "offer" as
// next, then view_display carries "offer" as current. The old top is only told to hide: it stays
// in the stack and is shown again when the new one closes.
void DynamicViewService::DisplayView(DynamicViewType type, const std::string& source,
                                     const std::string& viewName) {
    engine::WeakRef<DynamicViewService> self(this);
    CheckConditionsPresence([self, type, source, viewName] {
        if (!self) return;
        const std::string next = ViewName(type, viewName);
        if (!self->_viewStack.empty()) {
            DynamicViewController* top = self->_viewStack.back();
            self->SendEvent("view_dismiss", {{"source", source}, {"current", top->Name()}, {"next", next}});
            // A page that has not started yet has no slide to hide.
            if (top->ViewManager()->built()) top->ViewManager()->OnViewWillHide();
        }
        self->SendEvent("view_display", {{"source", source}, {"current", next}});
        if (self->TopIs(DynamicViewType::Popup) && type == DynamicViewType::Store)
            self->SendEvent("popup_store_user_action", {{"action", "open_store"}});
        switch (type) {
            case DynamicViewType::Onboarding:
            case DynamicViewType::SubscriptionOnboarding:
                // This starts the onboarding without asking ShouldDisplayOnboarding, so an
                // explicit request shows it even after it was seen. Scrolling is left enabled.
                self->StartRoutine(
                    self->OnboardingRoutine(type == DynamicViewType::SubscriptionOnboarding, true));
                break;
            case DynamicViewType::Store:
            case DynamicViewType::Splash:
            case DynamicViewType::Popup:
            case DynamicViewType::AppGallery:
                self->StartRoutine(self->DisplayRoutine(type, source, ""));
                break;
            case DynamicViewType::Custom:
                if (!self->CustomViewExists(viewName)) {
                    kLog.Error("Unknown custom view " + viewName);
                    return;
                }
                self->StartRoutine(self->DisplayRoutine(type, source, viewName));
                break;
            default:
                break;
        }
    });
}

// Loads the bundle once for all routines that need it. Those that arrive during a load share the
// same BundleLoad and wait for its end. A failed load leaves _bundleLoaded false and clears the
// shared state, so the next display tries again, while the current ones go on to Show.
engine::Routine DynamicViewService::WaitForBundle() {
    if (_bundleLoaded) co_return;
    std::shared_ptr<BundleLoad> load = _bundleLoad;
    if (!load) {
        // The state is stored before the loader is called, so even a loader that answers at once
        // finds it.
        load = _bundleLoad = std::make_shared<BundleLoad>();
        std::weak_ptr<BundleLoad> weak = load;
        // The loader holds the state weakly, so an answer that comes when neither the service nor
        // a waiting routine keeps it is ignored.
        bundleLoader([weak](bool loaded) {
            if (auto state = weak.lock()) {
                state->loaded = loaded;
                state->done = true;
            }
        });
    }
    auto ended = [load] { return load->done; };
    co_await engine::WaitUntil(ended);
    // Only the first waiter to resume records the result. For the others _bundleLoad is already
    // empty or belongs to a newer load, which they must not overwrite or reset.
    if (_bundleLoad == load) {
        _bundleLoaded = load->loaded;
        _bundleLoad.reset();
    }
}

// Returns the new screen, or null when nothing was pushed, and callers send their display event
// only in the first case. A page is refused if it cannot be read or if it offers this account
// nothing to act on.
DynamicViewController* DynamicViewService::Show(DynamicViewType type, const std::string& source,
                                                const std::string& customViewName) {
    const auto text = GetPageDescription(
        type, type == DynamicViewType::Custom ? std::optional<std::string>(customViewName) : std::nullopt);
    const std::string name = ViewName(type, customViewName);
    // This exit comes before the trial begins, so there is no trial to end.
    if (!text) {
        kLog.Error("the package has no page for " + name + ": nothing is shown");
        return nullptr;
    }
    // From here each way out has to end the trial: the refusal below does it directly, and a built
    // screen leaves it to EndTrialOnceShown.
    BeginPageTrial();
    std::string error;
    const bool landscape = engine::ui::Screen::width() > engine::ui::Screen::height();
    const auto page = PageReader::Read(*text, landscape, error);
    // The check uses _isSubscriptionOnboardingRegistered, so OnboardingRoutine has to store that
    // answer before it calls Show.
    if (page && !OffersAction(*page, accountStates(), _isSubscriptionOnboardingRegistered))
        error = "it gives nothing to act on";
    if (!page || !error.empty()) {
        kLog.Error("the page of " + name + " is refused, nothing is shown: " + error);
        EndPageTrial();
        // Only a cached package is set aside. When another one is in use, the refusal is just
        // logged.
        if (cachedPackageInUse()) SetCachedPackageAside("its page of " + name + " is refused");
        return nullptr;
    }
    DynamicViewController* screen = SceneCreator::CreateDynamicViewScene(
        *this, type, 100 + static_cast<int>(_viewStack.size()), elementsAsset, customViewName, source);
    _viewStack.push_back(screen);
    // The routine runs on the service, not on the screen, so the trial still ends if the screen is
    // closed early.
    StartRoutine(EndTrialOnceShown(engine::WeakRef<DynamicViewController>(screen)));
    return screen;
}

engine::Routine DynamicViewService::EndTrialOnceShown(engine::WeakRef<DynamicViewController> screen) {
    // Built, then drawn with its first animation steps: the package got past what kills a start.
    auto built = [screen] { return !screen || screen->ViewManager()->built(); };
    co_await engine::WaitUntil(built);
    // A screen that disappears stops the count, and the trial ends without waiting for the
    // remaining frames.
    for (int frame = 0; frame < kTrialFrames && screen; ++frame) co_await engine::WaitForNextFrame{};
    EndPageTrial();
}

// Raises the notification for the kind first and sends the analytics event after it. Both
// onboarding kinds share one notification and differ only in the event name.
void DynamicViewService::SendDisplayEvent(DynamicViewType type, const std::string& source,
                                          const std::string& name) {
    switch (type) {
        case DynamicViewType::Onboarding:
            OnDisplayingOnboarding.Raise();
            SendEvent("000_intro_carousel_display", "");
            break;
        case DynamicViewType::SubscriptionOnboarding:
            OnDisplayingOnboarding.Raise();
            SendEvent("000_intro_subscribed_carousel_display", "");
            break;
        case DynamicViewType::Store:
            OnDisplayingStore.Raise();
            SendEvent("store_display", {{"source", source}});
            break;
        case DynamicViewType::Splash:
            OnDisplayingSplash.Raise();
            SendEvent("splash_store_display", {{"source", source}});
            break;
        case DynamicViewType::Popup:
            OnDisplayingPopup.Raise();
            SendEvent("popup_store_display", {{"source", source}});
            break;
        case DynamicViewType::AppGallery:
            OnDisplayingAppGallery.Raise();
            SendEvent("app_gallery_display", {{"source", source}});
            break;
        case DynamicViewType::Custom:
            OnDisplayingDynamicCustomView.Raise(name);
            SendEvent("custom_view_display", {{"source", source}, {"view_name", name}});
            break;
        default:
            break;
    }
}

// The strings are taken by value because the routine is suspended while the bundle loads, and the
// caller's strings may be gone when it resumes.
engine::Routine DynamicViewService::DisplayRoutine(DynamicViewType type, std::string source,
                                                   std::string customViewName) {
    co_await WaitForBundle();
    if (!Show(type, source, customViewName)) co_return;
    SendDisplayEvent(type, source, ViewName(type, customViewName));
}

engine::Routine DynamicViewService::OnboardingRoutine(bool isAlreadySubscribed, bool enabledScroll) {
    co_await WaitForBundle();
    const DynamicViewType type =
        isAlreadySubscribed ? DynamicViewType::SubscriptionOnboarding : DynamicViewType::Onboarding;
    if (isAlreadySubscribed) {
        if (OnRequestMailStatus.Empty()) {
            kLog.Error("no host answers the mail status: the onboarding is not shown");
            co_return;
        }
        struct Answer {
            bool done = false;
            bool registered = false;
        };
        auto answer = std::make_shared<Answer>();
        // The answer lives in a shared object because the host may reply at once or many frames
        // later. Only the registered flag is kept, and it goes to its own field, leaving the two
        // flags used by accountStates unchanged.
        OnRequestMailStatus.Raise([answer](bool registered, bool) {
            answer->registered = registered;
            answer->done = true;
        });
        auto answered = [answer] { return answer->done; };
        co_await engine::WaitUntil(answered);
        _isSubscriptionOnboardingRegistered = answer->registered;
    }
    DynamicViewController* screen = Show(type, kAppLaunch, "");
    if (!screen) {
        // A screen that cannot be built would leave nothing to close: the onboarding ends here,
        // and is offered again on the next start.
        OnOnboardingFinished.Raise();
        co_return;
    }
    if (!enabledScroll) screen->ViewManager()->scrollView()->inhibitScroll = true;
    SendDisplayEvent(type, kAppLaunch, ViewName(type, ""));
}

void DynamicViewService::onExit() {
    UnloadLastScene();
}

void DynamicViewService::onExitStack() {
    UnloadAllScenes();
}

// Closes the top screen and wakes the one under it. The names are read and the event is sent while
// both are still in the stack. With a single screen, next is empty. With none, the index is -1 and
// UnloadScene throws.
void DynamicViewService::UnloadLastScene() {
    if (!_viewStack.empty()) {
        const std::string top = _viewStack.back()->Name();
        const std::string below =
            _viewStack.size() > 1 ? _viewStack[_viewStack.size() - 2]->Name() : std::string();
        SendEvent("view_dismiss", {{"source", top}, {"current", top}, {"next", below}});
    }
    UnloadScene(static_cast<int>(_viewStack.size()) - 1);
    // The stack is tested again because a screen was just removed and the finished handlers have
    // run in between.
    if (!_viewStack.empty()) _viewStack.back()->ViewManager()->OnViewWillShow();
}

// One view_dismiss covers the whole stack, but each screen still gets the closing event of its own
// kind. Screens are removed from the bottom up, and none of them is told that it will show again.
void DynamicViewService::UnloadAllScenes() {
    if (_viewStack.empty()) throw engine::InvalidOperationException("UnloadAllScenes with no screen shown");
    const std::string top = _viewStack.back()->Name();
    SendEvent("view_dismiss", {{"source", top}, {"current", top}, {"next", ""}});
    while (!_viewStack.empty()) UnloadScene(0);
}

void DynamicViewService::UnloadScene(int sceneIdx) {
    const int count = static_cast<int>(_viewStack.size());
    if (sceneIdx < 0 || sceneIdx >= count)
        throw engine::ArgumentOutOfRangeException(
            "Scene idx " + std::to_string(sceneIdx) + " is outside stack range " + std::to_string(count),
            "sceneIdx");
    // Everything needed afterwards is copied out first, since the screen must not be read once its
    // object is destroyed.
    DynamicViewController* screen = _viewStack[static_cast<std::size_t>(sceneIdx)];
    const DynamicViewType type = screen->ViewType();
    const std::string name = screen->customViewName();
    const std::string source = screen->source();
    // The screen leaves the stack before any handler runs, so a handler that opens or inspects
    // screens no longer finds it there.
    _viewStack.erase(_viewStack.begin() + sceneIdx);
    engine::GameObject::Destroy(&screen->gameObject());
    switch (type) {
        case DynamicViewType::Store:
            SendEvent("store_dismiss", {{"reason", kReturnToApp}, {"source", source}});
            OnStoreFinished.Raise();
            break;
        case DynamicViewType::Splash:
            SendEvent("splash_store_dismiss", {{"reason", kReturnToApp}});
            OnSplashFinished.Raise();
            break;
        case DynamicViewType::Popup:
            SendEvent("popup_store_dismiss", {{"reason", kReturnToApp}});
            OnPopupFinished.Raise();
            break;
        case DynamicViewType::AppGallery:
            SendEvent("app_gallery_dismiss", {{"reason", kReturnToApp}});
            OnAppGalleryFinished.Raise();
            break;
        case DynamicViewType::Custom:
            SendEvent("custom_view_dismiss", {{"reason", kReturnToApp}, {"value", ""}, {"view_name", name}});
            OnCustomDynamicViewFinished.Raise(name);
            break;
        case DynamicViewType::Onboarding:
        case DynamicViewType::SubscriptionOnboarding:
            // The flag is written on closing, not on display, so an app that ends in the middle of
            // the onboarding offers it again. It is saved before the handlers run, so they already
            // see the onboarding as done.
            PlayerPrefs::SetInt(HasDisplayedOnboardingKey, 1);
            PlayerPrefs::Save();
            OnOnboardingFinished.Raise();
            break;
        default:
            throw engine::ArgumentOutOfRangeException("Unknown DynamicViewType " + KindText(type), "type");
    }
}

// Wraps a page's callback so that a successful sign-in also marks the account as registered. A
// failure leaves the flag as it was, and the validated flag is never touched. The page gets its
// answer even if the service is gone.
PageHost::Done DynamicViewService::RegisteredOnSuccess(Done callback) {
    engine::WeakRef<DynamicViewService> self(this);
    return [self, callback = std::move(callback)](bool success, const std::string& message) {
        if (success && self) self->_currentlyRegistered = true;
        if (callback) callback(success, message);
    };
}

void DynamicViewService::onRegister(const std::string& username, const std::string& password,
                                    std::optional<bool> rgpd, Done callback) {
    if (!OnRegister.Empty())
        OnRegister.Raise(username, password, rgpd, RegisteredOnSuccess(std::move(callback)));
}

void DynamicViewService::onLogin(const std::string& username, const std::string& password, Done callback) {
    if (!OnLogin.Empty()) OnLogin.Raise(username, password, RegisteredOnSuccess(std::move(callback)));
}

// Asks the host and stores both flags before passing them on. Without a subscriber it returns and
// the callback is never called, which is why CheckConditionsPresence tests for that case itself.
void DynamicViewService::onRequestMailStatus(std::function<void(bool, bool)> callback) {
    if (OnRequestMailStatus.Empty()) return;
    engine::WeakRef<DynamicViewService> self(this);
    OnRequestMailStatus.Raise([self, callback](bool registered, bool validated) {
        if (self) {
            self->_currentlyRegistered = registered;
            self->_currentlyValidated = validated;
        }
        if (callback) callback(registered, validated);
    });
}

// Unlike onRegister and onLogin, this passes the callback on unwrapped, so a success here does not
// set the registered flag.
void DynamicViewService::RequestAppleSignIn(std::optional<bool> rgpd, Done callback) {
    if (!OnRequestAppleSignIn.Empty()) OnRequestAppleSignIn.Raise(rgpd, std::move(callback));
}
void DynamicViewService::FacebookCompleted(std::function<void(bool)> callback) {
    if (!OnFacebookSignInCompleted.Empty()) OnFacebookSignInCompleted.Raise(std::move(callback));
}
void DynamicViewService::AppleSignCompleted(std::function<void(bool)> callback) {
    if (!OnAppleSignInCompleted.Empty()) OnAppleSignInCompleted.Raise(std::move(callback));
}
void DynamicViewService::RequestShowLoader() {
    OnRequestShowLoader.Raise();
}
void DynamicViewService::RequestHideLoader() {
    OnRequestHideLoader.Raise();
}

void DynamicViewService::OnAppAction(std::function<void(bool, const std::string&)> callback) {
    // The top screen is checked before the action is raised, because its handler may open or close
    // screens.
    if (TopIs(DynamicViewType::Popup)) SendEvent("popup_store_user_action", {{"action", "app_action"}});
    if (!OnRequestAppAction.Empty()) OnRequestAppAction.Raise(std::move(callback));
}

void DynamicViewService::SendEvent(const std::string& eventType, const std::string& eventValue) {
    SendFormattedEvent(eventType, eventValue);
}

void DynamicViewService::SendEvent(const std::string& eventType,
                                   const std::vector<std::pair<std::string, std::string>>& eventBody) {
    // Both overloads end in SendFormattedEvent, so the host receives plain text in either case:
    // the value as given, or the fields as JSON.
    SendFormattedEvent(eventType, Body(eventBody));
}

void DynamicViewService::SendFormattedEvent(const std::string& eventType, const std::string& eventValue) {
    OnRequestSendEvent.Raise(eventType, eventValue);
}

void DynamicViewService::SendCustomViewInstantiated(CustomView& view) {
    OnCustomViewInstantiated.Raise(&view);
}
void DynamicViewService::SendCustomViewWillBeDisplayed(CustomView& view) {
    OnCustomViewWillBeDisplayed.Raise(&view);
}
void DynamicViewService::SendCustomViewDisplayed(CustomView& view) {
    OnCustomViewDisplayed.Raise(&view);
}
void DynamicViewService::SendCustomViewHide(CustomView& view) {
    OnCustomViewHide.Raise(&view);
}

std::optional<std::string> DynamicViewService::GetAccessToken() const {
    // The provider is an optional function, and without one the answer is the same as having no
    // token.
    return getAccessToken ? getAccessToken() : std::nullopt;
}

void DynamicViewService::ShowAlert(const std::string& title, const std::string& message) {
    // The dialog is kept in a member so that it outlives this call and OnDestroy can dismiss it. A
    // new alert replaces the previous object.
    _alert = std::make_unique<Orvix::Platform::Os::NativeAlertDialog>(title, message);
    _alert->AddAction("Ok", nullptr);
    _alert->Show();
}

}  // namespace Orvix::Kit::DynamicView
