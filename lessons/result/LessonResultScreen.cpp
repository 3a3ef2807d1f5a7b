/*
 * Shows the result of a finished lesson as one timed sequence, and builds the object tree that
 * sequence runs on. Begin wires the screen once the services are ready; after that a finished
 * lesson reaches OnLessonFinished, which works out the pack's progress and then gives the result
 * to the presenter, at once or after an advert. The presenter answers through the View calls, of
 * which ShowView resets the visuals and starts EndScreenSequence. Routines and tweens share the
 * progress counters and the parts, so ShowView stops both before it resets the looks. The builder
 * at the end fills the Parts that the rest reads.
 */
#include "lessons/result/LessonResultScreen.h"

#include <algorithm>
#include <random>

#include "engine/anim/Tween.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Screen.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/DeviceManager.h"
#include "foundation/base/Precondition.h"
#include "lessons/ui/Scores.h"
#include "pad/content/CoverPlaceholder.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/i18n/TranslationHelper.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Lessons {

using Audio::ApplicationSoundOther;
using Common::ScreenNavigationEnum;
using engine::anim::Ease;
using engine::anim::LoopType;
using engine::anim::Tweens;
using engine::ui::Color;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;
using Visibility = Screen::ScreenBehaviour::Visibility;

namespace {
// Far enough left to be hidden by the masks the flares run under: at phone scale the vinyl's mask
// is 680 wide and the main button's 704, so neither reaches beyond 352 from its middle.
constexpr engine::ui::Vector2 kFlareStart{-1200, 0};
constexpr float kVinylStartScale = 0.8f, kVinylBackStartScale = 0.5f, kCentralStartScale = 1.2f;
constexpr float kSparkleEndScale = 1.15f;

// Changes the alpha alone and keeps the colour, so a reset does not undo the tint
// SetScreenVariation gave a graphic. A null graphic is allowed, since many parts are optional.
void SetAlpha(engine::ui::Graphic* graphic, float alpha) {
    if (!graphic) return;
    Color c = graphic->color();
    c.a = alpha;
    graphic->SetColor(c);
}

void SetScale(engine::ui::RectTransform* rect, float scale) {
    if (rect) rect->SetLocalScale({scale, scale, 1});
}

// The generator is static with a fixed seed, so the delays follow the same series in every run of
// the program while still differing between sparkles.
float RandomDelay() {
    static std::mt19937 random(7);
    return std::uniform_real_distribution<float>(0.0f, 0.5f)(random);
}
}  // namespace

// The canvas is switched off before the base class wakes, so the freshly built screen is not drawn
// before it is asked for.
void LessonResultScreen::Awake() {
    if (engine::ui::Canvas* canvas = internalCanvas()) canvas->SetEnabled(false);
    _screenName = ScreenNavigationEnum::LessonResult;
    ScreenBehaviour::Awake();
    // The handler looks up _mainAction at click time, so SetMainButtonBehaviour can change what
    // the button does without subscribing again. Before the first such call the action is empty
    // and a click does nothing.
    if (_parts.mainButton)
        _clicks[0] = _parts.mainButton->onClick.Scoped([this] {
            if (_mainAction) _mainAction();
        });
    if (_parts.retryButton)
        _clicks[1] = _parts.retryButton->onClick.Scoped([this] { OnRetryButtonClicked(); });
    if (_parts.backButton) _clicks[2] = _parts.backButton->onClick.Scoped([this] { OnQuitButtonClicked(); });
}

void LessonResultScreen::Start() {
    StartRoutine(Begin());
}

// The rest of the wiring waits here because it reads managers from the services. The parts checked
// below are the ones later code uses without a null test; a part missing from this list has to be
// tested at each use.
engine::Routine LessonResultScreen::Begin() {
    while (!LessonScreenServices::Ready()) co_await engine::WaitForNextFrame{};
    Precondition::CheckNotNull(_parts.score);
    Precondition::CheckNotNull(_parts.stars[0]);
    Precondition::CheckNotNull(_parts.starParticles[0]);
    Precondition::CheckNotNull(_parts.lessonNumber);
    Precondition::CheckNotNull(_parts.cover);
    Precondition::CheckNotNull(_parts.scoreProgress);
    Precondition::CheckNotNull(_parts.mainButton);
    _services = &LessonScreenServices::Get();
    // Made before the two subscriptions below, since the visibility handler uses the presenter
    // without a test.
    _presenter = std::make_unique<LessonResultPresenter>(this, *_services, this);
    // The null check above covers the first star only. Counting the non-null entries covers the
    // others, which StarAnimation, ShowView and SetNumberOfStars all dereference directly.
    const int starCount = static_cast<int>(std::count_if(std::begin(_parts.stars), std::end(_parts.stars),
                                                         [](const auto* star) { return star != nullptr; }));
    if (starCount != LessonConstants::NumberOfMaxStarsPerLesson)
        throw engine::Exception("Wrong number of stars. InternalStars.Length: " + std::to_string(starCount) +
                                " != Lessons.NumberOfMaxStarsPerLesson: " +
                                std::to_string(LessonConstants::NumberOfMaxStarsPerLesson));
    // Nothing can be clicked until the presenter allows it or the sequence reaches its end.
    for (engine::ui::Button* button : {_parts.mainButton, _parts.retryButton, _parts.backButton})
        if (button) button->SetInteractable(false);
    _finished = _services->lessonManager->LessonFinishedEvent.Scoped(
        [this](const LessonScoreResult& result, LessonMode mode, bool isNew) {
            OnLessonFinished(result, mode, isNew);
        });
    _visibility = ScopedVisibilityChanged(
        [this](const Screen::ScreenVisibilityData& data) { _presenter->OnScreenVisibilityChanged(data); });
}

// Tweens go first because their callbacks use this object, and the subscriptions go before the
// presenter because their handlers call into it.
void LessonResultScreen::OnDestroy() {
    KillTweens();
    _finished.Reset();
    _visibility.Reset();
    for (engine::Subscription& click : _clicks) click.Reset();
    _presenter.reset();
}

// Stores the pack's progress, then passes the result on. The counters have to be set before
// SetModel, because ShowView and the sequence read them and get only the score and the stars as
// arguments.
void LessonResultScreen::OnLessonFinished(const LessonScoreResult& result, LessonMode mode,
                                          bool isNewCompletedLesson) {
    // Demo runs have no result screen.
    if (mode == LessonMode::Demo || !_presenter) return;
    const std::string& packId = result.lesson->SamplePackId;
    _shouldAnimateCompletionBar = isNewCompletedLesson;
    _maxLesson = 0;
    try {
        _maxLesson = static_cast<int>(_services->samplePackManager->GetLessons(packId).size());
    } catch (const std::exception&) {
    }
    // Reached when the lesson list is empty as well as when reading it threw. The pack's own
    // LessonCount is the second source; if that fails too the total stays 0, which the sequence's
    // fraction helper turns into an empty bar instead of a division by zero.
    if (_maxLesson == 0) {
        try {
            _maxLesson = _services->sampleManager->GetSamplePack(packId)->LessonCount;
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[LessonResultScreen] unknown pack ") + packId + ": " + e.what());
        }
    }
    if (_parts.lessonCount) _parts.lessonCount->SetText(std::to_string(_maxLesson));
    // A negative answer is taken to mean that no lesson is left to play, so the pack counts as
    // full. In a pack of 5, newly finishing the last lesson with an answer of -1 gives latest 5
    // and a stored count of 4, which the sequence then grows to 5. Replaying that lesson later
    // stores 5 at once and the bar does not move.
    int latest = _services->lessonManager->GetLatestPlayableLesson(packId);
    if (latest < 0) latest = _maxLesson;
    // The bar grows by one when the lesson was just completed; it never reads below 0.
    _lastCompletedLesson = std::clamp(isNewCompletedLesson ? latest - 1 : latest, 0, std::max(_maxLesson, 0));
    if (_parts.completedLessons) _parts.completedLessons->SetText(std::to_string(_lastCompletedLesson));
    const bool advertFirst = _services->abTestManager && _services->abTestManager->InterstitialBeforeResult();
    if (!advertFirst) {
        _presenter->SetModel(result);
        return;
    }
    // The result is captured by value because the callback may run after the event's reference has
    // ended. Its bool is ignored, so the result is shown whatever the advert reports.
    _services->interstitialManager->ShowForcedInterstitial(Common::ButtonNavigationEnum::ABTESTlessonEnded,
                                                           [this, result](bool) {
                                                               if (_presenter) _presenter->SetModel(result);
                                                           });
}

// Has to name every target this screen tweens, or a forgotten tween would go on writing to its
// part after a reset and run its callback late. When a new tween is added to the sequence, add its
// target here.
void LessonResultScreen::KillTweens() {
    // Safe while the screen goes away: a part already destroyed is skipped.
    auto kill = [](const engine::Object* target) {
        if (target) Tweens::Kill(target);
    };
    // Tweens are killed by their target. Fades run on the graphic but scales run on its
    // RectTransform, so a sparkle, which has both, needs two kills.
    auto rectOf = [](const engine::ui::Graphic* graphic) -> const engine::Object* {
        return graphic ? graphic->gameObject().GetComponent<RectTransform>() : nullptr;
    };
    for (engine::ui::Image* sparkle : _parts.sparkles) {
        kill(sparkle);
        kill(rectOf(sparkle));
    }
    for (engine::ui::Image* star : _parts.stars) kill(rectOf(star));
    kill(_parts.vinylGroup);
    kill(rectOf(_parts.vinylBack));
    kill(rectOf(_parts.vinyl));
    kill(_parts.scoreProgress);
    kill(_parts.gaugePivot);
    kill(_parts.score);
    kill(_parts.centralGroup);
    kill(_parts.vinylFlare);
    kill(_parts.mainButtonGroup);
    kill(_parts.mainButtonFlare);
    kill(_parts.retryGroup);
    kill(_parts.backLabel);
    kill(_parts.completionFill);
    kill(_parts.completionHandle);
    for (const HitKind& hit : _parts.hits) {
        kill(hit.container);
        kill(hit.group);
    }
}

// Puts each animated part back to its starting look, then starts the sequence. It can be called
// again while an earlier sequence is still running.
void LessonResultScreen::ShowView(float scorePercent, int starCount) {
    const LessonPtr current = _services ? _services->lessonManager->GetCurrentLesson() : nullptr;
    const bool complete = current && _services->lessonManager->IsSamplePackComplete(current->SamplePackId);
    // A lesson that has just completed the pack already makes complete true. The bar header is
    // kept in that case so that the last step can be seen filling; the completed header is for
    // lessons played again in a full pack.
    const bool showCompleted = complete && !_shouldAnimateCompletionBar;
    if (_parts.completedHeader) _parts.completedHeader->SetActive(showCompleted);
    if (_parts.completionHeader) _parts.completionHeader->SetActive(!showCompleted);

    // Stopping comes before the resets below: a routine still running could start new tweens, and
    // a tween still running would overwrite the values set here.
    StopAllRoutines();
    KillTweens();
    _sequenceEnded = false;
    _packJustCompleted = false;
    _playedStates.clear();
    // The sequence switches the handle off when the bar becomes full, so it has to be switched on
    // again for the next result.
    if (_parts.completionHandle) _parts.completionHandle->gameObject().SetActive(true);
    if (_parts.vinylGroup) _parts.vinylGroup->SetAlpha(0);
    if (_parts.vinylBack) SetScale(&RectTransform::Of(_parts.vinylBack->gameObject()), kVinylBackStartScale);
    if (_parts.vinyl) SetScale(&RectTransform::Of(_parts.vinyl->gameObject()), kVinylStartScale);
    if (_parts.gaugeHandleGroup) _parts.gaugeHandleGroup->SetAlpha(0);
    _parts.scoreProgress->SetFillAmount(0);
    SetAlpha(_parts.scoreProgressCorner, 0);
    if (_parts.gaugePivot) _parts.gaugePivot->SetLocalRotation(0);
    SetAlpha(_parts.score, 0);
    SetScale(_parts.centralGroup, kCentralStartScale);
    for (engine::ui::Image* sparkle : _parts.sparkles) {
        SetAlpha(sparkle, 0);
        SetScale(&RectTransform::Of(sparkle->gameObject()), 1);
    }
    if (_parts.vinylFlare) _parts.vinylFlare->SetAnchoredPosition(kFlareStart);
    for (const HitKind& hit : _parts.hits)
        if (hit.group) hit.group->SetAlpha(0);
    if (_parts.mainButtonGroup) _parts.mainButtonGroup->SetAlpha(0);
    if (_parts.retryGroup) _parts.retryGroup->SetAlpha(0);
    SetAlpha(_parts.backLabel, 0);
    // Scale 0 hides the earned stars until StarAnimation pops them up; the dim stars behind them
    // belong to the slots and stay visible.
    for (engine::ui::Image* star : _parts.stars) SetScale(&RectTransform::Of(star->gameObject()), 0);
    ScreenBehaviour::Show(ScreenNavigationEnum::LessonPad, Orientation::Bottom);
    StartRoutine(EndScreenSequence(scorePercent, starCount));
}

// Sounds are left out quietly while there are no services.
void LessonResultScreen::Play(ApplicationSoundOther sound) {
    if (_services) _services->sampleManager->PlaySample(sound);
}

// Runs the whole show step by step. Tweens are started and not awaited; the waits between steps
// set the pace, so a changed duration usually needs its wait looked at too. StopAllRoutines ends
// it at whichever wait it has reached.
engine::Routine LessonResultScreen::EndScreenSequence(float scorePercent, int starCount) {
    // 1. The completion bar where it stood.
    engine::ui::Canvas::ForceUpdateCanvases();
    // Read after the forced canvas update, because a stretched rect has no dependable width until
    // its layout has run.
    const float width =
        _parts.completionFill ? RectTransform::Of(_parts.completionFill->gameObject()).rect().width : 0;
    auto fraction = [this](int count) {
        return _maxLesson > 0 ? static_cast<float>(count) / _maxLesson : 0.0f;
    };
    // With 3 of 5 lessons done the fraction is 0.6; on a bar 800 wide the handle is then placed
    // 480 from the left end.
    if (_parts.completionFill) _parts.completionFill->SetFillAmount(fraction(_lastCompletedLesson));
    if (_parts.completionHandle)
        _parts.completionHandle->SetAnchoredPosition({fraction(_lastCompletedLesson) * width, 0});
    co_await engine::WaitForSeconds{SCREEN_WAITING_TIME};

    // 2. It grows by the lesson just completed.
    if (_shouldAnimateCompletionBar && _parts.completionFill) {
        // Raised before the tween starts, so the callback below already reads the new count. The
        // number on screen follows only when the bar has arrived.
        ++_lastCompletedLesson;
        Play(ApplicationSoundOther::RewardBarProgress);
        const float to = fraction(_lastCompletedLesson);
        Tweens::FillAmount(*_parts.completionFill, to, COMPLETION_FILL_DURATION)->OnComplete([this] {
            if (_parts.completedLessons)
                _parts.completedLessons->SetText(std::to_string(_lastCompletedLesson));
            // Only a bar that grows to the full count marks the pack as just completed. Replaying
            // a lesson of a full pack skips this block, so the fireworks are not repeated.
            if (_lastCompletedLesson == _maxLesson) {
                _packJustCompleted = true;
                Play(ApplicationSoundOther::RewardUnlocked);
                if (_parts.fireworks) _parts.fireworks->Play();
            }
        });
        // The handle's callback reads the flag set by the fill's callback. Both tweens have the
        // same duration and the fill's is started first; keep that order, or the handle may stay
        // on a full bar.
        if (_parts.completionHandle)
            Tweens::AnchorPosX(*_parts.completionHandle, to * width, COMPLETION_FILL_DURATION)
                ->OnComplete([this] {
                    if (_packJustCompleted && _parts.completionHandle)
                        _parts.completionHandle->gameObject().SetActive(false);
                });
        // Longer than the tweens by COMPLETION_END_DELAY, so the callbacks above have time to run
        // before the vinyl covers the moment.
        co_await engine::WaitForSeconds{COMPLETION_FILL_DURATION + COMPLETION_END_DELAY};
    }

    // 3. The vinyl comes in.
    Play(ApplicationSoundOther::ResultVinylAndGauge);
    if (_parts.vinylGroup) Tweens::Fade(*_parts.vinylGroup, 1, VINYL_FADE_DURATION);
    if (_parts.vinylBack)
        Tweens::Scale(RectTransform::Of(_parts.vinylBack->gameObject()), {1, 1, 1}, VINYL_SCALE_DURATION);
    if (_parts.vinyl)
        Tweens::Scale(RectTransform::Of(_parts.vinyl->gameObject()), {1, 1, 1}, VINYL_SCALE_DURATION)
            ->SetEase(Ease::InOutBack);
    co_await engine::WaitForSeconds{VINYL_SCALE_DURATION};

    // 4. The gauge fills to the score.
    Haptics::HapticsManager* haptics = _services ? _services->hapticsManager : nullptr;
    // Starts at 0.4 for both values. The gauge's update callback below takes over once its elapsed
    // time has passed 0.4, so the values rise from there and do not dip at the change.
    if (haptics) haptics->ContinuousHaptic(0.4f, 0.4f, 10, Haptics::HapticType::Failure, this);
    if (_parts.gaugeHandleGroup) _parts.gaugeHandleGroup->SetAlpha(1);
    SetAlpha(_parts.scoreProgressCorner, 1);
    // Without stars the gauge takes the interrupted duration. The fill, the handle's rotation and
    // the wait after them share this value, so they end together.
    const float duration = starCount > 0 ? GAUGE_ANIMATION_DURATION : INTERRUPTED_GAUGE_ANIMATION_DURATION;
    Tweens::FillAmount(*_parts.scoreProgress, scorePercent, duration);
    if (_parts.gaugePivot) {
        // The handle has to travel with the end of the fill: a score of 0.75 fills three quarters
        // of the ring and turns the pivot by -270 degrees.
        auto rotation = Tweens::RotateBy(*_parts.gaugePivot, -360.0f * scorePercent, duration);
        // The callback is stored in the tween itself, so a shared pointer captured there would
        // keep the tween alive for good. The weak one lets it go when the tween ends.
        std::weak_ptr<engine::anim::Tween> weak = rotation;
        rotation->OnUpdate([weak, haptics] {
            auto tween = weak.lock();
            if (tween && haptics && tween->Elapsed() > 0.4f)
                haptics->UpdateContinuousHaptic(tween->Elapsed(), tween->Elapsed());
        });
    }
    co_await engine::WaitForSeconds{duration};

    // 5. The stars.
    if (scorePercent > LessonConstants::MinimumPlatinumScore && _parts.gaugeHandleGroup)
        _parts.gaugeHandleGroup->SetAlpha(0);
    if (haptics) haptics->StopContinuousHaptic();
    if (starCount == 0) Play(ApplicationSoundOther::GaugeEndNoStar);
    if (starCount == 3) Play(ApplicationSoundOther::GaugeEndFullStars);
    Play(starCount > 0 ? ApplicationSoundOther::ResultStarsReveal
                       : ApplicationSoundOther::ResultStarsRevealNone);
    // Each star gets its own routine so that the sequence can go on meanwhile. They start at 0,
    // 0.33 and 0.67 seconds; with two stars earned, indices 0 and 1 are filled and the third takes
    // the empty path.
    for (int i = 0; i < 3; ++i) StartRoutine(StarAnimation(i, i < starCount, i * 20.0f / 60.0f));
    if (starCount > 0)
        for (engine::ui::Image* sparkle : _parts.sparkles) {
            RectTransform& rect = RectTransform::Of(sparkle->gameObject());
            // The pulse starts once the fade is over and loops without end, so it is KillTweens,
            // from the next ShowView or from HideView, that stops it.
            Tweens::Fade(*sparkle, 1, 0.5f)->SetDelay(RandomDelay()).OnComplete([&rect] {
                Tweens::Scale(rect, {kSparkleEndScale, kSparkleEndScale, 1}, SPARKLES_SCALE_DURATION)
                    ->SetLoops(-1, LoopType::Yoyo);
            });
        }
    Tweens::Fade(*_parts.score, 1, 1.0f);
    co_await engine::WaitForSeconds{STARS_END_DELAY};

    // 6. The hit counts.
    if (_parts.centralGroup) Tweens::Scale(*_parts.centralGroup, {1, 1, 1}, 1.0f);
    // Without a star the flare is left out and the hit counts come half a second later.
    if (starCount == 0) {
        co_await engine::WaitForSeconds{0.5f};
        HitKindAnimation();
    } else {
        _playedStates.push_back(ACCURACY_STATE);
        if (_parts.vinylFlare) Tweens::AnchorPosX(*_parts.vinylFlare, FLARE_END_POS_X, FLARE_DURATION);
        HitKindAnimation();
    }
    co_await engine::WaitForSeconds{1.0f};

    // 7. The buttons.
    if (_parts.mainButtonGroup) Tweens::Fade(*_parts.mainButtonGroup, 1, BUTTONS_FADE_DURATION);
    if (!_packJustCompleted && _parts.mainButtonFlare) {
        _parts.mainButtonFlare->SetAnchoredPosition(kFlareStart);
        Tweens::AnchorPosX(*_parts.mainButtonFlare, FLARE_END_POS_X, FLARE_DURATION)
            ->SetDelay(BUTTONS_FADE_DURATION);
    }
    if (_parts.retryGroup)
        Tweens::Fade(*_parts.retryGroup, 1, BUTTONS_FADE_DURATION)->SetDelay(BUTTONS_FADE_DELAY);
    if (_parts.backLabel)
        Tweens::Fade(*_parts.backLabel, 1, BUTTONS_FADE_DURATION)->SetDelay(BUTTONS_FADE_DURATION);
    co_await engine::WaitForSeconds{1.2f};

    // 8.
    if (_parts.backButton) _parts.backButton->SetInteractable(true);
    _sequenceEnded = true;
}

// An empty star gets the same scaling but ends before the sound and the particles. Its fill amount
// was set to 0 by SetNumberOfStars, so the dim star behind it is what remains visible.
engine::Routine LessonResultScreen::StarAnimation(int index, bool filled, float delay) {
    if (delay > 0) co_await engine::WaitForSeconds{delay};
    _playedStates.push_back(filled ? FILLED_STAR_SPAWN_ANIMATION_NAME : EMPTY_STAR_SPAWN_ANIMATION_NAME);
    Tweens::Scale(RectTransform::Of(_parts.stars[index]->gameObject()), {1, 1, 1}, 0.35f)
        ->SetEase(Ease::OutBack);
    if (!filled) co_return;
    static constexpr ApplicationSoundOther kSounds[] = {ApplicationSoundOther::ResultStar1,
                                                        ApplicationSoundOther::ResultStar2,
                                                        ApplicationSoundOther::ResultStar3};
    Play(kSounds[index]);
    if (_parts.starParticles[index]) _parts.starParticles[index]->Play();
}

void LessonResultScreen::HitKindAnimation() {
    // The resting places are read once, before the first slide moves anything. Reading them on
    // each run would pick up a container stopped halfway, and the columns would drift a little
    // further left with each interrupted show.
    if (_hitHome.empty())
        for (const HitKind& hit : _parts.hits)
            _hitHome.push_back(hit.container ? hit.container->anchoredPosition() : engine::ui::Vector2{});
    for (int i = 0; i < 5; ++i) {
        const HitKind& hit = _parts.hits[i];
        if (!hit.container || !hit.group) continue;
        const engine::ui::Vector2 home = _hitHome[static_cast<std::size_t>(i)];
        hit.container->SetAnchoredPosition({home.x - ACCURACY_TRANSLATION, home.y});
        hit.group->SetAlpha(0);
        const float delay = i * ACCURACY_DELAY_DIFF;
        // The start callback runs when the delay is over, so each sound comes with its own count
        // and not all five at once. The two sounds alternate, and the toggle is not reset between
        // results: after five counts the next result begins with the other sound.
        Tweens::AnchorPosX(*hit.container, home.x, ACCURACY_TRANSLATION_DURATION)
            ->SetDelay(delay)
            .OnStart([this] {
                Play(_toggledSound ? ApplicationSoundOther::LessonResultStatApparition2
                                   : ApplicationSoundOther::LessonResultStatApparition);
                _toggledSound = !_toggledSound;
            });
        Tweens::Fade(*hit.group, 1, ACCURACY_TRANSLATION_DURATION)->SetDelay(delay);
    }
}

// Leaves the screen ready for another ShowView. Routines stop before the tweens, for a running
// sequence could otherwise start new ones.
void LessonResultScreen::HideView(ScreenNavigationEnum destination) {
    ScreenBehaviour::Hide(destination, Orientation::Bottom);
    StopAllRoutines();
    KillTweens();
    for (engine::ui::Image* star : _parts.stars) SetScale(&RectTransform::Of(star->gameObject()), 0);
    for (engine::fx::ParticleSystem* particles : _parts.starParticles)
        if (particles) particles->Stop(true);
    if (_parts.fireworks) _parts.fireworks->Stop(true);
}

void LessonResultScreen::SetCurrentScorePercentage(float percentage) {
    _parts.score->SetText(PercentText(percentage));
}

// The kind is an index into the hits array, 0 to 4, in the order the builder fills it: perfect,
// good, early, late, miss. It is not checked against that range. The count arrives as a float and
// is cut to a whole number.
void LessonResultScreen::SetStat(int kind, float count) {
    if (engine::ui::Text* text = _parts.hits[kind].text)
        text->SetText(std::to_string(static_cast<int>(count)));
}

void LessonResultScreen::SetScreenVariation(ResultScreenVariation variation, float exactScore) {
    if (_parts.retryButton)
        _parts.retryButton->gameObject().SetActive(variation > ResultScreenVariation::Failure);
    // Index 4 is an extra colour beyond the four variations, for an exact score above the platinum
    // minimum. Otherwise the variation's own number, 0 to 3, is the index, so the enum's values
    // and the colour table have to stay in step.
    const int sprite = exactScore > LessonConstants::MinimumPlatinumScore ? 4 : static_cast<int>(variation);
    if (_parts.vinyl) _parts.vinyl->SetColor(_parts.vinylColours[sprite]);
    CentreButtons();
}

// Has to run after each change of the retry button's active state, since that state decides
// whether one button or the pair is centred.
void LessonResultScreen::CentreButtons() {
    if (!_parts.mainButton || !_parts.retryButton) return;
    RectTransform& main = RectTransform::Of(_parts.mainButton->gameObject());
    RectTransform& retry = RectTransform::Of(_parts.retryButton->gameObject());
    // The retry button keeps its place beside the main one; the pair moves as one.
    const float beside = retry.anchoredPosition().x - main.anchoredPosition().x;
    // At phone scale the retry button stands 470 to the right, with widths 720 and 150, so the
    // pair's middle is (470 + 75 - 360) / 2 = 92.5. Main moves to -92.5 and retry to 377.5, and
    // the pair then reaches from -452.5 to 452.5. The distance between them is kept, so repeated
    // calls give the same places.
    const float pairMiddle = (beside + retry.sizeDelta().x / 2 - main.sizeDelta().x / 2) / 2;
    const float x = retry.gameObject().activeSelf() ? -pairMiddle : 0.0f;
    main.SetAnchoredPosition({x, main.anchoredPosition().y});
    retry.SetAnchoredPosition({x + beside, retry.anchoredPosition().y});
}

// Stars are filled or empty, with no part fill: a count of 2 gives 1, 1, 0. A count below 0 or
// above 3 acts like 0 or 3.
void LessonResultScreen::SetNumberOfStars(int count) {
    for (int i = 0; i < 3; ++i) _parts.stars[i]->SetFillAmount(i < count ? 1.0f : 0.0f);
}

void LessonResultScreen::SetCover(const std::string& coverId) {
    if (_services && _services->textureDisplayer && !coverId.empty())
        _services->textureDisplayer->DisplayOrvixFileTexture(coverId, _parts.cover,
                                                             _services->coverPlaceholder, nullptr);
    else
        _parts.cover->SetSprite(Content::Data::CoverPlaceholder());
}

void LessonResultScreen::LoadCover(const std::string& coverId) {
    // The load's callback drops the sprite, so nothing on this screen changes; an empty id or a
    // missing displayer skips the request.
    if (!_services || !_services->textureDisplayer || coverId.empty()) return;
    _services->textureDisplayer->DisplayOrvixFileTexture(
        coverId, [](std::shared_ptr<engine::ui::Sprite>) {}, _services->coverPlaceholder, nullptr);
}

// Chooses the main button's action, label and icon together, and hides the side button that would
// do the same thing.
void LessonResultScreen::SetMainButtonBehaviour(ResultScreenVariation variation, bool lastLesson) {
    auto show = [](engine::ui::Button* button, bool visible) {
        if (button) button->gameObject().SetActive(visible);
    };
    // Failure is tested first, so a failed last lesson offers retry and not done. Done needs a
    // passed lesson that is also the pack's last.
    const bool failure = variation == ResultScreenVariation::Failure;
    const bool done = !failure && lastLesson;
    // When done, the main button already quits and both side buttons go. After a failure the main
    // button retries, so only the separate retry button goes.
    show(_parts.backButton, !done);
    show(_parts.retryButton, !failure && !done);
    if (failure)
        _mainAction = [this] { OnRetryButtonClicked(); };
    else if (done)
        _mainAction = [this] { OnQuitButtonClicked(); };
    else
        _mainAction = [this] { OnNextButtonClicked(); };
    const char* key = failure ? "lesson_score_retry_button"
                      : done  ? "lesson_score_last_lesson_done_button"
                              : "lesson_score_next_button_V3";
    if (_parts.mainButtonLabel) _parts.mainButtonLabel->SetText(i18n::Text(key));
    if (_parts.mainRetryIcon) _parts.mainRetryIcon->SetActive(failure);
    if (_parts.mainNextIcon) _parts.mainNextIcon->SetActive(!failure);
    CentreButtons();
}

// The total is wrapped in a colour tag, which works only because the builder turns rich text on
// for this label. The translation's parameters are put into the form Format expects before the
// numbers go in.
void LessonResultScreen::SetLessonNumber(int lessonNumber, int totalLessonNumber) {
    std::string text =
        i18n::LokalizeUtils::FixLokalizeParameters(i18n::Text("lesson_score_lesson_number_played"));
    text = i18n::Format(text, {std::to_string(lessonNumber),
                               "<color=#9695FF>" + std::to_string(totalLessonNumber) + "</color>"});
    _parts.lessonNumber->SetText(text);
}

// Switches the components and not the game object, unlike SetMainButtonBehaviour. The two settings
// are independent, so the button works only when both allow it.
void LessonResultScreen::SetBackToCatalogButtonVisibility(bool visible) {
    if (_parts.backButton) _parts.backButton->SetEnabled(visible);
    if (_parts.backLabel) _parts.backLabel->SetEnabled(visible);
}

void LessonResultScreen::SetButtonsInteractable(bool state) {
    // A pending enable is cancelled in both directions. Without this, a call with false during the
    // delay would be undone when the delay ran out.
    StopRoutine(_enableButtons);
    if (state) {
        // Enabling waits for ButtonsReturnDelay, while disabling takes effect at once.
        _enableButtons = StartRoutine(EnableButtonsSoon());
        return;
    }
    for (engine::ui::Button* button : {_parts.mainButton, _parts.backButton, _parts.retryButton})
        if (button) button->SetInteractable(false);
}

engine::Routine LessonResultScreen::EnableButtonsSoon() {
    co_await engine::WaitForSeconds{ButtonsReturnDelay};
    for (engine::ui::Button* button : {_parts.mainButton, _parts.backButton, _parts.retryButton})
        if (button) button->SetInteractable(true);
}

// This and the two handlers below do nothing until Begin has made the presenter. Begin sets
// _services just before that, so a presenter implies services and the sound call needs no test of
// its own.
void LessonResultScreen::OnNextButtonClicked() {
    if (!_presenter) return;
    _presenter->OnNextClicked();
    _services->sampleManager->PlaySample(Audio::ApplicationSoundUI::NextLesson);
}

void LessonResultScreen::OnRetryButtonClicked() {
    if (!_presenter) return;
    _presenter->OnRetryClicked();
    _services->sampleManager->PlaySample(Audio::ApplicationSoundUI::RetryLesson);
}

void LessonResultScreen::OnQuitButtonClicked() {
    if (!_presenter) return;
    _presenter->OnQuitClicked();
    _services->sampleManager->PlaySample(Audio::ApplicationSoundUI::BackToCatalog);
}

// ---- template

namespace {

// The star pop's particles; the end colour has alpha 0, so they fade out as they shrink.
engine::fx::ParticleSettings StarBurst() {
    engine::fx::ParticleSettings s;
    s.burst = 18;
    s.duration = 0.1f;
    s.lifetimeMin = 0.4f;
    s.lifetimeMax = 0.8f;
    s.speedMin = 250;
    s.speedMax = 520;
    s.gravity = 500;
    s.startColor = {1.0f, 0.86f, 0.35f, 1};
    s.endColor = {1.0f, 0.6f, 0.9f, 0};
    s.startSize = 34;
    s.endSize = 6;
    s.sprite = engine::render::AppSprite("icon_star");
    return s;
}

// Starts from StarBurst and overrides four values, so lifetime, gravity, sizes and the lowest
// speed change here too when they are changed there.
engine::fx::ParticleSettings Fireworks() {
    engine::fx::ParticleSettings s = StarBurst();
    s.burst = 40;
    s.speedMax = 800;
    s.sprite = engine::render::AppSprite("circle");
    s.startColor = {0.7f, 0.6f, 1.0f, 1};
    return s;
}

// The 4:3 body's height over the phone's: the canvas is as wide upright as sideways.
float TabletScale() {
    const auto width = static_cast<float>(engine::ui::Screen::width());
    const auto height = static_cast<float>(engine::ui::Screen::height());
    // With no usable screen size the division below is impossible, and the upright scale is the
    // fallback.
    if (width <= 0 || height <= 0) return LessonResultScreen::UprightTabletScale;
    // The canvas width is fixed at the reference, so its height follows the aspect: 1536 by 2048
    // gives 1.33 times the reference width, the same screen held sideways only 0.75 times. The
    // result is capped at the upright scale, and the banner's room is taken off both heights
    // because the body stands above it.
    const float canvasHeight = height * Screen::TabletUtils::CanvasResolutionReference.x / width;
    return std::min(LessonResultScreen::UprightTabletScale,
                    (canvasHeight - LessonResultScreen::BannerRoom(true)) /
                        (LessonResultScreen::PhoneCanvasHeight - LessonResultScreen::BannerRoom(false)));
}

// A slash as the regular font's, for text of that size: a third of it wide, leaning over the
// digits' height and a little below their baseline.
void CountSlash(engine::GameObject& row, float fontSize) {
    // Built on first use and shared by later screens. The 36 by 88 drawing has the same
    // proportions as the 0.36 by 0.88 size below, so it is not distorted.
    static const auto sprite = engine::render::MakeUiSprite(
        engine::render::SpriteFactory::Polygon(36, 88, {{1, 87}, {10, 87}, {35, 1}, {26, 1}}), "count_slash");
    const engine::ui::Vector2 size{0.36f * fontSize, 0.88f * fontSize};
    // The layout group places the slot, so the slot only reserves the width. The stroke is a child
    // because it has to sit lower than the row, by 0.04 of the font size, which the group would
    // not leave alone on the slot itself.
    engine::GameObject* slot = engine::ui::CreateUIObject("Slash", &row);
    slot->AddComponent<engine::ui::LayoutElement>()->preferredWidthValue = size.x;
    engine::GameObject* stroke = engine::ui::kit::Place("Stroke", slot, {0.5f, 0.5f}, size, {0, -0.04f * fontSize});
    RectTransform::Of(*stroke).SetPivot({0.5f, 0.5f});
    engine::ui::kit::Picture(*stroke, sprite, Palette::Lilac);
}

}  // namespace

// Builds the tree and collects the parts the screen animates. Draw order follows creation order
// within a parent, so the backgrounds are made before what lies on them.
engine::GameObject* BuildLessonResultScreen(engine::GameObject* parent, bool tablet) {
    using namespace Palette;
    using namespace engine::ui::kit;
    Screen::ScreenSkeleton s =
        Screen::ScreenSkeleton::Build(tablet ? "LessonResultScreenTablet" : "LessonResultScreen", parent, 70);
    Picture(*s.content, "", Night, true);
    LessonResultScreen::Parts p;
    const Color white = Color::white();
    // Sizes follow the canvas's height, so that the layout keeps the phone's proportions: the
    // upright 4:3 canvas is one and a half times the phone's, held sideways it is shorter. Everything
    // stands above the advert banner's room.
    const float k = tablet ? TabletScale() : 1.0f;
    // Offsets and sizes in canvas units go through u and font sizes through pt, while anchors are
    // fractions and need no scaling. A bare number in a size stays at phone scale on a tablet.
    auto u = [k](float v) { return v * k; };
    // Adding 0.5 before the cut rounds to the nearest size: 58 at a scale of 1.25 is 72.5 and
    // becomes 73.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    engine::GameObject* body =
        Stretch("Body", s.content, {0, 0}, {1, 1}, {0, LessonResultScreen::BannerRoom(tablet)}, {0, 0});

    // The pack's completion.
    engine::GameObject* completion = Stretch("CompletionHeader", body, {0.1f, 0.88f}, {0.9f, 0.97f});
    p.completionHeader = completion;
    p.lessonNumber = Label(*Stretch("LessonNumber", completion, {0, 0.55f}, {1, 1}), pt(56), white,
                           TextAnchor::MiddleCenter, true);
    p.lessonNumber->SetSupportRichText(true);
    engine::GameObject* track = Stretch("Track", completion, {0, 0.12f}, {0.8f, 0.32f});
    Picture(*track, "rounded_rect_small", Dim);
    // A filled image is needed here, as the sequence moves the bar by its fill amount and not by
    // its width.
    p.completionFill = Picture(*Stretch("Fill", track), "rounded_rect_small", Accent);
    p.completionFill->SetType(engine::ui::Image::Type::Filled);
    p.completionFill->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
    // Anchored to the track's left end with its pivot in the middle, so an x of fraction times
    // width puts its centre at the end of the fill.
    engine::GameObject* handle = Place("Handle", track, {0, 0.5f}, {u(56), u(56)});
    RectTransform::Of(*handle).SetPivot({0.5f, 0.5f});
    Picture(*handle, "circle", white);
    p.completionHandle = &RectTransform::Of(*handle);
    // "3 / 5" right of the bar: each part as wide as its text and a space's width apart, so the
    // slash stands as far from either number whatever their widths. The slash is drawn, not a
    // glyph: the font's slash is laid wider than its ink, which leaves it nearer the first number.
    engine::GameObject* counter = Stretch("Counter", completion, {0.82f, 0}, {1, 0.45f});
    auto* counterLayout = counter->AddComponent<engine::ui::HorizontalLayoutGroup>();
    counterLayout->childAlignment = TextAnchor::MiddleCenter;
    // Spare width must not be shared out among the parts, or the gaps would no longer equal the
    // spacing.
    counterLayout->childForceExpandWidth = false;
    counterLayout->spacing = u(14);
    auto counterPart = [&](const char* name, Color colour, bool bold) {
        engine::ui::Text* text =
            Label(*engine::ui::CreateUIObject(name, counter), pt(46), colour, TextAnchor::MiddleCenter, bold);
        text->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Overflow;
        return text;
    };
    p.completedLessons = counterPart("Completed", white, true);
    CountSlash(*counter, static_cast<float>(pt(46)));
    p.lessonCount = counterPart("Count", Lilac, false);
    // Takes the same place as the completion header; ShowView switches exactly one of the two on.
    engine::GameObject* completed = Stretch("CompletedHeader", body, {0.1f, 0.88f}, {0.9f, 0.97f});
    Label(*completed, pt(64), Gold, TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("lesson_score_pack_completed"));
    completed->SetActive(false);
    p.completedHeader = completed;

    // Vinyl, gauge and cover.
    const float vinylSize = u(800);
    engine::GameObject* central = Place("Central", body, {0.5f, 0.6375f}, {vinylSize, vinylSize});
    // The centre pivot makes the whole group shrink around its middle when the sequence scales it
    // from 1.2 to 1.
    RectTransform::Of(*central).SetPivot({0.5f, 0.5f});
    p.centralGroup = &RectTransform::Of(*central);
    // Outside the vinyl group on purpose of the sequence: the group fades in from alpha 0, while
    // the back stays opaque and only grows.
    p.vinylBack = Picture(*Stretch("VinylBack", central), "circle", {0.09f, 0.08f, 0.16f, 1});
    engine::GameObject* vinylGroup = Stretch("Vinyl", central);
    p.vinylGroup = Group(*vinylGroup, 0);
    p.vinyl = Picture(*Stretch("Disc", vinylGroup, {0, 0}, {1, 1}, {u(60), u(60)}, {-u(60), -u(60)}),
                      "circle", Dim);
    Picture(*Stretch("Groove", vinylGroup, {0, 0}, {1, 1}, {u(110), u(110)}, {-u(110), -u(110)}), "ring",
            Alpha(Night, 0.5f));
    p.cover =
        Picture(*Stretch("Cover", vinylGroup, {0.5f, 0.5f}, {0.5f, 0.5f},
                         {-vinylSize * 0.22f, -vinylSize * 0.22f}, {vinylSize * 0.22f, vinylSize * 0.22f}),
                "", white);
    engine::GameObject* shine =
        Stretch("Shine", vinylGroup, {0, 0}, {1, 1}, {u(60), u(60)}, {-u(60), -u(60)});
    // Clips the flare, which is therefore seen only while it crosses the disc.
    shine->AddComponent<engine::ui::RectMask2D>();
    engine::GameObject* flare = Place("Flare", shine, {0.5f, 0.5f}, {u(90), vinylSize});
    RectTransform::Of(*flare).SetPivot({0.5f, 0.5f});
    Picture(*flare, "", Alpha(white, 0.18f));
    p.vinylFlare = &RectTransform::Of(*flare);
    Picture(*Stretch("GaugeTrack", central), "ring", Alpha(Accent, 0.2f));
    p.scoreProgress = Picture(*Stretch("Gauge", central), "ring", Accent);
    p.scoreProgress->SetType(engine::ui::Image::Type::Filled);
    p.scoreProgress->SetFillMethod(engine::ui::Image::FillMethod::Radial360);
    // The fill has to begin at the top middle, where the rounded start and the handle are placed.
    p.scoreProgress->SetFillOrigin(2);
    // The fill's rounded start and the handle both sit on the middle of the band.
    const float band = vinylSize * LessonResultScreen::GaugeBand;
    engine::GameObject* corner = Place("GaugeStart", central, {0.5f, 1}, {band, band}, {0, 0});
    p.scoreProgressCorner = Picture(*corner, "circle", Accent);
    engine::GameObject* pivot = Stretch("GaugePivot", central);
    p.gaugePivot = &RectTransform::Of(*pivot);
    // The offset centres the handle on the band although it is larger. With a band of 40 and a
    // handle of 70 it is raised by 15, so its centre lies 35 - 15 = 20 below the ring's edge, half
    // the band. Its parent covers the whole ring, so turning the parent carries the handle round.
    engine::GameObject* handleGroup =
        Place("GaugeHandle", pivot, {0.5f, 1}, {u(70), u(70)}, {0, (u(70) - band) / 2});
    p.gaugeHandleGroup = Group(*handleGroup, 0);
    Picture(*handleGroup, "circle", white);
    const engine::ui::Vector2 sparkleSpots[] = {{0.08f, 0.9f}, {0.95f, 0.78f}, {0.02f, 0.2f}, {0.9f, 0.08f}};
    for (const auto& spot : sparkleSpots) {
        // Made with alpha 0, so a sparkle stays unseen until a result with at least one star fades
        // it in.
        engine::GameObject* sparkle = Place("Sparkle", central, spot, {u(70), u(70)});
        RectTransform::Of(*sparkle).SetPivot({0.5f, 0.5f});
        p.sparkles.push_back(Picture(*sparkle, "icon_star", {1, 0.95f, 0.8f, 0}));
    }
    // Indices 0 to 3 follow ResultScreenVariation from Failure to Perfect; 4 is the platinum
    // colour picked in SetScreenVariation.
    p.vinylColours[0] = {0.36f, 0.35f, 0.45f, 1};
    p.vinylColours[1] = {0.8f, 0.5f, 0.27f, 1};
    p.vinylColours[2] = {0.78f, 0.8f, 0.88f, 1};
    p.vinylColours[3] = {1.0f, 0.8f, 0.25f, 1};
    p.vinylColours[4] = {0.72f, 0.95f, 1.0f, 1};

    // Stars and score.
    for (int i = 0; i < 3; ++i) {
        // Gives -230, 0 and 230 at phone scale; the middle star stands 30 higher than its
        // neighbours.
        const float x = u((i - 1) * 230.0f);
        engine::GameObject* slot =
            Place("Star", body, {0.5f, 0.383f}, {u(180), u(180)}, {x, i == 1 ? u(30) : 0.0f});
        RectTransform::Of(*slot).SetPivot({0.5f, 0.5f});
        Picture(*slot, "icon_star", Alpha(Dim, 0.8f));
        engine::GameObject* star = Stretch("Fill", slot);
        p.stars[i] = Picture(*star, "icon_star", Gold);
        p.stars[i]->SetType(engine::ui::Image::Type::Filled);
        p.stars[i]->SetFillMethod(engine::ui::Image::FillMethod::Horizontal);
        // Hangs on the slot and not on the star, whose scale starts at 0 and would shrink the
        // burst with it.
        engine::GameObject* burst = Place("Particles", slot, {0.5f, 0.5f}, {10, 10});
        RectTransform::Of(*burst).SetPivot({0.5f, 0.5f});
        p.starParticles[i] = burst->AddComponent<engine::fx::ParticleSystem>(StarBurst());
    }
    p.score = Label(*Stretch("Score", body, {0, 0.275f}, {1, 0.335f}), pt(120), white,
                    TextAnchor::MiddleCenter, true);

    // The hit counts.
    const char* keys[] = {"lesson_feedback_perfect", "lesson_feedback_good", "lesson_feedback_early",
                          "lesson_feedback_late", "lesson_feedback_miss"};
    // Keys, colours and the hits array share one index, the same one SetStat takes, so a change of
    // order has to be made in all of them.
    const Color colours[] = {{0.45f, 0.95f, 0.6f, 1},
                             {0.55f, 0.8f, 1, 1},
                             {1, 0.8f, 0.4f, 1},
                             {1, 0.6f, 0.4f, 1},
                             {1, 0.4f, 0.5f, 1}};
    // Five columns of 0.192 starting at 0.02 end at 0.98, which leaves the same margin on both
    // sides.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject* hit =
            Stretch("Hits", body, {0.02f + i * 0.192f, 0.2f}, {0.02f + (i + 1) * 0.192f, 0.265f});
        LessonResultScreen::HitKind kind;
        kind.container = &RectTransform::Of(*hit);
        kind.group = Group(*hit, 0);
        kind.text =
            Label(*Stretch("Count", hit, {0, 0.45f}, {1, 1}), pt(64), white, TextAnchor::MiddleCenter, true);
        // Nearly three quarters of the counts above them; the longest ("Too early") fits its
        // column with room enough on either side not to read as one with its neighbours.
        Label(*Stretch("Label", hit, {0, 0}, {1, 0.45f}), pt(46), colours[i])->SetText(i18n::Text(keys[i]));
        p.hits[i] = kind;
    }

    // The buttons.
    // Wide enough for the longest label with room before its icon ("Leçon suivante").
    engine::GameObject* main = Place("MainButton", body, {0.5f, 0.13f}, {u(720), u(170)});
    RectTransform::Of(*main).SetPivot({0.5f, 0.5f});
    // Fades the button with its label, icon and shine together; the alpha does not decide whether
    // it can be clicked, SetInteractable does.
    p.mainButtonGroup = Group(*main, 0);
    p.mainButton = Clickable(*main, Picture(*main, "rounded_rect", Accent, true));
    engine::GameObject* mainShine = Stretch("Shine", main, {0, 0}, {1, 1}, {u(8), u(8)}, {-u(8), -u(8)});
    mainShine->AddComponent<engine::ui::RectMask2D>();
    engine::GameObject* mainFlare = Place("Flare", mainShine, {0.5f, 0.5f}, {u(70), u(200)});
    RectTransform::Of(*mainFlare).SetPivot({0.5f, 0.5f});
    Picture(*mainFlare, "", Alpha(white, 0.25f));
    p.mainButtonFlare = &RectTransform::Of(*mainFlare);
    // The right inset of 140 keeps the text off the icon, which takes up 50 to 120 from the
    // button's right edge.
    p.mainButtonLabel = Label(*Stretch("Label", main, {0, 0}, {1, 1}, {u(40), 0}, {-u(140), 0}), pt(58),
                              white, TextAnchor::MiddleCenter, true);
    // Both icons stand in the same spot, and SetMainButtonBehaviour shows one of them.
    p.mainNextIcon = Place("Next", main, {1, 0.5f}, {u(70), u(70)}, {-u(50), 0});
    Picture(*p.mainNextIcon, "icon_play", white);
    p.mainRetryIcon = Place("Retry", main, {1, 0.5f}, {u(70), u(70)}, {-u(50), 0});
    Picture(*p.mainRetryIcon, "icon_retry", white);
    // 470 from the main button's middle leaves a gap of 35 between their edges (470 - 360 - 75).
    // CentreButtons reads this distance back from the two positions, so it is set here alone.
    engine::GameObject* retry = Place("Retry", body, {0.5f, 0.13f}, {u(150), u(150)}, {u(470), 0});
    RectTransform::Of(*retry).SetPivot({0.5f, 0.5f});
    p.retryGroup = Group(*retry, 0);
    p.retryButton = Clickable(*retry, Picture(*retry, "circle", Alpha(Accent, 0.35f), true));
    Picture(*Stretch("Icon", retry, {0, 0}, {1, 1}, {u(40), u(40)}, {-u(40), -u(40)}), "icon_retry", white);
    engine::GameObject* back = Place("BackToCatalog", body, {0.5f, 0.045f}, {u(760), u(110)});
    RectTransform::Of(*back).SetPivot({0.5f, 0.5f});
    // The picture is fully transparent and serves as the area that takes the clicks around the
    // label.
    p.backButton = Clickable(*back, Picture(*back, "", Alpha(Night, 0), true));
    p.backLabel = Label(*Stretch("Label", back), pt(46), Lilac, TextAnchor::MiddleCenter, true);
    p.backLabel->SetText(i18n::Text("lesson_score_back_to_catalog"));

    engine::GameObject* fireworks = Place("Fireworks", body, {0.5f, 0.9f}, {10, 10});
    p.fireworks = fireworks->AddComponent<engine::fx::ParticleSystem>(Fireworks());
    // The parts are moved into the screen, so p must not be read after this.
    return &s.Finish<LessonResultScreen>(std::move(p))->gameObject();
}

// The layout is chosen once, from the device at creation. Without a camera the canvas keeps the
// one it was built with.
LessonResultScreen* InstantiateLessonResultScreen(engine::GameObject* parent, Screen::UiCamera* padCamera) {
    engine::GameObject* object = BuildLessonResultScreen(parent, Screen::ScreenDevice::IsTablet());
    auto* screen = object->GetComponent<LessonResultScreen>();
    if (padCamera) screen->SetCanvasCamera(padCamera);
    return screen;
}

}  // namespace StompwellScripts::Lessons
