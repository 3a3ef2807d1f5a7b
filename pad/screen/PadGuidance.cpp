/*
 * Chooses the hint a player gets on the pad screen. A lesson start may bring the hand-placing
 * popup, then either the pointer to the preview button or a first-time text. Outside lessons, one
 * tooltip or popup is chosen a short delay after the screen is shown, or at once when the lesson
 * button becomes undiscovered again. What was already seen lives in the feature discovery manager,
 * while this object keeps its subscriptions and the pending delay. Initialize connects the events
 * and Destroy disconnects them.
 */
#include "pad/screen/PadGuidance.h"

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Pad {

using Lessons::DiscoveryState;
using Lessons::Feature;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Tutorial::TutorialTipAlignment;
using Config = Tutorial::TutorialDisplayer::TutorialConfig;

namespace {
const engine::Logger kLog("PadPresenter");
}

// The guidance services must hold a tutorial displayer and a popup manager before this is built.
// Their newFtue and consentWindowOpen functions may be empty and are tested where they are used.
PadGuidance::PadGuidance(Collaborators services)
    : _s(std::move(services)), _guidance(PadGuidanceServices::Get()) {
    Precondition::CheckNotNull(_s.view);
    Precondition::CheckNotNull(_s.lessonManager);
    Precondition::CheckNotNull(_s.featureDiscoveryManager);
    Precondition::CheckNotNull(_s.screenManager);
    Precondition::CheckNotNull(_s.sampleManager);
    Precondition::CheckNotNull(_s.routineHost);
    Precondition::CheckNotNull(_guidance.tutorialDisplayer);
    Precondition::CheckNotNull(_guidance.handPlacingPopupManager);
}

// The event handlers capture this, so they have to be disconnected before the object goes away.
PadGuidance::~PadGuidance() {
    Destroy();
}

// A repeated call does nothing until Destroy has run; after that the object can be initialized
// again.
void PadGuidance::Initialize() {
    if (_initialized) return;
    _initialized = true;
    _discoverySubscription = _s.featureDiscoveryManager->DiscoveryStateChangeEvent.Scoped(
        [this](Feature feature, DiscoveryState state) {
            // Only a return to ToDiscover matters. Marking the feature as discovered raises no new
            // tooltip.
            if (feature == Feature::OpenLesson && state == DiscoveryState::ToDiscover)
                ManageTutorialTooltips();
        });
    // The preview's pointer belongs to one Manual start: a stopped lesson takes it along.
    _stopSubscription = _s.lessonManager->LessonStoppedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>&, Lessons::LessonMode, float, bool) {
            _s.view->SetAutoModeTutorialVisibility(false);
        });
}

void PadGuidance::Destroy() {
    if (!_initialized) return;
    _initialized = false;
    // A delay still running would otherwise choose a tooltip after the guidance was shut down.
    _tooltipRoutine.Stop();
    _discoverySubscription.Reset();
    _stopSubscription.Reset();
}

// The order sets the priority: popup first, then the forced preview, then the text hint, with at
// most one of the last two per start. A Demo start can get the popup only.
void PadGuidance::OnLessonStarted(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                  Lessons::LessonMode mode, bool retry, bool& scoreTooLow) {
    if (!lesson) return;
    // Clears the pointer of an earlier start; only the forced-preview branch below shows it again.
    _s.view->SetAutoModeTutorialVisibility(false);
    if (_guidance.handPlacingPopupManager->ShouldDisplayPopup(lesson.get(), mode))
        _guidance.handPlacingPopupManager->DisplayPopup(lesson.get(), {});
    if (mode == Lessons::LessonMode::Demo) return;
    // A step without samples teaches nothing: the hints are skipped for it.
    const Lessons::LessonStep* step = _s.lessonManager->GetCurrentLessonStep();
    // Later code relies on this guard: both helpers dereference the current step, and the text
    // hint takes the front of LessonSteps.
    if (!step || step->Samples().empty() || lesson->LessonSteps.empty()) {
        kLog.Warning("lesson " + lesson->Id + " starts on a step without pads; no first-time hint");
        return;
    }
    if (ShouldForcePlayerToClickPreviewButton(scoreTooLow)) {
        // A first attempt blocks clicks; a retry passes false and leaves them open while the
        // pointer still shows.
        _s.view->BlockClick(!retry);
        _s.view->SetAutoModeTutorialVisibility(true);
        return;
    }
    // Text hints belong to the new flow only, and an unset function counts as the old one.
    if (!_guidance.newFtue || !_guidance.newFtue()) return;
    if (const std::optional<std::string> key = ShouldDisplayFTUEHint())
        _s.view->DisplayLessonManualTutorial(lesson->LessonSteps.front()->GetSamples(),
                                             i18n::LocalizationManager::GetLocalizedValue(*key));
}

// Marks the feature as it answers, so each feature forces the preview once. In the new flow a low
// score can force it again and clears the caller's flag. With an undiscovered feature and the flag
// set, three starts on the same feature give true, true and false, the flag being cleared by the
// second. The old flow uses one feature for all lessons and leaves the flag alone.
bool PadGuidance::ShouldForcePlayerToClickPreviewButton(bool& scoreTooLow) {
    Lessons::FeatureDiscoveryManager& discovery = *_s.featureDiscoveryManager;
    if (_guidance.newFtue && _guidance.newFtue()) {
        const Feature feature =
            Tutorial::GetFeatureForLesson(*_s.lessonManager->GetCurrentLessonStep(), true);
        if (discovery.GetDiscoveryState(feature) == DiscoveryState::ToDiscover) {
            discovery.MarkFeatureAsDiscovered(feature);
            return true;
        }
        if (scoreTooLow) {
            scoreTooLow = false;
            return true;
        }
        return false;
    }
    if (discovery.GetDiscoveryState(Feature::LessonDemoFirstTime) == DiscoveryState::ToDiscover) {
        discovery.MarkFeatureAsDiscovered(Feature::LessonDemoFirstTime);
        return true;
    }
    return false;
}

// Gives the text key for the kind of the current step, or nothing when that kind was already met.
std::optional<std::string> PadGuidance::ShouldDisplayFTUEHint() {
    const Feature feature = Tutorial::GetFeatureForLesson(*_s.lessonManager->GetCurrentLessonStep(), false);
    std::string key;
    switch (feature) {
        case Feature::LessonRythmManual:
            key = "FTUE_Preview_Rhythmic";
            break;
        case Feature::LessonMelodyManual:
            key = "FTUE_Preview_Melodies";
            break;
        case Feature::LessonSynchroManual:
            key = "FTUE_Preview_SyncPads";
            break;
        default:
            // Thrown before anything is marked; a new kind of manual lesson needs its own key
            // above.
            throw engine::Exception("Unhandled FTUE hint case");
    }
    // Read before marking, since afterwards the feature would no longer count as due.
    const bool due = _s.featureDiscoveryManager->GetDiscoveryState(feature) == DiscoveryState::ToDiscover;
    _s.featureDiscoveryManager->MarkFeatureAsDiscovered(feature);
    if (!due) return std::nullopt;
    return key;
}

// Stopping the earlier delay first means that showing the screen twice in quick succession leads
// to one check, timed from the last showing.
void PadGuidance::OnShown() {
    _tooltipRoutine.Stop();
    _tooltipRoutine = _s.routineHost->StartRoutine(TooltipsAfterDelay());
}

engine::Routine PadGuidance::TooltipsAfterDelay() {
    co_await engine::WaitForSeconds{TooltipDelaySeconds};
    // The conditions are looked at after the wait, so whatever changed during it counts.
    ManageTutorialTooltips();
}

// Shows at most one thing per call and returns, in falling priority: the incentive popup, the
// lesson button, the lesson suggestion for the current pack, the catalogue. The rest wait for a
// later call.
void PadGuidance::ManageTutorialTooltips() {
    Lessons::FeatureDiscoveryManager& discovery = *_s.featureDiscoveryManager;
    auto due = [&discovery](Feature f) {
        return discovery.GetDiscoveryState(f) == DiscoveryState::ToDiscover;
    };
    if (!NoLesson()) return;
    if (due(Feature::IncentivePopupClosed)) {
        // Starting the popup marks nothing, so this step keeps its priority until
        // IncentivePopupClosed is marked elsewhere.
        _s.routineHost->StartRoutine(IncentivePopupAfterConsent());
        return;
    }
    if (due(Feature::OpenLesson)) {
        DisplayLessonsTooltip(true);
        return;
    }
    const std::string packId = _s.sampleManager->GetCurrentSamplePackId();
    // Needs both: no suggestion shown yet for this pack, and a latest playable lesson of 0 or
    // less. A pack at lesson 1 falls through to the catalogue check.
    if (!discovery.GetLessonSuggestionHasBeenShownForPack(packId) &&
        _s.lessonManager->GetLatestPlayableLesson(packId) <= 0) {
        DisplayLessonsTooltip(false);
        return;
    }
    if (due(Feature::OpenCatalog)) DisplayCatalogueTooltip();
}

engine::Routine PadGuidance::IncentivePopupAfterConsent() {
    const std::function<bool()> open = _guidance.consentWindowOpen;
    // Suspends only while a consent window is open; with none open, or no function set, the popup
    // is shown straight away.
    if (open && open()) co_await engine::WaitWhile(open);
    _s.screenManager->ShowIncentiveLessonPopup(Common::ScreenNavigationEnum::None,
                                               Screen::Orientation::BottomSlow);
}

// The callback captures the two services rather than this, so it does not depend on the guidance
// object still being alive.
void PadGuidance::DisplayLessonsTooltip(bool markOpenLesson) {
    Lessons::FeatureDiscoveryManager* discovery = _s.featureDiscoveryManager;
    Sample::ISampleManager* samples = _s.sampleManager;
    _guidance.tutorialDisplayer->DisplayTutorial(
        // The bubble's right edge sits under the button's middle; the arrow moves from the gap
        // before the button onto the button itself.
        Config(_s.view->GetLessonButtonReference(), "pad_tutorial_button_first_open_text",
               TutorialTipAlignment::BottomRight, Feature::OpenLesson, 90, 130),
        true, true, [discovery, samples, markOpenLesson](bool) {
            // The pack suggestion passes false, as OpenLesson is no longer due on that path.
            if (markOpenLesson) discovery->MarkFeatureAsDiscovered(Feature::OpenLesson);
            // The pack is read when the callback runs, not when the tooltip appears. The
            // first-open tooltip also counts as this pack's suggestion, so the same hint does not
            // follow it.
            discovery->MarkLessonSuggestionShownForPack(samples->GetCurrentSamplePackId());
        });
}

// OpenCatalog is marked by the callback rather than on display, so the tooltip stays due until the
// displayer reports back.
void PadGuidance::DisplayCatalogueTooltip() {
    Lessons::FeatureDiscoveryManager* discovery = _s.featureDiscoveryManager;
    _guidance.tutorialDisplayer->DisplayTutorial(
        Config(_s.view->GetCatalogButtonReference(), "pad_catalog_first_open",
               TutorialTipAlignment::BottomLeft, Feature::OpenCatalog, 40, -16),
        true, true, [discovery](bool) { discovery->MarkFeatureAsDiscovered(Feature::OpenCatalog); });
}

}  // namespace StompwellScripts::Pad
