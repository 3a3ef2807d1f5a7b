#pragma once
// The pieces the onboarding is made of: the services it works with, one slide, one progress dot.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneServices.h"
#include "engine/ui/Canvas.h"
#include "services/events/AmplitudeSender.h"
#include "services/events/EventManager.h"
#include "services/push/PushKit.h"
#include "shell/engagement/LocalNotificationManager.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Onboarding {

// What the onboarding takes when the screens kit initialises it, a set the application's
// composition root installs once its services are built.
struct OnboardingServices : engine::SceneServices<OnboardingServices> {
    Event::EventManager* eventManager = nullptr;
    Analytics::AmplitudeSender* amplitudeSender = nullptr;
    Orvix::Kit::PushKit::IPushKit* pushKit = nullptr;
    LocalNotifications::LocalNotificationManager* localNotificationManager = nullptr;
    Haptics::HapticsManager* hapticsManager = nullptr;
    std::function<bool()> isFirebaseAvailable;
    // Told the genre the user leaves the genre slide with (its category key), so that the user
    // lands on one of its packs; may be empty.
    std::function<void(const std::string& categoryKey)> genreChosen;
};

class OnboardingSlide : public engine::Behaviour {
public:
    engine::ui::CanvasGroup* CanvasGroup = nullptr;

    virtual void StartSlide() {}
    virtual void EndSlide() {}
    virtual void OnOnboardingFinished() {}
    // The services the onboarding was initialised with; they outlive the slide.
    virtual void Bind(const OnboardingServices& /*services*/) {}
};

// A progress dot.
class OnboardingSlideBar final : public engine::Behaviour {
public:
    engine::GameObject* _selected = nullptr;
    engine::GameObject* _unselected = nullptr;

    void SetSelectedState(bool selected) {
        if (_selected) _selected->SetActive(selected);
        if (_unselected) _unselected->SetActive(!selected);
    }
};

}  // namespace StompwellScripts::Onboarding
