/*
 * Draws and moves the pointing hands that show which pad to press next, one for melody pads and
 * one for drum pads. The presenter creates a hand for each kind of sample it is given, subscribes
 * it to that kind's step-completed event and sends it to the first matching step. From then on
 * each completed step makes the hand build a fresh clip from the completed pad to the next one,
 * lasting as long as the time between the two steps. Unload drops subscriptions and hands
 * together, and runs before every new Setup.
 */
#include "pad/lessonwidgets/TutorialHands.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "pad/lessonwidgets/SampleKinds.h"
#include "pad/lessonwidgets/WidgetShapes.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::LessonWidgets {

using engine::anim::AnimationClip;
using engine::anim::AnimationCurve;
using engine::anim::Keyframe;
using engine::ui::RectTransform;
using engine::ui::Vector2;

namespace {

constexpr engine::ui::Color kSkin{1.0f, 0.87f, 0.76f, 1.0f};
constexpr engine::ui::Color kShade{0.2f, 0.12f, 0.1f, 0.35f};

const char* NameOf(PadTutorialHandType type) {
    return type == PadTutorialHandType::Melody ? "Melody" : "Rhythm";
}

constexpr Vector2 kTip{0.30f, 0.98f};
// The drawn hand takes this share of its rectangle, about a pad and a half across.
constexpr float kDrawnShare = 0.55f;

// A pointing hand, its fingertip at the rectangle's pivot; shares of the hand's rectangle.
void DrawHand(RectTransform& hand) {
    // Corners as shares of the hand's rectangle, before they are shrunk towards the fingertip.
    struct Piece {
        const char* name;
        float x0, y0, x1, y1;
    };
    const Piece pieces[] = {{"Palm", 0.16f, 0.04f, 0.80f, 0.52f}, {"Thumb", 0.04f, 0.26f, 0.26f, 0.50f},
                            {"Index", 0.22f, 0.44f, 0.38f, 1.0f}, {"Middle", 0.38f, 0.40f, 0.53f, 0.64f},
                            {"Ring", 0.53f, 0.38f, 0.67f, 0.60f}, {"Little", 0.67f, 0.36f, 0.79f, 0.55f}};
    // All the shades come before the first skin piece, so that no shade darkens a neighbouring
    // finger.
    for (bool shade : {true, false}) {
        for (const Piece& p : pieces) {
            RectTransform* rect = engine::ui::CreateRect(std::string(p.name) + (shade ? "Shade" : ""), &hand);
            // Shrinks towards the fingertip, which itself stays put: the palm's left edge goes
            // from 0.16 to 0.30 - 0.14 * 0.55 = 0.223.
            auto share = [](float v, float tip) { return tip + (v - tip) * kDrawnShare; };
            rect->SetAnchors({share(p.x0, kTip.x), share(p.y0, kTip.y)},
                             {share(p.x1, kTip.x), share(p.y1, kTip.y)});
            const float grow = shade ? 6.0f : 0.0f;
            rect->SetOffsetMin({-grow, -grow});
            rect->SetOffsetMax({grow, grow});
            engine::ui::Image* image = AddImage(*rect, "rounded_rect", shade ? kShade : kSkin);
            image->SetType(engine::ui::Image::Type::Sliced);
        }
    }
}

AnimationCurve Keys(std::initializer_list<Keyframe> keys) {
    return AnimationCurve(keys);
}

}  // namespace

// --- PadTutorialHandsBehaviour ---

PadTutorialHandsBehaviour* PadTutorialHandsBehaviour::Create(RectTransform& container) {
    RectTransform* rect = engine::ui::CreateRect("TutorialHand", &container);
    // Both anchors sit at the container's bottom centre and the pivot is the fingertip, so the
    // anchored position is the spot the finger points at, measured from there.
    rect->SetAnchors({0.5f, 0}, {0.5f, 0});
    rect->SetPivot(kTip);
    DrawHand(*rect);
    auto* hand = rect->gameObject().AddComponent<PadTutorialHandsBehaviour>();
    hand->_animation = rect->gameObject().AddComponent<engine::anim::Animation>();
    hand->_parentRect = &container;
    return hand;
}

void PadTutorialHandsBehaviour::Setup(PadTutorialHandType type, PadLookup padLookup, float scale) {
    // NameOf reads every value but Melody as Rhythm, so a value outside the two is refused here
    // before anything is changed.
    if (type != PadTutorialHandType::Melody && type != PadTutorialHandType::Rhythm)
        throw engine::ArgumentOutOfRangeException(
            "Unknown TutorialHandType " + std::to_string(static_cast<int>(type)), "type");
    _type = type;
    _padLookup = std::move(padLookup);
    _handAnimationClipName = std::string("hand_") + NameOf(type) + "_animation";
    SetScale(scale);
    const Vector2 size = _parentRect ? _parentRect->size() : Vector2{};
    const bool melody = type == PadTutorialHandType::Melody;
    // The drum hand is the same drawing mirrored in x.
    rectTransform().SetLocalScale({melody ? 1.0f : -1.0f, 1, 1});
    // Beyond the container's side edge and below its bottom: in one of 1000 by 500 the melody hand
    // waits at (-800, -300) and the drum hand at (800, -300).
    _origin = {(melody ? -0.8f : 0.8f) * size.x, -0.6f * size.y};
    _destination = _origin;
    rectTransform().SetAnchoredPosition(_origin);
}

void PadTutorialHandsBehaviour::SetScale(float scale) {
    // Pad size goes into the rectangle and not into the local scale, which the move clips
    // overwrite.
    rectTransform().SetSizeDelta(HandSizeReference * scale);
}

Vector2 PadTutorialHandsBehaviour::position() const {
    return rectTransform().anchoredPosition();
}

// A missing sample, lookup, container or pad falls back to the waiting place, so a move can still
// be played. Half the container's height is added because positions count from its bottom edge.
Vector2 PadTutorialHandsBehaviour::SpotOf(const PadSample* sample) const {
    RectTransform* container = _parentRect.Get();
    RectTransform* pad = sample && _padLookup ? _padLookup(sample) : nullptr;
    if (!container || !pad) return _origin;
    return CentreIn(*container, *pad) + Vector2{0, container->size().y / 2};
}

// Samples of the other kind are ignored. A side without a pad of this hand's kind becomes the
// waiting place, so a null next step sends the hand away. The move starts from the completed
// step's pad, wherever the hand is at that moment. Steps at 2.0 and 2.5 s give a move of 0.5 s.
void PadTutorialHandsBehaviour::HandleCompleteStep(const Lessons::StepPtr& completed,
                                                   const Lessons::StepPtr& next, float) {
    const bool melody = _type == PadTutorialHandType::Melody;
    auto ofKind = [melody](const Lessons::StepPtr& step) {
        if (!step) return std::vector<PadSample*>{};
        return melody ? GetMelodySamples(step->GetSamples()) : GetRhythmSamples(step->GetSamples());
    };
    const std::vector<PadSample*> from = ofKind(completed), to = ofKind(next);
    // Checked on both steps before the running move is touched.
    if (from.size() > 1 || to.size() > 1)
        throw engine::ArgumentException("Hand Tutorial can't handle multiple pads");
    const float duration = completed && next ? next->GetTime() - completed->GetTime() : DefaultMoveSeconds;
    Play(from.empty() ? _origin : SpotOf(from[0]), to.empty() ? _origin : SpotOf(to[0]), duration);
}

void PadTutorialHandsBehaviour::Play(Vector2 from, Vector2 to, float duration) {
    // Keeps the key times increasing and the slope's divisor above zero when both steps share a
    // time or come out of order.
    const float d = std::max(duration, 1e-3f);
    auto clip = std::make_shared<AnimationClip>(_handAnimationClipName);
    if (_type == PadTutorialHandType::Melody) {
        // The melody hand arrives at half time and rests on the pad for the other half.
        clip->SetCurve("", "anchoredPosition.x", Keys({{0, from.x}, {d / 2, to.x}, {d, to.x}}));
        clip->SetCurve("", "anchoredPosition.y", Keys({{0, from.y}, {d / 2, to.y}, {d, to.y}}));
        // The press keys stay in time order on a move shorter than two of their 0.15 s.
        const float grown = std::min(0.15f, d / 2), release = std::max(d - 0.15f, grown);
        // A move of 1 s is fully grown at 0.15 s and shrinks from 0.85 s on; one of 0.2 s has both
        // keys at 0.1 s.
        for (const char* axis : {"localScale.x", "localScale.y"})
            clip->SetCurve("", axis,
                           Keys({{0, ScaleDownDuringTransition},
                                 {grown, ScaleUpDuringTransition},
                                 {release, ScaleUpDuringTransition},
                                 {d, ScaleDownDuringTransition}}));
    } else {
        const float high = Screen::ScreenDevice::IsTablet() ? TransitionHighPointTablet : TransitionHighPoint;
        // Giving the average speed as every tangent keeps x even: 300 units in 0.6 s is 500 a
        // second, with the middle key on that same line.
        const float slope = (to.x - from.x) / d;
        clip->SetCurve("", "anchoredPosition.x",
                       Keys({{0, from.x, slope, slope},
                             {d / 2, (from.x + to.x) / 2, slope, slope},
                             {d, to.x, slope, slope}}));
        // The peak is taken from the higher end, so the hand hops even when both ends are the same
        // pad.
        clip->SetCurve("", "anchoredPosition.y",
                       Keys({{0, from.y}, {d / 2, std::max(from.y, to.y) + high}, {d, to.y}}));
        // The clip sets the scale outright, so x must stay negative or the drum hand would lose
        // its mirroring.
        clip->SetCurve("", "localScale.x",
                       Keys({{0, -ScaleDownDuringTransition},
                             {d / 2, -ScaleUpDuringTransition},
                             {d, -ScaleDownDuringTransition}}));
        clip->SetCurve("", "localScale.y",
                       Keys({{0, ScaleDownDuringTransition},
                             {d / 2, ScaleUpDuringTransition},
                             {d, ScaleDownDuringTransition}}));
    }
    // Every move reuses one clip name, so the old clip is stopped and removed before the new one
    // takes its place.
    if (_animation->isPlaying()) _animation->Stop();
    _animation->RemoveClip(_handAnimationClipName);
    _animation->AddClip(clip, _handAnimationClipName);
    _destination = to;
    _moveSeconds = d;
    _animation->Play(_handAnimationClipName);
}

void PadTutorialHandsBehaviour::Destroy() {
    engine::GameObject::Destroy(&gameObject());
}

// --- PadTutorialHandsPresenterImpl ---

PadTutorialHandsPresenterImpl::PadTutorialHandsPresenterImpl(Lessons::LessonManager& lessonManager,
                                                             RectTransform& container)
    : _lessonManager(lessonManager), _padHandsContainer(&container) {}

PadTutorialHandsPresenterImpl::~PadTutorialHandsPresenterImpl() {
    Unload();
}

// Unload comes first, since it would also drop the subscription made next. The scale is stored
// before the hands exist, because CreateHand passes it on to them. Only a change to no lesson at
// all removes the hands; a change to another lesson leaves them.
void PadTutorialHandsPresenterImpl::Setup(
    const std::vector<PadSample*>& melodySamples, const std::vector<PadSample*>& rhythmSamples,
    const std::vector<std::shared_ptr<Lessons::LessonStep>>& lessonSteps, PadLookup padLookup,
    float padScale) {
    Unload();
    _changed = _lessonManager.CurrentLessonChangedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>& l) {
            if (!l) Unload();
        });
    HandlePadResize(padScale);
    if (!melodySamples.empty()) CreateHand(PadTutorialHandType::Melody, lessonSteps, padLookup);
    if (!rhythmSamples.empty()) CreateHand(PadTutorialHandType::Rhythm, lessonSteps, padLookup);
}

void PadTutorialHandsPresenterImpl::CreateHand(PadTutorialHandType type,
                                               const std::vector<std::shared_ptr<Lessons::LessonStep>>& steps,
                                               const PadLookup& padLookup) {
    const bool melody = type == PadTutorialHandType::Melody;
    auto first = std::find_if(steps.begin(), steps.end(), [melody](const auto& s) {
        return melody ? s->ContainsMelodySample() : s->ContainsRhythmSample();
    });
    // Thrown before a hand of this kind is created or subscribed.
    if (first == steps.end())
        throw engine::Exception(std::string("Could not find 1st Rhythm Step for ") + NameOf(type));
    RectTransform* container = _padHandsContainer.Get();
    if (!container) return;
    PadTutorialHandsBehaviour* hand = PadTutorialHandsBehaviour::Create(*container);
    hand->Setup(type, padLookup, _scale);
    // The hand may go with its container while the subscription still lives, so the callback holds
    // it weakly.
    engine::WeakRef<PadTutorialHandsBehaviour> ref(hand);
    auto follow = [ref](const Lessons::StepPtr& step, const Lessons::StepPtr& next, float delta) {
        if (PadTutorialHandsBehaviour* h = ref.Get()) h->HandleCompleteStep(step, next, delta);
    };
    if (melody) {
        _melodyHand = hand;
        _melodySubscription = _lessonManager.MelodyStepCompleted.Scoped(follow);
    } else {
        _rhythmHand = hand;
        _rhythmSubscription = _lessonManager.RhythmStepCompleted.Scoped(follow);
    }
    // With no completed step the hand comes in from its waiting place over the default time.
    hand->HandleCompleteStep(nullptr, *first, 0.0f);
}

// Can be called repeatedly: the references are emptied, so a second call finds no hand to destroy.
void PadTutorialHandsPresenterImpl::Unload() {
    _melodySubscription.Reset();
    _rhythmSubscription.Reset();
    _changed.Reset();
    for (auto* ref : {&_melodyHand, &_rhythmHand}) {
        if (PadTutorialHandsBehaviour* hand = ref->Get()) hand->Destroy();
        ref->Reset();
    }
}

void PadTutorialHandsPresenterImpl::HandlePadResize(float scaleRatio) {
    // Compared with the last scale applied, so small changes add up: from 1.0, 1.0008 is skipped
    // but 1.0016 is taken.
    if (std::abs(scaleRatio - _scale) <= 0.001f) return;
    _scale = scaleRatio;
    for (auto* ref : {&_melodyHand, &_rhythmHand})
        if (PadTutorialHandsBehaviour* hand = ref->Get()) hand->SetScale(_scale);
}

}  // namespace StompwellScripts::LessonWidgets
