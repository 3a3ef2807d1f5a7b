/*
 * Builds one page as a tree of UI objects and then runs it. CreatePage makes the bare skeleton,
 * and BuildPage fills it once from the description text that the host gives. Button presses arrive
 * as events of the page's ActionsManager, which Subscribe ties to the methods here. Those show the
 * loader, stop the pager from scrolling, call the host or the users API and pass the outcome on
 * through callbacks. The caller sets type, host and the other public fields after CreatePage and
 * before Start. Account, Facebook and host-action answers may come after the page is gone, so they
 * check a weak reference before touching it.
 */
#include "screens_kit/view/PageController.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Screen.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/WebRequest.h"
#include "shell/i18n/LocalizationManager.h"

namespace Orvix::Kit::DynamicView {

namespace ui = engine::ui;
using json = nlohmann::ordered_json;

namespace {

const engine::Logger kLog("DynamicView");

// What a page may show of a host's failure text: the status and the detail; the server's answer
// that may follow never reaches the screen.
// The text of key in the interface's language; the English one before any language is loaded.
std::string Localized(const char* key, const char* english) {
    if (StompwellScripts::i18n::LocalizationManager::LoadedLanguage().empty()) return english;
    return StompwellScripts::i18n::LocalizationManager::GetLocalizedValue(key);
}

std::string TryLater() {
    return Localized("account_error_try_later", "An error occured, please try again later.");
}
std::string CheckConnection() {
    return Localized("account_error_check_connection",
                     "An error occured, please check that you are connected to the internet, restart the "
                     "application, and try again");
}

// What the sign-in form still needs, as a text key and its English text.
struct Missing {
    const char* key;
    const char* english;
};
// Returns nullopt when the form can be sent. A password of nullopt is not missed, but an empty one
// is. An e-mail made only of spaces and tabs counts as empty, while the password is not trimmed,
// so a single blank passes. An e-mail of one space with no password field gives
// login_missing_email, not login_missing_both.
std::optional<Missing> MissingSignInField(const std::string& email,
                                          const std::optional<std::string>& password) {
    const bool noEmail = email.find_first_not_of(" \t") == std::string::npos;
    const bool noPassword = password && password->empty();  // a slide may ask for no password
    if (noEmail && noPassword)
        return Missing{"login_missing_both", "Enter your e-mail address and your password."};
    if (noEmail) return Missing{"login_missing_email", "Enter your e-mail address."};
    if (noPassword) return Missing{"login_missing_password", "Enter your password."};
    return std::nullopt;
}

// Cuts the message where a line starts with "server detail": a first line "Refused (401)" followed
// by such a line leaves "Refused (401)". Without the marker find gives npos and substr keeps the
// whole text, so a host must put the marker before whatever is not for the screen.
std::string ShownText(const std::string& message) {
    return message.substr(0, message.find("\nserver detail"));
}

// Anchors on the parent's corners with zero offsets tie the child to the parent's size, so slides,
// layers and loader follow a resize without code of their own.
ui::RectTransform& Stretched(const std::string& name, ui::RectTransform* parent) {
    ui::RectTransform* r = ui::CreateRect(name, parent);
    r->SetAnchors({0, 0}, {1, 1});
    r->SetOffsetMin({0, 0});
    r->SetOffsetMax({0, 0});
    return *r;
}

// A later sibling is drawn over an earlier one, so the last place is the top one. childCount
// includes the object itself, hence the minus one: among five children the last index is 4. An
// object without a parent is left alone.
void ToLast(engine::GameObject& object) {
    if (auto* parent = object.parent()) object.SetSiblingIndex(static_cast<int>(parent->childCount()) - 1);
}

}  // namespace

// Makes the objects and joins their pointers but adds no content. The manager comes back with no
// host and with type None; the caller has to fill these in before Start runs, because BuildPage
// reads them there and nowhere later asks for them again.
DynamicViewManager* CreatePage(engine::GameObject* parent) {
    engine::GameObject* root = ui::CreateUIObject("DynamicViewController", parent);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(100);
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // A square screen counts as portrait here and also in BuildPage, which tests width > height
    // for landscape; the two tests must stay opposite or the scale and the chosen description
    // would disagree. The short side is 1080 units in both cases, and the match value picks that
    // side: width for portrait, height for landscape.
    const bool portrait = ui::Screen::height() >= ui::Screen::width();
    scaler->SetReferenceResolution(portrait ? ui::Vector2{1080, 1920} : ui::Vector2{1920, 1080});
    scaler->matchWidthOrHeight = portrait ? 0.0f : 1.0f;
    auto* manager = root->AddComponent<DynamicViewManager>();
    ui::RectTransform* rect = &ui::RectTransform::Of(*root);

    manager->backgroundElement = Stretched("Background", rect).gameObject().AddComponent<ui::Image>();
    // Clear until the page's description gives its colour: a frame drawn before then shows what
    // lies under the page, not a white screen.
    manager->backgroundElement->SetColor(ui::Color::clear());
    manager->backgroundElement->SetRaycastTarget(false);
    ui::RectTransform& pager = Stretched("ScrollView", rect);
    manager->pager = &pager;
    manager->_scrollView = pager.gameObject().AddComponent<ScrollView>();
    manager->_scrollView->manager = manager;
    // A layer is a SlideManager like a slide, with the same opacity group and mask, so BuildPage
    // can set it up and ShowLayers can notify it through the calls that slides use.
    auto layer = [&](const char* name) {
        ui::RectTransform& r = Stretched(name, rect);
        r.gameObject().AddComponent<ui::CanvasGroup>();
        r.gameObject().AddComponent<ui::RectMask2D>();
        return r.gameObject().AddComponent<SlideManager>();
    };
    manager->backgroundElements = layer("BackgroundElements");
    manager->foregroundElements = layer("ForegroundElements");

    ui::RectTransform& loader = Stretched("Loader", rect);
    auto* dim = loader.gameObject().AddComponent<ui::Image>();
    dim->SetColor({0, 0, 0, 0.55f});
    ui::RectTransform* spinner = ui::CreateRect("Spinner", &loader);
    spinner->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    spinner->SetSizeDelta({140, 140});
    auto* ring = spinner->gameObject().AddComponent<ui::Image>();
    // The ring is a fully rounded square with a clear fill, so that only its white border, 0.12
    // wide, is seen.
    auto ringLook = std::make_shared<ui::ImageMaterial>();
    ringLook->cornerRadius = 1;
    ringLook->borderWidth = 0.12f;
    ringLook->borderColor = ui::Color::white();
    ring->SetMaterial(ringLook);
    ring->SetColor(ui::Color::clear());
    loader.gameObject().SetActive(false);
    manager->loader = &loader.gameObject();
    return manager;
}

void DynamicViewManager::Start() {
    BuildPage();
}

// Builds at most once. _built is set before the description is read, so a page whose description
// is absent or refused is not tried again and built() is true for it although this returned false.
// Without a host the flag stays unset, and a call after the host is assigned can still build. On
// failure Subscribe is not reached, so the page's requests have no handlers.
bool DynamicViewManager::BuildPage() {
    if (_built || !host) return false;
    _built = true;
    // Pages animate and page at the full rate whatever the app chose before; it is not reset.
    engine::Engine::Current().targetFrameRate = 60;
    const auto text = host->GetPageDescription(
        type, type == DynamicViewType::Custom ? std::optional<std::string>(customViewName) : std::nullopt);
    if (!text) return false;
    const bool landscape = ui::Screen::width() > ui::Screen::height();
    std::string error;
    const auto page = PageReader::Read(*text, landscape, error);
    if (!page) {
        kLog.Error("page not shown, its description is refused: " + error);
        return false;
    }

    auto bg = std::make_shared<ui::ImageMaterial>();
    bg->fit = ui::ImageMaterial::Fit::Fill;
    // White tint shows the picture in its own colours. When the page names no picture or it cannot
    // be loaded, the tint is left as it was and the background colour set below is what the page
    // gets.
    if (page->backgroundImage && !page->backgroundImage->empty())
        if ((bg->mainTex = AssetsHelper::GetImageByName(*page->backgroundImage)))
            bg->tint = ui::Color::white();
    const Color color = BackgroundColor(page->backgroundColor);
    backgroundElement->SetColor({color.r, color.g, color.b, color.a});
    backgroundElement->SetMaterial(bg);

    // The table is shared between pages: a key that is already there is overwritten, and nothing
    // here removes the entries when the page closes. They go in before the first slide is set up.
    for (const auto& [key, value] : page->translations) LocalizationsManager::Localizations()[key] = value;

    const AccountStates states = host->accountStates();
    const bool registered = host->isSubscriptionOnboardingRegistered();
    std::vector<engine::GameObject*> slides;
    int slideId = 0;
    // slideId counts the slides made, not the entries read, so a slide hidden for registered users
    // leaves no gap: of three entries with the second hidden, the slides get the numbers 0 and 1.
    for (const SlideDescription& slide : page->slides) {
        if (slide.hideIfRegistered && registered) continue;
        if (type == DynamicViewType::Onboarding && !host->shouldDisplayLastSlide() &&
            static_cast<std::size_t>(slideId) + 1 == page->slides.size())
            break;
        ui::RectTransform& r = Stretched("Slide " + std::to_string(slideId), pager);
        r.gameObject().AddComponent<ui::CanvasGroup>();
        r.gameObject().AddComponent<ui::Image>()->SetRaycastTarget(false);
        r.gameObject().AddComponent<ui::RectMask2D>();
        auto* manager = r.gameObject().AddComponent<SlideManager>();
        // Only the first slide starts active. The others are switched off before Setup, so their
        // elements are set up on an inactive object; work that needs an active one, such as the
        // underline of TextView, has to wait for OnEnable.
        r.gameObject().SetActive(slideId == 0);
        // These links go in before Setup, because elements use theirs while being set up:
        // CustomView, for one, reports itself to its host there.
        manager->manager = this;
        manager->viewElements = &viewElements;
        manager->host = host;
        manager->Setup(slide, _actions, slideId, true, states);
        slides.push_back(&r.gameObject());
        ++slideId;
    }
    // The pager gets its slides before the two layers are set up. A slide indicator in a layer
    // counts the pager's slides during its own Setup and would make no dots if the list were still
    // empty.
    _scrollView->slides = slides;
    _scrollView->pageType = type;
    _scrollView->sendEvent = [this](const std::string& name) { host->SendEvent(name, ""); };

    for (SlideManager* layer : {backgroundElements, foregroundElements}) {
        layer->manager = this;
        layer->viewElements = &viewElements;
        layer->host = host;
    }
    backgroundElements->Setup(page->backgroundElements, _actions, 0, false, states);
    foregroundElements->Setup(page->foregroundElements, _actions, 0, false, states);
    // Brings the foreground layer over the slides. The loader is moved last, further down, so that
    // it covers this layer too while a request runs.
    ToLast(foregroundElements->gameObject());
    _scrollView->Setup();
    ToLast(*loader);
    if (page->slideShowHolder && page->slideShowHolder->active)
        _scrollView->SetUpSlideShow(static_cast<float>(page->slideShowHolder->timing),
                                    page->slideShowHolder->loop);
    Subscribe();
    ShowLayers(true);
    return true;
}

// Showing sends both notices back to back, since a layer has no transition between them. The order
// matters to the elements: View clears its shown flag on the first and sets it on the second.
void DynamicViewManager::ShowLayers(bool shown) {
    for (SlideManager* layer : {backgroundElements, foregroundElements}) {
        if (!shown) {
            layer->onSlideDidHide();
            continue;
        }
        layer->onSlideWillShow();
        layer->onSlideDidShow();
    }
}

// The handlers keep a plain this: _actions is a member of the manager and goes away with it. This
// must run once per page, as a second call would add every handler again and, for example, move
// two slides for one press.
void DynamicViewManager::Subscribe() {
    _actions.onNextPage.Subscribe([this] { NextPage(); });
    _actions.onOnboardingSkipRequested.Subscribe([this] {
        kLog.Info("Sending 'replacement' BUTTON_CLOSE event");
        // The slide number in the event name is one-based: on the second slide, index 1, the name
        // is "022_subscription_slide_app_launch_dismiss".
        SendButtonCloseEvent("0" + std::to_string(_scrollView->CurrentSlideIdx() + 1) +
                                 "2_subscription_slide_app_launch_dismiss",
                             "", std::nullopt, std::nullopt);
    });
    _actions.onLoginRequested.Subscribe(
        [this](ActionsManager::ContinuationHandler c) { Login(std::move(c)); });
    _actions.onRegisterRequested.Subscribe(
        [this](ActionsManager::ContinuationHandler c) { Register(std::move(c)); });
    _actions.onFBLoginRequested.Subscribe(
        [this](ActionsManager::ContinuationHandler c) { FacebookSignIn(std::move(c)); });
    _actions.onAppleLoginRequested.Subscribe(
        [this](ActionsManager::ContinuationHandler c) { AppleSignIn(std::move(c)); });
    _actions.onRequestEmailStatus.Subscribe(
        [this](std::function<void(bool, bool)> c) { host->onRequestMailStatus(std::move(c)); });
    _actions.onAppActionRequested.Subscribe(
        [this](std::function<void(bool, const std::string&)> c) { AppAction(std::move(c)); });
    _actions.onReturnToAppEvent.Subscribe([this](bool sendEvent) {
        // The event goes out before the host is told to leave, while the pager still knows the
        // current slide.
        SendDismissEvent(sendEvent);
        host->onExitStack();
    });
    _actions.onExitDynamicView.Subscribe([this](bool sendEvent) {
        SendDismissEvent(sendEvent);
        host->onExit();
    });
}

void DynamicViewManager::OnViewWillShow() {
    _scrollView->inhibitScroll = false;
    _scrollView->OnViewDidAppear();
    ShowLayers(true);
}

void DynamicViewManager::OnViewWillHide() {
    _scrollView->inhibitScroll = true;
    _scrollView->OnViewDidHide();
    ShowLayers(false);
}

// Only an element that is on screen may move the page, so a late call from one on another slide is
// ignored. The second test covers a page that has not been built, where no handler is bound yet.
void DynamicViewManager::ForceNextSlideIfCustom(CustomView& customView) {
    if (_scrollView->IsCustomViewActuallyDisplayed(customView) && !_actions.onNextPage.Empty())
        _actions.onNextPage.Raise();
}

void DynamicViewManager::SendButtonCloseEvent(const std::string& eventKey, const std::string& value,
                                              const std::optional<std::string>& viewName,
                                              const std::optional<std::string>& closedFrom) {
    // The ordered JSON type keeps the members in the order written here. An absent view name or
    // source leaves its member out instead of writing null, while value is written even when it is
    // empty.
    json body;
    body["reason"] = "CLOSE_BUTTON";
    body["value"] = value;
    if (viewName) body["view_name"] = *viewName;
    if (closedFrom) body["source"] = *closedFrom;
    host->SendEvent(eventKey, body.dump());
}

void DynamicViewManager::ShowLoader(bool show) {
    loader->SetActive(show);
}
// The same flag is written by OnViewWillShow and OnViewWillHide, and there is no count: the last
// writer wins. Whoever freezes the page must also release it on each way out.
void DynamicViewManager::Freeze(bool frozen) {
    _scrollView->inhibitScroll = frozen;
}
void DynamicViewManager::Alert(const std::string& title, const std::string& message) {
    host->ShowAlert(title, ShownText(message));
}

// Names the close event by the kind of page. Onboarding kinds put the one-based slide number in
// the name, so leaving on the first slide sends "012_slide_app_launch_dismiss". Only the store
// passes on where it was opened from and only a custom page its name; a page of type None sends
// nothing.
void DynamicViewManager::SendDismissEvent(bool sendEvent) {
    if (!sendEvent) return;
    const std::string n = std::to_string(_scrollView->CurrentSlideIdx() + 1);
    switch (type) {
        case DynamicViewType::Store:
            SendButtonCloseEvent("store_dismiss", "", std::nullopt, source);
            break;
        case DynamicViewType::Splash:
            SendButtonCloseEvent("splash_store_dismiss", "", std::nullopt, std::nullopt);
            break;
        case DynamicViewType::Popup:
            SendButtonCloseEvent("popup_store_dismiss", "", std::nullopt, std::nullopt);
            break;
        case DynamicViewType::AppGallery:
            SendButtonCloseEvent("app_gallery_dismiss", "", std::nullopt, std::nullopt);
            break;
        case DynamicViewType::Custom:
            SendButtonCloseEvent("custom_view_dismiss", "", customViewName, std::nullopt);
            break;
        case DynamicViewType::Onboarding:
            SendButtonCloseEvent("0" + n + "2_slide_app_launch_dismiss", "", std::nullopt, std::nullopt);
            break;
        case DynamicViewType::SubscriptionOnboarding:
            SendButtonCloseEvent("0" + n + "2_slide_subscribed_onboarding_app_launch_dismiss", "",
                                 std::nullopt, std::nullopt);
            break;
        default:
            break;
    }
}

// Keeps three cases apart: true and false are the state of the consent box, and nullopt says that
// the form has no such box. Register hands this on as it is, and FacebookSignIn leaves the field
// out for nullopt.
std::optional<bool> DynamicViewManager::Consent() const {
    const auto boxes = _scrollView->GetCheckBoxesValues();
    auto it = boxes.find(CheckboxView::Type::gdpr);
    if (it == boxes.end()) return std::nullopt;
    return it->second;
}

// Once the pager has no further slide, the page closes. Raising the exit with true sends the
// ordinary dismiss event first, then the onboarding kinds add a second one: on slide index 2 of an
// onboarding that is "032_slide_app_launch_dismiss" and then
// "031_last_carousel_slide_close_to_main_interface".
void DynamicViewManager::NextPage() {
    if (_scrollView->ScrollToNextSlide()) return;
    // The slide number is read before the page closes.
    const std::string n = std::to_string(_scrollView->CurrentSlideIdx() + 1);
    const DynamicViewType kind = type;
    _actions.onExitDynamicView.Raise(true);
    if (kind == DynamicViewType::SubscriptionOnboarding)
        SendButtonCloseEvent("0" + n + "1_last_carousel_slide_subscribed_onboarding_close_to_main_interface",
                             "", std::nullopt, std::nullopt);
    else if (kind == DynamicViewType::Onboarding)
        host->SendEvent("0" + n + "1_last_carousel_slide_close_to_main_interface", "");
}

// The page is locked first, so each way out has to unlock it: fail, AlertMissingField, or the
// continuation made by AccountAnswer. GetFormValues must return both keys, since at() throws for a
// missing one; a field that the slide lacks is a nullopt value under its key.
void DynamicViewManager::Login(ActionsManager::ContinuationHandler callback) {
    ShowLoader(true);
    Freeze(true);
    const auto form = _scrollView->GetFormValues();
    const auto username = form.at("username"), password = form.at("password");
    // Holds a plain this. AccountAnswer calls it only after its weak reference has proved that the
    // page is still there.
    auto fail = [this](const std::string& message) {
        ShowLoader(false);
        Freeze(false);
        Alert("Login failed", message);
    };
    // A slide without an e-mail field has nothing to sign in with.
    if (!username) {
        kLog.Error("sign-in asked on a slide without an e-mail field");
        fail("");
        return;
    }
    if (AlertMissingField(*username, password, "login_missing_title", "Sign in")) return;
    host->onLogin(*username, password.value_or(""),
                  AccountAnswer(fail, callback, "LOGIN_COMPLETED", [](PageHost& h) { h.UnloadAllScenes(); }));
}

bool DynamicViewManager::AlertMissingField(const std::string& email,
                                           const std::optional<std::string>& password, const char* titleKey,
                                           const char* titleEnglish) {
    // Empty fields are told at once, without a request that can only fail.
    const auto missing = MissingSignInField(email, password);
    if (!missing) return false;
    // Undoes the lock that Login or Register set before calling this, so they can simply return on
    // true.
    ShowLoader(false);
    Freeze(false);
    host->ShowAlert(Localized(titleKey, titleEnglish), Localized(missing->key, missing->english));
    return true;
}

// Works like Login but also sends the consent, and when no next page is given it leaves through
// onExitStack where Login unloads all scenes.
void DynamicViewManager::Register(ActionsManager::ContinuationHandler callback) {
    ShowLoader(true);
    Freeze(true);
    const auto form = _scrollView->GetFormValues();
    const auto username = form.at("username"), password = form.at("password");
    auto fail = [this](const std::string& message) {
        Alert("Registration failed", message);
        ShowLoader(false);
        Freeze(false);
    };
    if (!username) {
        kLog.Error("registration asked on a slide without an e-mail field");
        fail("");
        return;
    }
    if (AlertMissingField(*username, password, "register_missing_title", "Create an account")) return;
    host->onRegister(
        *username, password.value_or(""), Consent(),
        AccountAnswer(fail, callback, "REGISTER_COMPLETED", [](PageHost& h) { h.onExitStack(); }));
}

PageHost::Done DynamicViewManager::AccountAnswer(std::function<void(const std::string&)> fail,
                                                 ActionsManager::ContinuationHandler callback,
                                                 std::string completedSource,
                                                 std::function<void(PageHost&)> noNextView) {
    engine::WeakRef<DynamicViewManager> self(this);
    // There are two stages. The host's answer runs this function, and on success the callback is
    // asked for the next page, which may need another request. The loader stays up in between and
    // goes only when that answer arrives. The page can close during either wait, so both stages
    // test self.
    return [self, fail, callback, completedSource, noNextView](bool ok, const std::string& message) {
        if (!self) return;
        if (!ok) {
            fail(message);
            return;
        }
        callback([self, completedSource, noNextView](DynamicViewType next, const std::string& viewName) {
            if (!self) return;
            self->ShowLoader(false);
            self->Freeze(false);
            if (next != DynamicViewType::None)
                self->host->DisplayView(next, completedSource, viewName);
            else
                noNextView(*self->host);
        });
    };
}

// A chain of steps: the Facebook sign-in, the users API call that adds the token to the account,
// the host's FacebookCompleted, an e-mail status request, and last the callback that finds the
// next page. Each failure up to the API call runs hideAll before its alert, as the page's loader
// and the host's own loader are both up.
void DynamicViewManager::FacebookSignIn(ActionsManager::ContinuationHandler callback) {
    engine::WeakRef<DynamicViewManager> self(this);
    auto hideAll = [self] {
        if (!self) return;
        self->ShowLoader(false);
        self->host->RequestHideLoader();
        self->Freeze(false);
    };
    auto completion = [self, hideAll](DynamicViewType next, const std::string& viewName) {
        if (!self) return;
        hideAll();
        if (next != DynamicViewType::None)
            self->host->DisplayView(next, "FACEBOOK_LOGIN_COMPLETED", viewName);
        else
            self->host->onExitStack();
    };
    ShowLoader(true);
    host->RequestShowLoader();
    Freeze(true);
    if (!facebook) {
        hideAll();
        Alert("Login failed", TryLater());
        return;
    }
    // Read before the sign-in opens, so the request carries the choice made when the button was
    // pressed.
    const auto consent = Consent();
    facebook->LogInWithReadPermissions({"public_profile", "email"}, [self, hideAll, completion, callback,
                                                                     consent](FacebookLogin::Result result) {
        if (!self) return;
        const auto facebookToken = self->facebook->CurrentAccessToken();
        // A LoggedIn result alone is not enough; without a token there is nothing to send to the
        // users API.
        if (result != FacebookLogin::Result::LoggedIn || !facebookToken) {
            hideAll();
            self->Alert("Login failed", TryLater());
            return;
        }
        const auto accessToken = self->host->GetAccessToken();
        if (!accessToken || accessToken->empty()) {
            hideAll();
            self->Alert("Error", CheckConnection());
            return;
        }
        json body;
        body["token"] = *facebookToken;
        // The choice travels as the text "true" or "false", not as a JSON boolean, and is absent
        // when the slide has no consent box.
        if (consent) body["accept_terms"] = *consent ? "true" : "false";
        self->StartRoutine(
            self->UsersRequest("/user/me/provider/facebook/add", body.dump(), *accessToken,
                               [self, hideAll, completion, callback](bool ok) {
                                   if (!self) return;
                                   if (!ok) {
                                       hideAll();
                                       self->Alert("Login failed", TryLater());
                                       return;
                                   }
                                   // The answers of this call and of the status request inside it
                                   // are dropped. Only their order counts: both must have ended
                                   // before the callback looks for the next page.
                                   self->host->FacebookCompleted([self, completion, callback](bool) {
                                       if (!self) return;
                                       self->host->onRequestMailStatus(
                                           [completion, callback](bool, bool) { callback(completion); });
                                   });
                               }));
    });
}

void DynamicViewManager::AppleSignIn(ActionsManager::ContinuationHandler) {
    ShowLoader(true);
    host->RequestShowLoader();
    Freeze(true);
    // This app runs as an Android device: Apple sign-in is not offered there.
    ShowLoader(false);
    host->RequestHideLoader();
    Freeze(false);
    Alert("Error", "Apple Login is not supported on Android devices.");
}

void DynamicViewManager::AppAction(std::function<void(bool, const std::string&)> callback) {
    // Without a host answer the page would stay frozen behind its loader.
    if (!host->HasAppActionHandler()) return;
    ShowLoader(true);
    Freeze(true);
    engine::WeakRef<DynamicViewManager> self(this);
    // The callback runs even when the page has closed, so that the button's follow-up, such as its
    // event to the host, is not lost; only the unlocking needs the page.
    host->OnAppAction([self, callback](bool done, const std::string& text) {
        if (self) {
            self->ShowLoader(false);
            self->Freeze(false);
        }
        if (callback) callback(done, text);
    });
}

// The texts are taken by value because the routine is suspended during the request, when the
// caller's temporaries, such as the dumped JSON, are long gone. completion is called for success
// and failure alike; callers tell them apart by its argument.
engine::Routine DynamicViewManager::UsersRequest(std::string path, std::string body, std::string accessToken,
                                                 std::function<void(bool)> completion) {
    auto request = std::make_unique<platform::http::WebRequest>(usersApiUrl + path, "POST");
    request->SetRequestHeader("content-type", "application/json");
    request->SetRequestHeader("Authorization", accessToken);
    request->SetRawBody(std::move(body));
    request->AttachResponseBuffer();
    // The users API sets no time-out of its own; the page waits 30 s at most.
    request->SetTimeout(30);
    request->Send();
    co_await *request;
    // All of these must hold for a success, so a request that ends while the network is
    // unreachable counts as failed.
    const bool ok = platform::http::NetworkReachability::IsReachable() && request->isDone() &&
                    request->result() == platform::http::WebRequestResult::Success &&
                    request->error().empty();
    if (!ok) kLog.Warning("users API " + path + " failed: " + std::string(ToString(request->result())));
    completion(ok);
}

}  // namespace Orvix::Kit::DynamicView
