/*
 * Offers the player the first lesson of the current sample pack. The view builds the card and
 * passes button clicks and visibility changes to a presenter, which it creates in Awake and owns.
 * The presenter hides the banner while the popup is up, reports display and answer to both event
 * senders, and closes the popup towards the lesson pad or the free pad. Either answer marks the
 * popup as closed; they differ in what becomes of the OpenLesson feature.
 */
#include "lessons/guidance/IncentiveLessonPopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Lessons {

using Orvix::Kit::BaseKit::Utils::Precondition;
using Visibility = Screen::ScreenBehaviour::Visibility;
using Screen::Orientation;
using Screen::ScreenNavigationEnum;
using TransitionOrientation = Screen::ScreenBehaviour::TransitionOrientation;

// All services are checked once here, so the handlers below use them without null checks.
IncentiveLessonPopupPresenter::IncentiveLessonPopupPresenter(Collaborators services) : _s(services) {
    Precondition::CheckNotNull(_s.screenManager);
    Precondition::CheckNotNull(_s.lessonManager);
    Precondition::CheckNotNull(_s.sampleManager);
    Precondition::CheckNotNull(_s.tutorialDisplayer);
    Precondition::CheckNotNull(_s.featureDiscoveryManager);
    Precondition::CheckNotNull(_s.eventManager);
    Precondition::CheckNotNull(_s.amplitudeSender);
    Precondition::CheckNotNull(_s.bannerManager);
    Precondition::CheckNotNull(_s.samplePackManager);
}

// The banner goes before the popup appears and returns only once it is fully hidden, so Hiding
// does nothing. The display is reported at Shown, not at Showing, so a popup that never finishes
// appearing isn't counted.
void IncentiveLessonPopupPresenter::OnViewStateChanged(Visibility visibility) {
    switch (visibility) {
        case Visibility::Showing:
            _s.bannerManager->Hide();
            return;
        case Visibility::Shown:
            _s.eventManager->SendIncentivePopupDisplayed();
            _s.amplitudeSender->SendIncentivePopupDisplayed();
            return;
        case Visibility::Hiding:
            return;
        case Visibility::Hidden:
            _s.bannerManager->Show();
            return;
    }
}

void IncentiveLessonPopupPresenter::OnPositiveButtonClicked() {
    const std::string packId = _s.sampleManager->GetCurrentSamplePackId();
    const LessonList& lessons = _s.samplePackManager->GetLessons(packId);
    // Calling front() on an empty list is undefined, so this check must stay ahead of StartLesson.
    // The decline path then does the reporting and closing, and nothing is reported as accepted.
    if (lessons.empty()) {
        engine::Log::Error("[IncentiveLessonPopupPresenter] pack " + packId +
                           " has no lesson to start; the popup closes as if declined");
        OnNegativeButtonClicked();
        return;
    }
    _s.eventManager->SendIncentivePopupDismiss(true);
    _s.amplitudeSender->SendIncentivePopupDismiss(true);
    // Without a mode given, the choice is left to the lesson manager. The popup is passed as the
    // screen the lesson was started from.
    _s.lessonManager->StartLesson(lessons.front(), ScreenNavigationEnum::IncentivePopup, std::nullopt);
    _s.screenManager->HideIncentiveLessonPopup(ScreenNavigationEnum::LessonPad, Orientation::Bottom);
    _s.featureDiscoveryManager->MarkFeatureAsDiscovered(Feature::IncentivePopupClosed);
    // Accepting opens a lesson, so that feature needs no further hint.
    _s.featureDiscoveryManager->MarkFeatureAsDiscovered(Feature::OpenLesson);
    _s.tutorialDisplayer->Dismiss();
}

void IncentiveLessonPopupPresenter::OnNegativeButtonClicked() {
    _s.eventManager->SendIncentivePopupDismiss(false);
    _s.amplitudeSender->SendIncentivePopupDismiss(false);
    _s.screenManager->HideIncentiveLessonPopup(ScreenNavigationEnum::FreePad, Orientation::Bottom);
    _s.featureDiscoveryManager->MarkFeatureAsDiscovered(Feature::IncentivePopupClosed);
    // Declining sets the feature back to ToDiscover, so the way to the lessons can still be
    // pointed out later.
    _s.featureDiscoveryManager->SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
}

IncentiveLessonPopupBehaviour::IncentiveLessonPopupBehaviour(Parts parts, CollaboratorsProvider services)
    : _parts(parts), _services(std::move(services)) {
    _screenName = ScreenNavigationEnum::IncentivePopup;
}

IncentiveLessonPopupBehaviour::~IncentiveLessonPopupBehaviour() {
    // The handler holds a raw pointer to the presenter, so it is removed before the presenter is
    // destroyed.
    _visibilitySubscription.Reset();
}

void IncentiveLessonPopupBehaviour::Awake() {
    // Both buttons are required, unlike the overlay, which may be null.
    Precondition::CheckNotNull(_parts.positiveButton);
    Precondition::CheckNotNull(_parts.negativeButton);
    ScreenBehaviour::Awake();
    // The provider is called here rather than in the constructor, so the services need to exist
    // only when the popup wakes.
    _presenter = std::make_unique<IncentiveLessonPopupPresenter>(_services());
    // The handlers share this raw pointer; _presenter must not be replaced while they are
    // subscribed.
    IncentiveLessonPopupPresenter* presenter = _presenter.get();
    _parts.positiveButton->onClick.Subscribe([presenter] { presenter->OnPositiveButtonClicked(); });
    _parts.negativeButton->onClick.Subscribe([presenter] { presenter->OnNegativeButtonClicked(); });
    _visibilitySubscription = ScopedVisibilityChanged([presenter](const Screen::ScreenVisibilityData& data) {
        presenter->OnViewStateChanged(data.visibility);
    });
}

void IncentiveLessonPopupBehaviour::Show(ScreenNavigationEnum origin, TransitionOrientation orientation) {
    // The overlay is switched on before the popup starts to show, and Hide reverses the order: the
    // base class first, then the overlay.
    if (_parts.backOverlay) _parts.backOverlay->SetActive(true);
    ScreenBehaviour::Show(origin, orientation);
}

void IncentiveLessonPopupBehaviour::Hide(ScreenNavigationEnum destination,
                                         TransitionOrientation orientation) {
    ScreenBehaviour::Hide(destination, orientation);
    if (_parts.backOverlay) _parts.backOverlay->SetActive(false);
}

IncentiveLessonPopupBehaviour* IncentiveLessonPopupBehaviour::Build(engine::GameObject* parent,
                                                                    CollaboratorsProvider services) {
    using namespace engine::ui;
    using namespace engine::ui::kit;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 800);
    engine::GameObject* overlay = Stretch("BackOverlay", s.root, {0, 0}, {1, 1});
    // The overlay is created after the content, so it is moved to the front of the sibling list to
    // lie behind the card.
    overlay->SetSiblingIndex(0);
    Picture(*overlay, "", {0, 0, 0, 0.6f}, true);

    // A 4:3 portrait canvas is twice the phone's width, so the card grows by half to read as large
    // as on a phone; held in landscape the grown card would cover the pads, so it keeps its size.
    const float k = Screen::ScreenDevice::IsTablet() && !Screen::ScreenDevice::IsLandscape() ? 1.5f : 1.0f;
    // Adding 0.5 before the cast rounds to the nearest whole size instead of cutting down. On a
    // portrait tablet pt(76) gives 114.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    // The card is anchored to the bottom edge across the full width, 1060 high or 1590 when grown.
    // Offsets inside it need the same factor k, or the texts and buttons would drift apart.
    engine::GameObject* card = Stretch("Card", s.content, {0, 0}, {1, 0}, {0, 0}, {0, 1060 * k});
    Picture(*card, "rounded_rect", {0.12f, 0.12f, 0.17f, 1}, true);
    engine::GameObject* c = card;
    // Two lines of the title fit (the French one takes two).
    i18n::Translated(Label(*Stretch("Title", c, {0, 1}, {1, 1}, {80 * k, -280 * k}, {-80 * k, -90 * k}),
                           pt(76), Color::white(), TextAnchor::MiddleCenter, true),
                     "incentive_popup_title");
    i18n::Translated(Label(*Stretch("Message", c, {0, 1}, {1, 1}, {100 * k, -520 * k}, {-100 * k, -280 * k}),
                           pt(50), {1, 1, 1, 0.75f}, TextAnchor::MiddleCenter, false),
                     "incentive_popup_message");
    Parts parts;
    parts.backOverlay = overlay;
    const LabelledButton positive =
        RoundedButton(*Stretch("Positive", c, {0, 0}, {1, 0}, {100 * k, 330 * k}, {-100 * k, 500 * k}),
                      Palette::Orange, pt(58), Color::white(), 24 * k);
    i18n::Translated(positive.label, "incentive_popup_positive");
    parts.positiveButton = positive.button;
    // The button spans 140 to 290 and the positive one 330 to 500, which leaves a gap of 40
    // between them, times k.
    const LabelledButton negative =
        RoundedButton(*Stretch("Negative", c, {0, 0}, {1, 0}, {100 * k, 140 * k}, {-100 * k, 290 * k}),
                      {1, 1, 1, 0.08f}, pt(52), {1, 1, 1, 0.85f}, 24 * k);
    i18n::Translated(negative.label, "incentive_popup_negative");
    parts.negativeButton = negative.button;
    return s.Finish<IncentiveLessonPopupBehaviour>(parts, std::move(services));
}

void IncentiveLessonPopupBehaviour::RegisterTemplates(CollaboratorsProvider services) {
    // Both names build the same popup, since Build picks the size itself each time it runs.
    for (const char* name : {TemplateName, TabletTemplateName})
        engine::Templates::Register(
            name, [services](engine::GameObject* parent) { return &Build(parent, services)->gameObject(); });
}

}  // namespace StompwellScripts::Lessons
