/*
 * Shows on a pad what the lesson expects of it: a countdown loader for a melody sample, a target
 * with its cursor for a drum sample, and a frame when a step needs this pad together with others.
 * Step events arrive through a list shared by the pads of one lesson manager; lesson changes and
 * stops reach each pad directly and clear its cues. The completion handlers start a run towards
 * the next step and note its start and length, from which PrepareNewStepFeedback works out where
 * the run must halt. Widgets may be built late, so handlers call BuildWidgets before they use
 * them.
 */
#include "pad/lessonwidgets/PadStepFeedback.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/core/GameObject.h"

namespace StompwellScripts::LessonWidgets {

namespace {
// Larger than any share a run can reach, so it works as no limit at all.
constexpr float kNoStop = std::numeric_limits<float>::max();

void SetActive(const engine::WeakRef<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

// The share of a run reached at a time; a run of no length never halts (no division by 0).
float StopShare(float time, const std::optional<float>& start, const std::optional<float>& duration) {
    if (!start || !duration || *duration <= 0.0f) return kNoStop;
    // A run that starts at 1 s and lasts 4 s, with the lesson waiting at 3 s, halts at 0.5.
    return (time - *start) / *duration;
}
}  // namespace

// The feedbacks of one lesson manager's pads, called in the order they came for each step event.
// A feedback that leaves while an event is being passed on is not called after it; one that comes
// is first called on the next event.
class PadStepFeedback::Followers : public std::enable_shared_from_this<Followers> {
public:
    // One subscription per event serves the whole list, which makes the order of the pads that of
    // _pads.
    explicit Followers(Lessons::LessonManager& lessons) : _lessons(&lessons) {
        _newStep = lessons.NewLessonStepActive.Scoped([this](const StepPtr& previous, const StepPtr& next) {
            Each([&](PadStepFeedback& pad) { pad.PrepareNewStepFeedback(previous, next); });
        });
        _melody =
            lessons.MelodyStepCompleted.Scoped([this](const StepPtr& step, const StepPtr& next, float delta) {
                Each([&](PadStepFeedback& pad) { pad.HandleMelodyStepCompletion(step, next, delta); });
            });
        _rhythm =
            lessons.RhythmStepCompleted.Scoped([this](const StepPtr& step, const StepPtr& next, float delta) {
                Each([&](PadStepFeedback& pad) { pad.HandleRhythmStepCompletion(step, next, delta); });
            });
    }
    ~Followers() {
        auto& all = Registry();
        // By now no shared pointer is left, so this list's own entry has expired and goes too.
        std::erase_if(all, [](const Entry& e) { return e.second.expired(); });
    }
    Followers(const Followers&) = delete;
    Followers& operator=(const Followers&) = delete;

    // The registry holds weak pointers: the pads own the list, and it ends with the last of them.
    // An expired entry is passed over and a new list made.
    static std::shared_ptr<Followers> Of(Lessons::LessonManager& lessons) {
        auto& all = Registry();
        for (const Entry& e : all)
            if (e.first == &lessons)
                if (std::shared_ptr<Followers> found = e.second.lock()) return found;
        auto made = std::make_shared<Followers>(lessons);
        all.emplace_back(&lessons, made);
        return made;
    }

    void Add(PadStepFeedback& pad) { _pads.push_back(&pad); }
    void Remove(PadStepFeedback& pad) {
        const auto it = std::find(_pads.begin(), _pads.end(), &pad);
        if (it == _pads.end()) return;
        // Erasing during a pass would shift the later pads down and make the loop in Each skip
        // one, so the place is only emptied and swept afterwards.
        if (_passing > 0) {
            *it = nullptr;
        } else {
            _pads.erase(it);
        }
    }
    // The lesson manager is gone: pads of one made after it start a list of their own.
    void Forget() {
        // Of finds lists by address, and a later manager may be given the same one; left in place,
        // the entry would hand it the old list.
        std::erase_if(Registry(), [this](const Entry& e) { return e.first == _lessons; });
    }

private:
    using Entry = std::pair<const Lessons::LessonManager*, std::weak_ptr<Followers>>;
    static std::vector<Entry>& Registry() {
        static auto* all = new std::vector<Entry>;  // never freed: a list may go after static data
        return *all;
    }

    template <class Call>
    void Each(const Call& call) {
        // A pad's handler may drop the last pad and with it this list.
        const std::shared_ptr<Followers> keep = shared_from_this();
        struct Passing {
            Followers& f;
            explicit Passing(Followers& followers) : f(followers) { ++f._passing; }
            // Runs even if a handler throws. Passes can nest, so only the outermost one sweeps the
            // emptied places. It is destroyed before keep, while the list is still alive.
            ~Passing() {
                if (--f._passing == 0) std::erase(f._pads, nullptr);
            }
        } passing(*this);
        // The loop goes by index because a pad added by a handler may make the vector reallocate.
        // The count stays valid, as nothing is erased during a pass.
        const std::size_t count = _pads.size();
        for (std::size_t i = 0; i < count; ++i)
            if (PadStepFeedback* pad = _pads[i]) call(*pad);
    }

    // Used as a key for comparison only and not dereferenced, so it may outlive the manager.
    const Lessons::LessonManager* _lessons;
    std::vector<PadStepFeedback*> _pads;
    int _passing = 0;
    engine::Subscription _newStep, _melody, _rhythm;
};

// The empty builder makes BuildWidgets do nothing, and the widgets given are taken at once.
PadStepFeedback::PadStepFeedback(Lessons::LessonManager& lessonManager, Widgets widgets)
    : PadStepFeedback(lessonManager, WidgetsBuilder{}) {
    TakeWidgets(widgets);
}

PadStepFeedback::PadStepFeedback(Lessons::LessonManager& lessonManager, WidgetsBuilder build)
    : _lessons(lessonManager), _build(std::move(build)) {
    _followers = Followers::Of(_lessons);
    _followers->Add(*this);
    _changed = _lessons.CurrentLessonChangedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>& lesson) {
            // A null lesson builds nothing, but the cues on show are cleared all the same.
            if (lesson) BuildWidgets();
            ClearStepFeedback();
        });
    _stopped =
        _lessons.LessonStoppedEvent.Scoped([this](const std::shared_ptr<const Lessons::Lesson>&,
                                                  Lessons::LessonMode, float, bool) { ClearStepFeedback(); });
}

PadStepFeedback::~PadStepFeedback() {
    // The pad's own pointer keeps the list alive after Forget has taken it out of the registry, so
    // this works after Abandon too.
    _followers->Remove(*this);
    if (!_attached) return;
    _changed.Reset();
    _stopped.Reset();
}

void PadStepFeedback::TakeWidgets(const Widgets& widgets) {
    _w = widgets;
    _loaderRef = widgets.loader;
    _targetRef = widgets.target;
    _targetObject = widgets.targetObject;
    _cursorObject = widgets.cursorObject;
    _frame = widgets.synchronisedFrame;
}

void PadStepFeedback::BuildWidgets() {
    if (!_build) return;
    // The builder is taken out before it is called, so it runs once even if the call leads back
    // here.
    const WidgetsBuilder build = std::exchange(_build, nullptr);
    TakeWidgets(build());
    // A resize that came before the widgets existed is made up for now.
    if (_padScale) HandlePadResize(*_padScale);
}

void PadStepFeedback::Abandon() {
    _attached = false;
    _followers->Forget();
}

void PadStepFeedback::SetSample(const PadSample* sample) {
    _sample = sample;
    _isDrum = sample && sample->Group == Sample::SampleGroup::Drums;
    // The times belong to runs of the old sample; without them StopShare sets no halt.
    _loaderStartTime.reset();
    _loaderDuration.reset();
    _targetStartTime.reset();
    _targetDuration.reset();
    if (PadLoader* loader = Loader()) loader->SetFrozen(false);
}

float PadStepFeedback::Tolerance() const {
    // Without a current lesson the tolerance is that of a lesson that is not short.
    const auto lesson = _lessons.GetCurrentLesson();
    return Lessons::LessonUtils::GetLoaderToleranceDuration(lesson && lesson->IsShort());
}

void PadStepFeedback::PrepareNewStepFeedback(const StepPtr& previous, const StepPtr& next) {
    if (!_sample || !next) return;
    BuildWidgets();
    // No previous step means that the lesson is just starting.
    if (!previous) PrepareLessonFirstStep(*next);
    PadLoader* loader = Loader();
    // A drum pad may be showing its loader as the substitute for a marble; a new step ends that.
    if (_isDrum && loader && loader->IsVisible()) loader->Hide();
    const float time = next->GetTime();
    if (loader) loader->SetMaxFill(StopShare(time, _loaderStartTime, _loaderDuration));
    if (PadTargetBehaviour* target = Target())
        target->SetMaxProgress(StopShare(time, _targetStartTime, _targetDuration));
    // The frame marks steps to be played on several pads at once, so the pad's sample alone is not
    // enough.
    SetActive(_frame, next->ContainsSample(_sample) && next->Samples().size() > 1);
}

void PadStepFeedback::PrepareLessonFirstStep(const Lessons::LessonStep& first) {
    // A melody pad in the very first step has nothing to count down and shows the start state.
    if (first.ContainsSample(_sample)) {
        if (!_isDrum) PrepareLoader(0.0f, true);
        return;
    }
    const auto lesson = _lessons.GetCurrentLesson();
    const StepPtr firstMelody = _lessons.GetFirstMelodyStep();
    if (lesson && Holds(firstMelody)) {
        if (PadLoader* loader = Loader()) {
            loader->Show();
            // The step's own time serves as the duration, counted from 0. The loader is shown full
            // length but frozen until the first rhythm step is completed.
            loader->Fill(firstMelody->GetTime(), Tolerance(), false);
            loader->SetFrozen(true);
        }
        _waitingForFirstInput = true;
    }
    // A drum pad whose first step comes later waits likewise, for the first melody step to be
    // completed.
    if (Holds(_lessons.GetFirstRhythmStep())) _waitingForFirstInput = true;
}

void PadStepFeedback::PrepareLoader(float timeToNextStep, bool firstStep) {
    PadLoader* loader = Loader();
    if (!loader) return;
    // Show resets the loader and stops its run, so it has to come before Fill.
    loader->Show();
    loader->Fill(timeToNextStep, Tolerance(), firstStep);
}

void PadStepFeedback::HandleMelodyStepCompletion(const StepPtr& completed, const StepPtr& nextMelody, float) {
    if (!_sample || !completed || _lessons.NoMoreLessonFeedback()) return;
    BuildWidgets();
    if (!_isDrum) {
        // Clearing comes first: a pad due twice in a row would otherwise lose the run and the
        // times set just below.
        if (Holds(completed)) ClearLoader();
        if (Holds(nextMelody)) {
            const float d = nextMelody->GetTime() - completed->GetTime();
            const bool fake =
                dynamic_cast<const Lessons::LessonStepFakeInitial*>(nextMelody.get()) != nullptr;
            // A fake initial step gets the start state instead of a countdown.
            PrepareLoader(d, fake);
            _loaderStartTime = completed->GetTime();
            _loaderDuration = d < 0.0f ? 0.0f : d;
        }
        return;
    }
    // From here on it is a drum pad, which a melody step concerns just once, to start the target
    // towards the first rhythm step. Completed at 0.5 s with that step at 2 s, the target runs for
    // 1.5 s.
    if (!_waitingForFirstInput) return;
    const StepPtr firstRhythm = _lessons.GetFirstRhythmStep();
    if (Holds(firstRhythm)) {
        ShowTarget(true);
        if (PadTargetBehaviour* target = Target()) {
            target->Reset();
            target->Animate(firstRhythm->GetTime() - completed->GetTime());
        }
    }
    _waitingForFirstInput = false;
}

void PadStepFeedback::HandleRhythmStepCompletion(const StepPtr& completed, const StepPtr& nextRhythm,
                                                 float delta) {
    if (!_sample || !completed || _lessons.NoMoreLessonFeedback()) return;
    BuildWidgets();
    if (_isDrum) {
        if (!Holds(nextRhythm)) {
            ShowTarget(false);
            return;
        }
        // PrepareNewStepFeedback reads these to halt the target at a step that comes in between.
        _targetStartTime = completed->GetTime();
        _targetDuration = nextRhythm->GetTime() - completed->GetTime();
        ShowTarget(true);
        if (PadTargetBehaviour* target = Target()) {
            target->Reset();
            target->Animate(*_targetDuration);
        }
        return;
    }
    PadLoader* loader = Loader();
    // The first rhythm step releases the loader that PrepareLessonFirstStep froze; its delta is
    // not applied.
    if (_waitingForFirstInput) {
        if (loader) loader->SetFrozen(false);
        _waitingForFirstInput = false;
        return;
    }
    // A delta of -0.2 moves the loader on by 0.2 s, which is 0.1 of a 2 s run.
    if (delta < 0.0f && loader && loader->IsVisible()) loader->SubtractDuration(-delta);
}

void PadStepFeedback::ClearLoader() {
    if (PadLoader* loader = Loader()) {
        loader->Hide();
        // Far above a full gauge of 1, so the next run starts without a halt.
        loader->SetMaxFill(static_cast<float>(INT_MAX));
    }
    _waitingForFirstInput = false;
    _loaderStartTime.reset();
    _loaderDuration.reset();
    _targetStartTime.reset();
    _targetDuration.reset();
}

void PadStepFeedback::ClearStepFeedback() {
    ClearLoader();
    ShowTarget(false);
    SetActive(_frame, false);
}

void PadStepFeedback::ShowTarget(bool visible) {
    SetActive(_targetObject, visible);
    SetActive(_cursorObject, visible);
}

void PadStepFeedback::PrepareMarbleSubstituteForInitialStep() {
    BuildWidgets();
    PadLoader* loader = Loader();
    if (!loader) return;
    loader->Show();
    // With the first-step flag set, Fill returns before it uses the 1 and the 0.5, and draws the
    // full start state.
    loader->Fill(1.0f, 0.5f, true);
    loader->SetFrozen(true);
}

void PadStepFeedback::HandlePadResize(float scaleRatio) {
    // Kept even when there are no widgets yet, for BuildWidgets to apply.
    _padScale = scaleRatio;
    if (PadLoader* loader = Loader()) loader->HandlePadResize(scaleRatio);
    if (PadTargetBehaviour* target = Target()) target->HandlePadResize(scaleRatio);
}

}  // namespace StompwellScripts::LessonWidgets
