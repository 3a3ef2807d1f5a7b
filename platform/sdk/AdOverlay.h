#pragma once
// What the test-ads network draws in the app's window: a banner strip along the bottom edge and
// full-screen adverts with a close button (rewarded ones also with a claim button). Main thread
// only; the objects survive scene changes and are rebuilt when something destroyed them.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "platform/sdk/MediationDebugger.h"

namespace platform::sdk {

class AdOverlay {
public:
    // Above every screen, under the native alert dialog.
    static constexpr int kSortingOrder = 29000;
    // The strip's height in the pad screen's 1242 x 2208 reference, the room it keeps free.
    static constexpr float kBannerHeight = 200.0f;
    // On 4:3 windows the pad screen keeps 280 units of its 2484-wide reference free: the same
    // height in this reference.
    static constexpr float kBannerHeight4_3 = 140.0f;
    // The strip's height for a window of that size: a window whose long side is less than 1.7
    // times its short side is a 4:3 screen, as the device facts tell it.
    static float BannerHeightFor(int width, int height);

    void SetBannerVisible(bool visible);
    // onClose hears whether the reward was claimed (always false for interstitials).
    void ShowFullscreen(const std::string& adUnitId, bool rewarded,
                        std::function<void(bool claimReward)> onClose);
    void HideFullscreen();
    MediationDebugger& debugger() { return debugger_; }

    engine::GameObject* banner() const { return banner_.Get(); }
    engine::GameObject* fullscreen() const { return fullscreen_.Get(); }
    engine::ui::Button* closeButton() const { return close_.Get(); }
    engine::ui::Button* claimButton() const { return claim_.Get(); }

private:
    engine::WeakRef<engine::GameObject> banner_;
    engine::WeakRef<engine::GameObject> fullscreen_;
    engine::WeakRef<engine::ui::Button> close_;
    engine::WeakRef<engine::ui::Button> claim_;
    MediationDebugger debugger_;
};

}  // namespace platform::sdk
