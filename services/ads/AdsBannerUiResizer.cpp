/*
 * Keeps a strip at the bottom of a panel free while the banner is open. Provide stores the
 * services for all resizers and must run before a resizer's Awake, which copies them and picks the
 * height. Start builds the container, applies the current banner state and then follows its
 * changes until OnDestroy.
 */
#include "services/ads/AdsBannerUiResizer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/ui/SafeAreaContainer.h"

namespace StompwellScripts::Ads {

namespace {

const engine::Logger kLog("AdsBannerUiResizer");

struct Services {
    IAdsManager* adsManager = nullptr;
    const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager = nullptr;
};
Services& Provided() {
    static Services services;
    return services;
}

}  // namespace

void AdsBannerUiResizer::Provide(IAdsManager* adsManager,
                                 const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager) {
    Provided() = {adsManager, deviceManager};
}

void AdsBannerUiResizer::Awake() {
    _adsManager = Provided().adsManager;
    const auto* device = Provided().deviceManager;
    // Without device facts the 16:9 height is used: 50 * 4 = 200 units, against 70 * 4 = 280 on
    // 4:3.
    bannerHeight = device && device->GetScreenRatio() == Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3
                       ? BannerHeight4_3
                       : BannerHeight16_9;
}

void AdsBannerUiResizer::Start() {
    engine::GameObject* object = engine::ui::CreateUIObject("BannerContainer", &gameObject());
    engine::ui::RectTransform& rect = engine::ui::RectTransform::Of(*object);
    // Anchored to the panel's bottom edge over the full width; with all offsets at zero the strip
    // has no height yet.
    rect.SetAnchors({0, 0}, {1, 0});
    rect.SetAnchoredPosition({0, 0});
    rect.SetSizeDelta({0, 0});
    rect.SetLocalScale({1, 1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
    _container = &rect;
    if (!_adsManager) {
        kLog.Info("no ads manager: no room is kept for the banner");
        return;
    }
    // The event tells only of changes, so a banner that is already open has to be handled here.
    SynchronizeWithInAppState(_adsManager->IsBannerDisplayed());
    _subscription =
        _adsManager->BannerDisplayStateChanged.Scoped([this](bool open) { SynchronizeWithInAppState(open); });
}

void AdsBannerUiResizer::OnDestroy() {
    // The handler captures this, so it must not be called once the component is gone.
    _subscription.Reset();
}

void AdsBannerUiResizer::SynchronizeWithInAppState(bool isBannerOpen) {
    engine::ui::RectTransform* container = _container.Get();
    // Empty before Start has run, or once the container object has been destroyed.
    if (!container) {
        kLog.Error("no banner container to resize");
        return;
    }
    const float reserved = isBannerOpen ? ReservedHeight() : 0.0f;
    if (auto* safeArea = gameObject().GetComponent<Orvix::Kit::UIKit::SafeArea::SafeAreaContainer>())
        safeArea->SetExtraMarginBottom(reserved);
    // The top stays at the panel's edge and the bottom goes below it: with 200 reserved, the strip
    // runs from -200 to 0.
    container->SetOffsetMin({0, -reserved});
    container->SetOffsetMax({0, 0});
}

}  // namespace StompwellScripts::Ads
