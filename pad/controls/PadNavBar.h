#pragma once
// The pad screen's navigation bar. In free play its top bar shows the pack's title and its
// bottom bar the catalogue, record and lessons buttons (the record button pulses and counts
// the take's time while recording); during a lesson the top bar shows the lesson's name and
// the stop-lesson button, the bottom bar the lesson's progress bar. The presenter decides what
// each button does; navigation and lesson clicks are raised for the pad screen to act on.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/engine/LessonManager.h"
#include "pad/controls/LessonProgressBar.h"
#include "pad/sample_manager/ISampleManager.h"
#include "performances/core/PerformanceRecorder.h"
#include "shell/screens/ScreenManager.h"

namespace Orvix::Platform::Os {
class NativeAlertDialog;
}

namespace StompwellScripts {
namespace Analytics {
class AmplitudeSender;
}
namespace Event {
class EventManager;
}
namespace Lessons {
class FeatureDiscoveryManager;
}
namespace Toasts {
class ToastManager;
}
}  // namespace StompwellScripts

namespace StompwellScripts::Pad {

// The free-play buttons' labels on a 4:3 canvas.
inline constexpr int kTabletLabelFontSize = 56;

using Performances::PerformanceRecorder;
using Performances::PerformanceRecorderState;

class PadNavBarView {
public:
    virtual ~PadNavBarView() = default;
    virtual void EnablePadNavBar(bool enable) = 0;
    virtual void DisplaySamplePackTitle(const std::string& title) = 0;
    virtual void DisplayLesson(const Lessons::Lesson& lesson) = 0;
    virtual void DisplayFreeMode() = 0;
    virtual void StartRecordButtonAnimation() = 0;
    virtual void StopRecordButtonAnimation() = 0;
    virtual void DisplayStartRecordErrorMessage() = 0;
    virtual void DisplayStopRecordErrorMessage() = 0;
    virtual void TriggerOnStopLessonClicked() = 0;
    virtual void TriggerGoCatalogueClicked() = 0;
    virtual void TriggerGoLessonClicked(Screen::Orientation transition,
                                        Common::ScreenNavigationEnum origin) = 0;
    virtual void ClickOnStartPreview() = 0;
    virtual void ClickOnRetry() = 0;
    virtual void ClickOnStopPreview() = 0;
};

class PadNavBarPresenter {
public:
    static constexpr const char* RecordDurationErrorKey = "record_duration_error_message";

    // Every collaborator but the toasts is required ("Object is null") and outlives the
    // presenter; feature discovery is checked and not kept. Without toasts a too short take is
    // only logged.
    struct Collaborators {
        PadNavBarView* view = nullptr;
        Lessons::LessonManager* lessonManager = nullptr;
        Sample::ISampleManager* sampleManager = nullptr;
        Event::EventManager* eventManager = nullptr;
        Analytics::AmplitudeSender* amplitudeSender = nullptr;
        Lessons::FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
        PerformanceRecorder* recorder = nullptr;
        Screen::ScreenManager* screenManager = nullptr;
        Toasts::ToastManager* toastManager = nullptr;
    };

    explicit PadNavBarPresenter(const Collaborators& collaborators);
    ~PadNavBarPresenter();
    PadNavBarPresenter(const PadNavBarPresenter&) = delete;
    PadNavBarPresenter& operator=(const PadNavBarPresenter&) = delete;

    void Start();
    void Destroy();
    // While recording, the catalogue and lessons buttons only stop the take.
    void OnCatalogueClicked();
    void OnLessonsClicked();
    void OnStopLessonClicked();
    // Starts or stops a take by the recorder's state; a click while the take is pending or being
    // saved is ignored with a warning.
    void OnRecordClicked();
    void OnStartPreviewClicked() { _c.view->ClickOnStartPreview(); }
    void OnStopPreviewClicked() { _c.view->ClickOnStopPreview(); }
    void OnRetryClicked() { _c.view->ClickOnRetry(); }

private:
    void StopRecording();
    void SyncRecordButton(PerformanceRecorderState state);
    void ShowSamplePackTitle(const std::string& samplePackId);

    const Collaborators _c;
    bool _started = false;
    engine::Subscription _lessonChanged, _packChanged, _recorderChanged;
};

// Stands in for the scene's recorder while the scene has none: always idle, never records.
class NoPerformanceRecorder final : public PerformanceRecorder {
public:
    bool StartRecord() override { return false; }
    bool StopRecord() override;
    std::string GetTimeRecordFormat() const override { return "00:00"; }
    bool RenamePendingPerformance(const std::string& newName) override;
    void StartPreviewPendingPerformance() override;
    void StopPreviewPendingPerformance() override;
    bool IsPlayingPreviewPendingPerformance() const override;
    std::string GetTimePendingPerformanceFormat() const override;
    bool SavePendingPerformance(Completion completion) override;
    void DeletePendingPerformance() override;
    float GetSavingProgress() const override;
    PerformanceRecorderState GetState() const override { return PerformanceRecorderState::Idle; }
    const Performances::PendingPerformance& GetPendingPerformance() const override;
};

class PadNavBarBehavior final : public engine::Behaviour, public PadNavBarView {
public:
    // Alpha units per second of the record icon's pulse.
    static constexpr float RecordAnimationSpeed = 1.5f;
    static constexpr const char* StartRecordErrorText =
        "An error occured when starting a record, sorry for this inconvenience.";
    static constexpr const char* StopRecordErrorText =
        "An error occured when stopping a record, sorry for this inconvenience.";

    struct Parts {
        engine::ui::Text* packNameText = nullptr;     // the lesson bar's pack name
        engine::ui::Text* lessonNameText = nullptr;   // the lesson bar's lesson name
        engine::ui::Text* lessonTitleText = nullptr;  // the free bar's title: the pack's too
        engine::GameObject* freeTopBar = nullptr;
        engine::GameObject* freeBottomBar = nullptr;
        engine::GameObject* lessonTopBar = nullptr;
        engine::GameObject* lessonBottomBar = nullptr;
        engine::ui::Image* recordButtonImage = nullptr;
        engine::ui::Image* recordIconImage = nullptr;
        ProgressBar::LessonProgressBarBehaviour* progressBar = nullptr;
        engine::ui::Text* timerText = nullptr;
        engine::ui::Text* recordingLabelText = nullptr;
        engine::ui::Text* lessonRemainingTimeText = nullptr;
        engine::ui::Button* catalogueButton = nullptr;
        engine::ui::Button* lessonsButton = nullptr;
        engine::ui::Button* recordButton = nullptr;
        engine::ui::Button* stopLessonButton = nullptr;
        engine::ui::Color recordDisabledColor{0.2f, 0.21f, 0.3f, 1.0f};
        engine::ui::Color recordEnabledColor{0.93f, 0.19f, 0.32f, 1.0f};
        engine::ui::Color recordIconColor{1.0f, 0.33f, 0.4f, 1.0f};  // the dot's, when not recording
        engine::ui::Color recordingIconColor{1.0f, 1.0f, 1.0f, 1.0f};
        std::shared_ptr<engine::ui::Sprite> recordTabletBackground, lessonsTabletBackground;
    };

    engine::Event<> CatalogueClickListener;
    engine::Event<Screen::Orientation, Common::ScreenNavigationEnum> LessonClickListener;
    engine::Event<> StopLessonClickListener;
    engine::Event<> StartPreviewClickListener;
    engine::Event<> StopPreviewClickListener;
    engine::Event<> RetryClickListener;

    explicit PadNavBarBehavior(Parts parts);
    ~PadNavBarBehavior() override;

    // PadNavBarView
    void EnablePadNavBar(bool enable) override;
    void DisplaySamplePackTitle(const std::string& title) override;
    void DisplayLesson(const Lessons::Lesson& lesson) override;
    void DisplayFreeMode() override;
    void StartRecordButtonAnimation() override;
    void StopRecordButtonAnimation() override;
    void DisplayStartRecordErrorMessage() override;
    void DisplayStopRecordErrorMessage() override;
    void TriggerOnStopLessonClicked() override;
    void TriggerGoCatalogueClicked() override;
    void TriggerGoLessonClicked(Screen::Orientation transition, Common::ScreenNavigationEnum origin) override;
    void ClickOnStartPreview() override;
    void ClickOnRetry() override;
    void ClickOnStopPreview() override;
    void AnimatePreviewButton();

    const Parts& parts() const { return _parts; }
    bool started() const { return _presenter != nullptr; }
    bool recording() const { return _recording; }
    bool pulsing() const { return _pulse.IsRunning(); }
    float elapsedRecordingTime() const { return _elapsed; }
    // The alert on screen after a refused start or stop; null when none is up.
    Orvix::Platform::Os::NativeAlertDialog* alert() const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenSceneIsReady();
    engine::Routine RecordButtonAnimation();
    void ToggleTimer();
    void CheckTabletAdaptation();
    void ShowAlert(const char* text);
    void DetachButtons();

    Parts _parts;
    std::unique_ptr<PadNavBarPresenter> _presenter;
    ProgressBar::LessonProgressBarPresenter* _progressBarPresenter = nullptr;
    NoPerformanceRecorder _noRecorder;
    std::unique_ptr<Orvix::Platform::Os::NativeAlertDialog> _alert;
    float _elapsed = 0.0f;
    bool _recording = false;
    bool _pulseStarted = false;
    engine::RoutineHandle _pulse;
    std::vector<engine::Subscription> _buttonClicks;
};

}  // namespace StompwellScripts::Pad
