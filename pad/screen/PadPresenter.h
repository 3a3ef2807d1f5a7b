#pragma once
// The pad screen's presenter: what a press means (judged, shown, played, counted), the free
// play period for analytics, the screen kept in step with the current pack and deck, and the
// navigation from the pad screen (catalogue, lessons, stopping a lesson, the back key).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "lessons/engine/LessonManager.h"
#include "pad/lessonwidgets/SampleKinds.h"
#include "pad/sample_manager/ISampleManager.h"
#include "pad/samples/Deck.h"
#include "pad/screen/PadGuidance.h"
#include "pad/screen/PadScreenView.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/screens/ScreenManager.h"

namespace Rating {
class Statistics;
}

namespace StompwellScripts {
class ISamplePackManager;
namespace Admin {
class IAdminPanel;
}
namespace Ads {
class IBannerManager;
class IInterstitialManager;
}  // namespace Ads
namespace Analytics {
class AmplitudeSender;
}
namespace DynamicScreens {
class PushScreenDisplayManager;
}
namespace Event {
class EventManager;
}
namespace Rating {
class RatingManagerInterface;
}
}  // namespace StompwellScripts

namespace StompwellScripts::Pad {

class PadLessonOverlays;

enum class PadState : int { Lesson = 0, FreePad = 1 };

class PadPresenter final : public GlobalInput::OnBackPressedListener {
public:
    // One free-play period on the pad screen, from its display until it is left.
    class FreePadUsageEvent {
    public:
        FreePadUsageEvent(Sample::ISampleManager* sampleManager, Event::EventManager* eventManager,
                          Analytics::AmplitudeSender* amplitudeSender, bool log)
            : _sampleManager(sampleManager),
              _eventManager(eventManager),
              _amplitudeSender(amplitudeSender),
              _log(log) {}
        void BeginTrackingFreePadUsage(Event::EventEnums::PadScreenArrivedFromDetail fromDetail);
        void PadClicked() {
            if (_started) ++_clickCount;
        }
        void StopTrackingFreePadUsageAndSendEvent(Common::ScreenNavigationEnum reason);
        bool IsTracking() const { return _started; }
        int clickCount() const { return _clickCount; }

    private:
        Sample::ISampleManager* _sampleManager;
        Event::EventManager* _eventManager;
        Analytics::AmplitudeSender* _amplitudeSender;
        bool _log;
        int _clickCount = 0;
        float _timeBegin = 0.0f;
        float _timeStop = 0.0f;
        bool _started = false;
    };

    // What the presenter works with; every one must be given ("Object is null") and outlive it.
    struct Collaborators {
        PadScreenView* view = nullptr;
        Sample::ISampleManager* sampleManager = nullptr;
        Event::EventManager* eventManager = nullptr;
        Analytics::AmplitudeSender* amplitudeSender = nullptr;
        Lessons::LessonManager* lessonManager = nullptr;
        TimingFeedbackManager* timingFeedback = nullptr;
        // The marbles and the tutorial hands above the decks.
        PadLessonOverlays* lessonOverlays = nullptr;
        Ads::IInterstitialManager* interstitialManager = nullptr;
        Lessons::FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
        Deck::IDeckManager* deckManager = nullptr;
        Screen::ScreenManager* screenManager = nullptr;
        GlobalInput::GlobalInputManager* globalInputManager = nullptr;
        Ads::IBannerManager* bannerManager = nullptr;
        // Runs the presenter's timed steps for the life of the screen.
        engine::Behaviour* routineHost = nullptr;
        DynamicScreens::PushScreenDisplayManager* pushScreenDisplayManager = nullptr;
        ISamplePackManager* samplePackManager = nullptr;
        Admin::IAdminPanel* adminPanel = nullptr;
        Rating::RatingManagerInterface* ratingManager = nullptr;
        // The usage counters the review rules read.
        const ::Rating::Statistics* statistics = nullptr;
        // The pack whose Demos zoom the decks out.
        std::string defaultSamplePackId;
    };

    explicit PadPresenter(Collaborators collaborators);
    ~PadPresenter();
    PadPresenter(const PadPresenter&) = delete;
    PadPresenter& operator=(const PadPresenter&) = delete;

    // Throws engine::Exception for a retry while no lesson is current.
    void SetModel(bool isRetry);
    void Initialize(Screen::ScreenBehaviour::Visibility visibility);
    void Destroy();
    void OnViewStateChanged(const Screen::ScreenVisibilityData& visibilityData);
    void OnPadPressed(const ISample* sample, const std::vector<PadView*>& pads);
    void ChangeState(PadState state);

    // Navigation-bar buttons.
    void OnCatalogueButtonClicked(Common::ScreenNavigationEnum origin);
    void OnLessonsButtonClicked(Screen::Orientation transition, Common::ScreenNavigationEnum origin);
    void OnStopLessonButtonClicked();
    // The lesson progress bar's buttons: each restarts the current lesson from the pad screen,
    // in Demo for the preview, in Manual otherwise.
    void OnStartPreviewClicked();
    void OnStopPreviewClicked();
    void OnRetryClicked();
    // The back key stops a playing lesson; otherwise it is left to the next listener.
    bool OnBackPressed() override;

    PadView* GetPadForSample(const PadSample* sample) const { return _c.view->GetPadForSample(sample); }
    std::vector<PadView*> GetPadsForSamples(const std::vector<PadSample*>& samples) const {
        return _c.view->GetPadsForSamples(samples);
    }

    static std::vector<PadSample*> GetRhythmSamples(const std::vector<PadSample*>& samples) {
        return LessonWidgets::GetRhythmSamples(samples);
    }
    static std::vector<PadSample*> GetMelodySamples(const std::vector<PadSample*>& samples) {
        return LessonWidgets::GetMelodySamples(samples);
    }

    // Raised when the drum pads of a lesson's first step show their marble substitutes.
    engine::Event<> InitialMarblePrepared;

    const FreePadUsageEvent& freePadUsage() const { return _freePadUsage; }
    bool firstPackLoaded() const { return _firstPackLoaded; }
    bool retry() const { return _retry; }

private:
    void DeterminePadPress(const ISample* sample, const std::vector<PadView*>& pads);
    void SyncWithCurrentSamplePack(const std::string& samplePackId);
    void OnFailedMultiInput(const std::vector<PadSample*>& missedSamples);
    void OnCurrentLessonChanged(const std::shared_ptr<const Lessons::Lesson>& lesson);
    void OnLessonStarted(const std::shared_ptr<const Lessons::Lesson>& lesson, Lessons::LessonMode mode);
    void OnLessonStopped(const std::shared_ptr<const Lessons::Lesson>& lesson, Lessons::LessonMode mode,
                         bool finished);
    void OnLessonFinished(const Lessons::LessonScoreResult& result, Lessons::LessonMode mode);
    void OnLessonPreviewPhaseChanged(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                     Lessons::LessonPreviewPhase phase);
    void RestartCurrentLesson(Lessons::LessonMode mode);
    void PrepareMarble(const std::shared_ptr<const Lessons::Lesson>& lesson);
    engine::Routine PlaceMarblesNextFrame(std::shared_ptr<const Lessons::Lesson> lesson);
    void PreparePadTutorialHands(const std::shared_ptr<const Lessons::Lesson>& lesson,
                                 Lessons::LessonMode mode);
    bool CheckIfHandTutorialCanHandleLesson(const Lessons::Lesson& lesson) const;
    void ClearLessonWidgets();
    // The pads of the samples the screen holds; a sample no pad holds is left out.
    std::vector<PadView*> PadsOf(const std::vector<PadSample*>& samples) const;
    void StopLessonThroughInterstitial();
    engine::Routine ClearLessonAfterDelay();
    engine::Routine DisplayReviewWithDelay();

    const Collaborators _c;

    FreePadUsageEvent _freePadUsage;
    PadGuidance _guidance;
    bool _firstPackLoaded = false;
    Screen::ScreenBehaviour::Visibility _visibility = Screen::ScreenBehaviour::Visibility::Hidden;
    bool _retry = false;
    bool _initialized = false;
    static constexpr float kZoomSeconds = 0.25f;
    bool _restartedDuringLesson = false;
    bool _scoreTooLow = false;
    engine::Subscription _lessonChanged, _failedMultiInput, _packChanged, _deckChanged;
    engine::Subscription _phaseChanged, _lessonStarted, _lessonFinished, _lessonStopped;
};

}  // namespace StompwellScripts::Pad
