#pragma once
// What the pad screen shows of a lesson beyond the pads' own faces: the judgement labels over
// pads, each pad's ring, cursor and frame, and the layers above the decks where the marbles hop
// and the tutorial hands move, with their presenters.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "pad/lessonwidgets/Marbles.h"
#include "pad/lessonwidgets/TutorialHands.h"
#include "pad/screen/PadGridView.h"
#include "pad/screen/PadScreenView.h"

namespace StompwellScripts::Pad {

// The label rises over each pad of the list.
class PadTimingFeedback final : public TimingFeedbackManager {
public:
    void DisplayFeedback(const std::vector<PadView*>& pads, Lessons::StepAccuracyStatus status) override;
};

// The ring, the cursor and the frame on a pad's content.
LessonWidgets::PadStepFeedback::Widgets BuildPadLessonWidgets(engine::ui::RectTransform& content);

class PadLessonOverlays {
public:
    // The two layers over the whole deck container, above the decks built before.
    static std::pair<engine::ui::RectTransform*, engine::ui::RectTransform*> BuildLayers(
        engine::ui::RectTransform& gridDecksContainer);

    // The presenters over the layers; they follow the decks' resizes until this goes.
    PadLessonOverlays(Lessons::LessonManager& lessonManager, engine::ui::RectTransform& marbleLayer,
                      engine::ui::RectTransform& handsLayer, std::vector<PadGridView*> decks);
    PadLessonOverlays(const PadLessonOverlays&) = delete;
    PadLessonOverlays& operator=(const PadLessonOverlays&) = delete;

    void SetupMarble(const std::vector<PadView*>& drumPads);
    void SetupPadTutorialHands(const PadScreenView& view, const std::vector<PadSample*>& melodySamples,
                               const std::vector<PadSample*>& rhythmSamples,
                               const std::vector<std::shared_ptr<Lessons::LessonStep>>& lessonSteps);
    LessonWidgets::MarblePresenterImpl& marbles() { return _marbles; }
    LessonWidgets::PadTutorialHandsPresenterImpl& hands() { return _hands; }

private:
    float PadScale() const;

    engine::WeakRef<engine::ui::RectTransform> _marbleLayer;
    LessonWidgets::MarblePresenterImpl _marbles;
    LessonWidgets::PadTutorialHandsPresenterImpl _hands;
    // Last, so the resizes stop before the presenters go.
    std::vector<std::pair<engine::WeakRef<PadGridView>, engine::Subscription>> _decks;
};

}  // namespace StompwellScripts::Pad
