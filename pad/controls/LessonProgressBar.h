#pragma once
// The lesson's progress in the navigation bar: a bar that fills with the lesson clock, the time
// left, the preview button that starts or stops the lesson's demonstration, and the retry
// button. The preview group pulses while a preview plays and can bounce to draw the eye.
#include <memory>
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/engine/LessonManager.h"

namespace StompwellScripts::Pad {
class PadNavBarPresenter;
}

namespace StompwellScripts::Pad::ProgressBar {

class ILessonProgressBar {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void SetProgress(float progress, float remainingTime) = 0;
        virtual void ChangePreviewButtonState(bool previewing, const std::string& labelValue) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void HandlePreviewClick() = 0;
        virtual void Destroy() = 0;
        virtual void HandleRetryClick() = 0;
    };
};

class LessonProgressBarPresenter final : public ILessonProgressBar::Presenter {
public:
    static constexpr const char* PreviewLabelKey = "lesson_preview_button";
    static constexpr const char* PreviewStopLabelKey = "lesson_preview_stop_button";

    // Every collaborator is required ("Object is null") and outlives the presenter.
    LessonProgressBarPresenter(ILessonProgressBar::View* view, PadNavBarPresenter* padNavBar,
                               Lessons::LessonManager* lessonManager);
    ~LessonProgressBarPresenter() override;
    LessonProgressBarPresenter(const LessonProgressBarPresenter&) = delete;
    LessonProgressBarPresenter& operator=(const LessonProgressBarPresenter&) = delete;

    void HandlePreviewClick() override;
    void Destroy() override;
    void HandleRetryClick() override;

private:
    ILessonProgressBar::View* _view;
    PadNavBarPresenter* _padNavBar;
    Lessons::LessonManager* _lessonManager;
    bool _subscribed = true;
    engine::Subscription _started, _stopped, _progressed;
};

class LessonProgressBarBehaviour final : public engine::Behaviour, public ILessonProgressBar::View {
public:
    struct Parts {
        engine::ui::Image* previewIcon = nullptr;
        std::shared_ptr<engine::ui::Sprite> previewStart, previewStop;
        engine::ui::Text* previewLabel = nullptr;
        engine::ui::Text* remainingTime = nullptr;
        // Filled horizontally from 0 to 1.
        engine::ui::Image* progressBar = nullptr;
        engine::ui::Button* startPreviewButton = nullptr;
        engine::ui::Button* retryButton = nullptr;
        // Pulsed by its alpha, bounced by its object's scale.
        engine::ui::CanvasGroup* previewGroup = nullptr;
        // Bounce progress per second, number of bounces, and the scale along one bounce.
        float bounceSpeed = 2.5f;
        int bounceCount = 3;
        engine::anim::AnimationCurve bounceCurve;
    };

    explicit LessonProgressBarBehaviour(Parts parts) : _parts(std::move(parts)) {}

    void SetProgress(float progress, float remainingTime) override;
    void ChangePreviewButtonState(bool previewing, const std::string& labelValue) override;

    // The presenter, made with the navigation bar's presenter on the first call; the buttons
    // then reach it.
    LessonProgressBarPresenter* LetMeTalkToYourManager(PadNavBarPresenter* padNavBar);

    // The preview group's bounce: restarted from its first bounce on each call.
    void StartPreviewHighlight();
    void StopPreviewHighlight();
    // The preview group's pulse while a preview plays, until the bar is nearly full.
    void StartPreviewPlaying();
    void StopPreviewPlaying();

    const Parts& parts() const { return _parts; }
    bool highlighting() const { return _highlight.IsRunning(); }
    bool pulsing() const { return _pulse.IsRunning(); }

    // A bounce that swells to 1.25 and settles back to 1.
    static engine::anim::AnimationCurve DefaultBounceCurve();

protected:
    void OnDestroy() override;

private:
    engine::Routine Highlight();
    engine::Routine Pulse();
    void SetPreviewScale(float scale);

    Parts _parts;
    std::unique_ptr<LessonProgressBarPresenter> _presenter;
    engine::RoutineHandle _highlight, _pulse;
    bool _highlightStarted = false, _pulseStarted = false;
    engine::Subscription _previewClick, _retryClick;
};

}  // namespace StompwellScripts::Pad::ProgressBar
