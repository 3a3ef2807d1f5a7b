/*
 * Shows a lesson's progress and turns taps on the preview and retry buttons into calls on the
 * navigation bar's presenter. The presenter subscribes to the lesson manager as it is constructed
 * and pushes the fill, the time left and the preview state to the view. LetMeTalkToYourManager
 * creates it on demand and needs the scene's services to be ready by then. Two routines animate
 * the same preview group independently, one through its scale and the other through its alpha, and
 * each has a stop method that restores the resting value.
 */
#include "pad/controls/LessonProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "foundation/base/Precondition.h"
#include "pad/controls/PadNavBar.h"
#include "pad/scene/PadSceneServices.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/StringUtils.h"

namespace StompwellScripts::Pad::ProgressBar {

using i18n::LocalizationManager;
using Lessons::LessonMode;
using LessonPtr = std::shared_ptr<const Lessons::Lesson>;
using Orvix::Kit::BaseKit::Utils::Precondition;

LessonProgressBarPresenter::LessonProgressBarPresenter(ILessonProgressBar::View* view,
                                                       PadNavBarPresenter* padNavBar,
                                                       Lessons::LessonManager* lessonManager)
    : _view(view), _padNavBar(padNavBar), _lessonManager(lessonManager) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_padNavBar);
    Precondition::CheckNotNull(_lessonManager);
    // The bar is reset whatever the mode, but the preview button changes only for a demonstration.
    _started = _lessonManager->LessonStartedEvent.Scoped([this](const LessonPtr& lesson, LessonMode mode) {
        _view->SetProgress(0.0f, lesson->Duration);
        if (mode == LessonMode::Demo)
            _view->ChangePreviewButtonState(true,
                                            LocalizationManager::GetLocalizedValue(PreviewStopLabelKey));
    });
    _stopped = _lessonManager->LessonStoppedEvent.Scoped([this](const LessonPtr&, LessonMode mode, float,
                                                                bool) {
        if (mode == LessonMode::Demo)
            _view->ChangePreviewButtonState(false, LocalizationManager::GetLocalizedValue(PreviewLabelKey));
    });
    _progressed =
        _lessonManager->LessonProgressedEvent.Scoped([this](const LessonPtr& lesson, float progress) {
            // The progress is a fraction of the lesson: with a Duration of 60 and a progress of
            // 0.25, the time left is 60 - 60 * 0.25 = 45.
            _view->SetProgress(progress, lesson->Duration - lesson->Duration * progress);
        });
}

LessonProgressBarPresenter::~LessonProgressBarPresenter() {
    Destroy();
}

// Asks the lesson manager for the mode at the moment of the tap, so no flag here has to follow the
// lesson. A mode other than Demo starts a preview.
void LessonProgressBarPresenter::HandlePreviewClick() {
    if (_lessonManager->GetCurrentMode() == LessonMode::Demo)
        _padNavBar->OnStopPreviewClicked();
    else
        _padNavBar->OnStartPreviewClicked();
}

void LessonProgressBarPresenter::HandleRetryClick() {
    _padNavBar->OnRetryClicked();
}

void LessonProgressBarPresenter::Destroy() {
    // The constructor subscribes, so the flag begins true; a second call, such as the destructor's
    // after OnDestroy, does nothing.
    if (!_subscribed) return;
    _subscribed = false;
    _started.Reset();
    _stopped.Reset();
    _progressed.Reset();
}

void LessonProgressBarBehaviour::SetProgress(float progress, float remainingTime) {
    // Only the fill is held within 0 to 1; the remaining time is formatted as it comes.
    _parts.progressBar->SetFillAmount(std::clamp(progress, 0.0f, 1.0f));
    _parts.remainingTime->SetText(Utils::StringUtils::FormatRemainingTime(remainingTime));
}

void LessonProgressBarBehaviour::ChangePreviewButtonState(bool previewing, const std::string& labelValue) {
    _parts.previewLabel->SetText(labelValue);
    _parts.previewIcon->SetSprite(previewing ? _parts.previewStop : _parts.previewStart);
    // Retry is blocked for as long as a preview plays.
    _parts.retryButton->SetInteractable(!previewing);
}

LessonProgressBarPresenter* LessonProgressBarBehaviour::LetMeTalkToYourManager(
    PadNavBarPresenter* padNavBar) {
    // Later calls return the same presenter and ignore their argument.
    if (!_presenter) {
        _presenter = std::make_unique<LessonProgressBarPresenter>(
            this, padNavBar, PadScene::PadSceneServices::Get().lessonManager);
        // The label the button starts with, before any preview has played.
        ChangePreviewButtonState(
            false, LocalizationManager::GetLocalizedValue(LessonProgressBarPresenter::PreviewLabelKey));
        _previewClick =
            _parts.startPreviewButton->onClick.Scoped([this] { _presenter->HandlePreviewClick(); });
        _retryClick = _parts.retryButton->onClick.Scoped([this] { _presenter->HandleRetryClick(); });
    }
    return _presenter.get();
}

void LessonProgressBarBehaviour::OnDestroy() {
    if (!_presenter) return;
    // Keeps lesson events from reaching the parts any more. The presenter object itself stays, so
    // the pointer handed to the navigation bar is valid until this behaviour is deleted.
    _presenter->Destroy();
    // The buttons are children of the bar and may go first.
    _previewClick.Reset();
    _retryClick.Reset();
}

void LessonProgressBarBehaviour::StartPreviewHighlight() {
    // Stopped first so that two routines never drive the same scale.
    if (_highlightStarted) StopPreviewHighlight();
    _highlightStarted = true;
    _highlight = StartRoutine(Highlight());
}

void LessonProgressBarBehaviour::StopPreviewHighlight() {
    _highlight.Stop();
    // A bounce cut off midway would otherwise leave the group at its current scale.
    SetPreviewScale(1.0f);
}

void LessonProgressBarBehaviour::StartPreviewPlaying() {
    if (_pulseStarted) StopPreviewPlaying();
    _pulseStarted = true;
    _pulse = StartRoutine(Pulse());
}

void LessonProgressBarBehaviour::StopPreviewPlaying() {
    _pulse.Stop();
    _parts.previewGroup->SetAlpha(1.0f);
}

void LessonProgressBarBehaviour::SetPreviewScale(float scale) {
    engine::ui::RectTransform::Of(_parts.previewGroup->gameObject()).SetLocalScale({scale, scale, 1.0f});
}

engine::Routine LessonProgressBarBehaviour::Highlight() {
    for (int bounce = 0; bounce < _parts.bounceCount; ++bounce) {
        float progress = 0.0f;
        do {
            co_await engine::WaitForEndOfFrame{};
            // At the default speed of 2.5 a bounce lasts about 0.4 seconds, and the default three
            // about 1.2. Each starts from 0 again, dropping what the last frame ran over.
            progress += engine::Time::deltaTime() * _parts.bounceSpeed;
            SetPreviewScale(_parts.bounceCurve.Evaluate(progress));
        } while (progress < 1.0f);
    }
}

engine::Routine LessonProgressBarBehaviour::Pulse() {
    constexpr float kFullEnough = 0.98f, kHalf = 0.5f;
    // The fill is read again each frame, so the pulse ends by itself at 0.98 without a call to
    // StopPreviewPlaying.
    while (_parts.progressBar->fillAmount() < kFullEnough) {
        // 0.5 to 1 and back once a second.
        const float t = std::fmod(engine::Time::time(), 2.0f * kHalf);
        // At t = 0 the alpha is 0.5, at 0.25 it is 0.75, and at 0.5 it peaks at 1 before falling
        // back. The phase follows the engine's clock, not the start of the preview.
        _parts.previewGroup->SetAlpha(kHalf + (kHalf - std::abs(t - kHalf)));
        co_await engine::WaitForEndOfFrame{};
    }
    _parts.previewGroup->SetAlpha(1.0f);
}

engine::anim::AnimationCurve LessonProgressBarBehaviour::DefaultBounceCurve() {
    // Each pair is the progress along a bounce and the scale there. Both ends sit at 1, so one
    // bounce runs into the next without a jump.
    return engine::anim::AnimationCurve{{0.0f, 1.0f}, {0.4f, 1.25f}, {0.75f, 0.95f}, {1.0f, 1.0f}};
}

}  // namespace StompwellScripts::Pad::ProgressBar
