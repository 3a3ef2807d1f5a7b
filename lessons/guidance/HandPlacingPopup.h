#pragma once
// The hand-placing popup: a looping picture sequence of hand positions for the first three
// lessons of the default pack. Its display switch is off in this app, so the pad screen asks
// and is always told no; the popup itself is complete for when the switch is turned on.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/engine/Guidance.h"
#include "lessons/engine/Lesson.h"
#include "lessons/engine/LessonManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Tutorial::HandAnimation {

enum class HandAnimationType { Beat = 0, Melody = 1, BeatAndMelody = 2 };

std::string ToString(HandAnimationType type);

struct HandAnimationData {
    std::string packId;
    std::string titleTranslationKey;
    std::string buttonTranslationKey;
    HandAnimationType handAnimationType = HandAnimationType::Beat;
    std::vector<std::shared_ptr<engine::ui::Sprite>> steps;
    float animationSpeed = 1.0f;  // seconds per picture
};

struct HandAnimationSO {
    std::vector<HandAnimationData> HandAnimationDatas;

    // The first entry of the type and pack (exact id), or none.
    const HandAnimationData* GetAnimationData(HandAnimationType type, const std::string& packId) const;
    // The three sequences of the default pack.
    static HandAnimationSO Default(const std::string& defaultPackId);
};

// The picture index after `index` moving in `direction` (+1 or -1) over `count` pictures: back
// and forth, 0 1 2 3 2 1 0 1 for four. A single picture stays.
struct PingPong {
    std::size_t index = 0;
    int direction = 1;
    void Advance(std::size_t count);
};

class HandPlacingPopupManagerImpl final : public HandPlacingPopupManager {
public:
    // Every service must be given and outlive the manager.
    HandPlacingPopupManagerImpl(Lessons::LessonManager* lessonManager,
                                Lessons::FeatureDiscoveryManager* featureDiscoveryManager,
                                Screen::ScreenManager* screenManager, std::string defaultSamplePackAbTest);
    ~HandPlacingPopupManagerImpl() override;

    bool ShouldDisplayPopup(const Lessons::Lesson* lesson, Lessons::LessonMode mode) override;
    void DisplayPopup(const Lessons::Lesson* lesson, std::function<void()> callback) override;

    // The feature a popup type teaches; another value throws engine::ArgumentException.
    static Lessons::Feature FeatureOf(HandAnimationType type);
    // The process keeps the first default pack id it was given; tests forget it between cases.
    static void ResetDefaultSamplePackForTesting();
    // The switch is off in this app; only tests turn it on.
    void SetDisplaySwitchForTesting(bool on) { _shouldDisplayPopup = on; }

private:
    void OnLessonFinished(const Lessons::LessonScoreResult& result, Lessons::LessonMode mode);

    Lessons::LessonManager* _lessonManager;
    Lessons::FeatureDiscoveryManager* _featureDiscoveryManager;
    Screen::ScreenManager* _screenManager;
    std::string _defaultSamplePackAbTest;
    std::map<std::string, HandAnimationType> _lessonHandAnimationMap;
    HandAnimationType _handAnimationType = HandAnimationType::Beat;
    bool _shouldDisplayPopup = false;
    engine::Subscription _finishedSubscription;
};

class HandPlacingPopupBehaviour final : public Screen::HandPlacingPopupBase {
public:
    static constexpr const char* TemplateName = "HandPlacingPopup";

    struct Parts {
        engine::ui::Image* handImage = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Text* doneButtonText = nullptr;
        engine::ui::Button* doneButton = nullptr;
    };
    using ScreenManagerProvider = std::function<Screen::ScreenManager*()>;

    HandPlacingPopupBehaviour(Parts parts, HandAnimationSO handAnimationSO,
                              ScreenManagerProvider screenManager, std::string defaultSamplePackId);

    // Throws engine::ArgumentException for a type without a sequence for the default pack.
    void Show(int handAnimationType, std::function<void()> callback,
              Screen::Orientation orientation) override;
    using Screen::HandPlacingPopupBase::Show;
    void StopSlideShow();
    void OnCloseButtonClicked();

    std::size_t shownPicture() const { return _shownPicture; }
    bool slideShowRunning() const { return _slideShowRoutine.IsRunning(); }

    static HandPlacingPopupBehaviour* Build(engine::GameObject* parent, ScreenManagerProvider screenManager,
                                            std::string defaultSamplePackId);
    static void RegisterTemplate(ScreenManagerProvider screenManager, std::string defaultSamplePackId);

protected:
    void Awake() override;

private:
    engine::Routine SlideShow(const HandAnimationData* data);

    Parts _parts;
    HandAnimationSO _handAnimationSO;
    ScreenManagerProvider _screenManagerProvider;
    Screen::ScreenManager* _screenManager = nullptr;
    engine::RoutineHandle _slideShowRoutine;
    std::function<void()> _callback;
    std::string _defaultSamplePackAbTest;
    PingPong _slide;
    std::size_t _shownPicture = 0;
};

}  // namespace StompwellScripts::Tutorial::HandAnimation
