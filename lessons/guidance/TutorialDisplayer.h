#pragma once
// One-time hints that point at a control: the screen darkens, a live copy of the control sits
// on top of the dark layer with a tooltip and its arrow, and a tap on the copy closes the hint.
// Each hint may teach a feature, which is marked discovered when the hint closes, however it
// closes. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/engine/Guidance.h"

namespace StompwellScripts::Tutorial {

// The tooltip: a bubble with a label and an arrow pointing at the control.
class ToolTipBehaviour final : public engine::Behaviour, public engine::ui::Cloneable {
public:
    static constexpr float LeftOffset = 106;
    static constexpr float RightOffset = -200;

    void Wire(engine::ui::Text* text, engine::ui::RectTransform* arrow) {
        _text = text;
        _arrow = arrow;
    }

    void SetText(const std::string& text);
    void DisplayArrow(bool display);
    // Puts the tooltip under the copy, on the side the alignment names, distanceFromButton
    // away from its edge (both offsets grow with the tooltip's scale). A tooltip that would run off a side of
    // the screen is moved in, its arrow moved back so it still points at the copy. An alignment outside the
    // seven throws engine::ArgumentException.
    void PlaceToolTip(engine::ui::RectTransform& copy, TutorialTipAlignment alignment, bool displayArrow,
                      float distanceFromButton, float arrowOffset);
    // Throws engine::ArgumentException ("unknown Alignment" and the value) outside the seven.
    static engine::ui::Vector2 GetPivotFromAlignment(TutorialTipAlignment alignment);
    // The offset shifts the arrow along the bubble's edge for the four corner alignments only;
    // values outside the table leave the arrow as it is.
    void PlaceArrowTip(TutorialTipAlignment alignment, float offset);
    void KeepOnScreen();

    engine::ui::Text* text() const { return _text.Get(); }
    engine::ui::RectTransform* arrow() const { return _arrow.Get(); }

    // The template: an inactive bubble under the parent, its sizes multiplied by the scale.
    static ToolTipBehaviour* Build(engine::GameObject* parent, float scale = 1.0f);
    float scale() const { return _scale; }

    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const engine::ui::CloneMap& map) override;

protected:
    void Awake() override;

private:
    engine::WeakRef<engine::ui::Text> _text;
    engine::WeakRef<engine::ui::RectTransform> _arrow;
    float _scale = 1.0f;
};

class TutorialDisplayerBehaviour final : public engine::Behaviour, public TutorialDisplayer {
public:
    using FeatureDiscoveryProvider = std::function<Lessons::FeatureDiscoveryManager*()>;

    // One hint on screen.
    struct CurrentlyDisplayedTipData {
        CurrentlyDisplayedTipData(engine::ui::Button* original, bool callBase, Callback onClose,
                                  std::optional<Feature> feature)
            : useBaseButtonClick(callBase),
              originalButton(original),
              callback(std::move(onClose)),
              featureEnum(feature) {}
        bool useBaseButtonClick;
        engine::WeakRef<engine::ui::Button> originalButton;
        Callback callback;
        std::optional<Feature> featureEnum;
    };

    struct Parts {
        ToolTipBehaviour* toolTip = nullptr;
        engine::ui::CanvasGroup* canvasGroup = nullptr;
        engine::GameObject* container = nullptr;
        engine::ui::Button* bgButton = nullptr;
    };

    // The discovery service is asked for on the first hint, once the scene that holds it is up.
    TutorialDisplayerBehaviour(Parts parts, FeatureDiscoveryProvider featureDiscovery)
        : _parts(parts), _featureDiscoveryProvider(std::move(featureDiscovery)) {}

    void DisplayTutorial(const TutorialConfig& config, bool callBaseButtonClick, bool dismissable,
                         Callback callback) override;
    void Dismiss() override { ClearDatas(); }

    // The overlay: a canvas drawn over the screens at the sorting order, the dark layer with
    // its full-screen button, the container of the copies and the tooltip template.
    static TutorialDisplayerBehaviour* Build(engine::GameObject* parent,
                                             FeatureDiscoveryProvider featureDiscovery,
                                             int sortingOrder = 15000);

    std::size_t hintCount() const { return _currentlyDisplayedTip.size(); }
    bool overlayShown() const;
    // The copy of the control of the hint at the index, in display order.
    engine::ui::Button* highlightedCopy(std::size_t index) const;
    ToolTipBehaviour* toolTipOf(std::size_t index) const;
    const Parts& parts() const { return _parts; }

protected:
    // A copy follows its control when the layout moves it (a window resized under the hint).
    void LateUpdate() override;

private:
    struct ShownTip {
        CurrentlyDisplayedTipData data;
        engine::WeakRef<engine::ui::Button> copy;
        engine::WeakRef<ToolTipBehaviour> toolTip;
        TutorialTipAlignment alignment;
        float tipOffset, arrowOffset;
    };

    void Initialize();
    static void Follow(const ShownTip& shown);
    void WhenTutoClicked(const engine::ui::Button* copy);
    void ClearDatas();
    void SetOverlayVisible(bool visible);

    Parts _parts;
    FeatureDiscoveryProvider _featureDiscoveryProvider;
    Lessons::FeatureDiscoveryManager* _featureDiscoveryManager = nullptr;
    bool _initialized = false;
    std::vector<engine::WeakRef<engine::GameObject>> _temporaryElements;
    std::vector<ShownTip> _currentlyDisplayedTip;
};

}  // namespace StompwellScripts::Tutorial
