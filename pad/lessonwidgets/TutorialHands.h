#pragma once
// The two drawn hands of a default-pack Demo: a melody hand (left) for the non-drum pads and a
// mirrored rhythm hand (right) for the drum pads. Each leaves a pad as the Demo plays it and
// lands on its next pad of its kind when that one is due; after its last pad it goes back to
// its rest below the pads.
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/Event.h"
#include "engine/ui/UIBehaviour.h"
#include "lessons/engine/LessonManager.h"

namespace StompwellScripts::LessonWidgets {

using Lessons::PadSample;

enum class PadTutorialHandType { Melody = 0, Rhythm = 1 };

// The pad rectangle of a sample, or nullptr when no pad holds it.
using PadLookup = std::function<engine::ui::RectTransform*(const PadSample*)>;

class PadTutorialHandsBehaviour final : public engine::ui::UIBehaviour {
public:
    static constexpr float TransitionHighPoint = 400.0f;
    static constexpr float TransitionHighPointTablet = 800.0f;
    static constexpr float ScaleUpDuringTransition = 1.2f;
    static constexpr float ScaleDownDuringTransition = 1.1f;
    static constexpr engine::ui::Vector2 HandSizeReference{675, 900};
    static constexpr float DefaultMoveSeconds = 0.25f;

    static PadTutorialHandsBehaviour* Create(engine::ui::RectTransform& container);

    // Throws engine::ArgumentOutOfRangeException "Unknown TutorialHandType ..." for another type.
    void Setup(PadTutorialHandType type, PadLookup padLookup, float scale);
    void SetScale(float scale);
    // Throws engine::ArgumentException "Hand Tutorial can't handle multiple pads" for a step of
    // two pads of the hand's kind.
    void HandleCompleteStep(const Lessons::StepPtr& completed, const Lessons::StepPtr& next, float delta);
    void Destroy();

    PadTutorialHandType type() const { return _type; }
    const std::string& clipName() const { return _handAnimationClipName; }
    engine::ui::Vector2 rest() const { return _origin; }
    engine::ui::Vector2 position() const;
    // Where the current move ends, and over how long.
    engine::ui::Vector2 destination() const { return _destination; }
    float moveSeconds() const { return _moveSeconds; }
    // The point of a pad the hand's finger lands on.
    engine::ui::Vector2 SpotOf(const PadSample* sample) const;

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

private:
    void Play(engine::ui::Vector2 from, engine::ui::Vector2 to, float duration);

    engine::anim::Animation* _animation = nullptr;
    PadLookup _padLookup;
    engine::WeakRef<engine::ui::RectTransform> _parentRect;
    PadTutorialHandType _type = PadTutorialHandType::Melody;
    std::string _handAnimationClipName;
    engine::ui::Vector2 _origin, _destination;
    float _moveSeconds = 0.0f;
};

class PadTutorialHandsPresenter {
public:
    virtual ~PadTutorialHandsPresenter() = default;
    virtual void Setup(const std::vector<PadSample*>& melodySamples,
                       const std::vector<PadSample*>& rhythmSamples,
                       const std::vector<std::shared_ptr<Lessons::LessonStep>>& lessonSteps,
                       PadLookup padLookup, float padScale) = 0;
    virtual void Unload() = 0;
    virtual int GetMaxNumberOfSimultaneousMelodyHands() const = 0;
    virtual int GetMaxNumberOfSimultaneousRhythmHands() const = 0;
    virtual void HandlePadResize(float scaleRatio) = 0;
};

class PadTutorialHandsPresenterImpl final : public PadTutorialHandsPresenter {
public:
    PadTutorialHandsPresenterImpl(Lessons::LessonManager& lessonManager,
                                  engine::ui::RectTransform& container);
    ~PadTutorialHandsPresenterImpl() override;
    PadTutorialHandsPresenterImpl(const PadTutorialHandsPresenterImpl&) = delete;
    PadTutorialHandsPresenterImpl& operator=(const PadTutorialHandsPresenterImpl&) = delete;

    // Throws engine::Exception "Could not find 1st Rhythm Step for <type>" for a kind with
    // samples and no step holding one.
    void Setup(const std::vector<PadSample*>& melodySamples, const std::vector<PadSample*>& rhythmSamples,
               const std::vector<std::shared_ptr<Lessons::LessonStep>>& lessonSteps, PadLookup padLookup,
               float padScale) override;
    void Unload() override;
    int GetMaxNumberOfSimultaneousMelodyHands() const override { return 1; }
    int GetMaxNumberOfSimultaneousRhythmHands() const override { return 1; }
    void HandlePadResize(float scaleRatio) override;

    PadTutorialHandsBehaviour* melodyHand() const { return _melodyHand.Get(); }
    PadTutorialHandsBehaviour* rhythmHand() const { return _rhythmHand.Get(); }

private:
    void CreateHand(PadTutorialHandType type, const std::vector<std::shared_ptr<Lessons::LessonStep>>& steps,
                    const PadLookup& padLookup);

    Lessons::LessonManager& _lessonManager;
    engine::WeakRef<engine::ui::RectTransform> _padHandsContainer;
    engine::WeakRef<PadTutorialHandsBehaviour> _melodyHand, _rhythmHand;
    engine::Subscription _melodySubscription, _rhythmSubscription, _changed;
    float _scale = 1.0f;
};

}  // namespace StompwellScripts::LessonWidgets
