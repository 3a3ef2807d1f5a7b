#include "services/ads/SwlConsentDialog.h"

#include <algorithm>

#include "engine/core/Templates.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Ads {

using namespace engine::ui;
using i18n::LocalizationManager;

namespace {

RectTransform& Place(engine::GameObject* parent, const std::string& name, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
    return kit::Stretch(*CreateUIObject(name, parent), anchorMin, anchorMax, offsetMin, offsetMax);
}

Text* AddText(RectTransform& rect, const std::string& key, int size, FontStyle style, TextAnchor alignment,
              Color color) {
    Text* text = kit::Label(rect.gameObject(), size, color, alignment, style == FontStyle::Bold);
    text->SetText(LocalizationManager::GetLocalizedValue(key));
    return text;
}

Button* AddButton(RectTransform& rect, const std::string& key, Color fill, Color label) {
    Image* image = rect.gameObject().AddComponent<Image>();
    image->SetColor(fill);
    Button* button = rect.gameObject().AddComponent<Button>();
    button->SetTargetGraphic(image);
    AddText(Place(&rect.gameObject(), "Label", {0, 0}, {1, 1}), key, 46, FontStyle::Bold,
            TextAnchor::MiddleCenter, label);
    return button;
}

// The popup's room above the description (title) and below it (the two buttons).
constexpr float kAboveText = 260;
constexpr float kBelowText = 380;
constexpr float kMaxPopupHeight = 1800;
// The share of the window's height the popup may take at most.
constexpr float kMaxHeightShare = 0.94f;

// The popup is as high as its description needs, so the buttons follow the text in any language.
void FitToDescription(RectTransform& popup, const Text& description) {
    const float height = std::min(kMaxPopupHeight, kAboveText + description.preferredHeight() + kBelowText);
    popup.SetOffsetMin({-470, -height / 2});
    popup.SetOffsetMax({470, height / 2});
}

// A window held sideways leaves the width-matched canvas short: the popup shrinks below its
// scale to keep a margin inside it. Text drawn smaller wraps a little sooner, so the height is
// fitted again at each scale.
void FitPopup(RectTransform& popup, const Text& description, float scale) {
    const float canvasHeight =
        1080.0f * static_cast<float>(Screen::height()) / static_cast<float>(std::max(1, Screen::width()));
    float fitted = scale;
    for (int pass = 0; pass < 3; ++pass) {
        popup.SetLocalScale({fitted, fitted, 1});
        FitToDescription(popup, description);
        const float height = popup.offsetMax().y - popup.offsetMin().y;
        fitted = std::min(scale, kMaxHeightShare * canvasHeight / height);
    }
    popup.SetLocalScale({fitted, fitted, 1});
    FitToDescription(popup, description);
}

const Color kInk{0.12f, 0.12f, 0.16f, 1};
const Color kAccent{0.45f, 0.36f, 1.0f, 1};

}  // namespace

SwlConsentDialog* SwlConsentDialog::Build(engine::GameObject* parent,
                                          const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(deviceManager);
    engine::GameObject* root = CreateOverlayCanvas("SwlConsentDialog", parent, kSortingOrder, {1080, 1920});

    // The backdrop takes every tap: the pad screen waits under the dialog.
    Image* backdrop = Place(root, "Backdrop", {0, 0}, {1, 1}).gameObject().AddComponent<Image>();
    backdrop->SetColor({0.02f, 0.02f, 0.06f, 0.7f});

    RectTransform& popup =
        Place(root, "PopupContainer", {0.5f, 0.5f}, {0.5f, 0.5f}, {-470, -750}, {470, 750});
    popup.gameObject().AddComponent<Image>()->SetColor({0.98f, 0.98f, 1.0f, 1});
    AddText(Place(&popup.gameObject(), "Title", {0, 1}, {1, 1}, {60, -230}, {-60, -60}), "consent_title", 64,
            FontStyle::Bold, TextAnchor::MiddleCenter, kInk);
    Text* description = AddText(
        Place(&popup.gameObject(), "Description", {0, 0}, {1, 1}, {60, kBelowText}, {-60, -kAboveText}),
        "consent_description", 36, FontStyle::Normal, TextAnchor::UpperLeft, {0.28f, 0.28f, 0.34f, 1});
    description->SetSupportRichText(true);
    description->lineSpacing = 1.15f;
    // Clicks on the links reach the dialog through the text.
    description->SetRaycastTarget(true);

    RectTransform& accept = Place(&popup.gameObject(), "AcceptButton", {0, 0}, {1, 0}, {60, 200}, {-60, 330});
    RectTransform& decline =
        Place(&popup.gameObject(), "DeclineButton", {0, 0}, {1, 0}, {60, 50}, {-60, 170});
    Button* acceptButton = AddButton(accept, "consent_accept", kAccent, Color::white());
    Button* declineButton = AddButton(decline, "consent_decline", {0.9f, 0.9f, 0.94f, 1}, kInk);

    const float baseScale =
        deviceManager->GetScreenRatio() == Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3 ? 0.6f : 1.0f;
    FitPopup(popup, *description, baseScale);

    root->SetActive(false);
    auto* dialog = root->AddComponent<SwlConsentDialog>();
    dialog->SetDescription(description);
    dialog->_popup = &popup;
    dialog->_accept = acceptButton;
    dialog->_decline = declineButton;
    acceptButton->onClick.Subscribe([dialog] { dialog->OnValidateClicked(); });
    declineButton->onClick.Subscribe([dialog] { dialog->OnDeclineClicked(); });
    return dialog;
}

void SwlConsentDialog::RegisterTemplate(const Orvix::Kit::BaseKit::Devices::DeviceManager* deviceManager) {
    engine::Templates::Register(kTemplate, [deviceManager](engine::GameObject* parent) {
        return &Build(parent, deviceManager)->gameObject();
    });
}

}  // namespace StompwellScripts::Ads
