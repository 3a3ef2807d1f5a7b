/*
 * Runs one pad from touch to flash. Pointer events go through Press, which reports accepted
 * presses to the grid; SampleToPlay and AnimatePress then give the sound and the judgement's
 * colour to whoever handles the press. Events from the sample, lesson and screen managers drive
 * the pad's look, its demo flashes and whether its object is active. The services may be ready
 * only after the pad exists, so they are taken in Awake, Start or SetModel, whichever first finds
 * them, and a model set too early is applied again in Start.
 */
#include "pad/screen/PadView.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "pad/scene/PadSceneServices.h"
#include "pad/screen/PadGridView.h"

namespace StompwellScripts::Pad {

using Content::Data::SampleState;
using engine::ui::Color;
using PadScene::PadSceneServices;
using Screen::ScreenBehaviour;

namespace {
Color Rgba255(int r, int g, int b, int a) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
}  // namespace

PadView::~PadView() {
    Unsubscribe();
}

void PadView::SetGrid(PadGridView* grid) {
    // The old grid's subscription goes first, so the pad never follows two grids; passing null
    // simply detaches it.
    _gridSubscription.Reset();
    _grid = grid;
    if (grid) _gridSubscription = grid->ResizedPad.Scoped([this](float ratio) { HandlePadResize(ratio); });
}

void PadView::Awake() {
    if (PadSceneServices::Ready()) TakeServices();
}

void PadView::Start() {
    if (!hasServices() && PadSceneServices::Ready()) {
        TakeServices();
        // A model set before the services were there was only stored; setting it again now fills
        // in its sprite, state and step feedback.
        if (_padSample) SetModel(_padSample);
    }
}

void PadView::TakeServices() {
    // Makes repeated calls harmless: _sampleManager doubles as the flag for services taken, and a
    // second pass would replace the step feedback.
    if (hasServices()) return;
    _sampleManager = PadSceneServices::Get().sampleManager;
    _playingSubscription = _sampleManager->PadSamplePlayingEvent.Scoped(
        [this](PadSample* sample) { OnPadSamplePlaying(sample); });
    _stateSubscription = _sampleManager->SampleStateChangedEvent.Scoped(
        [this](PadSample* sample, SampleState state) { OnSampleStateChanged(sample, state); });
    _haptics = PadSceneServices::Get().hapticsManager;
    _lessonManager = PadSceneServices::Get().lessonManager;
    _allStepsSubscription =
        _lessonManager->AllStepsPressed.Scoped([this](bool all) { _allStepsPressed = all; });
    _screenManager = PadSceneServices::Get().screenManager;
    _stepFeedback = std::make_unique<LessonWidgets::PadStepFeedback>(*_lessonManager, _parts.lessonWidgets);
    _screenSubscription = _screenManager->ScopedOnScreenVisibilityChanged(
        [this](const Screen::ScreenVisibilityData& data) { OnScreenVisibilityChanged(data); });
}

void PadView::OnDestroy() {
    Unsubscribe();
}

// Called from both OnDestroy and the destructor. Clearing _sampleManager at the end makes the
// second call stop after the grid, and a pad that never took services stops there too.
void PadView::Unsubscribe() {
    SetGrid(nullptr);
    if (!_sampleManager) return;
    // The scene's services go before its pads only when the scene itself goes; then nothing
    // is left to unsubscribe from.
    if (PadScene::SceneInitialized()) {
        _playingSubscription.Reset();
        _stateSubscription.Reset();
        _allStepsSubscription.Reset();
        _screenSubscription.Reset();
        _stepFeedback.reset();
    } else if (_stepFeedback) {
        _stepFeedback->Abandon();
        _stepFeedback.reset();
    }
    _sampleManager = nullptr;
}

void PadView::SetModel(PadSample* padSample) {
    // Stored before the services are checked, so that Start can still apply it if they are not
    // ready yet.
    _padSample = padSample;
    _isDrumPad = padSample && padSample->Group == Sample::SampleGroup::Drums;
    if (!_sampleManager && PadSceneServices::Ready()) TakeServices();
    if (!_sampleManager) {
        engine::Log::Error("SampleManager is null here !");
        return;
    }
    _stepFeedback->SetSample(padSample);
    // Remembers the template's face once, before ApplySampleState can replace it with the disabled
    // sprite; later models keep the same fallback.
    if (!_parts.faceSprite && _parts.background) _parts.faceSprite = _parts.background->sprite();
    _defaultSprite = _sampleManager->GetDefaultSprite(*padSample);
    ApplySampleState(_sampleManager->GetSampleState(*padSample));
}

// During a lesson step that does not include this pad's sample, the press plays the wrong-pad
// sound. That sound is fetched at the first wrong press and then kept by the pad, which also keeps
// the returned raw pointer valid.
const ISample* PadView::SampleToPlay() {
    if (IsWrongPad()) {
        if (!_wrongSample)
            _wrongSample = _sampleManager->GetApplicationSample(Sample::ApplicationSoundIngame::WrongPad);
        return _wrongSample.get();
    }
    return _padSample;
}

bool PadView::IsWrongPad() const {
    if (!_lessonManager) return false;
    const Lessons::LessonStep* step = _lessonManager->GetCurrentLessonStep();
    // With no current step, as outside a lesson, no pad counts as wrong.
    return step && !step->ContainsSample(_padSample);
}

// Colours the effect and the outline by judgement, then starts the flash. Colours are set before
// PlayClip, which raises both alphas to full. Without an effect image the outline keeps its
// colour, but a wrong press still selects the wrong clip.
void PadView::AnimatePress(StepAccuracyStatus status) {
    const char* clip = PressAnimationName;
    if (_parts.effect) {
        switch (status) {
            case StepAccuracyStatus::Perfect:
                _parts.effect->SetColor(Rgba255(27, 253, 104, 255));
                break;
            case StepAccuracyStatus::Good:
                _parts.effect->SetColor(Color::white());
                break;
            case StepAccuracyStatus::TooFast:
                _parts.effect->SetColor(Rgba255(255, 168, 72, 255));
                break;
            case StepAccuracyStatus::TooSlow:
                _parts.effect->SetColor(Rgba255(186, 72, 255, 255));
                break;
            case StepAccuracyStatus::Wrong:
                _parts.effect->SetColor(Rgba255(250, 21, 144, 255));
                clip = WrongAnimationName;
                break;
        }
        if (_parts.outline) _parts.outline->SetColor(_parts.effect->color());
    } else if (status == StepAccuracyStatus::Wrong) {
        clip = WrongAnimationName;
    }
    PlayClip(clip);
}

// Only records the clip's name and restarts the fade; the flash itself is the alpha that Update
// lowers, so a new press during a fade starts again from full.
void PadView::PlayClip(const char* name) {
    _lastClip = name;
    _flashLeft = PressFlashSeconds;
    if (_parts.effect) _parts.effect->SetAlpha(1.0f);
    if (_parts.outline) _parts.outline->SetAlpha(1.0f);
}

void PadView::Update() {
    if (_flashLeft <= 0.0f) return;
    _flashLeft -= static_cast<float>(engine::Time::deltaTime());
    // Linear fade: 0.1 s into the 0.3 s flash, 0.2 / 0.3 gives an alpha of about 0.67. The frame
    // that passes the end writes exactly 0, and later frames return early.
    const float alpha = _flashLeft > 0.0f ? _flashLeft / PressFlashSeconds : 0.0f;
    if (_parts.effect) _parts.effect->SetAlpha(alpha);
    if (_parts.outline) _parts.outline->SetAlpha(alpha);
}

void PadView::SetVisible(bool visible) {
    if (_parts.canvasGroup) _parts.canvasGroup->SetAlpha(visible ? 1.0f : 0.0f);
}

void PadView::SetInterruption(bool state) {
    if (_parts.canvas) _parts.canvas->SetOverrideSorting(state);
}

void PadView::HandlePadResize(float scaleRatio) {
    _padScale = scaleRatio;
    if (_stepFeedback) _stepFeedback->HandlePadResize(scaleRatio);
}

void PadView::PrepareMarbleSubstituteForInitialStep() {
    if (_stepFeedback) _stepFeedback->PrepareMarbleSubstituteForInitialStep();
}

void PadView::HapticForPress() {
    if (_isDrumPad && !_allStepsPressed && _haptics)
        _haptics->Haptic(Haptics::HapticType::HeavyImpact, false, false, nullptr, -1);
}

void PadView::OnPointerDown(engine::ui::PointerEventData&) {
    // A pointer-down and a pointer-enter may both arrive for one touch; once either has been
    // accepted, the other does nothing.
    if (_pressed) return;
    HapticForPress();
    Press(true);
}

void PadView::OnPointerEnter(engine::ui::PointerEventData& data) {
    // Sliding a held pointer onto the pad plays it, while merely hovering does not.
    if (_pressed || !data.pressing) return;
    HapticForPress();
    Press(true);
}

void PadView::OnPointerUp(engine::ui::PointerEventData&) {
    if (_pressed) Press(false);
}

void PadView::OnPointerExit(engine::ui::PointerEventData&) {
    if (_pressed) Press(false);
}

// Accepts a press only in manual mode, or without a lesson manager, and while not all steps are
// pressed. A refused press ends like a release, with _pressed false, so the next pointer event is
// considered afresh. The grid hears of presses only, not of releases.
void PadView::Press(bool pressed) {
    const bool manual = !_lessonManager || _lessonManager->GetCurrentMode() == Lessons::LessonMode::Manual;
    if (pressed && !_allStepsPressed && manual) {
        _pressed = true;
        if (PadGridView* grid = _grid.Get()) grid->OnPadClicked({this});
        return;
    }
    _pressed = false;
}

void PadView::ApplySampleState(SampleState state) {
    switch (state) {
        case SampleState::Activated:
        case SampleState::Highlight:
            SetEnabled(true);
            if (_parts.background) {
                // A group without its own picture keeps the pad template's face.
                _parts.background->SetSprite(_defaultSprite ? _defaultSprite : _parts.faceSprite);
                // Only the disabled tint is undone; any other colour on the background is left
                // alone.
                if (_parts.background->color() == DisableColor) _parts.background->SetColor(EnableColor);
            }
            return;
        case SampleState::Deactivated:
            SetEnabled(false);
            if (_parts.background) {
                _parts.background->SetSprite(_parts.disableSprite);
                _parts.background->SetColor(DisableColor);
            }
            return;
    }
    // Reached only by a value outside the three states above.
    throw engine::ArgumentException("Unknown sample state : " + std::to_string(static_cast<int>(state)));
}

void PadView::OnSampleStateChanged(PadSample* padSample, SampleState state) {
    // Samples are matched by file name rather than by pointer, so separate objects for the same
    // file update the pad alike.
    if (_padSample && padSample && padSample->FileName() == _padSample->FileName()) ApplySampleState(state);
}

void PadView::OnPadSamplePlaying(PadSample* padSample) {
    if (!_padSample || !padSample || padSample->FileName() != _padSample->FileName()) return;
    // Only demo mode flashes from playback; in other modes the flash comes through AnimatePress.
    if (!_lessonManager || _lessonManager->GetCurrentMode() != Lessons::LessonMode::Demo) return;
    if (_parts.effect) {
        _parts.effect->SetColor(Color::white());
        if (_parts.outline) _parts.outline->SetColor(Color::white());
    }
    PlayClip(PressAnimationName);
}

void PadView::OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data) {
    if (data.screen != Common::ScreenNavigationEnum::FreePad &&
        data.screen != Common::ScreenNavigationEnum::LessonPad)
        return;
    if (data.visibility == ScreenBehaviour::Visibility::Hidden) {
        // Cleared before the object is switched off, so that the pad does not come back with a
        // half-faded flash.
        ResetClickAnimation();
        gameObject().SetActive(false);
    } else if (data.visibility == ScreenBehaviour::Visibility::Showing) {
        gameObject().SetActive(true);
    }
}

void PadView::ResetClickAnimation() {
    // Ends the fade first; otherwise the next Update would write a visible alpha over the reset
    // colours.
    _flashLeft = 0.0f;
    if (_parts.effect) _parts.effect->SetColor(ResetColor);
    if (_parts.outline) _parts.outline->SetColor(ResetColor);
    if (_parts.error) _parts.error->SetAlpha(0.0f);
    if (_parts.content) engine::ui::RectTransform::Of(*_parts.content).SetLocalScale({1, 1, 1});
}

}  // namespace StompwellScripts::Pad
