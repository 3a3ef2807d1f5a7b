#pragma once
// The controller of one displayed server-driven page: it builds the page from its description
// (background, the pager's slides, the two layers, the slide show) and answers the requests of
// the page's buttons: next slide, leave, return to the app, e-mail sign-in and registration,
// Facebook and Apple sign-in, e-mail status and host actions, with the busy indicator, alerts
// and the page's close events.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "screens_kit/supply/DynamicViewSceneManager.h"
#include "screens_kit/view/ActionsManager.h"
#include "screens_kit/view/PageElements.h"
#include "screens_kit/view/Slides.h"

namespace Orvix::Kit::DynamicView {

// What a page asks of the display service.
class PageHost : public ElementHost {
public:
    using Done = std::function<void(bool ok, const std::string& message)>;

    virtual std::optional<std::string> GetPageDescription(
        DynamicViewType type, const std::optional<std::string>& customName) const = 0;
    virtual bool isSubscriptionOnboardingRegistered() const = 0;
    virtual bool shouldDisplayLastSlide() const = 0;
    // The account states elements are shown by.
    virtual AccountStates accountStates() const { return {}; }
    virtual void SendEvent(const std::string& name, const std::string& value) = 0;
    virtual std::optional<std::string> GetAccessToken() const = 0;
    virtual void DisplayView(DynamicViewType type, const std::string& source,
                             const std::string& viewName) = 0;
    virtual void onExit() = 0;
    virtual void onExitStack() = 0;
    virtual void UnloadAllScenes() = 0;
    virtual void onLogin(const std::string& username, const std::string& password, Done done) = 0;
    virtual void onRegister(const std::string& username, const std::string& password,
                            std::optional<bool> rgpd, Done done) = 0;
    virtual void onRequestMailStatus(std::function<void(bool registered, bool validated)> done) = 0;
    virtual void FacebookCompleted(std::function<void(bool)> done) = 0;
    // Whether the app answers host actions; without it a host-action button does nothing.
    virtual bool HasAppActionHandler() const = 0;
    virtual void OnAppAction(std::function<void(bool, const std::string&)> done) = 0;
    virtual void RequestShowLoader() = 0;
    virtual void RequestHideLoader() = 0;
    // A native alert with one button "Ok" that only closes it.
    virtual void ShowAlert(const std::string& title, const std::string& message) = 0;
    // What a link button's attribution parameters carry; without an installation id a link
    // goes out as the page gives it.
    virtual std::string ApplicationIdentifier() const { return engine::Application::identifier(); }
    virtual std::string InstallationId() const {
        const DynamicViewSceneManager* kit = DynamicViewSceneManager::Instance();
        return kit ? kit->installationID() : std::string();
    }
};

// The Facebook SDK's sign-in, as the page uses it; it answers on the main thread.
class FacebookLogin {
public:
    enum class Result { LoggedIn, Cancelled, Failed };
    virtual ~FacebookLogin() = default;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(Result)> done) = 0;
    virtual std::optional<std::string> CurrentAccessToken() const = 0;
};

class DynamicViewManager : public engine::Behaviour {
public:
    DynamicViewType type = DynamicViewType::None;
    std::string customViewName;
    std::string source;
    PageHost* host = nullptr;
    FacebookLogin* facebook = nullptr;
    // The users API base, paths appended ("/user/me/...").
    std::string usersApiUrl;
    ViewElementsAsset viewElements;

    engine::ui::Image* backgroundElement = nullptr;
    engine::GameObject* loader = nullptr;
    ScrollView* scrollView() const { return _scrollView; }
    SlideManager* backgroundElements = nullptr;
    SlideManager* foregroundElements = nullptr;
    ActionsManager& actionsManager() { return _actions; }
    bool built() const { return _built; }

    void OnViewWillShow();
    void OnViewWillHide();
    void ForceNextSlideIfCustom(CustomView& customView);
    void SendButtonCloseEvent(const std::string& eventKey, const std::string& value,
                              const std::optional<std::string>& viewName,
                              const std::optional<std::string>& source);

    // Builds the page; run when the page starts. False when it has no usable description.
    bool BuildPage();

    // The pager object, where the page's slides go.
    engine::ui::RectTransform* pager = nullptr;

protected:
    void Start() override;

private:
    friend DynamicViewManager* CreatePage(engine::GameObject* parent);

    void Subscribe();
    // The two layers are on screen whenever the page is: they are shown and hidden with it.
    void ShowLayers(bool shown);
    void ShowLoader(bool show);
    void Freeze(bool frozen);
    void Alert(const std::string& title, const std::string& message);
    void SendDismissEvent(bool sendEvent);
    std::optional<bool> Consent() const;
    void NextPage();
    void Login(ActionsManager::ContinuationHandler callback);
    void Register(ActionsManager::ContinuationHandler callback);
    // Alerts, under the title, which of the e-mail and password is still empty; false when none.
    bool AlertMissingField(const std::string& email, const std::optional<std::string>& password,
                           const char* titleKey, const char* titleEnglish);
    // A sign-in's or sign-up's answer: a failure goes to `fail`; a success asks `callback` what
    // comes next and shows it, telling `completedSource`, or does `noNextView`.
    PageHost::Done AccountAnswer(std::function<void(const std::string&)> fail,
                                 ActionsManager::ContinuationHandler callback, std::string completedSource,
                                 std::function<void(PageHost&)> noNextView);
    void FacebookSignIn(ActionsManager::ContinuationHandler callback);
    void AppleSignIn(ActionsManager::ContinuationHandler callback);
    void AppAction(std::function<void(bool, const std::string&)> callback);
    engine::Routine UsersRequest(std::string path, std::string body, std::string accessToken,
                                 std::function<void(bool)> completion);

    ActionsManager _actions;
    ScrollView* _scrollView = nullptr;
    bool _built = false;
};

// A page root in place of the kit's template: a full-screen canvas with the page background, the
// pager, the two layers and the busy indicator, and its controller.
DynamicViewManager* CreatePage(engine::GameObject* parent = nullptr);

}  // namespace Orvix::Kit::DynamicView
