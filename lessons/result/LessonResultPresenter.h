#pragma once
// What the result screen shows after a lesson played in Manual mode, and where its buttons
// lead: retry, the next lesson (or done after the pack's last lesson), back to the catalogue or,
// for a passed last lesson, the pack-completed suggestion. The buttons wait for the queued
// trophy popups; a review may be asked for after a good score.
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Liveness.h"
#include "engine/core/Routine.h"
#include "lessons/ui/LessonScreenServices.h"

namespace StompwellScripts::Lessons {

enum class ResultScreenVariation { Failure = 0, Average = 1, Good = 2, Perfect = 3 };

namespace LessonResultScreenContract {

class View {
public:
    virtual ~View() = default;
    virtual void ShowView(float scorePercent, int starCount) = 0;
    virtual void HideView(Common::ScreenNavigationEnum destination) = 0;
    virtual void SetCurrentScorePercentage(float percentage) = 0;
    virtual void SetStatPerfect(float count) = 0;
    virtual void SetStatGood(float count) = 0;
    virtual void SetStatEarly(float count) = 0;
    virtual void SetStatLate(float count) = 0;
    virtual void SetStatMiss(float count) = 0;
    virtual void SetScreenVariation(ResultScreenVariation variation, float exactScore) = 0;
    virtual void SetNumberOfStars(int count) = 0;
    virtual void SetCover(const std::string& coverId) = 0;
    virtual void LoadCover(const std::string& coverId) = 0;
    virtual void SetMainButtonBehaviour(ResultScreenVariation variation, bool lastLesson) = 0;
    virtual void SetLessonNumber(int lessonNumber, int totalLessonNumber) = 0;
    virtual void SetBackToCatalogButtonVisibility(bool visible) = 0;
    virtual void SetButtonsInteractable(bool state) = 0;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void SetModel(const LessonScoreResult& result) = 0;
    virtual void OnQuitClicked() = 0;
    virtual void OnRetryClicked() = 0;
    virtual void OnNextClicked() = 0;
    virtual void OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data) = 0;
};

}  // namespace LessonResultScreenContract

class LessonResultPresenter final : public LessonResultScreenContract::Presenter {
public:
    static constexpr float VariationThresholds[] = {0.51f, 0.75f, 0.9f, 42.0f};
    static constexpr float TrophyDelay = 3.25f;
    static constexpr float ReviewScore = 0.75f;

    // The score cut to two decimals, in single precision as the thresholds are.
    static float Cut(float score) { return std::floor(score * 100.0f) / 100.0f; }
    static ResultScreenVariation VariationOf(float score);

    // Every service the screen uses must be set ("Object is null"); the routine host runs the
    // wait before the trophy popups.
    LessonResultPresenter(LessonResultScreenContract::View* view, LessonScreenServices& services,
                          engine::Behaviour* routineHost);

    void SetModel(const LessonScoreResult& result) override;
    void OnQuitClicked() override;
    void OnRetryClicked() override;
    void OnNextClicked() override;
    void OnScreenVisibilityChanged(const Screen::ScreenVisibilityData& data) override;

    // The variation the main button was chosen by.
    ResultScreenVariation mainButtonVariation() const { return _buttonVariation; }
    ResultScreenVariation variation() const { return _variation; }

private:
    bool WasLessonLast() const;
    LessonPtr GetNextLesson(const Lesson& lesson) const;
    void ShowSamplePackSuggestionScreen();
    void SendResultScreenDismissedEvent(Event::EventEnums::ResultScreenDismissReason reason);
    engine::Routine DisplayTrophyUnlockWithDelay();
    void OnTrophiesShown();
    const LessonList& Lessons() const;

    LessonResultScreenContract::View* _view;
    LessonScreenServices& _services;
    engine::Behaviour* _routineHost;
    std::optional<LessonScoreResult> _model;
    std::shared_ptr<const Content::Data::SamplePack> _pack;
    ResultScreenVariation _variation = ResultScreenVariation::Failure;
    ResultScreenVariation _buttonVariation = ResultScreenVariation::Failure;
    engine::RoutineHandle _trophyWait;
    engine::Liveness _liveness;

public:
    ~LessonResultPresenter() override { _liveness.End(); }
};

}  // namespace StompwellScripts::Lessons
