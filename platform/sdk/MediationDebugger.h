#pragma once
// The ad-mediation SDK's debugger screen as the test-ads network draws it: a sheet over the app
// with the SDK's state (initialised, key, consent) and each mediated network with its adapter and
// whether that adapter is initialised, closed by its X. The SDK's own screen speaks English only.
// Main thread only; the sheet outlives scene changes.
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "platform/sdk/AdMediation.h"

namespace platform::sdk {

// What the SDK knows of itself when the debugger opens.
struct MediationFacts {
    bool initialized = false;
    bool hasSdkKey = false;
    std::optional<bool> userConsent;
    std::vector<MediatedNetwork> networks;
};

class MediationDebugger {
public:
    // Above the debug options it is opened from and the test adverts, under the native alert
    // dialog.
    static constexpr int kSortingOrder = 29700;

    // Replaces any sheet shown.
    void Show(const MediationFacts& facts);
    void Hide();
    bool IsShowing() const { return static_cast<bool>(root_); }

    engine::GameObject* root() const { return root_.Get(); }
    engine::ui::Button* closeButton() const { return close_.Get(); }

private:
    engine::WeakRef<engine::GameObject> root_;
    engine::WeakRef<engine::ui::Button> close_;
};

}  // namespace platform::sdk
