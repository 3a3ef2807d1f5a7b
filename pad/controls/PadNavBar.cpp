/*
 * Runs the pad screen's navigation bar: it swaps between the free-mode and lesson bars, shows the
 * pack's title and drives recording. PadNavBarPresenter listens to lesson, sample pack and
 * recorder events and tells the view what to show; PadNavBarBehavior owns that presenter, holds
 * the widgets and passes navigation requests on through its listeners. Taps go from a button to
 * the presenter, which acts on the managers or triggers the view. The record button's look follows
 * the recorder's state events rather than the tap itself. Everything is set up once the scene's
 * services are ready, with NoPerformanceRecorder filling in when the scene has no recorder.
 */
#include "pad/controls/PadNavBar.h"

#include <cmath>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "foundation/base/Precondition.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "pad/scene/PadSceneServices.h"
#include "platform/os/NativeAlertDialog.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/screens/ToastManager.h"
#include "shell/utils/StringUtils.h"

namespace StompwellScripts::Pad {

using Common::ScreenNavigationEnum;
using engine::ui::RectTransform;
using Orvix::Kit::BaseKit::Utils::Precondition;
using PadScene::PadSceneServices;
using State = PerformanceRecorderState;

// ---- presenter -----------------------------------------------------------------------------

PadNavBarPresenter::PadNavBarPresenter(const Collaborators& collaborators) : _c(collaborators) {
    // The toast manager is not among these checks: it may be null, and StopRecording then logs its
    // message instead.
    Precondition::CheckNotNull(_c.view);
    Precondition::CheckNotNull(_c.lessonManager);
    Precondition::CheckNotNull(_c.sampleManager);
    Precondition::CheckNotNull(_c.eventManager);
    Precondition::CheckNotNull(_c.amplitudeSender);
    Precondition::CheckNotNull(_c.featureDiscoveryManager);
    Precondition::CheckNotNull(_c.recorder);
    Precondition::CheckNotNull(_c.screenManager);
}

PadNavBarPresenter::~PadNavBarPresenter() {
    Destroy();
}

void PadNavBarPresenter::Start() {
    _lessonChanged = _c.lessonManager->CurrentLessonChangedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>& lesson) {
            // A null lesson means that none is current and puts the bar back in free mode.
            if (lesson)
                _c.view->DisplayLesson(*lesson);
            else
                _c.view->DisplayFreeMode();
        });
    _packChanged = _c.sampleManager->CurrentSamplePackIdChangedEvent.Scoped(
        [this](const std::string& id) { ShowSamplePackTitle(id); });
    _recorderChanged = _c.recorder->OnStateChanged.Scoped([this](State state) { SyncRecordButton(state); });
    _started = true;
    // The events only report later changes, so the view gets its first title, mode and record
    // button by hand.
    ShowSamplePackTitle(_c.sampleManager->GetCurrentSamplePackId());
    _c.view->DisplayFreeMode();
    SyncRecordButton(_c.recorder->GetState());
}

void PadNavBarPresenter::Destroy() {
    // Covers both a presenter that never started and the destructor's call after OnDestroy has
    // already been here.
    if (!_started) return;
    _started = false;
    _lessonChanged.Reset();
    _packChanged.Reset();
    _recorderChanged.Reset();
}

void PadNavBarPresenter::ShowSamplePackTitle(const std::string& samplePackId) {
    // No pack is current before the first one is chosen.
    if (samplePackId.empty() || !_c.sampleManager->IsSamplePackAvailable(samplePackId)) {
        _c.view->DisplaySamplePackTitle("");
        return;
    }
    // Reached only for a pack that IsSamplePackAvailable accepts, since the result is dereferenced
    // directly.
    _c.view->DisplaySamplePackTitle(_c.sampleManager->GetSamplePack(samplePackId)->Title);
}

// Pending and Saving count as stopped too: only Recording animates the button.
void PadNavBarPresenter::SyncRecordButton(State state) {
    if (state == State::Recording)
        _c.view->StartRecordButtonAnimation();
    else
        _c.view->StopRecordButtonAnimation();
}

void PadNavBarPresenter::OnCatalogueClicked() {
    // While a take is running, the tap ends it instead of going to the catalogue, so the take is
    // not left behind.
    if (_c.recorder->GetState() == State::Recording) {
        StopRecording();
        return;
    }
    _c.sampleManager->PlaySample(Audio::ApplicationSoundUI::BackToCatalog);
    _c.view->TriggerGoCatalogueClicked();
}

void PadNavBarPresenter::OnLessonsClicked() {
    // The same rule as in OnCatalogueClicked; neither the click event nor the navigation happens
    // on a tap that ends a take.
    if (_c.recorder->GetState() == State::Recording) {
        StopRecording();
        return;
    }
    _c.amplitudeSender->SendLessonButtonClick();
    _c.view->TriggerGoLessonClicked(Screen::Orientation::Right, ScreenNavigationEnum::FreePad);
}

void PadNavBarPresenter::OnStopLessonClicked() {
    // Reported before the view is triggered, because its listeners may end the lesson and leave
    // none current. The trigger is raised even without a lesson.
    if (const auto lesson = _c.lessonManager->GetCurrentLesson()) {
        _c.eventManager->SendLessonCloseClick(lesson->SamplePackId, lesson->Id);
        _c.amplitudeSender->SendLessonCloseClick(lesson->SamplePackId, lesson->Id);
    }
    _c.view->TriggerOnStopLessonClicked();
}

void PadNavBarPresenter::OnRecordClicked() {
    switch (const State state = _c.recorder->GetState()) {
        case State::Recording:
            StopRecording();
            return;
        case State::Idle:
            // A successful start needs nothing more here: the change to Recording reaches
            // SyncRecordButton through OnStateChanged and starts the animation. A failed start
            // cannot count on such a change, so the button is reset by hand.
            if (!_c.recorder->StartRecord()) {
                _c.view->StopRecordButtonAnimation();
                _c.view->DisplayStartRecordErrorMessage();
            }
            return;
        case State::Pending:
        case State::Saving:
            // The take is already on its way to the save dialog.
            engine::Log::Warning("[PadNavBar] record click ignored while the recorder is " +
                                 std::string(state == State::Pending ? "Pending" : "Saving"));
            return;
    }
}

// Ends the running take and settles what becomes of it: a failed stop raises an alert, a take
// without length is deleted, and a usable one goes on to the pending performance screen. The click
// handlers check for the Recording state before they call this.
void PadNavBarPresenter::StopRecording() {
    if (!_c.recorder->StopRecord()) {
        _c.view->StopRecordButtonAnimation();
        _c.view->DisplayStopRecordErrorMessage();
        return;
    }
    // A successful stop leaves the take as the pending performance. With a duration of zero or
    // less there is nothing to keep, so it is deleted and the user stays on the pads with a
    // message.
    if (_c.recorder->GetPendingPerformance().GetDuration() <= 0) {
        _c.recorder->DeletePendingPerformance();
        const std::string text = i18n::LocalizationManager::GetLocalizedValue(RecordDurationErrorKey);
        if (_c.toastManager)
            _c.toastManager->ShowToast(text);
        else
            engine::Log::Warning("[PadNavBar] " + text);
        return;
    }
    _c.screenManager->ShowPendingPerformanceScreen(ScreenNavigationEnum::FreePad,
                                                   Screen::Orientation::FadeBottom);
}

namespace {

// Shared by the methods that need a pending performance. Being noreturn, it lets those with a
// return type, even a reference, do without a return statement.
[[noreturn]] void NoTake() {
    throw engine::Exception("The pending performance isn't exist");
}

}  // namespace

// Throws instead of returning false, because StopRecording reads false as a failed stop and would
// raise an alert over a take that never began.
bool NoPerformanceRecorder::StopRecord() {
    throw engine::Exception("Bad State: stopRecord while Idle");
}
bool NoPerformanceRecorder::RenamePendingPerformance(const std::string&) {
    NoTake();
}
void NoPerformanceRecorder::StartPreviewPendingPerformance() {
    NoTake();
}
void NoPerformanceRecorder::StopPreviewPendingPerformance() {
    NoTake();
}
bool NoPerformanceRecorder::IsPlayingPreviewPendingPerformance() const {
    NoTake();
}
std::string NoPerformanceRecorder::GetTimePendingPerformanceFormat() const {
    NoTake();
}
bool NoPerformanceRecorder::SavePendingPerformance(Completion) {
    NoTake();
}
void NoPerformanceRecorder::DeletePendingPerformance() {
    NoTake();
}
float NoPerformanceRecorder::GetSavingProgress() const {
    NoTake();
}
const Performances::PendingPerformance& NoPerformanceRecorder::GetPendingPerformance() const {
    NoTake();
}

// ---- view ----------------------------------------------------------------------------------

PadNavBarBehavior::PadNavBarBehavior(Parts parts) : _parts(std::move(parts)) {}

PadNavBarBehavior::~PadNavBarBehavior() = default;

void PadNavBarBehavior::Start() {
    StartRoutine(StartWhenSceneIsReady());
}

engine::Routine PadNavBarBehavior::StartWhenSceneIsReady() {
    while (!PadSceneServices::Ready()) co_await engine::WaitForNextFrame{};
    const PadSceneServices& scene = PadSceneServices::Get();
    // The presenter refuses a null recorder, so a scene without one gets _noRecorder, whose
    // take-handling methods throw.
    PerformanceRecorder* recorder = scene.performanceRecorder;
    if (!recorder) {
        // Nothing could keep a take: the button is not offered.
        recorder = &_noRecorder;
        if (_parts.recordButton) _parts.recordButton->gameObject().SetActive(false);
    }
    _presenter = std::make_unique<PadNavBarPresenter>(PadNavBarPresenter::Collaborators{
        .view = this,
        .lessonManager = scene.lessonManager,
        .sampleManager = scene.sampleManager,
        .eventManager = scene.eventManager,
        .amplitudeSender = scene.amplitudeSender,
        .featureDiscoveryManager = scene.featureDiscoveryManager,
        .recorder = recorder,
        .screenManager = scene.screenManager,
        .toastManager = scene.toastManager,
    });
    CheckTabletAdaptation();
    // The progress bar's presenter keeps the pointer it gets here, so _presenter has to exist
    // already and must not be replaced later.
    _progressBarPresenter = _parts.progressBar->LetMeTalkToYourManager(_presenter.get());
    // Takes the handler as a member pointer so that one helper serves all four buttons, and skips
    // a button the layout does not have. The subscriptions are kept in _buttonClicks; clearing it
    // detaches the handlers.
    auto attach = [this](engine::ui::Button* button, void (PadNavBarPresenter::*handler)()) {
        if (!button) return;
        _buttonClicks.push_back(button->onClick.Scoped([this, handler] { (*_presenter.*handler)(); }));
    };
    attach(_parts.catalogueButton, &PadNavBarPresenter::OnCatalogueClicked);
    attach(_parts.lessonsButton, &PadNavBarPresenter::OnLessonsClicked);
    attach(_parts.stopLessonButton, &PadNavBarPresenter::OnStopLessonClicked);
    attach(_parts.recordButton, &PadNavBarPresenter::OnRecordClicked);
    // Started last: it calls straight back into the view, which is laid out and attached by then.
    _presenter->Start();
}

void PadNavBarBehavior::OnDestroy() {
    // Without a presenter the bar goes before the scene was ready, and no button was attached.
    if (!_presenter) return;
    _presenter->Destroy();
    DetachButtons();
}

void PadNavBarBehavior::DetachButtons() {
    // The buttons are children of the bar and may go first when the whole screen goes.
    _buttonClicks.clear();
}

void PadNavBarBehavior::EnablePadNavBar(bool enable) {
    gameObject().SetActive(enable);
}

void PadNavBarBehavior::DisplaySamplePackTitle(const std::string& title) {
    _parts.packNameText->SetText(title);
    // The lesson bar's title text carries the pack's title as well; the lesson's own title goes to
    // lessonNameText in DisplayLesson.
    _parts.lessonTitleText->SetText(title);
}

// Switches the top and bottom bars in pairs, as the mirror image of DisplayFreeMode, so that one
// mode shows at a time. A new bar for either mode has to be added to both methods.
void PadNavBarBehavior::DisplayLesson(const Lessons::Lesson& lesson) {
    _parts.lessonNameText->SetText(lesson.Title);
    _parts.lessonTopBar->SetActive(true);
    _parts.lessonBottomBar->SetActive(true);
    _parts.freeTopBar->SetActive(false);
    _parts.freeBottomBar->SetActive(false);
}

void PadNavBarBehavior::DisplayFreeMode() {
    _parts.freeTopBar->SetActive(true);
    _parts.freeBottomBar->SetActive(true);
    _parts.lessonTopBar->SetActive(false);
    _parts.lessonBottomBar->SetActive(false);
}

// The recording display has to be off when this is called: ToggleTimer flips it, so a second start
// without a stop between would hide the timer.
void PadNavBarBehavior::StartRecordButtonAnimation() {
    _pulseStarted = true;
    _pulse = StartRoutine(RecordButtonAnimation());
    ToggleTimer();
}

// May be called with nothing running, as after a failed start: the pulse and the timer each have
// their own flag. A stopped pulse leaves the dot at whatever alpha it had reached, so its colour
// and alpha are restored here.
void PadNavBarBehavior::StopRecordButtonAnimation() {
    if (_pulseStarted) _pulse.Stop();
    _parts.recordIconImage->SetColor(_parts.recordIconColor);
    _parts.recordIconImage->SetAlpha(1.0f);
    _parts.recordButtonImage->SetColor(_parts.recordDisabledColor);
    if (_recording) ToggleTimer();
}

engine::Routine PadNavBarBehavior::RecordButtonAnimation() {
    _parts.recordButtonImage->SetColor(_parts.recordEnabledColor);
    // The red dot would vanish on the red button: it pulses in the recording colour instead.
    float alpha = _parts.recordIconImage->color().a;
    _parts.recordIconImage->SetColor(_parts.recordingIconColor);
    // Puts back the alpha read above, since the new colour brings its own.
    _parts.recordIconImage->SetAlpha(alpha);
    // A fully opaque dot begins by fading, a dimmer one by brightening. The tolerance absorbs
    // float rounding around 1.
    float direction = std::abs(alpha - 1.0f) < 1e-3f ? -1.0f : 1.0f;
    // Has no end of its own; StopRecordButtonAnimation stops the routine.
    for (;;) {
        alpha += direction * RecordAnimationSpeed * engine::Time::deltaTime();
        _parts.recordIconImage->SetAlpha(alpha);
        // The direction turns only once a bound is reached or passed: from 1 the alpha falls to
        // 0.3 or slightly below, then climbs back to 1 or slightly above. Scaling the step by the
        // frame time keeps the speed independent of the frame rate.
        if (alpha >= 1.0f) direction = -1.0f;
        if (alpha <= 0.3f) direction = 1.0f;
        co_await engine::WaitForNextFrame{};
    }
}

// Turns the recording display on or off and zeroes the clock both ways. The label and the timer
// are inverted rather than set, so both have to start hidden, in step with _recording being false.
void PadNavBarBehavior::ToggleTimer() {
    _elapsed = 0.0f;
    _recording = !_recording;
    _parts.timerText->SetText("00:00");
    engine::GameObject& label = _parts.recordingLabelText->gameObject();
    engine::GameObject& timer = _parts.timerText->gameObject();
    label.SetActive(!label.activeSelf());
    timer.SetActive(!timer.activeSelf());
}

void PadNavBarBehavior::Update() {
    // The count follows ToggleTimer's flag and adds up frame times; it does not ask the recorder
    // for its length.
    if (!_recording) return;
    _elapsed += engine::Time::deltaTime();
    _parts.timerText->SetText(Utils::StringUtils::FormatSeconds(_elapsed));
}

void PadNavBarBehavior::ShowAlert(const char* text) {
    // Kept in a member so that the dialog outlives this call and alert() can find it. A new alert
    // replaces the previous one.
    _alert = std::make_unique<Orvix::Platform::Os::NativeAlertDialog>("Error", text);
    _alert->AddAction("OK", [] {});
    _alert->Show();
}

void PadNavBarBehavior::DisplayStartRecordErrorMessage() {
    ShowAlert(StartRecordErrorText);
}

void PadNavBarBehavior::DisplayStopRecordErrorMessage() {
    ShowAlert(StopRecordErrorText);
}

Orvix::Platform::Os::NativeAlertDialog* PadNavBarBehavior::alert() const {
    // A dialog that was closed stays stored but is reported as null.
    return _alert && _alert->IsShowing() ? _alert.get() : nullptr;
}

void PadNavBarBehavior::TriggerOnStopLessonClicked() {
    StopLessonClickListener.Raise();
    // Runs whether or not a preview was playing; with no pulse it just sets the group's alpha to 1
    // again.
    _parts.progressBar->StopPreviewPlaying();
}

void PadNavBarBehavior::TriggerGoCatalogueClicked() {
    CatalogueClickListener.Raise();
}

void PadNavBarBehavior::TriggerGoLessonClicked(Screen::Orientation transition, ScreenNavigationEnum origin) {
    LessonClickListener.Raise(transition, origin);
}

void PadNavBarBehavior::ClickOnStartPreview() {
    // Raised before the pulse starts: if a listener starts the lesson at once, the bar is back at
    // 0 by the time Pulse checks it. A bar still full from the last run would end the pulse
    // immediately.
    StartPreviewClickListener.Raise();
    _parts.progressBar->StartPreviewPlaying();
}

void PadNavBarBehavior::ClickOnStopPreview() {
    StopPreviewClickListener.Raise();
    _parts.progressBar->StopPreviewPlaying();
}

void PadNavBarBehavior::ClickOnRetry() {
    RetryClickListener.Raise();
}

void PadNavBarBehavior::AnimatePreviewButton() {
    _parts.progressBar->StartPreviewHighlight();
}

// Rewrites the existing layout in place for tablets; other devices keep it as it was built.
void PadNavBarBehavior::CheckTabletAdaptation() {
    if (!Screen::ScreenDevice::IsTablet()) return;
    RectTransform& bottom = RectTransform::Of(*_parts.freeBottomBar);
    if (auto* layout = _parts.freeBottomBar->GetComponent<engine::ui::HorizontalLayoutGroup>())
        layout->spacing = 54;
    for (std::size_t i = 0; i < bottom.childCount(); ++i) {
        RectTransform& child = *bottom.GetChild(i);
        child.SetSizeDelta({564, 180});
        // The size is given to the layout element as well as the rect, because a layout group that
        // controls its children's sizes works from the preferred values.
        if (auto* element = child.gameObject().GetComponent<engine::ui::LayoutElement>()) {
            element->preferredWidthValue = 564;
            element->preferredHeightValue = 180;
        }
        // The background is chosen by position: the first two children get the record one and the
        // rest the lessons one, so reordering the buttons under freeBottomBar changes their look.
        if (auto* background = child.gameObject().GetComponent<engine::ui::Image>())
            background->SetSprite(i < 2 ? _parts.recordTabletBackground : _parts.lessonsTabletBackground);
        // The three buttons alike: the labels at one size, each icon clear of its label.
        for (std::size_t k = 0; k < child.childCount(); ++k) {
            RectTransform& part = *child.GetChild(k);
            // Text is tested first, so an image counts as an icon only on a part without text.
            // With centred anchors and pivots, the 422-wide label at 50 spans -161 to 261 and the
            // 54-wide icon at -200 spans -227 to -173, which leaves 12 between them.
            if (auto* text = part.gameObject().GetComponent<engine::ui::Text>()) {
                text->SetFontSize(kTabletLabelFontSize);
                part.SetSizeDelta({422, part.sizeDelta().y});
                part.SetAnchoredPosition({50, 0});
            } else if (part.gameObject().GetComponent<engine::ui::Image>()) {
                part.SetSizeDelta({54, 54});
                part.SetAnchoredPosition({-200, 0});
            }
        }
    }
    RectTransform& lessonBottom = RectTransform::Of(*_parts.lessonBottomBar);
    // Anchors are fractions of the parent, so these span the middle 70 percent of its width: 300
    // to 1700 on a parent 2000 wide.
    lessonBottom.SetAnchorMin({0.15f, 0});
    lessonBottom.SetAnchorMax({0.85f, 0});
    RectTransform::Of(_parts.progressBar->gameObject()).SetOffsetMax({0, -70});
    _parts.lessonRemainingTimeText->SetFontSize(55);
}

}  // namespace StompwellScripts::Pad
