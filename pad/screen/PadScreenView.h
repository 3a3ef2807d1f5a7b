#pragma once
// What the pad presenter asks of the pad screen, and the judgement label over pads.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "lessons/engine/LessonManager.h"
#include "pad/samples/Deck.h"
#include "pad/screen/PadGuidance.h"
#include "pad/screen/PadView.h"
#include "services/events/EventEnums.h"

namespace StompwellScripts::Pad {

enum class PadZoomState : int { Standard = 0, Transitioning = 1, Dezoomed = 2 };

class PadScreenView : public PadGuidanceView {
public:
    virtual ~PadScreenView() = default;
    virtual PadView* GetPadForSample(const PadSample* padSample) const = 0;
    virtual std::vector<PadView*> GetPadsForSamples(const std::vector<PadSample*>& padSamples) const = 0;
    virtual void SetSamples(const std::vector<PadSample*>& samples) = 0;
    virtual void ShowDeck(Deck::Deck deck) = 0;
    virtual Event::EventEnums::PadScreenArrivedFromDetail GetOriginDetail() const = 0;
    virtual void SetScreenName(Common::ScreenNavigationEnum name) = 0;
    virtual void PlaceGridContainerForLesson() = 0;
    virtual void PlaceGridContainerForFreePad() = 0;
    virtual void SetGreenScreenVisibility(bool visible) = 0;
    virtual void ZoomOut(float duration) = 0;
    virtual void ZoomIn(float duration) = 0;
    virtual void ForceZoomState(PadZoomState state) = 0;
    // The progress bar's preview button bounces to draw the eye.
    virtual void AnimatePreviewButton() = 0;
};

// Shows the judgement of a press over each pad of the list.
class TimingFeedbackManager {
public:
    virtual ~TimingFeedbackManager() = default;
    virtual void DisplayFeedback(const std::vector<PadView*>& pads, Lessons::StepAccuracyStatus status) = 0;
};

// While lessons do not run, no press is ever judged, so there is no label to show.
class NoTimingFeedbackManager final : public TimingFeedbackManager {
public:
    void DisplayFeedback(const std::vector<PadView*>&, Lessons::StepAccuracyStatus) override {}
};

}  // namespace StompwellScripts::Pad
