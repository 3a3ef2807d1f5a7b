/*
 * Shows a hint below a video strip and closes it on the first of three events: the video starts
 * playing, the video is tapped, or the dimmed area is tapped. Each showing subscribes to these
 * events afresh and each closing drops the subscriptions, so a hidden tooltip no longer listens to
 * its source. Closing also marks the feature given at the last showing as discovered, then tells
 * listeners about the new visibility. The object tree is built once with its group inactive, and
 * showing or hiding toggles that group while the component's own object stays active.
 */
#include "lessons/list/VideoTooltipView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Tutorial {

using namespace engine::ui;

void VideoTooltipView::Show(Lessons::Feature feature, VideoTooltipSource* detailsPresenter,
                            const std::string& key) {
    _feature = feature;
    const bool tablet = Screen::ScreenDevice::IsTablet();
    const float thickness = tablet ? VideoThicknessTablet : VideoThicknessPhone;
    // Lowers the overlay's top edge from the parent's top: by 700 units on a phone, 1050 on a
    // tablet.
    if (_parts.overlayTransform) _parts.overlayTransform->SetOffsetMax({0, -thickness});
    Grow(tablet ? TabletLabelScale : 1.0f);
    if (_parts.tooltipLabel) _parts.tooltipLabel->SetText(i18n::LocalizationManager::GetLocalizedValue(key));
    // Must come before the new source is stored, since it clears that pointer too. It also drops
    // the previous subscriptions when the tooltip is shown twice without a hide.
    Forget();
    _detailsPresenter = detailsPresenter;
    if (_detailsPresenter) {
        _playingSubscription = _detailsPresenter->OnVideoPlayingStateChange.Scoped([this](bool playing) {
            if (playing) Hide();
        });
        _clickSubscription = _detailsPresenter->OnVideoBackgroundClicked.Scoped([this] { Hide(); });
    }
    if (Button* dismiss = _dismissButton.Get())
        _dismissSubscription = dismiss->onClick.Scoped([this] { Hide(); });
    if (_parts.tooltipGroup) _parts.tooltipGroup->SetActive(true);
    OnVideoTooltipVisibilityChange.Raise(true);
}

// Sizes are computed from the constants, not from the current values, so repeated shows don't add
// up and a factor of 1 restores the phone layout.
void VideoTooltipView::Grow(float k) {
    if (_parts.labelFrame) {
        _parts.labelFrame->SetSizeDelta({0, FrameHeight * k});
        _parts.labelFrame->SetAnchoredPosition({0, -FrameTop * k});
    }
    if (Text* label = _parts.tooltipLabel) {
        // Adding 0.5 makes the cast round to nearest: on a tablet 44 * 1716 / 1242 is about 60.8,
        // which gives 61 instead of 60.
        label->SetFontSize(static_cast<int>(LabelFontSize * k + 0.5f));
        label->rectTransform().SetOffsetMin({LabelInset.x * k, LabelInset.y * k});
        label->rectTransform().SetOffsetMax({-LabelInset.x * k, -LabelInset.y * k});
    }
}

void VideoTooltipView::Hide() {
    // The test covers the parents too, so under an inactive parent this returns without marking
    // the feature or raising the event.
    if (!_parts.tooltipGroup || !_parts.tooltipGroup->activeInHierarchy()) return;
    if (Lessons::FeatureDiscoveryManager* discovery = _featureDiscovery ? _featureDiscovery() : nullptr)
        discovery->MarkFeatureAsDiscovered(_feature);
    else
        engine::Log::Error("[VideoTooltipView] no discovery service; " + Lessons::ToString(_feature) +
                           " stays to discover");
    // Done before the event is raised, so a listener that shows the tooltip again keeps its new
    // subscriptions.
    Forget();
    _parts.tooltipGroup->SetActive(false);
    OnVideoTooltipVisibilityChange.Raise(false);
}

void VideoTooltipView::Forget() {
    _dismissSubscription.Reset();
    _playingSubscription.Reset();
    _clickSubscription.Reset();
    _detailsPresenter = nullptr;
}

VideoTooltipView* VideoTooltipView::Build(engine::GameObject* parent,
                                          FeatureDiscoveryProvider featureDiscovery) {
    engine::GameObject* root = CreateUIObject("VideoTooltip", parent);
    RectTransform& rootRect = RectTransform::Of(*root);
    rootRect.SetAnchors({0, 0}, {1, 1});
    rootRect.SetSizeDelta({0, 0});

    engine::GameObject* group = CreateUIObject("TooltipGroup", root);
    RectTransform& groupRect = RectTransform::Of(*group);
    groupRect.SetAnchors({0, 0}, {1, 1});
    groupRect.SetSizeDelta({0, 0});

    // The dimming covers everything but the video strip at the top.
    engine::GameObject* overlay = CreateUIObject("Overlay", group);
    RectTransform& overlayRect = RectTransform::Of(*overlay);
    overlayRect.SetAnchors({0, 0}, {1, 1});
    overlayRect.SetOffsetMin({0, 0});
    overlayRect.SetOffsetMax({0, -VideoThicknessPhone});
    auto* dim = overlay->AddComponent<Image>();
    dim->SetColor({0, 0, 0, 0.7f});
    auto* dismiss = overlay->AddComponent<Button>();
    dismiss->SetTargetGraphic(dim);

    engine::GameObject* frame = CreateUIObject("LabelFrame", overlay);
    RectTransform& frameRect = RectTransform::Of(*frame);
    // With a zero width delta, the frame spans 84% of the overlay's width. The top anchors and top
    // pivot make its height grow downwards.
    frameRect.SetAnchors({0.08f, 1}, {0.92f, 1});
    frameRect.SetPivot({0.5f, 1});
    frameRect.SetSizeDelta({0, FrameHeight});
    frameRect.SetAnchoredPosition({0, -FrameTop});
    auto* frameImage = frame->AddComponent<Image>();
    frameImage->SetSprite(engine::render::AppSprite("rounded_rect"));
    frameImage->SetType(Image::Type::Sliced);
    frameImage->SetColor(Color::white());
    // Neither the frame nor the label takes taps, leaving them to the overlay's dismiss button
    // behind.
    frameImage->SetRaycastTarget(false);

    engine::GameObject* labelObject = CreateUIObject("Label", frame);
    RectTransform& labelRect = RectTransform::Of(*labelObject);
    labelRect.SetAnchors({0, 0}, {1, 1});
    labelRect.SetOffsetMin(LabelInset);
    // The upper corner's offsets are negated to point inwards: a frame 190 high leaves 170 for the
    // text.
    labelRect.SetOffsetMax({-LabelInset.x, -LabelInset.y});
    auto* label = labelObject->AddComponent<Text>();
    label->SetFontSize(static_cast<int>(LabelFontSize));
    label->SetFontStyle(FontStyle::Bold);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetColor({0.10f, 0.10f, 0.14f, 1});
    label->SetRaycastTarget(false);
    group->SetActive(false);

    // The values are matched by position, so their order must follow the fields of Parts.
    Parts parts{&overlayRect, group, label, dismiss, &frameRect};
    return root->AddComponent<VideoTooltipView>(parts, std::move(featureDiscovery));
}

}  // namespace StompwellScripts::Tutorial
