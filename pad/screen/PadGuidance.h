#pragma once
// The pad screen's first-time guidance, driven by the pad presenter: the hints offered when a
// lesson starts (the forced preview, the manual-lesson overlay, the hand-placing popup) and the
// first-open tooltips and the incentive popup once the screen is shown.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneServices.h"
#include "engine/ui/Selectable.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "lessons/engine/Guidance.h"
#include "lessons/engine/LessonManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Pad {

// What the guidance asks of the pad screen.
class PadGuidanceView {
public:
    virtual ~PadGuidanceView() = default;
    virtual void BlockClick(bool blocked) = 0;
    virtual void SetAutoModeTutorialVisibility(bool visible) = 0;
    virtual void DisplayLessonManualTutorial(const std::vector<Sample::PadSample*>& padSamples,
                                             const std::string& text) = 0;
    virtual engine::ui::Button* GetLessonButtonReference() const = 0;
    virtual engine::ui::Button* GetCatalogButtonReference() const = 0;
};

// What the guidance needs beyond the presenter's own services, a set the pad scene's root installs
// beside the pad screen's; every one must be given.
struct PadGuidanceServices : engine::SceneServices<PadGuidanceServices> {
    Tutorial::TutorialDisplayer* tutorialDisplayer = nullptr;
    Tutorial::HandAnimation::HandPlacingPopupManager* handPlacingPopupManager = nullptr;
    // The A/B flag of the new first-time experience.
    std::function<bool()> newFtue;
    // Whether the advertising consent window is on screen.
    std::function<bool()> consentWindowOpen;
};

class PadGuidance {
public:
    struct Collaborators {
        PadGuidanceView* view = nullptr;
        Lessons::LessonManager* lessonManager = nullptr;
        Lessons::FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
        Screen::ScreenManager* screenManager = nullptr;
        Sample::ISampleManager* sampleManager = nullptr;
        engine::Behaviour* routineHost = nullptr;
    };
    static constexpr double TooltipDelaySeconds = 0.1;

    explicit PadGuidance(Collaborators services);
    ~PadGuidance();
    PadGuidance(const PadGuidance&) = delete;
    PadGuidance& operator=(const PadGuidance&) = delete;

    void Initialize();
    void Destroy();
    // The steps of a lesson start that guide the user; the score-too-low flag is consumed.
    void OnLessonStarted(const std::shared_ptr<const Lessons::Lesson>& lesson, Lessons::LessonMode mode,
                         bool retry, bool& scoreTooLow);
    // The tooltip rules run a moment after the screen is shown.
    void OnShown();
    void ManageTutorialTooltips();

    bool ShouldForcePlayerToClickPreviewButton(bool& scoreTooLow);
    // The key of the manual-lesson hint when it is due; the step's feature is marked either way.
    std::optional<std::string> ShouldDisplayFTUEHint();

private:
    void DisplayLessonsTooltip(bool markOpenLesson);
    void DisplayCatalogueTooltip();
    engine::Routine TooltipsAfterDelay();
    engine::Routine IncentivePopupAfterConsent();
    bool NoLesson() const { return _s.lessonManager->GetCurrentLesson() == nullptr; }

    Collaborators _s;
    PadGuidanceServices _guidance;
    engine::Subscription _discoverySubscription, _stopSubscription;
    engine::RoutineHandle _tooltipRoutine;
    bool _initialized = false;
};

}  // namespace StompwellScripts::Pad
