#pragma once
// The launch scene's driver: waits for the composition root, runs the start-up steps side by
// side with the progress bar, sends the start events, asks for tracking consent, then loads the
// pad scene on top, hands over to it and unloads the launch scene. Every wait has a deadline,
// after which the launch goes on as if that step had failed.
#include <memory>
#include <string>

#include "app/launch/LaunchLoader.h"
#include "app/launch/PatchLoadingPresenter.h"
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "pad/content/SamplePackLocalContent.h"

namespace StompwellScripts::Launch {

class PatchLoadingScreen final : public engine::Behaviour {
public:
    static constexpr int LaunchSceneIndex = 0;
    static constexpr int PadSceneIndex = 1;
    static constexpr double StepDeadlineSeconds = 30.0;
    static constexpr double ScreensStepDeadlineSeconds = 10.0;

    LaunchLoader* _launchLoader = nullptr;
    engine::ui::CanvasScaler* _canvasScaler = nullptr;
    AdditionalContent::SamplePackLocalContentSo _localContent;
    // The templates of the app's onboarding, for phones and for 4:3 screens.
    std::string _onboardingTemplate = "CustomOnboarding";
    std::string _onboardingTabletTemplate = "CustomOnboardingTablet";

    void AddLoadingStep() { _nbLoadingStep += 1; }
    void CompleteLoadingStep();
    float LoadingSteps() const { return _nbLoadingStep; }
    float CompletedSteps() const { return _currentStep; }

    // Launches of this process that reached the hand-over to the pad scene.
    static int HandOverCount() { return _handOvers; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Flags {
        bool additionalContentSynchronizationStepCompleted = false;
        bool abTestStepComplete = false;
        bool dynamicScreenInitializationStepCompleted = false;
        bool adsManagerInitializationStepCompleted = false;
        bool attStepCompleted = false;
        bool alive = true;
    };
    engine::Routine LaunchRoutine();
    engine::Routine RunWithDeadline(engine::Routine routine, const char* what);
    engine::Routine WaitWithDeadline(const std::function<bool()>& done, const char* what);
    engine::Routine LoadPadScene();
    engine::Routine CutScreensStep(std::function<void()> complete);
    // The onboarding of the template, handed to the screens helper; a missing one is logged.
    void CreateOnboarding(bool tablet);
    // A completion for one step: counts it once, and never after the screen is gone.
    std::function<void()> StepCompletion(bool Flags::*flag, const char* what);

    std::unique_ptr<PatchLoadingPresenter> _patchLoadingPresenter;
    std::shared_ptr<Flags> _flags = std::make_shared<Flags>();
    float _nbLoadingStep = 0;
    float _currentStep = 0;
    static inline int _handOvers = 0;
};

}  // namespace StompwellScripts::Launch
