#pragma once
// The first-time guidance as the pads and screens call it: the hints over a control, the
// hand-placing popup, the overlay at the start of a Manual lesson, and which hint a lesson step
// teaches. The guidance library implements them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "lessons/engine/Lesson.h"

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

// The hint a step teaches: one drum pad is rhythm, one other pad melody, several pads are
// played together. A step without samples throws engine::ArgumentException ("samples can't be
// empty"); callers skip the hint for such steps.
Lessons::Feature GetFeatureForLesson(const Lessons::LessonStep& step, bool isDemo);

}  // namespace StompwellScripts::Tutorial

namespace StompwellScripts::Tutorial::HandAnimation {

class HandPlacingPopupManager {
public:
    virtual ~HandPlacingPopupManager() = default;
    virtual bool ShouldDisplayPopup(const Lessons::Lesson* lesson, Lessons::LessonMode mode) = 0;
    // Throws when the lesson is not one ShouldDisplayPopup agreed to.
    virtual void DisplayPopup(const Lessons::Lesson* lesson, std::function<void()> callback) = 0;
};

}  // namespace StompwellScripts::Tutorial::HandAnimation

namespace StompwellScripts::Lessons {

struct IInterruptionScreen {
    class View {
    public:
        virtual ~View() = default;
        virtual void HighlightPads(const std::vector<PadSample*>& samplesToHighlight) = 0;
        virtual void SetExplanationText(const std::string& explanation) = 0;
        virtual void Show(bool showCloseIcon) = 0;
        virtual void Hide() = 0;
    };

    class Presenter {
    public:
        virtual ~Presenter() = default;
        // Ignored while the overlay is up; an empty pad list is reported and shows nothing.
        virtual void Setup(const std::vector<PadSample*>& padsToTap, bool showCloseIcon,
                           const std::string& explanationText) = 0;
        virtual void Hide() = 0;
    };

    // The overlay as the pad screen holds it: the presenter is made once the scene is up.
    class Loader {
    public:
        virtual ~Loader() = default;
        virtual Presenter* LoadPresenter() = 0;
    };
};

}  // namespace StompwellScripts::Lessons
