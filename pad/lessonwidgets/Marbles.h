#pragma once
// The rhythm marbles: small balls that sit on the drum pads of the current drum step and, when
// it is played, hop in an arc to the drum pads of the next one, landing when those are due.
// One pad followed by several splits the marble; several followed by one merge. A marble
// travelling towards a later drum step halts where the lesson waits for a step in between.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"
#include "lessons/engine/LessonManager.h"

namespace StompwellScripts::LessonWidgets {

using Lessons::PadSample;

class MarbleView final : public engine::ui::UIBehaviour {
public:
    static constexpr const char* AnimationName = "MarbleTravel";
    static constexpr float TransitionHighPoint = 100.0f;
    static constexpr float TransitionHighPointTablet = 200.0f;
    static constexpr float ScaleUpDuringTransition = 1.3f;
    static constexpr float MarbleSizeReference = 108.0f;

    // A hidden marble in the container, centred on it.
    static MarbleView* Create(engine::ui::RectTransform& container, float scale);

    void ForcePosition(engine::ui::Vector2 position);
    engine::ui::Vector2 ReadPosition() const;
    void SetScale(float scale);
    // The callback runs once the animation has stopped playing; a later travel drops it.
    void TravelFromTo(engine::ui::Vector2 origin, engine::ui::Vector2 dest, float duration,
                      std::function<void()> animationCallback);
    void BounceOnPlace(engine::ui::Vector2 position, float duration, std::function<void()> animationCallback);
    void SetVisible(bool visible);
    bool visible() const;
    // Seconds into the travel at which it halts.
    void SetMaxProgress(float maxProgress) { _maxProgress = maxProgress; }
    float maxProgress() const { return _maxProgress; }
    void SelfDestruct();
    void SetFrozen(bool frozen);
    bool travelling() const;
    // Seconds played of the current travel.
    float travelTime() const;

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void Update() override;

private:
    engine::ui::Image* _image = nullptr;
    engine::anim::Animation* _animator = nullptr;
    std::shared_ptr<engine::anim::AnimationClip> _travel;
    engine::anim::AnimationState* _travelState = nullptr;  // _travel's, owned by _animator
    std::function<void()> _callback;
    float _maxProgress = std::numeric_limits<float>::max();
    bool _frozen = false;
};

class MarblePresenter {
public:
    // A drum pad: its sample and its rectangle, whose centre is the marble's spot.
    struct DrumPad {
        const PadSample* sample = nullptr;
        engine::ui::RectTransform* pad = nullptr;
    };
    using SampleFilter = std::function<std::vector<PadSample*>(const std::vector<PadSample*>&)>;

    virtual ~MarblePresenter() = default;
    virtual void Setup(engine::ui::RectTransform* container, const std::vector<DrumPad>& drumPads,
                       float padScale) = 0;
    // Throws engine::Exception "Could not find 1st Rhythm Step" for a lesson without drum steps.
    virtual void FirstPlacement(const Lessons::Lesson& lesson, const SampleFilter& filter) = 0;
    virtual void Clear() = 0;
    virtual void SetFrozen(bool frozen) = 0;
    virtual void SetOnPads(const std::vector<PadSample*>& origin) = 0;
    virtual void GoToPads(const std::vector<PadSample*>& targets, float duration) = 0;
    virtual void HandlePadResize(float scaleRatio) = 0;
    virtual void Destroy() = 0;
};

class MarblePresenterImpl final : public MarblePresenter {
public:
    explicit MarblePresenterImpl(Lessons::LessonManager& lessonManager);
    ~MarblePresenterImpl() override;
    MarblePresenterImpl(const MarblePresenterImpl&) = delete;
    MarblePresenterImpl& operator=(const MarblePresenterImpl&) = delete;

    void Setup(engine::ui::RectTransform* container, const std::vector<DrumPad>& drumPads,
               float padScale) override;
    void FirstPlacement(const Lessons::Lesson& lesson, const SampleFilter& filter) override;
    void Clear() override;
    void SetFrozen(bool frozen) override;
    void SetOnPads(const std::vector<PadSample*>& origin) override;
    void GoToPads(const std::vector<PadSample*>& targets, float duration) override;
    void HandlePadResize(float scaleRatio) override;
    void Destroy() override;

    // The marbles alive, in creation order, with the pad each sits on or travels to.
    std::vector<std::pair<MarbleView*, const PadSample*>> Marbles() const;
    bool anyMarbleThisLesson() const { return _anyMarbleThisLesson; }

private:
    struct Marble {
        engine::WeakRef<MarbleView> view;
        const PadSample* on = nullptr;
    };
    void OnRhythmStepCompleted(const Lessons::StepPtr& step, const Lessons::StepPtr& next);
    void OnNewStep(const Lessons::StepPtr& next);
    std::optional<engine::ui::Vector2> SpotOf(const PadSample* sample) const;
    Marble& AddMarble(engine::ui::Vector2 at, const PadSample* on);
    void Transition(Marble& marble, const PadSample* target, float duration, std::function<void()> done);
    void DestroyMarble(MarbleView* view);
    void Prune();

    Lessons::LessonManager& _lessonManager;
    engine::WeakRef<engine::ui::RectTransform> _container;
    std::map<const PadSample*, engine::WeakRef<engine::ui::RectTransform>> _spots;
    std::vector<Marble> _views;
    bool _anyMarbleThisLesson = false;
    bool _setup = false;
    bool _attached = true;
    std::function<void()> _nextStepPendingAction;
    float _scale = 1.0f;
    std::optional<float> _stepStartTime, _stepDuration;
    engine::Subscription _changed, _rhythm, _newStep;
};

}  // namespace StompwellScripts::LessonWidgets
