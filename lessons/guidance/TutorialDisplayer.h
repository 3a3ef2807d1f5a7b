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
#include "lessons/services/FeatureDiscoveryManager.h"

namespace StompwellScripts::Tutorial {

using Lessons::Feature;

// Where the tooltip sits around the highlighted control.
enum class TutorialTipAlignment {
    TopLeft = 0,
    TopRight = 1,
    TopMiddle = 2,
    BottomLeft = 3,
    BottomRight = 4,
    RightTop = 5,
    BottomMiddle = 6,
};

std::string ToString(TutorialTipAlignment alignment);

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
    // away from its edge. An alignment outside the seven throws engine::ArgumentException.
    void PlaceToolTip(engine::ui::RectTransform& copy, TutorialTipAlignment alignment, bool displayArrow,
                      float distanceFromButton, float arrowOffset);
    // Throws engine::ArgumentException ("unknown Alignment" and the value) outside the seven.
    static engine::ui::Vector2 GetPivotFromAlignment(TutorialTipAlignment alignment);
    // The offset shifts the arrow along the bubble's edge for the four corner alignments only;
    // values outside the table leave the arrow as it is.
    void PlaceArrowTip(TutorialTipAlignment alignment, float offset);

    engine::ui::Text* text() const { return _text.Get(); }
    engine::ui::RectTransform* arrow() const { return _arrow.Get(); }

    // The template: an inactive bubble under the parent.
    static ToolTipBehaviour* Build(engine::GameObject* parent);

    engine::Component* CloneOnto(engine::GameObject& target) const override;
    void RemapReferences(const engine::ui::CloneMap& map) override;

protected:
    void Awake() override;

private:
    engine::WeakRef<engine::ui::Text> _text;
    engine::WeakRef<engine::ui::RectTransform> _arrow;
};

class TutorialDisplayer {
public:
    // One hint request; arguments in the order the callers give them.
    struct TutorialConfig {
        TutorialConfig(engine::ui::Button* buttonToHighlight, std::string localizeKey,
                       TutorialTipAlignment alignment, std::optional<Lessons::Feature> feature, float offset,
                       float arrowOffset)
            : ButtonToHighlight(buttonToHighlight),
              Feature(feature),
              LocalizeKey(std::move(localizeKey)),
              Alignment(alignment),
              tipOffset(offset),
              arrowHorizontalOffset(arrowOffset) {}

        engine::WeakRef<engine::ui::Button> ButtonToHighlight;
        std::optional<Lessons::Feature> Feature;
        std::string LocalizeKey;
        TutorialTipAlignment Alignment;
        float tipOffset;
        float arrowHorizontalOffset;
    };
    using Callback = std::function<void(bool tappedCopy)>;

    virtual ~TutorialDisplayer() = default;
    // Shows one hint. callBaseButtonClick: a tap on the copy also clicks the control itself.
    // dismissable: a tap on the dark layer closes every hint. The callback gets true for a tap
    // on the copy, false when the hint closed any other way. A hint for a feature already on
    // screen (no feature counts as one value), or for a control that is gone, is logged and
    // ignored: its callback never runs.
    virtual void DisplayTutorial(const TutorialConfig& config, bool callBaseButtonClick, bool dismissable,
                                 Callback callback) = 0;
    // Closes every hint on screen.
    virtual void Dismiss() = 0;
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

private:
    struct ShownTip {
        CurrentlyDisplayedTipData data;
        engine::WeakRef<engine::ui::Button> copy;
        engine::WeakRef<ToolTipBehaviour> toolTip;
    };

    void Initialize();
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
