#pragma once
// A tooltip pointing at one card: a bubble with a localised text above or below the card and a
// small arrow toward it. A tap anywhere while it shows dismisses it and calls back. The
// statistics tab shows its card tips through this interface; the tab carries its own bubble.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace StompwellScripts::Progress {

enum class TooltipAlignment { TopMiddle, BottomMiddle, BottomRight };

struct TutorialConfig {
    engine::ui::RectTransform* button = nullptr;  // the card pointed at
    std::string key;                              // the localisation key of the text
    TooltipAlignment alignment = TooltipAlignment::BottomMiddle;
    float tipOffset = 75;   // between the card's edge and the bubble
    float arrowOffset = 0;  // the arrow's shift from the bubble's middle
};

class CardTooltipDisplayer {
public:
    virtual ~CardTooltipDisplayer() = default;
    virtual void DisplayTutorial(const TutorialConfig& config, bool callBaseButtonClick, bool dismissable,
                                 std::function<void()> callback) = 0;
    // Hides the tooltip without calling back.
    virtual void DismissTutorial() = 0;
};

// The bubble over a full-size overlay of the tab, hidden until displayed.
class CardTooltip final : public engine::Behaviour, public CardTooltipDisplayer {
public:
    struct Refs {
        engine::ui::Button* overlay = nullptr;  // stretched over the tab, catches the dismissing tap
        engine::ui::RectTransform* bubble = nullptr;
        engine::ui::Text* text = nullptr;
        engine::ui::RectTransform* arrow = nullptr;
    };
    explicit CardTooltip(Refs refs) : _refs(refs) {}

    void DisplayTutorial(const TutorialConfig& config, bool callBaseButtonClick, bool dismissable,
                         std::function<void()> callback) override;
    void DismissTutorial() override;

    bool IsShown() const;
    const std::string& shownKey() const { return _key; }
    const Refs& refs() const { return _refs; }

    // The overlay, bubble and arrow under the parent (stretched over it).
    static CardTooltip* Build(engine::GameObject* parent);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnOverlayTapped();

    Refs _refs;
    std::string _key;
    bool _dismissable = true;
    bool _callBaseButtonClick = false;
    engine::WeakRef<engine::ui::RectTransform> _target;
    std::function<void()> _callback;
    engine::Subscription _tap;
};

}  // namespace StompwellScripts::Progress
