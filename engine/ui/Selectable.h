/*
 * Declares controls that share one base for pointer and selection callbacks. The base holds the
 * flags those callbacks concern and a virtual method for moving between visual states; derived
 * controls add a click, an on/off value or a ranged value. The two value setters of a toggle or
 * slider go through one private Set and differ only in whether they ask for notification.
 * Graphics, rectangles, groups and grouped toggles are held by weak reference, not owned. The
 * toggle and the slider add references to the base's own, so they override RemapReferences as
 * well.
 */
#pragma once
// Interactive controls: the selectable base with its colour transitions, button, toggle (with
// groups) and slider.
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// By default highlighted and selected look alike, and disabled has the grey of pressed at half
// alpha, so opacity alone tells those two apart.
struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition : std::uint8_t { None, ColorTint };
    enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool v);
    // Interactable and not inside a canvas group that forbids interaction.
    bool IsInteractable() const;

    // A plain field: writing it runs no code, so the write alone does not re-evaluate the current
    // look.
    Transition transition = Transition::ColorTint;
    // Returns a copy. Editing the result leaves the control as it was until the block goes back
    // through SetColors.
    ColorBlock colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    // Only stores the reference. No transition runs here, so this call does not tint the new
    // graphic.
    void SetTargetGraphic(Graphic* g) { targetGraphic_ = g; }

    SelectionState currentSelectionState() const;
    // Raised on every transition with the new state and whether it was instant.
    engine::Event<SelectionState, bool> stateTransition;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant = false);
    void CopySelectable(const Selectable& from);

    // The three flags are independent and can be true together, for example on a selected control
    // being pressed, while SelectionState names just one state at a time.
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;

private:
    bool interactable_ = true;
    ColorBlock colors_;
    engine::WeakRef<Graphic> targetGraphic_;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    engine::Event<> onClick;
    // Clicks the button as a tap would (nothing when it is not interactable).
    void Press();
    void OnPointerClick(PointerEventData& data) override;
    engine::Component* CloneOnto(engine::GameObject& target) const override;
};

// Declared early because ToggleGroup names Toggle in its methods and its list before the class is
// defined.
class Toggle;

class ToggleGroup : public UIBehaviour {
public:
    bool allowSwitchOff = false;
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    void NotifyToggleOn(Toggle* t);
    bool AnyTogglesOn() const;
    engine::Component* CloneOnto(engine::GameObject& target) const override;

private:
    friend class Toggle;
    std::vector<engine::WeakRef<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn() const { return isOn_; }
    // Raises onValueChanged only on a real change.
    void SetIsOn(bool v) { Set(v, true); }
    // Takes the same path as SetIsOn with notify false, for syncing the toggle from a model
    // without echoing the change back.
    void SetIsOnWithoutNotify(bool v) { Set(v, false); }
    engine::Event<bool> onValueChanged;
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* g);
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* g);

    void OnPointerClick(PointerEventData& data) override;
    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Lets a group reach the private Set and so choose whether switching a member notifies.
    friend class ToggleGroup;
    void Set(bool v, bool notify);
    void UpdateGraphic(bool instant);
    bool isOn_ = false;
    engine::WeakRef<Graphic> graphic_;
    engine::WeakRef<ToggleGroup> group_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool v);
    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    // Clamps the fraction first, so input outside 0 to 1 lands on an end of the range. With a
    // range of 10 to 20, 0.25 gives 12.5 and 3 gives 20. It goes through SetValue, so notification
    // is requested.
    void SetNormalizedValue(float v) { SetValue(Lerp(min_, max_, Clamp01(v))); }
    Direction direction = Direction::LeftToRight;
    RectTransform* fillRect() const { return fill_.Get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handle_.Get(); }
    void SetHandleRect(RectTransform* r);

    engine::Event<float> onValueChanged;

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    // Clears the threshold flag in the event data, so that a slider can follow small movements at
    // once.
    void OnInitializePotentialDrag(PointerEventData& data) override { data.useDragThreshold = false; }
    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const CloneMap& map) override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(Vector2 screen);
    // 0 is the horizontal axis and 1 the vertical one. A new Direction must be added here and in
    // reversed(), or it counts as vertical and not reversed.
    int axis() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    engine::WeakRef<RectTransform> fill_;
    engine::WeakRef<RectTransform> handle_;
};

}  // namespace engine::ui
