#pragma once
// A page's request hub: its buttons raise requests, its page controller answers them.
#include <functional>
#include <map>
#include <string>

#include "engine/core/Event.h"
#include "screens_kit/supply/DynamicViewSceneManager.h"

namespace Orvix::Kit::DynamicView {

// The texts a page's translations add for its buttons, shared by every page of the run.
class LocalizationsManager {
public:
    static std::map<std::string, std::string>& Localizations();
};

class ActionsManager {
public:
    // Where a sign-in or registration goes next: a page kind and, for a custom page, its name.
    using NextViewCallback = std::function<void(DynamicViewType nextView, const std::string& viewName)>;
    // Hands the continuation to the button that asked, which picks the next page and calls it.
    using ContinuationHandler = std::function<void(NextViewCallback)>;

    engine::Event<> onNextPage;
    engine::Event<> onOnboardingSkipRequested;
    engine::Event<ContinuationHandler> onLoginRequested;
    engine::Event<ContinuationHandler> onRegisterRequested;
    engine::Event<ContinuationHandler> onFBLoginRequested;
    engine::Event<ContinuationHandler> onAppleLoginRequested;
    engine::Event<std::function<void(bool registered, bool validated)>> onRequestEmailStatus;
    engine::Event<std::function<void(bool done, const std::string& text)>> onAppActionRequested;
    // The flag says whether the dismiss event is sent.
    engine::Event<bool> onReturnToAppEvent;
    engine::Event<bool> onExitDynamicView;
};

}  // namespace Orvix::Kit::DynamicView
