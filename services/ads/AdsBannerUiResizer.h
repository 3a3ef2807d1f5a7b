#pragma once
// Makes room for the banner at the bottom of a panel: while the banner is open, the panel's
// safe-area container keeps the reserved height free and the "BannerContainer" child covers the
// strip below the panel's content. 200 units, or 280 on 4:3 screens.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "foundation/base/DeviceManager.h"
#include "services/ads/AdsManager.h"

namespace StompwellScripts::Ads {

class AdsBannerUiResizer final : public engine::Behaviour {
public:
    static constexpr float BannerHeight16_9 = 50;
    static constexpr float BannerHeight4_3 = 70;
    static constexpr float BannerScaling = 4;

    // The application's ads manager and device facts, given once by the composition root; a
    // resizer without them reserves nothing.
    static void Provide(IAdsManager* adsManager,
                        const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SynchronizeWithInAppState(bool isBannerOpen);
    float ReservedHeight() const { return bannerHeight * BannerScaling; }
    engine::ui::RectTransform* bannerContainer() const { return _container.Get(); }

    float bannerHeight = BannerHeight16_9;

private:
    IAdsManager* _adsManager = nullptr;
    engine::WeakRef<engine::ui::RectTransform> _container;
    engine::Subscription _subscription;
};

}  // namespace StompwellScripts::Ads
