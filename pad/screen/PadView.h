#pragma once
// One pad of a deck: takes the pointer, decides which sound a press plays, shows the press
// flash in the judgement's colour and the look of its sample's state.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"
#include "lessons/engine/LessonManager.h"
#include "pad/lessonwidgets/PadStepFeedback.h"
#include "pad/sample_manager/ISampleManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/screens/ScreenManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Pad {

using Lessons::StepAccuracyStatus;
using Sample::ISample;
using Sample::PadSample;

class PadGridView;

class IPadView {
public:
    virtual ~IPadView() = default;
    virtual void SetModel(PadSample* padSample) = 0;
    virtual PadSample* GetModel() const = 0;
    virtual const ISample* SampleToPlay() = 0;
    virtual void AnimatePress(StepAccuracyStatus status) = 0;
    virtual void SetVisible(bool visible) = 0;
};

class PadView final : public engine::ui::UIBehaviour,
                      public IPadView,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerEnterHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IPointerExitHandler {
public:
    static constexpr const char* PressAnimationName = "PadPress";
    static constexpr const char* WrongAnimationName = "PadPressWrong";
    static constexpr engine::ui::Color EnableColor{1, 1, 1, 1};
    static constexpr engine::ui::Color DisableColor{0.5f, 0.5f, 0.5f, 1};
    static constexpr engine::ui::Color ResetColor{0, 0, 0, 0};
    // How long the press flash takes to fade out.
    static constexpr float PressFlashSeconds = 0.3f;

    // The pad's scene objects, made by the pad screen's builder.
    struct Parts {
        engine::ui::Image* background = nullptr;
        engine::ui::Image* effect = nullptr;
        engine::ui::Image* outline = nullptr;
        engine::ui::Image* error = nullptr;
        engine::ui::CanvasGroup* canvasGroup = nullptr;
        engine::ui::Canvas* canvas = nullptr;
        engine::GameObject* content = nullptr;
        std::shared_ptr<engine::ui::Sprite> disableSprite;
        // The template's face, for groups without a default picture.
        std::shared_ptr<engine::ui::Sprite> faceSprite;
        // Builds the lesson-step widgets (the countdown ring, the approach cursor and the frame
        // of a pad played together with others) when a lesson first needs them.
        LessonWidgets::PadStepFeedback::WidgetsBuilder lessonWidgets;
    };

    explicit PadView(Parts parts) : _parts(std::move(parts)) {}
    ~PadView() override;

    // The grid the pad belongs to; the pad follows its resizes.
    void SetGrid(PadGridView* grid);
    PadGridView* grid() const { return _grid.Get(); }

    void SetModel(PadSample* padSample) override;
    PadSample* GetModel() const override { return _padSample; }
    const ISample* SampleToPlay() override;
    void AnimatePress(StepAccuracyStatus status) override;
    void SetVisible(bool visible) override;
    void SetInterruption(bool state);
    bool IsWrongPad() const;
    void HandlePadResize(float scaleRatio);
    // The frozen start ring a drum pad of a lesson's first step shows until the marbles come.
    void PrepareMarbleSubstituteForInitialStep();
    // nullptr until the pad has taken the scene's services.
    const LessonWidgets::PadStepFeedback* stepFeedback() const { return _stepFeedback.get(); }

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerEnter(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;
    void OnPointerExit(engine::ui::PointerEventData& data) override;

    bool pressed() const { return _pressed; }
    bool isDrumPad() const { return _isDrumPad; }
    bool allStepsPressed() const { return _allStepsPressed; }
    // The last clip played, and the effect colour it flashed with.
    const std::string& lastClip() const { return _lastClip; }
    const Parts& parts() const { return _parts; }
    float padScale() const { return _padScale; }

    // Takes the scene's services when the pad scene is ready; the pad does it itself when it
    // is created after that, or at its first frame.
    void TakeServices();
    bool hasServices() const { return _sampleManager != nullptr; }

    engine::Component* CloneOnto(engine::GameObject&) const override { return nullptr; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Press(bool pressed);
    void HapticForPress();
    void PlayClip(const char* name);
    void ApplySampleState(Sample::SampleState state);
    void OnSampleStateChanged(PadSample* padSample, Sample::SampleState state);
    void OnPadSamplePlaying(PadSample* padSample);
    void OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data);
    void ResetClickAnimation();
    void Unsubscribe();

    Parts _parts;
    engine::WeakRef<PadGridView> _grid;
    engine::Subscription _gridSubscription;

    std::shared_ptr<engine::ui::Sprite> _defaultSprite;
    std::shared_ptr<Sample::ApplicationSample> _wrongSample;
    PadSample* _padSample = nullptr;
    Sample::ISampleManager* _sampleManager = nullptr;
    Lessons::LessonManager* _lessonManager = nullptr;
    Haptics::HapticsManager* _haptics = nullptr;
    Screen::ScreenManager* _screenManager = nullptr;
    std::unique_ptr<LessonWidgets::PadStepFeedback> _stepFeedback;
    engine::Subscription _playingSubscription, _stateSubscription, _allStepsSubscription, _screenSubscription;

    bool _pressed = false;
    bool _isDrumPad = false;
    bool _allStepsPressed = false;
    std::string _lastClip;
    float _flashLeft = 0.0f;
    float _padScale = 1.0f;
};

}  // namespace StompwellScripts::Pad
