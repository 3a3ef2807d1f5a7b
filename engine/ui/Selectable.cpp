/*
 * Drives the interactive controls from pointer and selection events. Selectable keeps flags for
 * pressed, hovered and selected, reduces them to one state and fades its target graphic to match;
 * Button, Toggle and Slider add their own action on top. Toggles in a group switch each other off
 * through the group's weak list, which they join when enabled and leave when disabled. Slider maps
 * between a value and the anchors of its fill and handle. Value changes update the visuals before
 * listeners are told.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/ui/Canvas.h"

namespace engine::ui {

// ----- Selectable

void Selectable::SetInteractable(bool v) {
    if (interactable_ == v) return;
    interactable_ = v;
    if (!v) {
        // A press or selection left in place would show again as soon as the control became
        // interactable.
        isPointerDown_ = false;
        if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    if (isActiveAndEnabled()) EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
    // The control's own flag is not enough: canvas groups can also block it.
    return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    if (isActiveAndEnabled()) EvaluateAndTransition(true);
}

// The order of the checks is the priority: disabled hides everything, and a selected control stays
// Selected while the pointer hovers over it.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition == Transition::ColorTint) {
        if (Graphic* g = targetGraphic()) {
            Color c;
            switch (state) {
                case SelectionState::Normal:
                    c = colors_.normalColor;
                    break;
                case SelectionState::Highlighted:
                    c = colors_.highlightedColor;
                    break;
                case SelectionState::Pressed:
                    c = colors_.pressedColor;
                    break;
                case SelectionState::Selected:
                    c = colors_.selectedColor;
                    break;
                case SelectionState::Disabled:
                    c = colors_.disabledColor;
                    break;
            }
            // An instant change uses a fade of zero length, so both cases take the same path.
            g->CrossFadeColor(c * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
        }
    }
    // Raised for every transition mode and even without a graphic, so listeners can draw the state
    // themselves. It may repeat the same state, for example when the pointer enters a selected
    // control.
    stateTransition.Raise(state, instant);
}

void Selectable::EvaluateAndTransition(bool instant) {
    DoStateTransition(currentSelectionState(), instant);
}

void Selectable::OnEnable() {
    // Snaps to the right colour, so that appearing does not start with a fade.
    EvaluateAndTransition(true);
}

// Forgets pointer and selection, since otherwise the control could come back highlighted or
// pressed. Normal is passed directly, so even a non-interactable control is left in its normal
// colour.
void Selectable::OnDisable() {
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    DoStateTransition(SelectionState::Normal, true);
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    // Set before the selection changes, so a transition caused by being selected already resolves
    // to Pressed.
    isPointerDown_ = true;
    if (auto* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not guarded by IsInteractable: a press must end even if the control was blocked meanwhile.
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect() {
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect() {
    hasSelection_ = false;
    EvaluateAndTransition();
}

// Shared part of the derived controls' cloning. Pointer and selection flags are left out, as they
// belong to the live source; the graphic reference is adjusted later by RemapReferences.
void Selectable::CopySelectable(const Selectable& from) {
    CopyBase(from);
    interactable_ = from.interactable_;
    transition = from.transition;
    colors_ = from.colors_;
    targetGraphic_ = from.targetGraphic_;
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic_ = Remapped(map, targetGraphic_.Get());
}

// ----- Button

void Button::Press() {
    // Clicks on a disabled or blocked button end here without an event.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

engine::Component* Button::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Button>();
    c->CopySelectable(*this);
    return c;
}

// ----- Toggle and group

void ToggleGroup::RegisterToggle(Toggle* t) {
    // SetGroup and OnEnable can both register the same toggle, so a duplicate is ignored.
    for (auto& r : toggles_)
        if (r.Get() == t) return;
    toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Drops expired references along with the given toggle.
    std::erase_if(toggles_, [t](const engine::WeakRef<Toggle>& r) { return !r || r.Get() == t; });
}

// Switches off the other toggles. The given one must already be on and registered, because Set
// refuses to switch off a toggle when it finds no other one on in the list.
void ToggleGroup::NotifyToggleOn(Toggle* t) {
    // Listeners run during the loop and may join or leave the group, which would invalidate
    // iteration over the live list.
    auto copy = toggles_;
    for (auto& r : copy)
        if (Toggle* other = r.Get(); other && other != t && other->isOn()) other->SetIsOn(false);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t->isOn()) return true;
    return false;
}

// The member list is not copied; toggles add themselves through OnEnable or SetGroup.
engine::Component* ToggleGroup::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<ToggleGroup>();
    c->CopyBase(*this);
    c->allowSwitchOff = allowSwitchOff;
    return c;
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    UpdateGraphic(true);
}

void Toggle::SetGroup(ToggleGroup* g) {
    // Leaves the old group first, so its list no longer counts this toggle.
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = g;
    if (g && isActiveAndEnabled()) {
        // Registering comes before notifying, so the others can find this toggle when they check
        // that one stays on. An inactive toggle joins later, in OnEnable.
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::Set(bool v, bool notify) {
    if (isOn_ == v) return;
    ToggleGroup* g = group_.Get();
    // The last toggle on in a group that must keep one stays on.
    if (!v && g && !g->allowSwitchOff && isActiveAndEnabled()) {
        bool otherOn = false;
        for (auto& r : g->toggles_)
            if (Toggle* t = r.Get(); t && t != this && t->isOn()) otherOn = true;
        // Refused without any event or visual change; another toggle has to be switched on
        // instead.
        if (!otherOn) return;
    }
    // Stored before the group is told, so the toggles being switched off see this one as on.
    isOn_ = v;
    if (v && g && isActiveAndEnabled()) g->NotifyToggleOn(this);
    UpdateGraphic(false);
    // Raised last, when the group has settled and the flag is final.
    if (notify) onValueChanged.Raise(isOn_);
}

void Toggle::UpdateGraphic(bool instant) {
    if (Graphic* g = graphic()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // A toggle that is enabled while on takes over from whichever one was on in the group.
    if (ToggleGroup* g = group_.Get()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    UpdateGraphic(true);
}

void Toggle::OnDisable() {
    // A disabled toggle leaves the list but keeps its on flag, which OnEnable applies again.
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

// The flag is written directly, so cloning raises no event and switches no other toggle off.
// Graphic and group still refer to the source's until RemapReferences runs.
engine::Component* Toggle::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Toggle>();
    c->CopySelectable(*this);
    c->isOn_ = isOn_;
    c->graphic_ = graphic_;
    c->group_ = group_;
    return c;
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic_ = Remapped(map, graphic_.Get());
    group_ = Remapped(map, group_.Get());
}

// ----- Slider

float Slider::ClampValue(float v) const {
    // The limits may be given in reverse, as in 10 to 0, but std::clamp needs them ordered.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    // Needed even when the value stays the same: 5 in 0..10 sits at 0.5, but raising the minimum
    // to 5 puts it at 0.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal limits would divide by zero, so an empty range reads as 0.
    if (std::fabs(max_ - min_) < 1e-6f) return 0;
    return InverseLerp(min_, max_, value_);
}

void Slider::Set(float v, bool notify) {
    const float clamped = ClampValue(v);
    // Compares after clamping, so pushing beyond a limit already reached raises nothing.
    if (clamped == value_) return;
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged.Raise(value_);
}

void Slider::SetFillRect(RectTransform* r) {
    fill_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handle_ = r;
    UpdateVisuals();
}

// Places fill and handle by anchors, so they follow the parent's size without another call. At
// 0.25 the fill spans 0 to 0.25 and the handle sits at 0.25; reversed, the fill spans 0.75 to 1
// and the handle sits at 0.75. Anchors on the other axis are kept.
void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int a = axis();
    if (RectTransform* f = fill_.Get()) {
        Vector2 mn = f->anchorMin(), mx = f->anchorMax();
        mn[a] = 0;
        mx[a] = 1;
        if (reversed())
            mn[a] = 1 - n;
        else
            mx[a] = n;
        f->SetAnchors(mn, mx);
    }
    if (RectTransform* h = handle_.Get()) {
        Vector2 mn = h->anchorMin(), mx = h->anchorMax();
        mn[a] = mx[a] = reversed() ? 1 - n : n;
        h->SetAnchors(mn, mx);
    }
}

// Measures the pointer along the rectangle the handle's anchors refer to, falling back to the
// fill's parent and then the slider's own rectangle.
void Slider::UpdateDrag(Vector2 screen) {
    RectTransform* track = nullptr;
    if (RectTransform* h = handle_.Get()) track = h->parent();
    if (!track)
        if (RectTransform* f = fill_.Get()) track = f->parent();
    if (!track) track = &rectTransform();
    Vector2 local;
    if (!track->ScreenPointToLocalPoint(screen, local)) return;
    const Rect r = track->rect();
    const int a = axis();
    const float size = r.size()[a];
    if (size <= 0) return;
    // Local points are relative to the pivot, so the low edge is subtracted first: on a track from
    // -100 to 100, a point at -50 gives 0.25. Points beyond the ends are clamped.
    float n = Clamp01((local[a] - r.min()[a]) / size);
    if (reversed()) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (!IsInteractable()) return;
    Selectable::OnPointerDown(data);
    // The value jumps to the pressed point without waiting for a drag.
    UpdateDrag(data.position);
}

void Slider::OnDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(data.position);
}

// Fields are written directly, without clamping or events, as the source's value was already set
// under the same limits.
engine::Component* Slider::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Slider>();
    c->CopySelectable(*this);
    c->min_ = min_;
    c->max_ = max_;
    c->value_ = value_;
    c->whole_ = whole_;
    c->direction = direction;
    c->fill_ = fill_;
    c->handle_ = handle_;
    return c;
}

// The base call handles the target graphic; without it the clone would keep tinting the source's.
void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    fill_ = Remapped(map, fill_.Get());
    handle_ = Remapped(map, handle_.Get());
}

}  // namespace engine::ui
