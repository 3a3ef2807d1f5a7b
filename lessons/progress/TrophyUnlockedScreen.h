#pragma once
// The trophy-unlocked popup: one newly unlocked trophy on its tier's hexagon, its title and
// description, a pop-in animation with rockets, a sound and a fading haptic buzz. The screen
// manager shows it for each trophy the trophy manager unstacks; its button closes it, and its
// Hidden lets the trophy manager show the next one.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/progress/ProgressServices.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Progress {

using Lessons::TrophyData;

struct TrophyUnlockedScreenContract {
    class View {
    public:
        virtual ~View() = default;
        virtual void DisplayTrophy(Lessons::TrophySprite sprite) = 0;
        virtual void DisplayTitle(const std::string& title) = 0;
        virtual void DisplayDescription(const std::string& description) = 0;
        virtual void LaunchAnimation(int qttToUnlock) = 0;
        virtual void DisplayTrophyBackground(Lessons::TrophySprite sprite) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void OnShowing(const TrophyData& trophyData) = 0;
        virtual void OnVisibilityChanged(Screen::ScreenBehaviour::Visibility visibility) = 0;
        virtual void OnMainButtonClicked() = 0;
    };
};

class TrophyUnlockedScreenPresenter final : public TrophyUnlockedScreenContract::Presenter {
public:
    // Each collaborator is checked not null (engine::Exception "Object is null").
    TrophyUnlockedScreenPresenter(TrophyUnlockedScreenContract::View* view,
                                  Lessons::TrophyAssetManager* trophyAssetManager,
                                  Screen::ScreenManager* screenManager, Event::EventManager* eventManager,
                                  Analytics::AmplitudeSender* amplitudeSender,
                                  Sample::ISampleManager* sampleManager);

    void OnShowing(const TrophyData& trophyData) override;
    void OnVisibilityChanged(Screen::ScreenBehaviour::Visibility visibility) override;
    void OnMainButtonClicked() override;
    const TrophyData& currentTrophyData() const { return _currentTrophyData; }

private:
    TrophyUnlockedScreenContract::View* _view;
    Lessons::TrophyAssetManager* _trophyAssetManager;
    Screen::ScreenManager* _screenManager;
    Event::EventManager* _eventManager;
    Analytics::AmplitudeSender* _amplitudeSender;
    Sample::ISampleManager* _sampleManager;
    TrophyData _currentTrophyData;
};

class TrophyUnlockedScreenBehaviour final : public Screen::TrophyUnlockedScreenBase,
                                            public TrophyUnlockedScreenContract::View {
public:
    static constexpr const char* TemplateName = "TrophyUnlockedScreen";
    static constexpr float TrophyHeight_4_3 = 1300, TrophyHeight = 915;
    static constexpr float GaugeWidth_4_3 = 759, GaugeWidth16 = 519;
    static constexpr int TrophyNameFontSize_4_3 = 96, TrophyNameFontSize = 78;
    static constexpr int TrophyDescriptionFontSize_4_3 = 84, TrophyDescriptionFontSize = 69;
    // The header and the button's word grow with the name on 4:3, so they keep the phone's
    // proportions to it.
    static constexpr int HeaderFontSize = 60, HeaderFontSize_4_3 = 74;
    static constexpr const char* AnimatorTrigger = "start";
    // A press this soon after the popup shows is the second tap of a double tap that closed the
    // popup before it: this one stays up to be seen.
    static constexpr float PressesIgnoredFor = 0.4f;

    struct Refs {
        engine::ui::Image* trophyImage = nullptr;
        engine::ui::Image* trophyBackgroundImage = nullptr;
        engine::ui::Text* trophyName = nullptr;
        engine::ui::Text* trophyDescription = nullptr;
        engine::ui::Text* header = nullptr;
        engine::ui::Text* buttonLabel = nullptr;
        engine::anim::Animator* animator = nullptr;
        std::vector<engine::fx::ParticleSystem*> rockets;
        engine::GameObject* rocketContainer = nullptr;
        engine::ui::LayoutElement* trophyLayout = nullptr;
        engine::ui::LayoutElement* gaugeLayout = nullptr;
        engine::ui::Button* button = nullptr;
        engine::ui::Image* buttonImage = nullptr;
        std::shared_ptr<engine::ui::Sprite> buttonSprite_4_3;
        std::shared_ptr<engine::ui::Sprite> buttonSprite;
        engine::GameObject* backgroundCanvas = nullptr;  // the dimmed backdrop, on while the popup is up
    };
    explicit TrophyUnlockedScreenBehaviour(Refs refs) : _refs(std::move(refs)) {}

    // Shows the trophy of that value; a value outside the table is logged and shows nothing.
    void Show(const std::string& trophy, Common::ScreenNavigationEnum origin,
              TransitionOrientation orientation) override;
    void Show(const TrophyData& trophyData, Common::ScreenNavigationEnum origin,
              TransitionOrientation orientation);
    using TrophyUnlockedScreenBase::Show;
    void Hide(Common::ScreenNavigationEnum destination, TransitionOrientation orientation) override;
    void OnMainButtonCLicked();

    void DisplayTrophy(Lessons::TrophySprite sprite) override;
    void DisplayTitle(const std::string& title) override;
    void DisplayDescription(const std::string& description) override;
    void LaunchAnimation(int qttToUnlock) override;
    void DisplayTrophyBackground(Lessons::TrophySprite sprite) override;

    const Refs& refs() const { return _refs; }
    TrophyUnlockedScreenPresenter* presenter() const { return _presenter.get(); }

    static TrophyUnlockedScreenBehaviour* Build(engine::GameObject* parent);
    static void RegisterTemplate();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine HapticRoutine();
    void OnOwnVisibility(const Screen::ScreenVisibilityData& data);

    Refs _refs;
    Lessons::TrophyRepository* _trophyRepository = nullptr;
    Haptics::HapticsManager* _hapticsManager = nullptr;
    std::unique_ptr<TrophyUnlockedScreenPresenter> _presenter;
    engine::Subscription _visibilitySubscription;
    engine::Subscription _click;
    engine::RoutineHandle _haptics;
    float _shownAt = 0;
};

}  // namespace StompwellScripts::Progress
