#pragma once
// The pad screen's presenter: what a press means (judged, shown, played, counted), the free
// play period for analytics, and the screen kept in step with the current pack and deck.
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "lessons/services/LessonManager.h"
#include "pad/content/SamplePackManager.h"
#include "pad/samples/Deck.h"
#include "pad/samples/ISampleManager.h"
#include "pad/screen/PadScreenView.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Pad {

enum class PadState : int { Lesson = 0, FreePad = 1 };

class PadPresenter {
public:
    // One free-play period on the pad screen, from its display until it is left.
    class FreePadUsageEvent {
    public:
        FreePadUsageEvent(Sample::ISampleManager* sampleManager, Event::EventManager* eventManager,
                          Analytics::AmplitudeSender* amplitudeSender, bool log)
            : _sampleManager(sampleManager), _eventManager(eventManager), _amplitudeSender(amplitudeSender), _log(log) {}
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

    // Every collaborator must be given ("Object is null") and outlive the presenter.
    PadPresenter(PadScreenView* view, Sample::ISampleManager* sampleManager, Event::EventManager* eventManager,
                 Analytics::AmplitudeSender* amplitudeSender, Lessons::LessonManager* lessonManager,
                 TimingFeedbackManager* timingFeedback, Deck::IDeckManager* deckManager,
                 ISamplePackManager* samplePackManager);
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

    PadView* GetPadForSample(const PadSample* sample) const { return _view->GetPadForSample(sample); }
    std::vector<PadView*> GetPadsForSamples(const std::vector<PadSample*>& samples) const {
        return _view->GetPadsForSamples(samples);
    }

    const FreePadUsageEvent& freePadUsage() const { return _freePadUsage; }
    bool firstPackLoaded() const { return _firstPackLoaded; }
    bool retry() const { return _retry; }

private:
    void DeterminePadPress(const ISample* sample, const std::vector<PadView*>& pads);
    void SyncWithCurrentSamplePack(const std::string& samplePackId);
    void OnFailedMultiInput(const std::vector<PadSample*>& missedSamples);
    void OnCurrentLessonChanged(const std::shared_ptr<const Lessons::Lesson>& lesson);

    PadScreenView* _view;
    Sample::ISampleManager* _sampleManager;
    Event::EventManager* _eventManager;
    Analytics::AmplitudeSender* _amplitudeSender;
    Lessons::LessonManager* _lessonManager;
    TimingFeedbackManager* _timingFeedback;
    Deck::IDeckManager* _deckManager;
    ISamplePackManager* _samplePackManager;

    FreePadUsageEvent _freePadUsage;
    bool _firstPackLoaded = false;
    Screen::ScreenBehaviour::Visibility _visibility = Screen::ScreenBehaviour::Visibility::Hidden;
    bool _retry = false;
    bool _initialized = false;
    engine::SubscriptionId _lessonChanged = 0, _failedMultiInput = 0, _packChanged = 0, _deckChanged = 0;
};

}  // namespace StompwellScripts::Pad
