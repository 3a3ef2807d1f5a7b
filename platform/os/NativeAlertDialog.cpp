#include "platform/os/NativeAlertDialog.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Orvix::Platform::Os {

using namespace engine::ui;

namespace {

// The panel's measures in canvas units, from its top (title) and its bottom (buttons).
constexpr float kPanelHalfWidth = 454;
constexpr float kTitleTop = 28;
constexpr float kTitleBottom = 140;
constexpr float kButtonBottom = 24;
constexpr float kButtonHeight = 100;
constexpr float kAboveButtons = kButtonBottom + kButtonHeight + 40;
constexpr float kMinPanelHeight = 460;
constexpr float kMaxPanelHeight = 1360;

// The dialogs showing, in the order they were shown; main thread only.
std::vector<NativeAlertDialog*>& Shown() {
    static std::vector<NativeAlertDialog*> shown;
    return shown;
}

RectTransform* Place(engine::GameObject* parent, const std::string& name, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 offsetMin = {}, Vector2 offsetMax = {}) {
    engine::GameObject* object = CreateUIObject(name, parent);
    RectTransform& rect = RectTransform::Of(*object);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetOffsetMin(offsetMin);
    rect.SetOffsetMax(offsetMax);
    return &rect;
}

Text* AddText(RectTransform* rect, const std::string& value, int size, FontStyle style, TextAnchor alignment,
              Color color) {
    Text* text = rect->gameObject().AddComponent<Text>();
    text->SetText(value);
    text->SetFontSize(size);
    text->SetFontStyle(style);
    text->SetAlignment(alignment);
    text->SetColor(color);
    text->SetRaycastTarget(false);
    return text;
}

}  // namespace

NativeAlertDialog::NativeAlertDialog(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)) {}

NativeAlertDialog::~NativeAlertDialog() {
    Dismiss();
}

bool NativeAlertDialog::AddAction(std::string label, std::function<void()> callback) {
    if (actions_.size() >= 2) {
        engine::Log::Error("NativeAlertDialog: an alert takes at most two buttons, \"" + label +
                           "\" refused");
        return false;
    }
    actions_.push_back({std::move(label), std::move(callback)});
    return true;
}

bool NativeAlertDialog::IsShowing() const {
    return static_cast<bool>(overlay_);
}

void NativeAlertDialog::Dismiss() {
    std::erase(Shown(), this);
    if (engine::GameObject* overlay = overlay_.Get()) engine::GameObject::Destroy(overlay);
    overlay_.Reset();
    buttons_.clear();
}

bool NativeAlertDialog::DismissShownLast() {
    // A dialog whose overlay went with its scene is no longer up.
    while (!Shown().empty()) {
        NativeAlertDialog* last = Shown().back();
        const bool showing = last->IsShowing();
        last->Dismiss();
        if (showing) return true;
    }
    return false;
}

void NativeAlertDialog::Show() {
    if (IsShowing()) return;
    engine::GameObject* root = CreateOverlayCanvas("NativeAlertDialog", nullptr, kSortingOrder, {1080, 1920});

    // The backdrop takes every tap, so nothing under the dialog reacts while it is up.
    Image* backdrop = Place(root, "Backdrop", {0, 0}, {1, 1})->gameObject().AddComponent<Image>();
    backdrop->SetColor({0, 0, 0, 0.55f});

    // The canvas is 1080 units wide at any window; the panel is as high as its message needs,
    // within the canvas's height at the squarest window the app takes (4:3, 1440 units).
    RectTransform* panel =
        Place(root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {-kPanelHalfWidth, -kMinPanelHeight / 2},
              {kPanelHalfWidth, kMinPanelHeight / 2});
    Image* panelImage = panel->gameObject().AddComponent<Image>();
    panelImage->SetColor({0.98f, 0.98f, 0.98f, 1});

    AddText(Place(&panel->gameObject(), "Title", {0, 1}, {1, 1}, {48, -kTitleBottom}, {-48, -kTitleTop}),
            title_, 54, FontStyle::Bold, TextAnchor::MiddleLeft, {0.1f, 0.1f, 0.1f, 1});
    RectTransform* messageRect =
        Place(&panel->gameObject(), "Message", {0, 0}, {1, 1}, {48, kAboveButtons}, {-48, -kTitleBottom});
    Text* message = AddText(messageRect, message_, 42, FontStyle::Normal, TextAnchor::UpperLeft,
                            {0.25f, 0.25f, 0.25f, 1});
    const float height = std::clamp(kTitleBottom + message->preferredHeight() + kAboveButtons,
                                    kMinPanelHeight, kMaxPanelHeight);
    panel->SetOffsetMin({-kPanelHalfWidth, -height / 2});
    panel->SetOffsetMax({kPanelHalfWidth, height / 2});

    buttons_.clear();
    const std::size_t count = actions_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Buttons sit at the bottom right, the first action rightmost as on Android.
        const float right = 1.0f - 0.32f * static_cast<float>(i);
        RectTransform* rect =
            Place(&panel->gameObject(), "Button" + std::to_string(i), {right - 0.3f, 0}, {right - 0.02f, 0},
                  {0, kButtonBottom}, {0, kButtonBottom + kButtonHeight});
        Image* image = rect->gameObject().AddComponent<Image>();
        image->SetColor({0.0f, 0.47f, 0.84f, 1});
        Button* button = rect->gameObject().AddComponent<Button>();
        button->SetTargetGraphic(image);
        AddText(Place(&rect->gameObject(), "Label", {0, 0}, {1, 1}), actions_[i].label, 40, FontStyle::Bold,
                TextAnchor::MiddleCenter, Color::white());
        button->onClick.Subscribe([this, i] { PressButton(i); });
        buttons_.emplace_back(button);
    }
    overlay_ = root;
    std::erase(Shown(), this);
    Shown().push_back(this);
}

Button* NativeAlertDialog::button(std::size_t index) const {
    if (!IsShowing() || index >= buttons_.size()) return nullptr;
    return buttons_[index].Get();
}

bool NativeAlertDialog::PressButton(std::size_t index) {
    if (!IsShowing() || index >= actions_.size()) return false;
    // A copy: the action may replace the dialog's actions or destroy the dialog.
    std::function<void()> callback = actions_[index].callback;
    Dismiss();
    if (callback) callback();
    return true;
}

}  // namespace Orvix::Platform::Os
