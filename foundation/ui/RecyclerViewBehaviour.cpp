/*
 * Connects a scroll view to its presenter. Awake subscribes to the scroll view and creates the
 * presenter from the settings; after that, content movement, drags and frame ticks are turned into
 * presenter calls along the main axis. In the other direction the presenter asks this component
 * for sizes, velocity and the content it moves. Handlers do nothing while there is no presenter,
 * so early events are harmless to call.
 */
#include "foundation/ui/RecyclerViewBehaviour.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Orvix::Kit::UIKit {

RecyclerViewBehaviour::RecyclerViewBehaviour() = default;

void RecyclerViewBehaviour::MakePresenter() {
    // Both Awake and LetMeTalkToYourManager come here, whichever runs first. The presenter copies
    // the settings as they are at that moment, so later edits to them do not reach it.
    if (_presenter) return;
    _presenter = std::make_unique<RecyclerViewPresenter>(
        *this, settings_._direction, settings_._maxElementsPerEntryGroup, settings_._magnetism,
        settings_._margin, settings_._startMargin, settings_._endMargin, settings_._sideMargins,
        settings_._magnetismConfig);
}

RecyclerView& RecyclerViewBehaviour::LetMeTalkToYourManager() {
    MakePresenter();
    return *_presenter;
}

void RecyclerViewBehaviour::Awake() {
    if (settings_._magnetism && settings_._maxElementsPerEntryGroup != 1) {
        engine::Log::Warning(
            "The RecyclerView currently doesn't handle magnetism with more than 1 entry per group");
        // Set before MakePresenter below, which hands this value on.
        settings_._maxElementsPerEntryGroup = 1;
    }
    if (settings_._magnetismConfig.AutomaticCenteredExtremities &&
        (settings_._startMargin > 0 || settings_._endMargin > 0))
        engine::Log::Warning(
            "Since AutomaticCenteredExtremities is active, it will override any given 'start/end Margin' "
            "parameter");
    if (engine::ui::ScrollRect* scroll = settings_._scrollRect) {
        scrollSubscription_ =
            scroll->onValueChanged.Scoped([this](engine::ui::Vector2) { OnScrollValueChanged(); });
        scroll->horizontal = settings_._direction == Axis::Horizontal;
        scroll->vertical = settings_._direction == Axis::Vertical;
        if (settings_._magnetism) {
            // Clamped movement without elasticity keeps the scroll view from springing back at the
            // ends while the presenter moves the content itself.
            scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;
            scroll->elasticity = 0;
        }
    }
    _previousPosition = 0;
    MakePresenter();
}

void RecyclerViewBehaviour::OnDestroy() {
    scrollSubscription_.Reset();
}

void RecyclerViewBehaviour::OnEnable() {
    if (!_positionOffset) MeasureOffset();
}

void RecyclerViewBehaviour::MeasureOffset() {
    auto& rect = engine::ui::RectTransform::Of(gameObject());
    const Vector2 pivot = rect.pivot();
    const Vector2 size = rect.size();
    // The distance from the pivot to the top edge (vertical) or the right edge (horizontal). A
    // height of 600 with pivot 0.5 gives 300, so content whose top touches the top edge reads as
    // position 0.
    _positionOffset =
        settings_._direction == Axis::Vertical ? (1 - pivot.y) * size.y : (1 - pivot.x) * size.x;
}

float RecyclerViewBehaviour::GetRecyclerOffset() {
    // Measured at each use: a screen made this frame is laid out only after its lists were
    // enabled, and a window can be resized.
    MeasureOffset();
    return *_positionOffset;
}

void RecyclerViewBehaviour::OnScrollValueChanged() {
    engine::ui::RectTransform* content = GetVisibleRoot();
    if (!content || !_presenter) return;
    const float position = content->localPosition().xy()[mainAxis()] - GetRecyclerOffset();
    const float diff = position - _previousPosition;
    // Moves under half a unit are skipped without updating _previousPosition, so slow scrolling
    // adds up until it is reported: two steps of 0.3 give one report of 0.6.
    if (diff > -0.5f && diff < 0.5f) return;
    // True means towards later entries: content going up in a vertical list, or left in a
    // horizontal one.
    const bool scrolledUp = settings_._direction == Axis::Vertical ? diff > 0 : diff < 0;
    _presenter->HandleScroll(position, scrolledUp, true);
    _previousPosition = position;
}

void RecyclerViewBehaviour::OnBeginDrag(engine::ui::PointerEventData&) {
    if (_presenter) _presenter->OnScrollStart();
}

void RecyclerViewBehaviour::OnEndDrag(engine::ui::PointerEventData&) {
    if (!_presenter) return;
    const float v = settings_._scrollRect ? settings_._scrollRect->velocity()[mainAxis()] : 0.0f;
    _presenter->OnScrollEnd(v);
}

void RecyclerViewBehaviour::Update() {
    if (_presenter) _presenter->Update(static_cast<float>(engine::Engine::Current().time().deltaTime));
}

float RecyclerViewBehaviour::ReadScrollVelocity() {
    engine::ui::ScrollRect* scroll = settings_._scrollRect;
    if (!scroll) return 0;
    const float n = scroll->normalizedPosition()[mainAxis()];
    const float tolerance = settings_._magnetismConfig.ClampEndTolerance;
    // At either end the velocity counts as zero, so magnetism stops waiting there for inertia to
    // fade. With a tolerance of 0.01, a normalized position of 0.995 is already the end.
    if (n > 1 - tolerance || n < tolerance) return 0;
    return scroll->velocity()[mainAxis()];
}

void RecyclerViewBehaviour::CutScrollInertia() {
    if (settings_._scrollRect) settings_._scrollRect->StopMovement();
}

void RecyclerViewBehaviour::DisableMasking() {
    if (!settings_._mask) {
        engine::Log::Error("Can't disable Recycler masking - no mask");
        return;
    }
    settings_._mask->SetEnabled(false);
}

Vector2 RecyclerViewBehaviour::GetRecyclerSize() {
    return settings_._scrollRect ? settings_._scrollRect->viewRect().size() : Vector2{};
}

engine::ui::RectTransform* RecyclerViewBehaviour::GetVisibleRoot() {
    return settings_._scrollRect ? settings_._scrollRect->content() : nullptr;
}

engine::Component* RecyclerViewBehaviour::CloneOnto(engine::GameObject& target) const {
    // The copied settings still point at the source's scroll view and mask; RemapReferences turns
    // them to the copies.
    auto* c = target.AddComponent<RecyclerViewBehaviour>(settings_);
    c->SetEnabled(enabled());
    return c;
}

void RecyclerViewBehaviour::RemapReferences(const engine::ui::CloneMap& map) {
    settings_._scrollRect = engine::ui::Remapped(map, settings_._scrollRect);
    settings_._mask = engine::ui::Remapped(map, settings_._mask);
}

}  // namespace Orvix::Kit::UIKit
