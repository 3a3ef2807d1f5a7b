/*
 * Turns the result of a finished lesson into the result screen and leads the player on to a retry,
 * the next lesson, the catalogue or a pack suggestion. SetModel comes first: it stores the result,
 * fills the view, locks the buttons and starts a delayed routine that shows pending trophies;
 * OnTrophiesShown then unlocks the buttons and may ask for a rating. The click handlers do nothing
 * without a stored result. They report why the screen is left and, except for the suggestion,
 * navigate from a callback run by the advert manager, which first checks that the presenter is
 * still alive.
 */
#include "lessons/result/LessonResultPresenter.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "lessons/ui/Scores.h"

namespace StompwellScripts::Lessons {

using Common::ScreenNavigationEnum;
using Event::EventEnums;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;
using Reason = EventEnums::ResultScreenDismissReason;

// Counts how many of the three ascending thresholds the score has reached; one that is equalled
// counts as reached. The count, 0 to 3, is cast to the enum, so the enum's values must keep the
// order of the thresholds.
ResultScreenVariation LessonResultPresenter::VariationOf(float score) {
    int index = 0;
    while (index < 3 && !(score < VariationThresholds[index])) ++index;
    return static_cast<ResultScreenVariation>(index);
}

// The services checked here are used later without a test. The routine host, the statistics and
// the A/B test manager may be null and are tested where they are used.
LessonResultPresenter::LessonResultPresenter(LessonResultScreenContract::View* view,
                                             LessonScreenServices& services, engine::Behaviour* routineHost)
    : _view(view), _services(services), _routineHost(routineHost) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_services.lessonManager);
    Precondition::CheckNotNull(_services.sampleManager);
    Precondition::CheckNotNull(_services.eventManager);
    Precondition::CheckNotNull(_services.amplitudeSender);
    Precondition::CheckNotNull(_services.screenManager);
    Precondition::CheckNotNull(_services.interstitialManager);
    Precondition::CheckNotNull(_services.ratingManager);
    Precondition::CheckNotNull(_services.bannerManager);
    Precondition::CheckNotNull(_services.adminPanel);
    Precondition::CheckNotNull(_services.trophyManager);
    Precondition::CheckNotNull(_services.samplePackManager);
}

// Returns a reference, so the fallback is a static empty list that outlives the call. A failed
// lookup is logged and treated as a pack without lessons, which callers handle through the list's
// size.
const LessonList& LessonResultPresenter::Lessons() const {
    static const LessonList kNone;
    if (!_model) return kNone;
    try {
        return _services.samplePackManager->GetLessons(_model->lesson->SamplePackId);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[LessonResultPresenter] no lessons for ") +
                           _model->lesson->SamplePackId + ": " + e.what());
        return kNone;
    }
}

void LessonResultPresenter::SetModel(const LessonScoreResult& result) {
    // Stored before anything else because Lessons and WasLessonLast, called further down, read it.
    _model = result;
    const Lesson& lesson = *result.lesson;
    // Percentage, variation and stars are taken from this one value, so they cannot disagree on
    // screen. The view gets the percentage on a scale of 0 to 100 and the variation with the plain
    // fraction.
    const float cut = Cut(result.CurrentScorePercent);
    _view->SetCurrentScorePercentage(cut * 100.0f);
    _view->SetStatPerfect(static_cast<float>(result.PerfectInputs));
    _view->SetStatGood(static_cast<float>(result.GoodInputs));
    _view->SetStatEarly(static_cast<float>(result.TooFastInputs));
    _view->SetStatLate(static_cast<float>(result.TooSlowInputs));
    _view->SetStatMiss(static_cast<float>(result.MissingInputs));
    _variation = VariationOf(cut);
    _view->SetScreenVariation(_variation, cut);
    const int stars = StarsOf(cut);
    _view->SetNumberOfStars(stars);

    // Cleared first, so that a failed lookup leaves no cover from the previous result.
    _pack = nullptr;
    try {
        _pack = _services.sampleManager->GetSamplePack(lesson.SamplePackId);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[LessonResultPresenter] unknown pack of the lesson ") + lesson.Id +
                           ": " + e.what());
    }
    const LessonList& lessons = Lessons();
    // Matches by id and skips null entries. If the lesson is not found, the position would equal
    // the list's size, so the lesson's own index replaces it.
    const auto found = std::find_if(lessons.begin(), lessons.end(),
                                    [&](const auto& other) { return other && other->Id == lesson.Id; });
    int index = static_cast<int>(found - lessons.begin());
    if (found == lessons.end()) {
        engine::Log::Error("[LessonResultPresenter] the lesson " + lesson.Id +
                           " is not in its pack any more");
        index = lesson.LessonIndex;
    }
    // Keeps the number shown from exceeding the total. With an empty list and a lesson index of 4,
    // the total is max(0, 5) = 5, and the screen gets lesson 5 of 5.
    const int total = std::max(static_cast<int>(lessons.size()), index + 1);
    const bool last = WasLessonLast();

    // The main button follows the best score; Next only leads to a lesson that is unlocked.
    _buttonVariation = VariationOf(Cut(result.BestScorePercent));
    // The last lesson is left out because it has no next lesson to check. If the list could not be
    // loaded, the lesson does not count as last and no next one is found, so the button falls back
    // to Failure.
    if (_buttonVariation > ResultScreenVariation::Failure && !last) {
        const LessonPtr next = GetNextLesson(lesson);
        if (!next || !_services.lessonManager->IsLessonUnlocked(*next))
            _buttonVariation = ResultScreenVariation::Failure;
    }
    _view->SetMainButtonBehaviour(_buttonVariation, last);
    _view->SetLessonNumber(index + 1, total);
    if (_pack)
        _view->SetCover(_pack->CoverIdFor(Content::Data::CoverSize::Small, Screen::ScreenDevice::Get()));
    _view->ShowView(cut, stars);
    // The large cover depends on the score of this run, not on the best score: failing a replay of
    // the last lesson does not load it, even if an earlier run passed.
    if (_pack && last && _variation > ResultScreenVariation::Failure)
        _view->LoadCover(_pack->CoverIdFor(Content::Data::CoverSize::Large, Screen::ScreenDevice::Get()));
    // The buttons stay locked until the trophy popups are done, so a click cannot leave the screen
    // while popups are still to come.
    _view->SetButtonsInteractable(false);
    // Ends the wait of an earlier result, so that two routines never run for one screen.
    _trophyWait.Stop();
    if (_routineHost) _trophyWait = _routineHost->StartRoutine(DisplayTrophyUnlockWithDelay());
    _view->SetBackToCatalogButtonVisibility(true);
    _services.eventManager->SendLessonResultScreenDisplayed(lesson.SamplePackId, lesson.Id);
    _services.amplitudeSender->SendLessonResultDisplay(lesson.SamplePackId, lesson.Id);
}

engine::Routine LessonResultPresenter::DisplayTrophyUnlockWithDelay() {
    co_await engine::WaitForSeconds{TrophyDelay};
    // The popups may end long after this routine has finished, so the callback checks for itself
    // that the presenter still exists.
    engine::LivenessObserver liveness = _liveness.Observe();
    _services.trophyManager->DisplayPopupIsNecessary([this, liveness] {
        if (liveness.alive()) OnTrophiesShown();
    });
}

// Reached once no popup is left to show. The rating request needs a score strictly above
// ReviewScore on this run, not on the best one, and is skipped when there are no statistics.
void LessonResultPresenter::OnTrophiesShown() {
    _view->SetButtonsInteractable(true);
    if (_model && _model->CurrentScorePercent > ReviewScore && _services.statistics &&
        Rating::RatingRules::ShouldDisplayRatingRequest(*_services.statistics)) {
        _services.ratingManager->RequestReview();
        _services.ratingManager->DisplayReview();
    }
}

// With three lessons, index 2 is the last, as 2 + 1 = 3. An empty list never gives a last lesson.
bool LessonResultPresenter::WasLessonLast() const {
    // The lesson list decides, as it does for the next lesson: the catalogue's count can differ.
    return _model && static_cast<int>(Lessons().size()) == _model->lesson->LessonIndex + 1;
}

// Uses the lesson's own index as its position in the list, so the two must agree. Index 2 in a
// list of three gives 3, which is out of range, and the result is null.
LessonPtr LessonResultPresenter::GetNextLesson(const Lesson& lesson) const {
    const LessonList& lessons = Lessons();
    const std::size_t next = static_cast<std::size_t>(lesson.LessonIndex + 1);
    return next < lessons.size() ? lessons[next] : nullptr;
}

void LessonResultPresenter::OnQuitClicked() {
    if (!_model) return;
    // The variation that chose the button: "done" after a passed last lesson stays "done" on a
    // failed replay.
    const bool passedLast = WasLessonLast() && _buttonVariation > ResultScreenVariation::Failure;
    if (passedLast || _services.adminPanel->IsSamplePackSuggestionAlwaysShownAfterScreenResult()) {
        SendResultScreenDismissedEvent(Reason::Done);
        ShowSamplePackSuggestionScreen();
        return;
    }
    SendResultScreenDismissedEvent(Reason::Back_To_Catalog);
    // Cleared before the advert, so no lesson is current while it is on screen. The callback
    // ignores its bool, so the catalogue opens whichever value arrives.
    _services.lessonManager->ClearCurrentLesson();
    engine::LivenessObserver liveness = _liveness.Observe();
    _services.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::LessonResultButtonCatalogue, [this, liveness](bool) {
            if (!liveness.alive()) return;
            _services.screenManager->ShowCatalogueScreen(ScreenNavigationEnum::LessonResult,
                                                         Orientation::NoTransition);
            _services.screenManager->ShowNavigationBottomBar();
            _view->HideView(ScreenNavigationEnum::CatalogueScreen);
        });
}

void LessonResultPresenter::ShowSamplePackSuggestionScreen() {
    // The pack id is copied before the current lesson is cleared. The stored result is the
    // fallback, so callers must have checked that it exists.
    const LessonPtr current = _services.lessonManager->GetCurrentLesson();
    const std::string packId = current ? current->SamplePackId : _model->lesson->SamplePackId;
    _services.lessonManager->ClearCurrentLesson();
    _view->HideView(ScreenNavigationEnum::SuggestionPack);
    _services.screenManager->ShowSamplePackSuggestionScreenWithCelebration(
        packId, ScreenNavigationEnum::LessonResult, Orientation::NoTransition);
}

void LessonResultPresenter::OnRetryClicked() {
    if (!_model) return;
    SendResultScreenDismissedEvent(Reason::Retry);
    _services.eventManager->SendUiClickEvent("lesson_result_btn_retry");
    // The callback keeps its own pointer to the lesson, so a result set while the advert is
    // showing cannot change which lesson restarts.
    LessonPtr lesson = _model->lesson;
    engine::LivenessObserver liveness = _liveness.Observe();
    _services.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::LessonResultRetry, [this, liveness, lesson](bool) {
            if (!liveness.alive()) return;
            _view->HideView(ScreenNavigationEnum::LessonPad);
            _services.screenManager->ShowPadScreen(
                ScreenNavigationEnum::LessonResult,
                static_cast<int>(EventEnums::PadScreenArrivedFromDetail::Unspecified),
                Orientation::NoTransition, true);
            _services.lessonManager->StartLesson(lesson, ScreenNavigationEnum::LessonResultRestart,
                                                 std::nullopt);
        });
}

void LessonResultPresenter::OnNextClicked() {
    if (!_model) return;
    SendResultScreenDismissedEvent(Reason::Next);
    _services.eventManager->SendUiClickEvent("lesson_result_btn_next");
    LessonPtr lesson = _model->lesson;
    engine::LivenessObserver liveness = _liveness.Observe();
    auto goOn = [this, liveness, lesson](bool) {
        if (!liveness.alive()) return;
        // Looked up only after the advert. SetModel offers Next only when this lesson exists, so a
        // null here breaks that rule and throws before the view is hidden or the pad shown.
        const LessonPtr next = GetNextLesson(*lesson);
        if (!next)
            throw engine::Exception(
                "There is no next lesson as the lesson was the last one. The next button should not be "
                "visible. "
                "Current LessonId: " +
                lesson->Id);
        _view->HideView(ScreenNavigationEnum::LessonPad);
        _services.screenManager->ShowPadScreen(
            ScreenNavigationEnum::LessonResult,
            static_cast<int>(EventEnums::PadScreenArrivedFromDetail::Unspecified), Orientation::NoTransition,
            false);
        _services.lessonManager->StartLesson(next, ScreenNavigationEnum::LessonResultNext, std::nullopt);
    };
    // Installs shown an advert before the result keep to the interval here; the others always
    // get one.
    if (_services.abTestManager && _services.abTestManager->InterstitialBeforeResult())
        _services.interstitialManager->ShowInterstitialIfAppropriate(
            Common::ButtonNavigationEnum::LessonResultNext, std::move(goOn));
    else
        _services.interstitialManager->ShowForcedInterstitial(Common::ButtonNavigationEnum::LessonResultNext,
                                                              std::move(goOn));
}

// Reads the stored result without a test; the click handlers check it first. The event manager
// gets one event carrying the reason, while the amplitude sender has a separate call for each
// reason, and two of those carry no pack or lesson id.
void LessonResultPresenter::SendResultScreenDismissedEvent(Reason reason) {
    const std::string& packId = _model->lesson->SamplePackId;
    const std::string& lessonId = _model->lesson->Id;
    _services.eventManager->SendLessonResultScreenDismissed(packId, lessonId, reason);
    switch (reason) {
        case Reason::Next:
            _services.amplitudeSender->SendLessonResultClickNext(packId, lessonId);
            return;
        case Reason::Retry:
            _services.amplitudeSender->SendLessonResultClickRetry(packId, lessonId);
            return;
        case Reason::Back_To_Catalog:
            _services.amplitudeSender->SendClickBackToCatalog(ScreenNavigationEnum::LessonResult);
            return;
        case Reason::Done:
            _services.amplitudeSender->SendLessonResultClickDone();
            return;
    }
}

// The pad is hidden only once the result screen is fully shown, so it stays behind the screen
// during the transition. The banner goes as soon as the transition begins.
void LessonResultPresenter::OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data) {
    if (data.visibility == Screen::ScreenBehaviour::Visibility::Shown)
        _services.screenManager->HidePadScreen(ScreenNavigationEnum::LessonResult, Orientation::NoTransition);
    else if (data.visibility == Screen::ScreenBehaviour::Visibility::Showing)
        _services.bannerManager->Hide();
}

}  // namespace StompwellScripts::Lessons
