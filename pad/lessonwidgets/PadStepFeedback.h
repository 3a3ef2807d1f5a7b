#pragma once
// A pad's side of the lesson-step widgets: which lesson events set up its countdown ring (melody
// pads), its approach cursor (drum pads) and its synchronised-pads frame, over which durations,
// and when they are cleared. One per pad, following the lesson manager from construction until
// it is destroyed. The step events, raised on every step, reach all the pads of a lesson manager
// through one subscription each rather than one per pad. A pad's widgets may be built only when
// a lesson first needs them: pads that never see a lesson never make them.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "lessons/engine/LessonManager.h"
#include "pad/lessonwidgets/PadLoader.h"
#include "pad/lessonwidgets/PadTarget.h"

namespace StompwellScripts::LessonWidgets {

using Lessons::PadSample;
using Lessons::StepPtr;

class PadStepFeedback {
public:
    struct Widgets {
        PadLoader* loader = nullptr;
        PadTargetBehaviour* target = nullptr;
        engine::GameObject* targetObject = nullptr;
        engine::GameObject* cursorObject = nullptr;
        engine::GameObject* synchronisedFrame = nullptr;
    };

    using WidgetsBuilder = std::function<Widgets()>;

    PadStepFeedback(Lessons::LessonManager& lessonManager, Widgets widgets);
    // The widgets are built when a lesson first becomes the current one, or at the first step
    // event that may show one.
    PadStepFeedback(Lessons::LessonManager& lessonManager, WidgetsBuilder build);
    ~PadStepFeedback();
    PadStepFeedback(const PadStepFeedback&) = delete;
    PadStepFeedback& operator=(const PadStepFeedback&) = delete;

    // A new sample forgets the times of the previous one and unfreezes the ring.
    void SetSample(const PadSample* sample);
    // The frozen full start ring standing for the marble until the marbles are placed.
    void PrepareMarbleSubstituteForInitialStep();
    void HandlePadResize(float scaleRatio);
    void ClearStepFeedback();
    // The lesson service is gone before this: nothing is left to unsubscribe from.
    void Abandon();

    bool waitingForFirstInput() const { return _waitingForFirstInput; }
    std::optional<float> loaderDuration() const { return _loaderDuration; }
    std::optional<float> targetDuration() const { return _targetDuration; }
    // All null while they are not built.
    const Widgets& widgets() const { return _w; }

private:
    class Followers;
    void TakeWidgets(const Widgets& widgets);
    void BuildWidgets();
    void PrepareNewStepFeedback(const StepPtr& previous, const StepPtr& next);
    void PrepareLessonFirstStep(const Lessons::LessonStep& first);
    void PrepareLoader(float timeToNextStep, bool firstStep);
    void HandleMelodyStepCompletion(const StepPtr& completed, const StepPtr& nextMelody, float delta);
    void HandleRhythmStepCompletion(const StepPtr& completed, const StepPtr& nextRhythm, float delta);
    void ClearLoader();
    void ShowTarget(bool visible);
    bool Holds(const StepPtr& step) const { return step && step->ContainsSample(_sample); }
    float Tolerance() const;
    // Alive: the widgets go with the pad's objects, possibly before this.
    PadLoader* Loader() const { return _loaderRef.Get(); }
    PadTargetBehaviour* Target() const { return _targetRef.Get(); }

    Lessons::LessonManager& _lessons;
    WidgetsBuilder _build;
    Widgets _w;
    engine::WeakRef<PadLoader> _loaderRef;
    engine::WeakRef<PadTargetBehaviour> _targetRef;
    engine::WeakRef<engine::GameObject> _targetObject, _cursorObject, _frame;
    const PadSample* _sample = nullptr;
    bool _isDrum = false;
    bool _attached = true;
    bool _waitingForFirstInput = false;
    std::optional<float> _padScale;  // the last resize, for widgets built after it
    std::optional<float> _loaderStartTime, _loaderDuration, _targetStartTime, _targetDuration;
    std::shared_ptr<Followers> _followers;
    engine::Subscription _changed, _stopped;
};

}  // namespace StompwellScripts::LessonWidgets
