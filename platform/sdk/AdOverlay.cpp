/*
 * Builds the test adverts out of plain UI objects, each on its own root canvas laid out for a 1242
 * x 2208 reference. The banner is built on first show and afterwards only switched on and off,
 * while a full-screen advert is built anew for each show and destroyed on hide. Button clicks do
 * no more than report through onClose, so the advert stays up until HideFullscreen is called or
 * another advert replaces it.
 */
#include "platform/sdk/AdOverlay.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Build.h"

namespace platform::sdk {

using namespace engine::ui;

namespace {

// The anchors are fractions of the parent, and the offsets then move the lower-left and
// upper-right corners in canvas units. Equal anchors therefore give a fixed size: the banner's
// badge, with offsets {30, -45} and {290, 45}, is 260 x 90.
RectTransform& Place(engine::GameObject* parent, const std::string& name, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
    return RectTransform::Of(*kit::Stretch(name, parent, anchorMin, anchorMax, offsetMin, offsetMax));
}

// catchesClicks decides whether a tap stops at this image. Decorations pass false so that taps
// reach the graphic behind them; a button's image needs true or the button gets no clicks.
Image* Fill(RectTransform& rect, Color color, bool catchesClicks) {
    Image* image = rect.gameObject().AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(catchesClicks);
    return image;
}

void Label(RectTransform& rect, const std::string& value, int size, FontStyle style, Color color) {
    kit::Label(rect.gameObject(), size, color, TextAnchor::MiddleCenter, style == FontStyle::Bold)
        ->SetText(value);
}

// A root canvas over the whole window that outlives scene changes.
engine::GameObject* OverlayRoot(const std::string& name, int sortingOffset) {
    // The offset stacks the adverts among themselves: the banner uses 0 (29000) and full-screen
    // adverts use 1 (29001), so a full-screen advert covers the banner.
    engine::GameObject* root =
        CreateOverlayCanvas(name, nullptr, AdOverlay::kSortingOrder + sortingOffset, {1242, 2208});
    if (engine::Engine::HasCurrent()) engine::Engine::Current().scenes().DontDestroyOnLoad(*root);
    return root;
}

const Color kAdBlue{0.11f, 0.36f, 0.86f, 1};
const Color kAdYellow{1.0f, 0.8f, 0.16f, 1};

}  // namespace

float AdOverlay::BannerHeightFor(int width, int height) {
    // Comparing the long side with the short one gives the same answer for portrait and landscape.
    // 2048 x 1536 has a ratio of 1.33 and gets 140; 2208 x 1242 has 1.78 and gets 200. A window
    // with a zero side takes the default, which also avoids dividing by zero.
    const int shortSide = std::min(width, height), longSide = std::max(width, height);
    if (shortSide <= 0) return kBannerHeight;
    return static_cast<float>(longSide) / static_cast<float>(shortSide) < 1.7f ? kBannerHeight4_3
                                                                               : kBannerHeight;
}

void AdOverlay::SetBannerVisible(bool visible) {
    if (!visible) {
        // Hiding keeps the objects for the next show, and does nothing when no banner has been
        // built.
        if (engine::GameObject* banner = banner_.Get()) banner->SetActive(false);
        return;
    }
    // The weak reference also reads as empty once the banner's object has been destroyed, which
    // leads to a fresh build here. The strip's height is picked at that moment from the current
    // window size.
    if (!banner_) {
        engine::GameObject* root = OverlayRoot("TestAdsBanner", 0);
        RectTransform& strip = Place(root, "Strip", {0, 0}, {1, 0}, {0, 0},
                                     {0, BannerHeightFor(Screen::width(), Screen::height())});
        Fill(strip, kAdBlue, true);
        RectTransform& badge =
            Place(&strip.gameObject(), "Badge", {0, 0.5f}, {0, 0.5f}, {30, -45}, {290, 45});
        Fill(badge, kAdYellow, false);
        Label(Place(&badge.gameObject(), "Label", {0, 0}, {1, 1}), "Test Ad", 40, FontStyle::Bold,
              {0.1f, 0.1f, 0.1f, 1});
        Label(Place(&strip.gameObject(), "Title", {0, 0}, {1, 1}, {260, 0}, {-30, 0}),
              "Orvix test network banner", 46, FontStyle::Normal, Color::white());
        banner_ = root;
    }
    banner_->SetActive(true);
}

void AdOverlay::ShowFullscreen(const std::string& adUnitId, bool rewarded,
                               std::function<void(bool)> onClose) {
    // At most one full-screen advert exists at a time. One that is replaced goes without its
    // onClose being called.
    HideFullscreen();
    engine::GameObject* root = OverlayRoot(rewarded ? "TestAdsRewarded" : "TestAdsInterstitial", 1);
    // The backdrop takes every tap: nothing of the app reacts under the advert.
    RectTransform& backdrop = Place(root, "Backdrop", {0, 0}, {1, 1});
    Fill(backdrop, {0.05f, 0.07f, 0.16f, 1}, true);
    RectTransform& card = Place(root, "Card", {0.08f, 0.3f}, {0.92f, 0.72f});
    Fill(card, kAdBlue, false);
    Label(Place(&card.gameObject(), "Badge", {0, 0.78f}, {1, 1}), "Test Ad", 64, FontStyle::Bold, kAdYellow);
    Label(Place(&card.gameObject(), "Title", {0, 0.45f}, {1, 0.78f}, {40, 0}, {-40, 0}),
          rewarded ? "Rewarded video" : "Interstitial", 96, FontStyle::Bold, Color::white());
    Label(Place(&card.gameObject(), "Unit", {0, 0.25f}, {1, 0.45f}, {40, 0}, {-40, 0}),
          "Orvix test network - " + adUnitId, 40, FontStyle::Normal, {0.85f, 0.9f, 1, 1});

    // Pinned to the top right corner: a 150 x 150 square set 40 units in from both edges.
    RectTransform& close = Place(root, "Close", {1, 1}, {1, 1}, {-190, -190}, {-40, -40});
    Image* closeImage = Fill(close, {1, 1, 1, 0.92f}, true);
    Label(Place(&close.gameObject(), "Label", {0, 0}, {1, 1}), "X", 80, FontStyle::Bold,
          {0.1f, 0.1f, 0.1f, 1});
    Button* closeButton = close.gameObject().AddComponent<Button>();
    closeButton->SetTargetGraphic(closeImage);
    closeButton->onClick.Subscribe([onClose] {
        if (onClose) onClose(false);
    });
    close_ = closeButton;
    // Stays empty for interstitials, so claimButton() gives nullptr for them.
    claim_.Reset();
    if (rewarded) {
        RectTransform& claim = Place(root, "Claim", {0.2f, 0.12f}, {0.8f, 0.2f});
        Image* claimImage = Fill(claim, kAdYellow, true);
        Label(Place(&claim.gameObject(), "Label", {0, 0}, {1, 1}), "Claim reward", 64, FontStyle::Bold,
              {0.1f, 0.1f, 0.1f, 1});
        Button* claimButton = claim.gameObject().AddComponent<Button>();
        claimButton->SetTargetGraphic(claimImage);
        claimButton->onClick.Subscribe([onClose] {
            if (onClose) onClose(true);
        });
        claim_ = claimButton;
    }
    fullscreen_ = root;
}

void AdOverlay::HideFullscreen() {
    // The reference is empty when nothing is shown or the object is already gone, so hiding twice
    // does no harm.
    if (engine::GameObject* shown = fullscreen_.Get()) engine::GameObject::Destroy(shown);
    fullscreen_.Reset();
    close_.Reset();
    claim_.Reset();
}

}  // namespace platform::sdk
