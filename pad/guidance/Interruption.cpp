/*
 * Runs the overlay's life and picks the row for its bubble. Setup hands the text and pads to the
 * view, subscribes to three lesson manager events and shows the view last. Any of those events can
 * lead to Hide, which drops the subscriptions, hides the view and allows a new Setup. The row
 * choice keeps no state and is called by the screen while it highlights pads.
 */
#include "pad/guidance/Interruption.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::Lessons {

using Orvix::Kit::BaseKit::Utils::Precondition;

void ReportNonFatal(const std::string& message) {
    engine::Log::Error("[InterruptionScreen] " + message);
    platform::sdk::CrashReporting::Shared().LogException(message, false);
}

InterruptionPresenter::InterruptionPresenter(IInterruptionScreen::View* view, LessonManager* lessonManager)
    : _view(view), _lessonManager(lessonManager) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_lessonManager);
}

InterruptionPresenter::~InterruptionPresenter() {
    // The handlers capture this, so the subscriptions must end with the object; the view is left
    // as it is.
    Unsubscribe();
}

void InterruptionPresenter::Setup(const std::vector<PadSample*>& padsToTap, bool showCloseIcon,
                                  const std::string& explanationText) {
    // While the overlay is up a second Setup is ignored, so the first text and pads stay until
    // Hide.
    if (_setup) return;
    if (padsToTap.empty()) {
        ReportNonFatal("Called InterruptionScreen.Setup with 0 pads.");
        return;
    }
    _view->SetExplanationText(explanationText);
    _view->HighlightPads(padsToTap);
    _stepCompleted = _lessonManager->CurrentLessonStepCompleted.Scoped([this] {
        // A Demo plays the steps itself; only the user's own press ends the overlay.
        if (_lessonManager->GetCurrentMode() == LessonMode::Demo) return;
        Hide();
    });
    _stopped = _lessonManager->LessonStoppedEvent.Scoped(
        [this](const std::shared_ptr<const Lesson>&, LessonMode, float, bool) { Hide(); });
    _changed = _lessonManager->CurrentLessonChangedEvent.Scoped(
        [this](const std::shared_ptr<const Lesson>&) { Hide(); });
    _view->Show(showCloseIcon);
    _setup = true;
}

void InterruptionPresenter::Hide() {
    Unsubscribe();
    _view->Hide();
    _setup = false;
}

void InterruptionPresenter::Unsubscribe() {
    _stepCompleted.Reset();
    _stopped.Reset();
    _changed.Reset();
}

int ChooseInterruptionBubbleRow(const std::array<bool, 4>& available, int availableCount) {
    auto free = [&available](int row) {
        return row >= 0 && row < 4 && available[static_cast<std::size_t>(row)];
    };
    switch (availableCount) {
        case 0:
            return -1;
        case 1:
            for (int row = 0; row < 4; ++row)
                if (free(row)) return row;
            throw engine::Exception(
                "Unable to calculate interruption bubble position, despite 1 theoretical place");
        case 2:
            // Row 3 needs no test, since two free rows out of four include at least one of the
            // others; rows 0 and 3 free give 0.
            if (free(1)) return 1;
            if (free(2)) return 2;
            if (free(0)) return 0;
            throw engine::Exception(
                "Unable to calculate interruption bubble position, despite 2 theoretical places");
        case 3:
            // The bubble goes beside the one taken row: after it for row 0, otherwise before it.
            // With row 2 taken, the loop passes row 1 and returns 1.
            if (!free(0) && free(1)) return 1;
            for (int row = 1; row < 4; ++row)
                if (!free(row) && free(row - 1)) return row - 1;
            throw engine::Exception(
                "Unable to calculate interruption bubble position, despite 3 theoretical places");
        default:
            throw engine::Exception("Could not decide of a row for explanation (" +
                                    std::to_string(availableCount) + ")");
    }
}

}  // namespace StompwellScripts::Lessons
