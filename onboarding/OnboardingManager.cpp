/*
 * Steps through the slides by _slideIndex, one step per accepted tap. Initialize takes the
 * services and moves the content into the kit's view, ShowFirstSlide lets taps through, and
 * OnOnboardingFinished shuts them out again and starts the clean-up; the calls must come in that
 * order. A tap sets _waitingForTransition and runs the current slide's step, which may go on later
 * in a service's callback. The flag falls when the next slide has faded in.
 */
#include "onboarding/OnboardingManager.h"

#include "engine/anim/Tween.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::Onboarding {

namespace {
const engine::Logger kLog("Onboarding");
using Orvix::Kit::BaseKit::Utils::Precondition;
using SlideId = Event::EventEnums::CustomOnboardingSlide;
}  // namespace

OnboardingManager::OnboardingManager(Refs refs)
    : _container(refs._container),
      _canvasGroup(refs._canvasGroup),
      _nextButton(refs._nextButton),
      _nextButtonText(refs._nextButtonText),
      _audioSource(refs._audioSource),
      _welcomeClip(std::move(refs._welcomeClip)),
      _buttonClip(std::move(refs._buttonClip)) {
    Precondition::CheckNotNull(refs._container);
    Precondition::CheckNotNull(refs._canvasGroup);
    Precondition::CheckNotNull(refs._nextButton);
    // Slides and dots are addressed by the same index, so the sizes are compared before the loop
    // reads both lists. The button text and the audio source are not checked, because the code
    // works without them.
    Precondition::CheckIsTrue(refs._slides.size() == refs._slideBars.size(),
                              "Slides and slide bars count mismatch !");
    Precondition::CheckIsTrue(!refs._slides.empty(), "An onboarding needs a slide");
    for (std::size_t i = 0; i < refs._slides.size(); ++i) {
        Precondition::CheckNotNull(refs._slides[i]);
        Precondition::CheckNotNull(refs._slideBars[i]);
        _slides.emplace_back(refs._slides[i]);
        _slideBars.emplace_back(refs._slideBars[i]);
    }
}

void OnboardingManager::Awake() {
    _canvasGroup->SetAlpha(0);
    // Callbacks in this class hold weak references, since a button, a tween or a service may call
    // back after the manager is destroyed.
    engine::WeakRef<OnboardingManager> self(this);
    _nextButton->onClick.Subscribe([self] {
        if (OnboardingManager* manager = self.Get()) manager->OnNextButtonClicked();
    });
    for (std::size_t i = 0; i < _slides.size(); ++i) {
        OnboardingSlide* slide = _slides[i].Get();
        if (slide->CanvasGroup) slide->CanvasGroup->SetAlpha(0);
        _slideBars[i]->SetSelectedState(false);
        slide->gameObject().SetActive(false);
    }
}

void OnboardingManager::Initialize(Orvix::Kit::DynamicView::ICustomView& customView) {
    if (_initialized) {
        kLog.Warning("initialised twice; the second time is ignored");
        return;
    }
    _initialized = true;
    _customView = &customView;
    // The set is copied into a member before the slides are bound, because a slide may keep the
    // address it is given, as the genre slide does.
    _services = OnboardingServices::Get();
    Precondition::CheckNotNull(_services.eventManager);
    Precondition::CheckNotNull(_services.amplitudeSender);
    Precondition::CheckNotNull(_services.pushKit);
    Precondition::CheckNotNull(_services.localNotificationManager);
    Precondition::CheckNotNull(_services.hapticsManager);
    for (const auto& slide : _slides)
        if (OnboardingSlide* s = slide.Get()) s->Bind(_services);
    _container->SetParent(&customView.GetRoot(), false);
    SetButtonLabel(ACCEPT_BUTTON_KEY);
}

void OnboardingManager::SetButtonLabel(const char* key) {
    if (engine::ui::Text* label = _nextButtonText.Get())
        label->SetText(i18n::ToUpperText(i18n::LocalizationManager::GetLocalizedValue(key)));
}

void OnboardingManager::ShowFirstSlide() {
    // The kit shows its element again when the user pages back to it: the slides go on where
    // they are.
    if (!_initialized || _started) {
        if (!_initialized) kLog.Error("shown before it was initialised; nothing to show");
        return;
    }
    _started = true;
    OnboardingSlide* first = Slide(0);
    if (first->CanvasGroup) {
        first->CanvasGroup->SetAlpha(0);
        engine::anim::Tweens::Fade(*first->CanvasGroup, 1, SLIDE_ANIMATION_DURATION);
    }
    first->gameObject().SetActive(true);
    engine::WeakRef<OnboardingSlide> weakFirst(first);
    // The first slide starts only when the whole canvas has faded in; later slides start as soon
    // as their transition begins.
    engine::anim::Tweens::Fade(*_canvasGroup, 1, SLIDE_ANIMATION_DURATION)->OnComplete([weakFirst] {
        if (OnboardingSlide* slide = weakFirst.Get()) slide->StartSlide();
    });
    _slideBars[0]->SetSelectedState(true);
    SendSlideDisplayed(SlideId::WelcomeScreen);
    if (_audioSource && _welcomeClip) _audioSource->PlayOneShot(_welcomeClip);
}

void OnboardingManager::OnNextButtonClicked() {
    // Ignores taps during a step, before the first slide is shown and after the flow has ended.
    if (_waitingForTransition || !_started || _finished) return;
    // Set before the step runs: a next slide without a CanvasGroup clears the flag within RunStep,
    // and setting it afterwards would block the button for good.
    _waitingForTransition = true;
    RunStep();
}

void OnboardingManager::RunStep() {
    _services.hapticsManager->Haptic(platform::os::HapticType::MediumImpact);
    if (_audioSource && _buttonClip) _audioSource->PlayOneShot(_buttonClip);
    engine::WeakRef<OnboardingManager> self(this);
    switch (_slideIndex) {
        case 0:
            // The slide changes once the consent request calls back, whatever the answer; until
            // then the button stays blocked.
            _services.eventManager->EnableTrackingTransparency(true, [self](auto /*status*/) {
                OnboardingManager* manager = self.Get();
                if (!manager) return;
                manager->SetButtonLabel(CONTINUE_BUTTON_KEY);
                manager->MoveToNextSlide(SlideId::FavouriteGenreScreen);
            });
            return;
        case 1:
            MoveToNextSlide(SlideId::ContentScreen);
            return;
        case 2:
            // An empty function counts as unavailable. In that case reminders and push are skipped
            // and the flow still moves on; otherwise push is set up only after the local
            // notifications have called back.
            if (_services.isFirebaseAvailable && _services.isFirebaseAvailable()) {
                _services.localNotificationManager->Initialize([self] {
                    OnboardingManager* manager = self.Get();
                    if (!manager) return;
                    manager->_services.pushKit->Initialize();
                    manager->MoveToNextSlide(SlideId::GameplayScreen);
                });
            } else {
                MoveToNextSlide(SlideId::GameplayScreen);
            }
            return;
        // No slide follows, so this one is ended here and not by MoveToNextSlide.
        case 3:
            // The kit decides what follows; the button stays blocked.
            Slide(3)->EndSlide();
            _customView->GoToNextView();
            return;
        default:
            throw engine::ArgumentOutOfRangeException(
                "Specified argument was out of the range of valid values.",
                "Unhandled slide index " + std::to_string(_slideIndex));
    }
}

// Leaving slide 1, for example, ends it while the index is still 1, which reports the genre. It
// fades out from 0 to 0.3 seconds, slide 2 fades in from 0.3 to 0.6, and only then does the button
// work again.
void OnboardingManager::MoveToNextSlide(SlideId displayed) {
    Slide(_slideIndex)->EndSlide();
    AnimateSlide(_slideIndex, false);
    ++_slideIndex;
    engine::WeakRef<OnboardingManager> self(this);
    AnimateSlide(_slideIndex, true, [self] {
        if (OnboardingManager* manager = self.Get()) manager->_waitingForTransition = false;
    });
    // Comes after AnimateSlide has activated the slide's object, but does not wait for the fade:
    // the genre music is due after 0.1 seconds, while the welcome slide is still fading out.
    Slide(_slideIndex)->StartSlide();
    SendSlideDisplayed(displayed);
}

void OnboardingManager::AnimateSlide(int index, bool fadeIn, std::function<void()> done) {
    if (index < 0 || index >= static_cast<int>(_slides.size()))
        throw engine::Exception("Trying to animate slide " + std::to_string(index) + ", but there is " +
                                std::to_string(_slides.size()) + " slides.");
    OnboardingSlide* slide = Slide(index);
    // A slide coming in is activated before its fade, while one going out is deactivated only when
    // its fade is over, so that both fades can be seen. The dot changes at once in either case.
    if (fadeIn) slide->gameObject().SetActive(true);
    _slideBars[static_cast<std::size_t>(index)]->SetSelectedState(fadeIn);
    engine::WeakRef<OnboardingSlide> weak(slide);
    // Runs done even if the slide was destroyed during the fade, so the button is not left
    // blocked.
    auto finish = [weak, fadeIn, done = std::move(done)] {
        OnboardingSlide* s = weak.Get();
        if (s && !fadeIn) s->gameObject().SetActive(false);
        if (done) done();
    };
    // Without a group there is nothing to fade, so the end state is applied immediately.
    if (!slide->CanvasGroup) {
        finish();
        return;
    }
    slide->CanvasGroup->SetAlpha(fadeIn ? 0.0f : 1.0f);
    engine::anim::Tweens::Fade(*slide->CanvasGroup, fadeIn ? 1.0f : 0.0f, SLIDE_ANIMATION_DURATION)
        ->SetDelay(fadeIn ? SLIDE_ANIMATION_DURATION : 0.0f)
        .OnComplete(std::move(finish));
}

void OnboardingManager::SendSlideDisplayed(SlideId slide) {
    _services.eventManager->SendCustomOnboardingSlideDisplayed(slide);
    _services.amplitudeSender->SendCustomOnboardingSlideDisplayed(slide);
}

void OnboardingManager::OnOnboardingFinished() {
    if (_finished) return;
    _finished = true;
    // The slides are told before the clean-up begins, so that they can wind down; the genre
    // slide's music fade takes 1 second of the 2 second delay.
    for (const auto& slide : _slides)
        if (OnboardingSlide* s = slide.Get()) s->OnOnboardingFinished();
    StartRoutine(DestroyLater());
}

engine::Routine OnboardingManager::DestroyLater() {
    co_await engine::WaitForSeconds(DestroyDelaySeconds);
    // The container was moved under the kit's view, so it is destroyed separately from the
    // manager's own object; the weak reference covers the case that it is already gone.
    if (engine::ui::RectTransform* container = _container.Get())
        engine::GameObject::Destroy(&container->gameObject());
    engine::GameObject::Destroy(&gameObject());
}

}  // namespace StompwellScripts::Onboarding
