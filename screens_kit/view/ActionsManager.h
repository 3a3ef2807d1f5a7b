#pragma once
// A page's request hub: its buttons raise requests, its page controller answers them.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "screens_kit/supply/DynamicViewSceneManager.h"

namespace Orvix::Kit::DynamicView {

// The texts a page's translations add for its buttons, shared by every page of the run.
class LocalizationsManager {
public:
    static std::map<std::string, std::string>& Localizations() {
        static std::map<std::string, std::string> texts{
            {"week", "week"}, {"month", "month"}, {"year", "year"}};
        return texts;
    }
};

class ActionsManager {
public:
    // Where a sign-in or registration goes next: a page kind and, for a custom page, its name.
    using NextViewCallback = std::function<void(DynamicViewType nextView, const std::string& viewName)>;
    // Hands the continuation to the button that asked, which picks the next page and calls it.
    using ContinuationHandler = std::function<void(NextViewCallback)>;
    using MailStatusCallback = std::function<void(bool registered, bool validated)>;
    using AppActionCallback = std::function<void(bool success, const std::string& error)>;

    engine::Event<> onNextPage;
    engine::Event<> onOnboardingSkipRequested;
    engine::Event<ContinuationHandler> onLoginRequested;
    engine::Event<ContinuationHandler> onRegisterRequested;
    engine::Event<ContinuationHandler> onFBLoginRequested;
    engine::Event<ContinuationHandler> onAppleLoginRequested;
    engine::Event<MailStatusCallback> onRequestEmailStatus;
    engine::Event<AppActionCallback> onAppActionRequested;
    // The flag says whether the dismiss event is sent.
    engine::Event<bool> onReturnToAppEvent;
    engine::Event<bool> onExitDynamicView;
    // Notices about a host-filled element, by its id.
    engine::Event<std::string> OnCustomViewShow;
    engine::Event<std::string> OnCustomViewWillShow;
    engine::Event<std::string> OnCustomViewHide;

    // A request nobody listens to does nothing.
    void onRegister(ContinuationHandler resolver) { onRegisterRequested.Raise(resolver); }
    void onLogin(ContinuationHandler resolver) { onLoginRequested.Raise(resolver); }
    void onAppleLogin(ContinuationHandler resolver) { onAppleLoginRequested.Raise(resolver); }
    void onFBLogin(ContinuationHandler resolver) { onFBLoginRequested.Raise(resolver); }
    void onMailStatus(MailStatusCallback callback) { onRequestEmailStatus.Raise(callback); }
    void onOnboardingSkipped() { onOnboardingSkipRequested.Raise(); }
    void onNext() { onNextPage.Raise(); }
    void onExit(bool sendEvent) { onExitDynamicView.Raise(sendEvent); }
    void onReturnToApp(bool sendEvent) { onReturnToAppEvent.Raise(sendEvent); }
    void onAppAction(AppActionCallback callback) { onAppActionRequested.Raise(callback); }
    // The element notices expect a listener; without one they are logged and dropped.
    void onCustomViewShow(const std::string& id) { Notice(OnCustomViewShow, "show", id); }
    void onCustomViewWillShow(const std::string& id) { Notice(OnCustomViewWillShow, "will show", id); }
    void onCustomViewHide(const std::string& id) { Notice(OnCustomViewHide, "hide", id); }

private:
    static void Notice(engine::Event<std::string>& notice, const char* what, const std::string& id) {
        if (notice.Empty()) {
            engine::Logger("DynamicView")
                .Error(std::string("custom view ") + what + " notice for " + id + " has no listener");
            return;
        }
        notice.Raise(id);
    }
};

}  // namespace Orvix::Kit::DynamicView
