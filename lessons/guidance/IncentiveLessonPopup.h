#pragma once
// The popup that invites a first-time user to play the current pack's first lesson. Both
// answers mark it seen; "later" leaves the lessons button's hint to be shown on the pad screen.
#include <functional>

#include "engine/core/Object.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "lessons/engine/LessonManager.h"
#include "lessons/guidance/TutorialDisplayer.h"
#include "pad/content/SamplePackManager.h"
#include "pad/sample_manager/ISampleManager.h"
#include "services/ads/AdsManager.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Lessons {

struct IncentiveLessonContract {
    class View {
    public:
        virtual ~View() = default;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void OnViewStateChanged(Screen::ScreenBehaviour::Visibility visibility) = 0;
        virtual void OnNegativeButtonClicked() = 0;
        virtual void OnPositiveButtonClicked() = 0;
    };
};

class IncentiveLessonPopupPresenter final : public IncentiveLessonContract::Presenter {
public:
    // Every service must be given ("Object is null") and outlive the presenter.
    struct Collaborators {
        Screen::ScreenManager* screenManager = nullptr;
        LessonManager* lessonManager = nullptr;
        Sample::ISampleManager* sampleManager = nullptr;
        Tutorial::TutorialDisplayer* tutorialDisplayer = nullptr;
        FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
        Event::EventManager* eventManager = nullptr;
        Analytics::AmplitudeSender* amplitudeSender = nullptr;
        Ads::IBannerManager* bannerManager = nullptr;
        ISamplePackManager* samplePackManager = nullptr;
    };

    explicit IncentiveLessonPopupPresenter(Collaborators services);

    void OnViewStateChanged(Screen::ScreenBehaviour::Visibility visibility) override;
    // A pack without lessons is answered as "later", with an error in the log.
    void OnPositiveButtonClicked() override;
    void OnNegativeButtonClicked() override;

private:
    Collaborators _s;
};

class IncentiveLessonPopupBehaviour final : public Screen::ScreenBehaviour,
                                            public IncentiveLessonContract::View {
public:
    static constexpr const char* TemplateName = "IncentiveLessonPopup";
    static constexpr const char* TabletTemplateName = "IncentiveLessonPopupTablet";
    using CollaboratorsProvider = std::function<IncentiveLessonPopupPresenter::Collaborators()>;

    struct Parts {
        engine::GameObject* backOverlay = nullptr;
        engine::ui::Button* positiveButton = nullptr;
        engine::ui::Button* negativeButton = nullptr;
    };

    // The services are asked for when the popup is created, with the pad scene up.
    IncentiveLessonPopupBehaviour(Parts parts, CollaboratorsProvider services);
    ~IncentiveLessonPopupBehaviour() override;

    void Show(Screen::ScreenNavigationEnum origin, TransitionOrientation orientation) override;
    void Hide(Screen::ScreenNavigationEnum destination, TransitionOrientation orientation) override;

    IncentiveLessonContract::Presenter* presenter() const { return _presenter.get(); }
    const Parts& parts() const { return _parts; }

    static IncentiveLessonPopupBehaviour* Build(engine::GameObject* parent, CollaboratorsProvider services);
    // Both templates (phone and tablet) build the same popup; the tablet one scales itself.
    static void RegisterTemplates(CollaboratorsProvider services);

protected:
    void Awake() override;

private:
    Parts _parts;
    CollaboratorsProvider _services;
    std::unique_ptr<IncentiveLessonPopupPresenter> _presenter;
    engine::Subscription _visibilitySubscription;
};

}  // namespace StompwellScripts::Lessons
