#pragma once
// The overlay at the start of a Manual lesson: everything dark but the pads of the first step,
// with a bubble that says what to do. It goes at the first press of the step, and also when the
// lesson is stopped or another one becomes current, so it never outlives its lesson.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "lessons/engine/Guidance.h"
#include "lessons/engine/LessonManager.h"

namespace StompwellScripts::Lessons {

class InterruptionPresenter final : public IInterruptionScreen::Presenter {
public:
    // Both must be given and outlive the presenter.
    InterruptionPresenter(IInterruptionScreen::View* view, LessonManager* lessonManager);
    ~InterruptionPresenter() override;
    InterruptionPresenter(const InterruptionPresenter&) = delete;
    InterruptionPresenter& operator=(const InterruptionPresenter&) = delete;

    void Setup(const std::vector<PadSample*>& padsToTap, bool showCloseIcon,
               const std::string& explanationText) override;
    void Hide() override;
    bool isSetup() const { return _setup; }

private:
    void Unsubscribe();

    IInterruptionScreen::View* _view;
    LessonManager* _lessonManager;
    bool _setup = false;
    engine::Subscription _stepCompleted, _stopped, _changed;
};

// Which of the grid's four rows takes the bubble, given the rows free of highlighted pads and
// their count: −1 (above row 0) when none is free. Throws engine::Exception when the count does
// not match the rows.
int ChooseInterruptionBubbleRow(const std::array<bool, 4>& available, int availableCount);

// Reports a fault that shows nothing to the user: to the error log and as a non-fatal crash
// report.
void ReportNonFatal(const std::string& message);

}  // namespace StompwellScripts::Lessons
