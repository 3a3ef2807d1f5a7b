/*
 * Switches the pads between deck A and deck B from one button, in two independent forms.
 * PadDeckButtonBehavior is a passive view: its presenter listens to pack, lesson and deck events
 * and decides in ShouldEnableButton whether the button is usable, while taps travel back through
 * the presenter to the deck manager. DeckButtonBehaviour works without a presenter and takes no
 * notice of lessons. In both, a tap only sets the deck, and the face or letter follows from the
 * DeckChanged event. Both wait for the scene's services before using them and drop their
 * subscriptions in OnDestroy.
 */
#include "pad/controls/DeckButton.h"

#include "engine/core/GameObject.h"
#include "foundation/base/Precondition.h"
#include "pad/content/SamplePackManager.h"
#include "pad/scene/PadSceneServices.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::Pad {

using Orvix::Kit::BaseKit::Utils::Precondition;
using PadScene::PadSceneServices;

namespace {

Deck::Deck OtherDeck(Deck::Deck deck) {
    return deck == Deck::Deck::DeckA ? Deck::Deck::DeckB : Deck::Deck::DeckA;
}

}  // namespace

DeckButtonPresenter::DeckButtonPresenter(DeckButtonView* view, Sample::ISampleManager* sampleManager,
                                         Deck::IDeckManager* deckManager,
                                         Lessons::LessonManager* lessonManager,
                                         ISamplePackManager* samplePackManager)
    : _view(view),
      _sampleManager(sampleManager),
      _deckManager(deckManager),
      _lessonManager(lessonManager),
      _samplePackManager(samplePackManager) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_deckManager);
    Precondition::CheckNotNull(_lessonManager);
    Precondition::CheckNotNull(_samplePackManager);
}

DeckButtonPresenter::~DeckButtonPresenter() {
    Destroy();
}

void DeckButtonPresenter::Start() {
    // Sets the button once by hand, because the subscriptions below only report later changes.
    ShouldEnableButton(_sampleManager->GetCurrentSamplePackId());
    _packChanged = _sampleManager->CurrentSamplePackIdChangedEvent.Scoped(
        [this](const std::string& id) { RefreshButtonState(id); });
    _lessonStarted = _lessonManager->LessonStartedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>&, Lessons::LessonMode) { RefreshButtonState(); });
    _lessonStopped = _lessonManager->LessonStoppedEvent.Scoped(
        [this](const std::shared_ptr<const Lessons::Lesson>&, Lessons::LessonMode, float, bool) {
            RefreshButtonState();
        });
    _deckChanged = _deckManager->DeckChanged.Scoped([this](Deck::Deck deck) {
        _view->DisplayDeck(deck);
        // Runs after DisplayDeck so that it has the last word: when the button is not usable,
        // MakeButtonInteractable(false) puts the locked face back over the deck just shown.
        ShouldEnableButton(_sampleManager->GetCurrentSamplePackId());
    });
    _started = true;
}

void DeckButtonPresenter::Destroy() {
    // The destructor calls this again after the behaviour's OnDestroy; the flag turns that second
    // call into a no-op.
    if (!_started) return;
    _started = false;
    _packChanged.Reset();
    _lessonStarted.Reset();
    _lessonStopped.Reset();
    _deckChanged.Reset();
}

void DeckButtonPresenter::OnDeckButtonClicked() {
    _deckManager->SetCurrentDeck(OtherDeck(_deckManager->GetCurrentDeck()));
}

// The lesson handlers pass no pack id, so the empty default is replaced by the current pack's id.
// With no current pack it stays empty and the button is hidden.
void DeckButtonPresenter::RefreshButtonState(const std::string& samplePackId) {
    ShouldEnableButton(samplePackId.empty() ? _sampleManager->GetCurrentSamplePackId() : samplePackId);
}

void DeckButtonPresenter::ShouldEnableButton(const std::string& samplePackId) {
    // The checks short-circuit: GetSamples is asked only for an id that is neither empty nor the
    // invalid marker, and only while no lesson plays. A pack of 12 samples fits one deck and hides
    // the button; 13 is the first size that needs the second deck, so a pack of 24 shows it.
    const bool usable = !samplePackId.empty() && !_lessonManager->IsLessonPlaying() &&
                        samplePackId != InvalidSamplePackId &&
                        _samplePackManager->GetSamples(samplePackId).size() >= 13;
    if (usable) {
        _view->ShowButton();
        // A lesson or a one-deck pack left the locked face on it: a usable button shows its deck.
        _view->DisplayDeck(_deckManager->GetCurrentDeck());
        _view->MakeButtonInteractable(true);
    } else {
        _view->HideButton();
        _view->MakeButtonInteractable(false);
    }
}

void PadDeckButtonBehavior::ShowButton() {
    _parts.deckButton->gameObject().SetActive(true);
}

void PadDeckButtonBehavior::HideButton() {
    _parts.deckButton->gameObject().SetActive(false);
}

void PadDeckButtonBehavior::DisplayDeck(Deck::Deck deckToDisplay) {
    _parts.deckImage->SetSprite(deckToDisplay == Deck::Deck::DeckB ? _parts.deckB : _parts.deckA);
}

// Disabling swaps in the locked face, but enabling does not bring the deck's face back: the caller
// has to use DisplayDeck for that, as ShouldEnableButton does.
void PadDeckButtonBehavior::MakeButtonInteractable(bool interactable) {
    if (!interactable) _parts.deckImage->SetSprite(_parts.lockedDeck);
    _parts.deckButton->SetInteractable(interactable);
}

void PadDeckButtonBehavior::OnDeckButtonClicked() {
    // Haptics are optional: without a manager the tap still switches the deck.
    if (_haptics) _haptics->Haptic(Haptics::HapticType::LightImpact, false, false, nullptr, -1);
    _presenter->OnDeckButtonClicked();
}

void PadDeckButtonBehavior::Start() {
    StartRoutine(StartWhenSceneIsReady());
}

engine::Routine PadDeckButtonBehavior::StartWhenSceneIsReady() {
    while (!PadSceneServices::Ready()) co_await engine::WaitForNextFrame{};
    const PadSceneServices& scene = PadSceneServices::Get();
    _haptics = scene.hapticsManager;
    _presenter = std::make_unique<DeckButtonPresenter>(this, scene.sampleManager, scene.deckManager,
                                                       scene.lessonManager, scene.samplePackManager);
    // Attached after the presenter exists, since the click handler dereferences it.
    _click = _parts.deckButton->onClick.Scoped([this] { OnDeckButtonClicked(); });
    _presenter->Start();
}

void PadDeckButtonBehavior::OnDestroy() {
    // Null when the object goes before the scene's services were ready; nothing was attached then.
    if (!_presenter) return;
    _presenter->Destroy();
    _click.Reset();
}

void DeckButtonBehaviour::Start() {
    // Waits for the scene's services, as the pad screen's own deck button does.
    StartRoutine(StartWhenSceneIsReady());
}

engine::Routine DeckButtonBehaviour::StartWhenSceneIsReady() {
    while (!PadSceneServices::Ready()) co_await engine::WaitForNextFrame{};
    const PadSceneServices& scene = PadSceneServices::Get();
    _deckManager = scene.deckManager;
    _sampleManager = scene.sampleManager;
    _samplePackManager = scene.samplePackManager;
    SyncUiForDeck(_deckManager->GetCurrentDeck());
    _deckChanged = _deckManager->DeckChanged.Scoped([this](Deck::Deck deck) { SyncUiForDeck(deck); });
    SyncUiForDeckStatus(_deckManager->GetStatus());
    _statusChanged =
        _deckManager->StatusChanged.Scoped([this](Deck::Status status) { SyncUiForDeckStatus(status); });
    SyncUiForSamplePack(_sampleManager->GetCurrentSamplePackId());
    _packChanged = _sampleManager->CurrentSamplePackIdChangedEvent.Scoped(
        [this](const std::string& id) { SyncUiForSamplePack(id); });
    _click = _parts.deckButton->onClick.Scoped([this] { OnDeckButtonClicked(); });
    _started = true;
}

void DeckButtonBehaviour::OnDestroy() {
    // The flag is set after the last subscription, so an object destroyed while still waiting has
    // nothing to release.
    if (!_started) return;
    _started = false;
    _deckChanged.Reset();
    _statusChanged.Reset();
    _packChanged.Reset();
    _click.Reset();
}

void DeckButtonBehaviour::OnDeckButtonClicked() {
    _deckManager->SetCurrentDeck(OtherDeck(_deckManager->GetCurrentDeck()));
}

void DeckButtonBehaviour::SyncUiForDeck(Deck::Deck deck) {
    _parts.deckText->SetText(deck == Deck::Deck::DeckB ? "B" : "A");
}

// The image and the animator's flag change together; a status other than Highlighted turns both
// off.
void DeckButtonBehaviour::SyncUiForDeckStatus(Deck::Status status) {
    const bool highlighted = status == Deck::Status::Highlighted;
    _parts.highlightImage->SetEnabled(highlighted);
    _parts.animator->SetBool(HighlightedParameter, highlighted);
}

// A one-deck pack leaves this form visible but not clickable. More than 12 samples is the same
// limit as the presenter's 13.
void DeckButtonBehaviour::SyncUiForSamplePack(const std::string& samplePackId) {
    const bool twoDecks = !samplePackId.empty() && samplePackId != DeckButtonPresenter::InvalidSamplePackId &&
                          _samplePackManager->GetSamples(samplePackId).size() > 12;
    _parts.deckButton->SetInteractable(twoDecks);
}

}  // namespace StompwellScripts::Pad
