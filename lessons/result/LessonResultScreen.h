#pragma once
// The full screen shown after a lesson played in Manual mode: cover on a vinyl ringed by the
// score gauge, the score, three stars, the five hit counts, the pack's completion bar with the
// lesson's number, and the main, retry and back-to-catalogue buttons. It hears the lesson
// manager's finish itself, hands the result to its presenter and plays its sequence with
// sounds, sparkles and particles.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/result/LessonResultPresenter.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Lessons {

class LessonResultScreen final : public Screen::ScreenBehaviour, public LessonResultScreenContract::View {
public:
    static constexpr const char* FILLED_STAR_SPAWN_ANIMATION_NAME = "ResultStarAppearFilled";
    static constexpr const char* EMPTY_STAR_SPAWN_ANIMATION_NAME = "ResultStarAppearEmpty";
    static constexpr const char* ACCURACY_STATE = "ResultSparklesAppear";
    static constexpr float GAUGE_ANIMATION_DURATION = 1.0f;
    static constexpr float INTERRUPTED_GAUGE_ANIMATION_DURATION = 0.5f;
    static constexpr float SCREEN_WAITING_TIME = 0.3f;
    static constexpr float COMPLETION_FILL_DURATION = 0.8f;
    static constexpr float COMPLETION_END_DELAY = 0.3f;
    static constexpr float VINYL_FADE_DURATION = 0.3f;
    static constexpr float VINYL_SCALE_DURATION = 0.33f;
    static constexpr float FLARE_END_POS_X = 1200;
    static constexpr float FLARE_DURATION = 1.0f;
    static constexpr float STARS_END_DELAY = 0.5f;
    static constexpr float SPARKLES_SCALE_DURATION = 1.0f;
    static constexpr float ACCURACY_TRANSLATION = 600;
    static constexpr float ACCURACY_TRANSLATION_DURATION = 0.4f;
    static constexpr float ACCURACY_DELAY_DIFF = 0.15f;
    static constexpr float ACCURACY_DELAY_END = 0.4f;
    static constexpr float BUTTONS_FADE_DURATION = 0.4f;
    static constexpr float BUTTONS_FADE_DELAY = 0.2f;
    // The strip kept free at the bottom for the advert banner, which may show over the screen:
    // its height in the phone canvas and in the 4:3 one.
    static constexpr float BannerRoom(bool tablet) { return tablet ? 280.0f : 200.0f; }
    // The phone canvas's height, and how much larger the layout is on an upright 4:3 one.
    static constexpr float PhoneCanvasHeight = 2208, UprightTabletScale = 1.5f;
    // The gauge's band, as a share of its diameter: the "ring" sprite's 12 pixels of 128.
    static constexpr float GaugeBand = 12.0f / 128.0f;
    // The buttons come back this long after the trophy popups close, so that the second tap of a
    // double tap on a popup's button does not land on the button under it.
    static constexpr float ButtonsReturnDelay = 0.4f;

    struct HitKind {
        engine::ui::RectTransform* container = nullptr;
        engine::ui::CanvasGroup* group = nullptr;
        engine::ui::Text* text = nullptr;
    };
    struct Parts {
        engine::ui::Image* cover = nullptr;
        engine::ui::Image* vinyl = nullptr;
        engine::ui::Image* vinylBack = nullptr;
        engine::ui::RectTransform* vinylFlare = nullptr;
        engine::ui::CanvasGroup* vinylGroup = nullptr;
        engine::ui::RectTransform* gaugePivot = nullptr;
        engine::ui::CanvasGroup* gaugeHandleGroup = nullptr;
        engine::ui::Color vinylColours[5];  // per variation, and the fifth for a perfect score
        engine::ui::Image* stars[3] = {nullptr, nullptr, nullptr};
        engine::fx::ParticleSystem* starParticles[3] = {nullptr, nullptr, nullptr};
        std::vector<engine::ui::Image*> sparkles;
        engine::ui::RectTransform* centralGroup = nullptr;
        engine::ui::Text* score = nullptr;
        engine::ui::Image* scoreProgress = nullptr;
        engine::ui::Image* scoreProgressCorner = nullptr;
        engine::ui::Button* mainButton = nullptr;
        engine::ui::Text* mainButtonLabel = nullptr;
        engine::ui::CanvasGroup* mainButtonGroup = nullptr;
        engine::ui::RectTransform* mainButtonFlare = nullptr;
        engine::GameObject* mainNextIcon = nullptr;
        engine::GameObject* mainRetryIcon = nullptr;
        engine::ui::Button* retryButton = nullptr;
        engine::ui::CanvasGroup* retryGroup = nullptr;
        engine::ui::Button* backButton = nullptr;
        engine::ui::Text* backLabel = nullptr;
        HitKind hits[5];  // perfect, good, early, late, missed
        engine::GameObject* completedHeader = nullptr;
        engine::GameObject* completionHeader = nullptr;
        engine::ui::Text* lessonNumber = nullptr;
        engine::ui::Image* completionFill = nullptr;
        engine::ui::RectTransform* completionHandle = nullptr;
        engine::ui::Text* completedLessons = nullptr;
        engine::ui::Text* lessonCount = nullptr;
        engine::fx::ParticleSystem* fireworks = nullptr;
    };

    explicit LessonResultScreen(Parts parts) : _parts(std::move(parts)) {}

    void ShowView(float scorePercent, int starCount) override;
    void HideView(Common::ScreenNavigationEnum destination) override;
    void SetCurrentScorePercentage(float percentage) override;
    void SetStatPerfect(float count) override { SetStat(0, count); }
    void SetStatGood(float count) override { SetStat(1, count); }
    void SetStatEarly(float count) override { SetStat(2, count); }
    void SetStatLate(float count) override { SetStat(3, count); }
    void SetStatMiss(float count) override { SetStat(4, count); }
    void SetScreenVariation(ResultScreenVariation variation, float exactScore) override;
    void SetNumberOfStars(int count) override;
    void SetCover(const std::string& coverId) override;
    void LoadCover(const std::string& coverId) override;
    void SetMainButtonBehaviour(ResultScreenVariation variation, bool lastLesson) override;
    void SetLessonNumber(int lessonNumber, int totalLessonNumber) override;
    void SetBackToCatalogButtonVisibility(bool visible) override;
    void SetButtonsInteractable(bool state) override;

    void OnNextButtonClicked();
    void OnRetryButtonClicked();
    void OnQuitButtonClicked();
    void OnLessonFinished(const LessonScoreResult& result, LessonMode mode, bool isNewCompletedLesson);

    LessonResultPresenter* presenter() const { return _presenter.get(); }
    const Parts& parts() const { return _parts; }
    // The end of the sequence: every part in its final state and the back button usable.
    bool sequenceEnded() const { return _sequenceEnded; }
    // What the accuracy details played, in order (the animator state of the starred results).
    const std::vector<std::string>& playedStates() const { return _playedStates; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SetStat(int kind, float count);
    // The main button alone, or with the retry button beside it, stands in the middle.
    void CentreButtons();
    void Play(Audio::ApplicationSoundOther sound);
    void KillTweens();
    engine::Routine Begin();
    engine::Routine EndScreenSequence(float scorePercent, int starCount);
    engine::Routine StarAnimation(int index, bool filled, float delay);
    engine::Routine EnableButtonsSoon();
    void HitKindAnimation();

    Parts _parts;
    std::unique_ptr<LessonResultPresenter> _presenter;
    LessonScreenServices* _services = nullptr;
    std::vector<engine::ui::Vector2> _hitHome;
    std::vector<std::string> _playedStates;
    engine::Subscription _finished;
    engine::Subscription _visibility;
    engine::Subscription _clicks[3];
    std::function<void()> _mainAction;
    engine::RoutineHandle _enableButtons;
    bool _toggledSound = false;
    int _lastCompletedLesson = 0;
    int _maxLesson = 0;
    bool _shouldAnimateCompletionBar = false;
    bool _packJustCompleted = false;
    bool _sequenceEnded = false;
};

engine::GameObject* BuildLessonResultScreen(engine::GameObject* parent, bool tablet);
// Made when the pad scene starts: the tablet template on 4:3 screens, drawn with the pad camera.
LessonResultScreen* InstantiateLessonResultScreen(engine::GameObject* parent, Screen::UiCamera* padCamera);

}  // namespace StompwellScripts::Lessons
