#pragma once
// The app's own onboarding inside the server-driven onboarding page: a welcome slide, a genre
// slide, a content slide and a gameplay slide, with progress dots and one next button. The
// screens kit initialises it with its custom element, shows it and tells it when its flow ends;
// the welcome button asks for tracking consent, the content button sets up reminders and push,
// the gameplay button hands control back to the kit. Main thread only.
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "onboarding/OnboardingSlide.h"
#include "screens_kit/bridge/IOnboardingManager.h"
#include "services/events/EventEnums.h"

namespace StompwellScripts::Onboarding {

class OnboardingManager final : public engine::Behaviour, public IOnboardingManager {
public:
    static constexpr const char* VIEW_ID = "custom_onboarding";
    static constexpr const char* ACCEPT_BUTTON_KEY = "onboarding_welcome_screen_cta1";
    static constexpr const char* CONTINUE_BUTTON_KEY = "common__continue";
    static constexpr float SLIDE_ANIMATION_DURATION = 0.3f;
    // How long the onboarding's objects stay once the kit's flow has ended.
    static constexpr double DestroyDelaySeconds = 2.0;

    // The template's references. Slides and dots go together, in order.
    struct Refs {
        engine::ui::RectTransform* _container = nullptr;
        engine::ui::CanvasGroup* _canvasGroup = nullptr;
        engine::ui::Button* _nextButton = nullptr;
        engine::ui::Text* _nextButtonText = nullptr;
        engine::audio::AudioSource* _audioSource = nullptr;
        std::shared_ptr<engine::audio::AudioClip> _welcomeClip;
        std::shared_ptr<engine::audio::AudioClip> _buttonClip;
        std::vector<OnboardingSlide*> _slides;
        std::vector<OnboardingSlideBar*> _slideBars;
    };

    explicit OnboardingManager(Refs refs);

    void Initialize(Orvix::Kit::DynamicView::ICustomView& customView) override;
    void ShowFirstSlide() override;
    void OnOnboardingFinished() override;

    int SlideIndex() const { return _slideIndex; }
    // A next-button step runs: further taps are ignored until the new slide has faded in.
    bool WaitingForTransition() const { return _waitingForTransition; }

protected:
    void Awake() override;

private:
    void OnNextButtonClicked();
    void RunStep();
    void MoveToNextSlide(Event::EventEnums::CustomOnboardingSlide displayed);
    void AnimateSlide(int index, bool fadeIn, std::function<void()> done = {});
    void SendSlideDisplayed(Event::EventEnums::CustomOnboardingSlide slide);
    void SetButtonLabel(const char* key);
    OnboardingSlide* Slide(int index) const { return _slides.at(static_cast<std::size_t>(index)).Get(); }
    engine::Routine DestroyLater();

    engine::WeakRef<engine::ui::RectTransform> _container;
    engine::WeakRef<engine::ui::CanvasGroup> _canvasGroup;
    engine::WeakRef<engine::ui::Button> _nextButton;
    engine::WeakRef<engine::ui::Text> _nextButtonText;
    engine::WeakRef<engine::audio::AudioSource> _audioSource;
    std::shared_ptr<engine::audio::AudioClip> _welcomeClip;
    std::shared_ptr<engine::audio::AudioClip> _buttonClip;
    std::vector<engine::WeakRef<OnboardingSlide>> _slides;
    std::vector<engine::WeakRef<OnboardingSlideBar>> _slideBars;

    OnboardingServices _services;
    Orvix::Kit::DynamicView::ICustomView* _customView = nullptr;
    int _slideIndex = 0;
    bool _waitingForTransition = false;
    bool _initialized = false;
    bool _started = false;
    bool _finished = false;
};

}  // namespace StompwellScripts::Onboarding
