/*
 * Places a text bubble and its arrow beside a card, and turns a tap on the full-size overlay into
 * a dismissal. DisplayTutorial stores the key, flags, target and callback, and a later tap uses
 * them. The overlay's active state is also the shown state, so no separate flag has to be kept in
 * step.
 */
#include "lessons/progress/CardTooltip.h"

#include "engine/ui/Canvas.h"
#include "lessons/progress/ProgressServices.h"
#include "lessons/progress/ProgressUi.h"

namespace StompwellScripts::Progress {

using namespace engine::ui;

namespace {
constexpr float kBubbleWidth = 760, kBubbleHeight = 200, kArrow = 44;
}

void CardTooltip::Awake() {
    _tap = _refs.overlay->onClick.Scoped([this] { OnOverlayTapped(); });
    _refs.overlay->gameObject().SetActive(false);
}

void CardTooltip::OnDestroy() {
    _tap.Reset();
}

bool CardTooltip::IsShown() const {
    return _refs.overlay->gameObject().activeSelf();
}

// A call while a tooltip is showing replaces the stored callback without running the old one. With
// no button the text still shows, and the bubble stays where it last was.
void CardTooltip::DisplayTutorial(const TutorialConfig& config, bool callBaseButtonClick, bool dismissable,
                                  std::function<void()> callback) {
    _key = config.key;
    _dismissable = dismissable;
    _callBaseButtonClick = callBaseButtonClick;
    _target = config.button;
    _callback = std::move(callback);
    _refs.text->SetText(Localized(config.key));
    RectTransform& overlay = _refs.overlay->rectTransform();
    overlay.gameObject().SetActive(true);
    if (config.button == nullptr) return;

    // Where the card lies in the overlay, from its corners on screen.
    Canvas::ForceUpdateCanvases();
    const engine::ui::Rect card = config.button->worldRect();
    const bool above = config.alignment == TooltipAlignment::TopMiddle;
    const bool right = config.alignment == TooltipAlignment::BottomRight;
    Vector2 edge{};
    // The point is on the card's top edge for TopMiddle and on its bottom edge otherwise, at the
    // right corner for BottomRight and the middle for the rest.
    overlay.ScreenPointToLocalPoint(
        {right ? card.x + card.width : card.x + card.width / 2, above ? card.y + card.height : card.y}, edge);
    RectTransform* bubble = _refs.bubble;
    bubble->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The pivot is the bubble's side nearest the card, so tipOffset is the clear gap: 75 leaves 75
    // units between the edges whatever the bubble's height.
    bubble->SetPivot({right ? 1.0f : 0.5f, above ? 0.0f : 1.0f});
    bubble->SetSizeDelta({kBubbleWidth, kBubbleHeight});
    bubble->SetAnchoredPosition({edge.x, edge.y + (above ? config.tipOffset : -config.tipOffset)});
    // The arrow sits on the bubble's edge facing the card, under the card's middle.
    RectTransform* arrow = _refs.arrow;
    // For BottomRight the arrow is anchored to the bubble's right edge, and -760 / 2 = -380 brings
    // it back to the middle. arrowOffset therefore counts from the middle in each alignment.
    const float middle = right ? -kBubbleWidth / 2 : 0;
    arrow->SetAnchors({right ? 1.0f : 0.5f, above ? 0.0f : 1.0f}, {right ? 1.0f : 0.5f, above ? 0.0f : 1.0f});
    arrow->SetAnchoredPosition({middle + config.arrowOffset, 0});
    arrow->SetLocalRotation(45);
}

void CardTooltip::DismissTutorial() {
    _refs.overlay->gameObject().SetActive(false);
    _callback = nullptr;
    _key.clear();
}

void CardTooltip::OnOverlayTapped() {
    if (!_dismissable) return;
    // The callback is taken out first because DismissTutorial clears it. Running it last, once the
    // tooltip is hidden, lets it display another one.
    auto callback = std::exchange(_callback, nullptr);
    RectTransform* target = _target.Get();
    DismissTutorial();
    if (_callBaseButtonClick && target != nullptr)
        if (auto* button = target->gameObject().GetComponent<Button>()) button->onClick.Raise();
    if (callback) callback();
}

CardTooltip* CardTooltip::Build(engine::GameObject* parent) {
    RectTransform* root = Ui::Rect("CardTooltip", &RectTransform::Of(*parent), {0, 0}, {1, 1});
    Image* veil = Ui::AddImage(root, nullptr, {0, 0, 0, 0.2f}, true);
    Refs refs;
    refs.overlay = Ui::AddButton(root, veil);
    refs.bubble = Ui::Rect("Bubble", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {kBubbleWidth, kBubbleHeight});
    refs.arrow = Ui::Rect("Arrow", refs.bubble, {0.5f, 1}, {0.5f, 1}, {kArrow, kArrow});
    Ui::AddShape(refs.arrow, "rounded_rect_small", Color::white());
    Ui::AddShape(refs.bubble, "rounded_rect", Color::white());
    refs.text = Ui::AddText(Ui::Rect("Text", refs.bubble, {0, 0}, {1, 1}, {-60, -40}), {}, 44,
                            TextAnchor::MiddleCenter, Ui::Backdrop);
    return root->gameObject().AddComponent<CardTooltip>(refs);
}

}  // namespace StompwellScripts::Progress
