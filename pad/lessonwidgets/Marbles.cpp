/*
 * Moves marbles from pad to pad in time with a lesson's drum steps. The presenter listens to the
 * lesson manager and keeps a list of marbles with the sample each one is on; a view moves one
 * marble by reshaping a single clip and advancing it by hand. A completed rhythm step starts a hop
 * towards the next one, and each newly active step sets how far that hop may run before it waits.
 * Setup comes before any placement, and again after Clear, which also forgets where the pads are.
 */
#include "pad/lessonwidgets/Marbles.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/base/Precondition.h"
#include "pad/lessonwidgets/SampleKinds.h"
#include "pad/lessonwidgets/WidgetShapes.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::LessonWidgets {

using engine::anim::AnimationClip;
using engine::anim::AnimationCurve;
using engine::anim::Keyframe;
using engine::ui::Vector2;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
// Beyond any travel time, so a marble with this halt point never waits.
constexpr float kNoHalt = std::numeric_limits<float>::max();
constexpr engine::ui::Color kMarbleColor{1.0f, 0.84f, 0.25f, 1.0f};

// The travel's curves, in the order the clip binds them.
enum TravelCurve : std::size_t { kX, kY, kScaleX, kScaleY };
// Same order as TravelCurve, which picks the curves by position; a changed order would animate the
// wrong property.
constexpr const char* kTravelProperties[] = {"anchoredPosition.x", "anchoredPosition.y", "localScale.x",
                                             "localScale.y"};

// Three keys: start, middle, end. The horizontal move keeps one speed; the rest ease.
void SetEven(AnimationCurve& curve, float duration, float from, float to) {
    // All keys share the slope of the straight line between the ends: from 0 to 100 in 0.5 s it is
    // 200, with the middle key at 50 on that line. A duration of zero gives slope 0 instead of a
    // division by zero.
    const float slope = duration > 0 ? (to - from) / duration : 0.0f;
    const Keyframe keys[] = {Keyframe(0, from, slope, slope),
                             Keyframe(duration / 2, (from + to) / 2, slope, slope),
                             Keyframe(duration, to, slope, slope)};
    curve.SetKeys(keys);
}
void SetThreeKeys(AnimationCurve& curve, float duration, float a, float b, float c) {
    const Keyframe keys[] = {Keyframe(0, a), Keyframe(duration / 2, b), Keyframe(duration, c)};
    curve.SetKeys(keys);
}
}  // namespace

// --- MarbleView ---

MarbleView* MarbleView::Create(engine::ui::RectTransform& container, float scale) {
    engine::ui::RectTransform* rect = engine::ui::CreateRect("Marble", &container);
    // Anchored in the middle, so positions count from the container's centre.
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    auto* view = rect->gameObject().AddComponent<MarbleView>();
    view->_image = AddImage(*rect, "circle", kMarbleColor);
    AddImage(*Stretched("Shine", *rect, MarbleSizeReference * 0.22f), "circle", {1, 1, 1, 0.55f});
    view->_animator = rect->gameObject().AddComponent<engine::anim::Animation>();
    view->_travel = std::make_shared<AnimationClip>(AnimationName);
    // Binds empty curves once; TravelFromTo fills them for each hop.
    for (const char* property : kTravelProperties) view->_travel->SetCurve("", property, AnimationCurve{});
    view->_animator->AddClip(view->_travel, AnimationName);
    view->_travelState = view->_animator->GetState(AnimationName);
    // The marble moves its clip itself, so that a halt point is met exactly.
    view->_animator->SetEnabled(false);
    view->SetScale(scale);
    // Starts hidden; the presenter decides when it is seen.
    view->SetVisible(false);
    return view;
}

// Puts the marble down at once and abandons a hop under way, including what was to happen at its
// end. The scale is reset because a hop may be cut while the marble is enlarged.
void MarbleView::ForcePosition(Vector2 position) {
    if (_animator->isPlaying()) _animator->Stop();
    _callback = nullptr;
    rectTransform().SetAnchoredPosition(position);
    rectTransform().SetLocalScale({1, 1, 1});
}

Vector2 MarbleView::ReadPosition() const {
    return rectTransform().anchoredPosition();
}

void MarbleView::SetScale(float scale) {
    // Sized through the rectangle and not the local scale, which the travel clip writes on each
    // hop.
    rectTransform().SetSizeDelta({MarbleSizeReference * scale, MarbleSizeReference * scale});
}

// Starts a hop, replacing one that is still running; the replaced hop's callback is never called.
void MarbleView::TravelFromTo(Vector2 origin, Vector2 dest, float duration,
                              std::function<void()> animationCallback) {
    if (_animator->isPlaying()) rectTransform().SetAnchoredPosition(origin);
    const float high = Screen::ScreenDevice::IsTablet() ? TransitionHighPointTablet : TransitionHighPoint;
    // Keeps the three key times apart when the duration is zero or negative.
    const float d = std::max(duration, 1e-3f);
    // The one travel clip is reshaped for each hop and played again from its start.
    SetEven(_travel->curveAt(kX), d, origin.x, dest.x);
    // The peak lies above the higher end: from 100 down to 40 the marble first rises to 100 plus
    // the high point.
    SetThreeKeys(_travel->curveAt(kY), d, origin.y, std::max(origin.y, dest.y) + high, dest.y);
    SetThreeKeys(_travel->curveAt(kScaleX), d, 1, ScaleUpDuringTransition, 1);
    SetThreeKeys(_travel->curveAt(kScaleY), d, 1, ScaleUpDuringTransition, 1);
    // The state is reused and may still hold the last hop's time, or speed 0 from a halt.
    _travelState->time = 0;
    _travelState->speed = 1;
    _callback = std::move(animationCallback);
    _animator->Play(AnimationName);
}

void MarbleView::BounceOnPlace(Vector2 position, float duration, std::function<void()> animationCallback) {
    // With equal ends the sideways slope is 0, so the marble goes straight up and comes down on
    // the same spot.
    TravelFromTo(position, position, duration, std::move(animationCallback));
}

void MarbleView::SetVisible(bool visible) {
    _image->gameObject().SetActive(visible);
}

bool MarbleView::visible() const {
    return _image->gameObject().activeSelf();
}

void MarbleView::SelfDestruct() {
    // Dropped first, so that it cannot run for a marble on its way out.
    _callback = nullptr;
    engine::GameObject::Destroy(&gameObject());
}

// Freezing only makes Update return early; time, halt point and callback are kept and the hop goes
// on from there.
void MarbleView::SetFrozen(bool frozen) {
    _frozen = frozen;
}

bool MarbleView::travelling() const {
    return _animator->isPlaying();
}

float MarbleView::travelTime() const {
    return _travelState->enabled ? _travelState->time : 0.0f;
}

// Advances the hop by hand and calls back in the same frame in which it ends. A marble waiting at
// its halt point still counts as playing, so its callback waits too.
void MarbleView::Update() {
    if (_frozen) return;
    if (engine::anim::AnimationState* state = _travelState; state->enabled) {
        // The watcher: the travel waits at its halt point until that is moved on.
        const float left = _maxProgress - state->time;
        state->speed = left > 0 ? 1.0f : 0.0f;
        // The step is cut to what is left: at 0.39 with the halt at 0.40, a frame of 0.016
        // advances only 0.01.
        if (left > 0) _animator->Tick(std::min(engine::Time::deltaTime(), left));
        if (_animator->isPlaying()) return;
    }
    if (!_callback) return;
    // A callback may destroy this marble; nothing of it is touched afterwards.
    std::function<void()> done = std::move(_callback);
    // Cleared before the call, so a new hop started by the callback keeps the callback it sets.
    _callback = nullptr;
    done();
}

// --- MarblePresenterImpl ---

MarblePresenterImpl::MarblePresenterImpl(Lessons::LessonManager& lessonManager)
    : _lessonManager(lessonManager) {
    // A lesson change also empties the pad spots, so Setup for the new lesson has to follow this
    // event.
    _changed = _lessonManager.CurrentLessonChangedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>&) { Clear(); });
    _rhythm = _lessonManager.RhythmStepCompleted.Scoped([this](const Lessons::StepPtr& step,
                                                               const Lessons::StepPtr& next,
                                                               float) { OnRhythmStepCompleted(step, next); });
    _newStep = _lessonManager.NewLessonStepActive.Scoped(
        [this](const Lessons::StepPtr&, const Lessons::StepPtr& next) { OnNewStep(next); });
}

MarblePresenterImpl::~MarblePresenterImpl() {
    // Subscriptions end first: their handlers hold this presenter's address.
    Destroy();
    Clear();
}

void MarblePresenterImpl::Destroy() {
    // Makes a second call harmless, as when the destructor follows an explicit Destroy. Marbles
    // are left to Clear.
    if (!_attached) return;
    _attached = false;
    _changed.Reset();
    _rhythm.Reset();
    _newStep.Reset();
}

void MarblePresenterImpl::Setup(engine::ui::RectTransform* container, const std::vector<DrumPad>& drumPads,
                                float padScale) {
    Precondition::CheckNotNull(container);
    _container = container;
    // Has to precede the lines below: it empties the spots and resets the flag that they set.
    Clear();
    // Times from the last lesson would give the first marbles a wrong halt point.
    _stepStartTime.reset();
    _stepDuration.reset();
    _anyMarbleThisLesson = true;
    HandlePadResize(padScale);
    // Entries without a sample or a pad are skipped; for a sample listed twice, the last pad
    // counts.
    for (const DrumPad& pad : drumPads)
        if (pad.sample && pad.pad) _spots[pad.sample] = pad.pad;
    _setup = true;
}

// Places the marbles on the first drum step's pads but keeps them hidden until a lesson step
// becomes active.
void MarblePresenterImpl::FirstPlacement(const Lessons::Lesson& lesson, const SampleFilter& filter) {
    const auto& steps = lesson.LessonSteps;
    auto first =
        std::find_if(steps.begin(), steps.end(), [](const auto& s) { return s->ContainsRhythmSample(); });
    if (first == steps.end()) throw engine::Exception("Could not find 1st Rhythm Step");
    const std::vector<PadSample*> pads = filter((*first)->GetSamples());
    SetOnPads(pads);
    for (Marble& m : _views)
        if (MarbleView* v = m.view.Get()) v->SetVisible(false);
    const bool atStart = first == steps.begin();
    const float time = (*first)->GetTime();
    // Runs later, from OnNewStep, so the pads are captured as a copy. If the first drum step is
    // due at 2.0 s, the marbles appear and bounce for 2.0 s; if it opens the lesson, they only
    // appear.
    _nextStepPendingAction = [this, pads, atStart, time] {
        for (Marble& m : _views)
            if (MarbleView* v = m.view.Get()) v->SetVisible(true);
        // Bouncing in place until the first drum step is due.
        if (!atStart) GoToPads(pads, time);
    };
}

void MarblePresenterImpl::Clear() {
    for (auto it = _views.rbegin(); it != _views.rend(); ++it)
        if (MarbleView* v = it->view.Get()) v->SelfDestruct();
    _views.clear();
    _spots.clear();
    // Otherwise the placement of a dropped lesson would still run at the next step.
    _nextStepPendingAction = nullptr;
    _anyMarbleThisLesson = false;
}

void MarblePresenterImpl::SetFrozen(bool frozen) {
    for (Marble& m : _views)
        if (MarbleView* v = m.view.Get()) v->SetFrozen(frozen);
}

void MarblePresenterImpl::SetOnPads(const std::vector<PadSample*>& origin) {
    if (!_setup) return;
    // Entries of destroyed marbles go first, so the list's size is the number of live ones.
    Prune();
    engine::ui::RectTransform* container = _container.Get();
    if (!container) return;
    while (_views.size() < origin.size()) AddMarble({}, nullptr);
    while (_views.size() > origin.size()) DestroyMarble(_views.back().view.Get());
    for (std::size_t i = 0; i < origin.size(); ++i) {
        _views[i].on = origin[i];
        // A sample with no known pad puts its marble at the container's centre.
        if (MarbleView* v = _views[i].view.Get()) v->ForcePosition(SpotOf(origin[i]).value_or(Vector2{}));
    }
}

// Sends the marbles to the next pads, first matching their number to the targets: several merge
// into one, one splits into several, other differences are evened out at once.
void MarblePresenterImpl::GoToPads(const std::vector<PadSample*>& targets, float duration) {
    if (targets.empty() || !_setup) return;
    Prune();
    if (_views.empty()) {
        engine::Log::Error("Marble action before it was first set");
        return;
    }
    if (targets.size() == 1 && _views.size() > 1) {
        // Merge: all land on the one pad; only the first stays.
        for (std::size_t i = 0; i < _views.size(); ++i) {
            std::function<void()> done;
            if (i > 0)
                done = [this, view = _views[i].view] {
                    if (MarbleView* v = view.Get()) DestroyMarble(v);
                };
            Transition(_views[i], targets[0], duration, std::move(done));
        }
        return;
    }
    if (_views.size() == 1 && targets.size() > 1) {
        // Split: new marbles leave from where the first one is now.
        const Vector2 from = _views[0].view->ReadPosition();
        const PadSample* on = _views[0].on;
        // New marbles take over the first one's pad too: Transition starts from that pad's spot
        // and uses the position given here only if there is none.
        for (std::size_t i = 1; i < targets.size(); ++i) AddMarble(from, on);
    } else {
        // From two marbles to three, one is added at the first; from three to two, the last
        // disappears at once without travelling.
        if (targets.size() > _views.size()) {
            const Vector2 from = _views[0].view->ReadPosition();
            const PadSample* on = _views[0].on;
            while (_views.size() < targets.size()) AddMarble(from, on);
        }
        while (_views.size() > targets.size()) DestroyMarble(_views.back().view.Get());
    }
    for (std::size_t i = 0; i < targets.size() && i < _views.size(); ++i)
        Transition(_views[i], targets[i], duration, nullptr);
}

void MarblePresenterImpl::HandlePadResize(float scaleRatio) {
    // Ignores differences too small to see. The stored scale also applies to marbles made later.
    if (std::abs(scaleRatio - _scale) <= 0.001f) return;
    _scale = scaleRatio;
    for (Marble& m : _views)
        if (MarbleView* v = m.view.Get()) v->SetScale(_scale);
}

std::vector<std::pair<MarbleView*, const PadSample*>> MarblePresenterImpl::Marbles() const {
    std::vector<std::pair<MarbleView*, const PadSample*>> out;
    for (const Marble& m : _views)
        if (MarbleView* v = m.view.Get()) out.emplace_back(v, m.on);
    return out;
}

void MarblePresenterImpl::OnRhythmStepCompleted(const Lessons::StepPtr& step, const Lessons::StepPtr& next) {
    // After Clear, further steps of the lesson are ignored until the next Setup.
    if (!_anyMarbleThisLesson || !step) return;
    if (!next) {
        Clear();
        return;
    }
    // Kept for OnNewStep, which measures halt points from the start of this hop. With steps at 2.0
    // and 2.5 the hop lasts 0.5 s.
    _stepStartTime = step->GetTime();
    _stepDuration = next->GetTime() - step->GetTime();
    GoToPads(GetRhythmSamples(next->GetSamples()), *_stepDuration);
}

void MarblePresenterImpl::OnNewStep(const Lessons::StepPtr& next) {
    // Taken out before it is called, so the first placement is revealed once.
    if (std::function<void()> pending = std::move(_nextStepPendingAction)) {
        _nextStepPendingAction = nullptr;
        pending();
    }
    if (!_anyMarbleThisLesson) return;
    // For a hop begun at 2.0 and a next step at 2.25 the halt is 0.25: the marble waits there
    // until a later step moves it on. Without a next step or a recorded hop it runs freely.
    const float halt = next && _stepStartTime && _stepDuration ? next->GetTime() - *_stepStartTime : kNoHalt;
    for (Marble& m : _views)
        if (MarbleView* v = m.view.Get()) v->SetMaxProgress(halt);
}

// Worked out anew on each call, so it follows pads that have moved. Empty if the sample is
// unknown, or if its pad or the container is gone.
std::optional<Vector2> MarblePresenterImpl::SpotOf(const PadSample* sample) const {
    auto it = _spots.find(sample);
    engine::ui::RectTransform* container = _container.Get();
    engine::ui::RectTransform* pad = it == _spots.end() ? nullptr : it->second.Get();
    if (!container || !pad) return std::nullopt;
    return CentreIn(*container, *pad);
}

MarblePresenterImpl::Marble& MarblePresenterImpl::AddMarble(Vector2 at, const PadSample* on) {
    MarbleView* view = MarbleView::Create(*_container.Get(), _scale);
    view->ForcePosition(at);
    // A marble made while the others show is shown too.
    const bool shown = !_views.empty() && _views.front().view && _views.front().view->visible();
    view->SetVisible(shown);
    _views.push_back({view, on});
    return _views.back();
}

void MarblePresenterImpl::Transition(Marble& marble, const PadSample* target, float duration,
                                     std::function<void()> done) {
    MarbleView* view = marble.view.Get();
    const std::optional<Vector2> to = SpotOf(target);
    // Without a target spot nothing starts: the marble keeps its pad and the callback is not
    // called.
    if (!view || !to) return;
    if (marble.on == target) {
        view->BounceOnPlace(*to, duration, std::move(done));
    } else {
        // Starts from the pad the marble belongs to, not from where it is in the air; the present
        // position serves only if that pad has no spot.
        const Vector2 from = SpotOf(marble.on).value_or(view->ReadPosition());
        view->TravelFromTo(from, *to, duration, std::move(done));
    }
    // Changed at departure, so a hop that interrupts this one starts from the pad this one was
    // heading for.
    marble.on = target;
}

// A null view matches the first entry whose marble is gone and removes it, so the loops that
// shrink the list still come to an end.
void MarblePresenterImpl::DestroyMarble(MarbleView* view) {
    auto it =
        std::find_if(_views.begin(), _views.end(), [view](const Marble& m) { return m.view.Get() == view; });
    if (it != _views.end()) _views.erase(it);
    if (view) view->SelfDestruct();
}

void MarblePresenterImpl::Prune() {
    std::erase_if(_views, [](const Marble& m) { return !m.view; });
}

}  // namespace StompwellScripts::LessonWidgets
