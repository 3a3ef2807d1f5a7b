/*
 * Runs the launch as one routine, LaunchRoutine, begun in Start. Four service steps run side by
 * side while the account bridge is awaited; each reports through a StepCompletion that sets its
 * flag in the shared Flags and moves the bar, and the waits poll those flags against a deadline. A
 * step that misses it is marked done by the routine, so it is counted once whichever comes first.
 * Then come analytics, the start events, onboarding or consent, and the pad scene, whose own
 * launch is awaited. Unloading the launch scene takes this screen with it and so comes last.
 */
#include "app/launch/PatchLoadingScreen.h"

#include "app/composition/ApplicationGraph.h"
#include "app/launch/LaunchView.h"
#include "app/launch/PadSceneEntry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"

namespace StompwellScripts::Launch {

namespace {
const engine::Logger kLog("Launch");
using ApplicationPackage::ApplicationGraph;
using Orvix::Kit::BaseKit::ScreenRatio;

double Now() {
    return engine::Time::realtimeSinceStartupAsDouble();
}

// The frame each step ends in, for reading where the start spends its frames.
void LogStep(const std::string& what) {
    kLog.Debug(what + " at frame " + std::to_string(engine::Time::frameCount()));
}
}  // namespace

void PatchLoadingScreen::CompleteLoadingStep() {
    _currentStep += 1;
    // The value is the share of the steps added so far, so a step must be added before one
    // completes. With all six added, the third to end gives 3 / 6 = 0.5.
    if (_launchLoader) _launchLoader->SetLoadValue(_currentStep / _nbLoadingStep);
}

void PatchLoadingScreen::Start() {
    // Each step answers from another thread or the network: the frame that takes an answer in
    // runs as soon as it arrives, not at the next tick, until the pad screen is drawn.
    engine::Engine::Current().SetWakeForWork(true);
    StartRoutine(LaunchRoutine());
}

void PatchLoadingScreen::OnDestroy() {
    if (engine::Engine::HasCurrent()) engine::Engine::Current().SetWakeForWork(false);
    // Cleared before the presenter goes, so that an answer set off by its end finds the screen
    // gone. The weak pointer alone would not tell, as the launch routine holds a copy of the
    // shared pointer.
    _flags->alive = false;
    _patchLoadingPresenter.reset();
}

// The member pointer names the step's flag, which decides whether an answer counts: the first one
// sets it and moves the bar, a later one is only logged. `this` is used only after the alive
// check.
std::function<void()> PatchLoadingScreen::StepCompletion(bool Flags::*flag, const char* what) {
    std::weak_ptr<Flags> weak = _flags;
    return [this, weak, flag, what] {
        auto flags = weak.lock();
        if (!flags || !flags->alive) return;
        if (flags.get()->*flag) {
            kLog.Warning(std::string(what) + " answered after its deadline");
            return;
        }
        flags.get()->*flag = true;
        LogStep(std::string(what) + " ended");
        CompleteLoadingStep();
    };
}

// Ends normally in both cases, so a caller that must know the outcome looks at its own condition
// again. `done` is a reference used across the suspension and must live until this routine ends.
engine::Routine PatchLoadingScreen::WaitWithDeadline(const std::function<bool()>& done, const char* what) {
    const double deadline = Now() + StepDeadlineSeconds;
    auto doneOrLate = [done, deadline] { return done() || Now() >= deadline; };
    co_await engine::WaitUntil(doneOrLate);
    if (!done()) kLog.Error(std::string(what) + " did not end in time; going on without it");
}

engine::Routine PatchLoadingScreen::CutScreensStep(std::function<void()> complete) {
    // The kit's own request time-out bounds this step: at its end the launch goes on without it.
    co_await engine::WaitForSecondsRealtime{ScreensStepDeadlineSeconds};
    // The full 10 seconds pass even when the screens answered early; the flag then keeps the step
    // from being completed again. If it is cut here, `complete` sets the flag and a later real
    // answer is merely logged.
    if (!_flags->dynamicScreenInitializationStepCompleted) {
        kLog.Error("the server-driven screens did not end in time; going on without them");
        complete();
    }
}

engine::Routine PatchLoadingScreen::RunWithDeadline(engine::Routine routine, const char* what) {
    // Started as a routine of its own, so that the wait can leave it behind at the deadline; Stop
    // then ends it if it is still running.
    engine::RoutineHandle handle = StartRoutine(std::move(routine));
    const std::function<bool()> ended = [handle] { return !handle.IsRunning(); };
    co_await WaitWithDeadline(ended, what);
    handle.Stop();
}

engine::Routine PatchLoadingScreen::LaunchRoutine() {
    // The root only stays uninitialised when it threw, which the engine has logged; there is
    // nothing to go on to, but the wait is named in the log.
    const std::function<bool()> initialized = [] { return ApplicationGraph::Initialized(); };
    co_await WaitWithDeadline(initialized, "the composition root");
    // Has no deadline: it passes at once when the root is ready, and otherwise the launch stays
    // here.
    co_await engine::WaitUntil(initialized);
    LogStep("the composition root is ready");

    auto* deviceManager = ApplicationGraph::GetDeviceManager();
    if (_canvasScaler && deviceManager->GetScreenRatio() == ScreenRatio::ratio_4_3) {
        _canvasScaler->SetReferenceResolution(kTabletReference);
    }
    // Made only now, because the presenter's constructor demands its services and the root has to
    // have built them.
    _patchLoadingPresenter = std::make_unique<PatchLoadingPresenter>(PatchLoadingPresenter::Collaborators{
        .eventManager = ApplicationGraph::GetEventManager(),
        .asyncJobExecutor = ApplicationGraph::GetAsyncJobExecutorBehaviour(),
        .dynamicScreenHelper = ApplicationGraph::GetDynamicScreenHelper(),
        .marketDistributionProvider = ApplicationGraph::GetMarketDistributionProvider(),
        .deviceManager = deviceManager,
        .pushKit = ApplicationGraph::GetPushKitManager(),
        .adsManager = ApplicationGraph::GetAdsManager(),
        .abTestManager = ApplicationGraph::GetAbTestManager(),
        .localNotificationManager = ApplicationGraph::GetLocalNotificationManager()});

    AddLoadingStep();
    // Cleared before the call and not after it, since a completion that runs inside the call would
    // have its flag wiped and the step would look unfinished. The steps below keep the same order.
    _flags->additionalContentSynchronizationStepCompleted = false;
    _patchLoadingPresenter->SynchronizeAdditionalContent(
        ApplicationGraph::GetCatalogConfigManager(), ApplicationGraph::GetRemoteConfigResolver(),
        ApplicationGraph::GetOrvixFileManager(), _localContent,
        StepCompletion(&Flags::additionalContentSynchronizationStepCompleted,
                       "the catalogue synchronisation"));
    AddLoadingStep();
    _flags->abTestStepComplete = false;
    _patchLoadingPresenter->ResolveAbTests(StepCompletion(&Flags::abTestStepComplete, "the A/B tests"));
    AddLoadingStep();
    _flags->dynamicScreenInitializationStepCompleted = false;
    auto screensDone =
        StepCompletion(&Flags::dynamicScreenInitializationStepCompleted, "the server-driven screens");
    _patchLoadingPresenter->InitializeDynamicScreen(screensDone);
    StartRoutine(CutScreensStep(screensDone));
    AddLoadingStep();
    _flags->adsManagerInitializationStepCompleted = false;
    _patchLoadingPresenter->InitializeAdsManager(
        StepCompletion(&Flags::adsManagerInitializationStepCompleted, "the ads manager"));
    // These two belong to no parallel step: one completes when those have ended, the other with
    // onboarding or consent. The account bridge has no share in the bar.
    AddLoadingStep();
    AddLoadingStep();

    engine::Routine account = ApplicationGraph::GetDSAccountManager()->Initialize();
    co_await RunWithDeadline(std::move(account), "the account bridge");
    LogStep("the account bridge ended");

    // The parallel steps get their deadline once the account bridge has ended; a step cut by it
    // counts as done.
    auto flags = _flags;
    const std::function<bool()> allDone = [flags] {
        return flags->additionalContentSynchronizationStepCompleted && flags->abTestStepComplete &&
               flags->dynamicScreenInitializationStepCompleted &&
               flags->adsManagerInitializationStepCompleted;
    };
    co_await WaitWithDeadline(allDone, "the start-up steps");
    for (bool Flags::*flag :
         {&Flags::additionalContentSynchronizationStepCompleted, &Flags::abTestStepComplete,
          &Flags::dynamicScreenInitializationStepCompleted, &Flags::adsManagerInitializationStepCompleted}) {
        if (!(flags.get()->*flag)) {
            // Setting the flag turns a late answer into a mere log line instead of a second count.
            // If three of four answered, this brings the count to 4, and the call after the loop
            // makes it 5 of 6.
            flags.get()->*flag = true;
            CompleteLoadingStep();
        }
    }

    LogStep("the start-up steps ended");
    CompleteLoadingStep();
    {
        const auto* device = ApplicationGraph::GetDeviceManager();
        const bool prod = !device->IsDevelopmentBuild() && !device->IsEditor();
        // Comes after the wait, as it reads an A/B test result, and before the start events, so
        // that the sender's tracking is settled by then.
        _patchLoadingPresenter->ManageAmplitudeInitialization(
            ApplicationGraph::GetAmplitudeManager(),
            ApplicationPackage::ApplicationConstants::ChooseAmplitudeProjectIdKey(true, prod),
            ApplicationPackage::ApplicationConstants::ChooseAmplitudeApiKey(true, prod));
    }
    _patchLoadingPresenter->SendAppStartEvents(ApplicationGraph::GetAmplitudeManager());

    if (ApplicationGraph::IsCustomOnboarding()) {
        CreateOnboarding(deviceManager->GetScreenRatio() == ScreenRatio::ratio_4_3);
        // Counted even when CreateOnboarding found no template, as the launch goes on without it.
        CompleteLoadingStep();
    } else {
        _flags->attStepCompleted = false;
        _patchLoadingPresenter->RequestAttAuthorization(
            StepCompletion(&Flags::attStepCompleted, "the tracking consent"),
            ApplicationGraph::IsFirebaseAvailable());
        const std::function<bool()> consented = [flags] { return flags->attStepCompleted; };
        co_await WaitWithDeadline(consented, "the tracking consent");
        if (!flags->attStepCompleted) {
            flags->attStepCompleted = true;
            CompleteLoadingStep();
        }
    }

    LogStep("the closing step ended");
    co_await LoadPadScene();
}

void PatchLoadingScreen::CreateOnboarding(bool tablet) {
    const std::string& name = tablet ? _onboardingTabletTemplate : _onboardingTemplate;
    if (!engine::Templates::Has(name)) {
        kLog.Error("no onboarding template " + name + "; the screens kit's onboarding runs without it");
        return;
    }
    // Under the composition root, so that it outlives the launch scene.
    engine::GameObject* onboarding = engine::Templates::Instantiate(name, &ApplicationGraph::GetTransform());
    auto* manager = onboarding ? onboarding->GetComponent<Onboarding::IOnboardingManager>() : nullptr;
    if (!manager) {
        kLog.Error("the template " + name + " holds no onboarding");
        return;
    }
    ApplicationGraph::GetDynamicScreenHelper()->SetOnboardingManager(manager);
}

engine::Routine PatchLoadingScreen::LoadPadScene() {
    auto& scenes = engine::Engine::Current().scenes();
    engine::AsyncOperationPtr load = scenes.LoadSceneAsync(PadSceneIndex, engine::LoadSceneMode::Additive);
    // Asked for from the routines, the load is carried out in this frame's late phase: looked at
    // from the frame's end, the pad scene is handed over and drawn in the frame it is built.
    co_await engine::WaitForEndOfFrame{};
    // isDone is asked first: before the scene is loaded nothing may be registered yet, and
    // Initialized would answer true too early.
    const std::function<bool()> loaded = [load] { return load->isDone() && PadSceneEntry::Initialized(); };
    co_await WaitWithDeadline(loaded, "the pad scene");
    LogStep("the pad scene is loaded");
    if (auto launchScene = PadSceneEntry::LaunchScene()) {
        // The function stays in a named variable through the wait, because a coroutine made from a
        // lambda reads its captures from that function object.
        engine::Routine padLaunch = launchScene();
        co_await RunWithDeadline(std::move(padLaunch), "the pad scene's launch");
    }
    ++_handOvers;
    LogStep("the pad scene's launch ended");
    kLog.Info("handed over to the pad scene");
    // The pad screen is drawn in this frame; from the next one the host keeps its pace.
    engine::Engine::Current().SetWakeForWork(false);
    scenes.UnloadSceneAsync(LaunchSceneIndex);
}

}  // namespace StompwellScripts::Launch
