/*
 * Runs the screen shown once a pack is completed, split between a presenter that picks packs and
 * navigates, and a behaviour that draws and animates. Show stores the completed pack; Start then
 * waits for the shared services, prepares the list and creates the presenter, whose OnViewShown
 * fills the carousel and launches the reveal. Clicks and focus changes go from the behaviour to
 * the presenter, which leaves either through an unlock, an interstitial and the pad screen, or
 * back to the catalogue. When the screen reports itself hidden, the presenter asks for its
 * destruction. Each class ends its own liveness on teardown, so late callbacks can tell.
 */
#include "catalogue/suggestion/SamplePackSuggestion.h"

#include <algorithm>

#include "catalogue/CatalogueTab.h"
#include "catalogue/PackChoiceFlow.h"
#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/PlaceholderScreen.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using Audio::ApplicationSoundOther;
using Common::ScreenNavigationEnum;
using engine::anim::Tweens;
using engine::ui::RectTransform;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::UIKit::EntryType;
using Orvix::Kit::UIKit::HolderTemplate;
using Screen::Orientation;
using Visibility = Screen::ScreenBehaviour::Visibility;
using DismissReason = Event::UnlockSamplePackDismissReason;

// ---- presenter

SamplePackSuggestionPresenter::SamplePackSuggestionPresenter(SamplePackPtr completePack,
                                                             SamplePackSuggestionContract::View* view,
                                                             CatalogueServices& services,
                                                             ISamplePackManager* samplePackManager)
    : _completePack(std::move(completePack)),
      _view(view),
      _services(services),
      _samplePackManager(samplePackManager) {
    // The checks come before the first use of the view and the pack, so a missing dependency shows
    // up here and not halfway through a download or a screen change.
    Precondition::CheckNotNull(_completePack.get());
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_services.sampleManager);
    Precondition::CheckNotNull(_services.lessonManager);
    Precondition::CheckNotNull(_services.screenManager);
    Precondition::CheckNotNull(_services.categoryManager);
    Precondition::CheckNotNull(_services.interstitialManager);
    Precondition::CheckNotNull(_services.previewManager);
    Precondition::CheckNotNull(_services.eventManager);
    Precondition::CheckNotNull(_services.amplitudeSender);
    Precondition::CheckNotNull(_services.statistics);
    Precondition::CheckNotNull(_services.toastManager);
    Precondition::CheckNotNull(_services.unlockHelper);
    Precondition::CheckNotNull(_samplePackManager);
    // These view calls run inside the constructor, while the behaviour's own _presenter is still
    // unset, so their implementations must not rely on it.
    _view->LoadCover(_completePack->CoverIdFor(Content::Data::CoverSize::Large, Screen::ScreenDevice::Get()));
    _view->SetSampleName(_completePack->Title);
    _view->SetLessonCount(_completePack->LessonCount);
}

// The packs go to the view before the reveal starts: SetSuggestedPacks starts the carousel's
// delay, and LaunchAnimation schedules the steps right after, so both timelines begin together.
void SamplePackSuggestionPresenter::OnViewShown() {
    _services.eventManager->SendSamplePackSuggestionDisplayed(*_completePack);
    _services.amplitudeSender->SendSamplePackSuggestionDisplayed();
    _view->SetSuggestedPacks(ChooseSuggestions(*_completePack));
    _view->LaunchAnimation();
}

// Works in two stages: the popular category first, then the completed pack's own category. The
// result can be empty, which the view accepts by leaving the carousel undisplayed.
std::vector<SamplePackPtr> SamplePackSuggestionPresenter::ChooseSuggestions(
    const Content::Data::SamplePack& completePack) const {
    Sample::ISampleManager& samples = *_services.sampleManager;
    const Lessons::LessonManager& lessons = *_services.lessonManager;
    std::vector<SamplePackPtr> popular;
    // With popular packs A, B, C and D, B just completed and A completed earlier, this keeps C and
    // D. The completed pack need not be popular itself; its id is then simply not met.
    for (const std::string& id : CategoryPackIds(_services, PopularCategory))
        if (id != completePack.Id && !lessons.IsSamplePackComplete(id))
            popular.push_back(samples.GetSamplePack(id));
    if (!popular.empty()) return popular;

    for (const std::string& category : _services.categoryManager->GetCategories()) {
        const std::vector<std::string> ids = CategoryPackIds(_services, category);
        // Only the first category that holds the completed pack counts; the return below ends the
        // search there, even if a later category holds it too.
        if (std::find(ids.begin(), ids.end(), completePack.Id) == ids.end()) continue;
        std::vector<SamplePackPtr> all, incomplete;
        for (const std::string& id : ids) {
            // The completed pack is left out explicitly, so it stays out of the fallback list of
            // finished packs as well.
            if (id == completePack.Id) continue;
            SamplePackPtr pack = samples.GetSamplePack(id);
            all.push_back(pack);
            if (!lessons.IsSamplePackComplete(*pack)) incomplete.push_back(pack);
        }
        // If the category holds A, B and C with B just completed, an unfinished C gives only C;
        // with A and C both finished, both are offered again. A category holding nothing but B
        // gives an empty list, without the warning below.
        return incomplete.empty() ? all : incomplete;
    }
    // Reached only when no category lists the completed pack.
    engine::Log::Warning("[SamplePackSuggestion] no category holds " + completePack.Id +
                         "; nothing to suggest");
    return {};
}

// Reports one scroll event per focus change that the view passes on; the view has already dropped
// repeats of the same pack.
void SamplePackSuggestionPresenter::OnFocusChanged(const SamplePackPtr& samplePack) {
    if (samplePack) _services.eventManager->SendSuggestionScroll(*samplePack);
}

// Shared by a cover tap and the main button. The work continues in callbacks: unlock or download,
// then LoadSamplePack, then the interstitial, then StartSamplePack.
void SamplePackSuggestionPresenter::OnItemClicked(const SamplePackPtr& samplePack) {
    if (!samplePack) return;
    _services.previewManager->StopPreview();
    // One download at a time: a second choice is dropped, not queued. The preview has already been
    // stopped by then.
    if (_services.unlockHelper->IsDownloadingSamplePack()) {
        engine::Log::Info("[SamplePackSuggestion] " + samplePack->Id +
                          " chosen while a pack downloads; ignored");
        return;
    }
    // The callbacks below capture this and may run after the screen is gone, so each one asks the
    // observer before it touches a member.
    engine::LivenessObserver liveness = _liveness.Observe();
    _services.unlockHelper->HelpMeUnlockASamplePack(
        *samplePack, ScreenNavigationEnum::SuggestionPack,
        [this, liveness](bool success, const Content::Data::SamplePack& chosen) {
            if (!liveness.alive()) return;
            if (!success) {
                engine::Log::Error("[SamplePackSuggestion] the download of " + chosen.Id + " failed");
                // On failure the suggestion screen is left in place, with the loading screen
                // hidden and a toast shown, so another pack can be chosen.
                _services.screenManager->HideLoadingScreen(ScreenNavigationEnum::None,
                                                           Orientation::NoTransition);
                _services.toastManager->ShowToast(PackChoiceFlow::DownloadFailedToast());
                return;
            }
            LoadSamplePack(chosen);
            // The chosen pack arrives by reference and may not outlive this callback, so the
            // interstitial's callback gets a shared copy of its own.
            auto pack = std::make_shared<Content::Data::SamplePack>(chosen);
            // The boolean result is ignored: the lesson starts whatever the interstitial reports.
            // Liveness is asked again because time may have passed since the first check.
            _services.interstitialManager->ShowInterstitialIfAppropriate(
                Common::ButtonNavigationEnum::SamplePackSuggestionLoadSample, [this, liveness, pack](bool) {
                    if (liveness.alive()) StartSamplePack(*pack);
                });
        },
        Event::EventEnums::PadScreenArrivedFromDetail::Unspecified);
}

// Makes the chosen pack the current one but does not change screen; StartSamplePack does that
// after the interstitial. The preview is stopped again, since one may have begun while the pack
// was being unlocked.
void SamplePackSuggestionPresenter::LoadSamplePack(const Content::Data::SamplePack& samplePack) {
    _services.previewManager->StopPreview();
    _services.lessonManager->ClearCurrentLesson();
    _services.statistics->IncrementNbSamplePackLoaded();
    _services.sampleManager->SetCurrentSamplePackId(
        samplePack.Id, ScreenNavigationEnum::SuggestionPack, true,
        Event::EventEnums::PadScreenArrivedFromDetail::Unspecified);
    // The dismissal names both packs: the completed one this screen was about, and the one chosen
    // to replace it.
    _services.eventManager->SendSamplePackSuggestionDismiss(*_completePack, DismissReason::LoadPack,
                                                            &samplePack);
}

// Changes screen first and looks for a lesson second, so the pad opens even when the pack has none
// to start.
void SamplePackSuggestionPresenter::StartSamplePack(const Content::Data::SamplePack& samplePack) {
    _services.screenManager->HideSamplePackSuggestionScreen(ScreenNavigationEnum::LessonPad,
                                                            Orientation::HideDelayed);
    _services.screenManager->ShowPadScreen(
        ScreenNavigationEnum::SuggestionPack,
        static_cast<int>(Event::EventEnums::PadScreenArrivedFromDetail::Unspecified), Orientation::Bottom,
        false);
    // A pointer, so that a failed lookup can be told apart: it stays null if GetLessons throws,
    // and the test below handles null and an empty list alike.
    const LessonList* lessons = nullptr;
    try {
        lessons = &_samplePackManager->GetLessons(samplePack.Id);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[SamplePackSuggestion] no lessons for ") + samplePack.Id + ": " +
                           e.what());
    }
    if (!lessons || lessons->empty()) {
        // The pad screen opens in free play on a pack without lessons.
        engine::Log::Error("[SamplePackSuggestion] " + samplePack.Id + " has no lesson to start");
        return;
    }
    _services.lessonManager->StartLesson(lessons->front(), ScreenNavigationEnum::SuggestionPack,
                                         std::nullopt);
}

// Leaves without choosing a pack. The current pack and lesson are not touched here, unlike in
// LoadSamplePack.
void SamplePackSuggestionPresenter::HandleBackToCatalog() {
    _services.previewManager->StopPreview();
    _services.screenManager->HideSamplePackSuggestionScreen(ScreenNavigationEnum::CatalogueScreen,
                                                            Orientation::Right);
    _services.screenManager->ShowCatalogueScreen(ScreenNavigationEnum::SuggestionPack, Orientation::Left);
    _services.screenManager->ShowNavigationBottomBar();
    // The null pack goes with the BackToCatalog reason: nothing was chosen.
    _services.eventManager->SendSamplePackSuggestionDismiss(*_completePack, DismissReason::BackToCatalog,
                                                            nullptr);
    _services.amplitudeSender->SendClickBackToCatalog(ScreenNavigationEnum::SuggestionPack);
}

// Only Hidden leads to destruction, so the screen survives its whole hiding transition. The other
// states need nothing from the presenter.
void SamplePackSuggestionPresenter::OnVisibilityChange(const Screen::ScreenVisibilityData& data) {
    switch (data.visibility) {
        case Visibility::Showing:
        case Visibility::Shown:
        case Visibility::Hiding:
            return;
        case Visibility::Hidden:
            _services.screenManager->DestroySamplePackSuggestion();
            return;
    }
    // Each known state returns above, so only a value outside the four gets here. A new visibility
    // state needs its own case, or it will throw.
    throw engine::ArgumentOutOfRangeException("visibility is out of range", "visibilityData");
}

// ---- view

const std::vector<SamplePackSuggestionBehaviour::RevealStep>& SamplePackSuggestionBehaviour::Reveal() {
    // Frames are turned into seconds by LaunchAnimation: at 60 frames a second, 55 falls at about
    // 0.92 s and 175 at about 2.92 s. Each name must match a test in PlayAnimation, or the step
    // moves nothing. A null name makes a step that only sounds, such as frame 101, ten frames into
    // the flare's sweep.
    static const std::vector<RevealStep> steps = {
        {0, "_titleApparition", ApplicationSoundOther::Suggestion},
        {5, "_coverApparition", std::nullopt},
        {20, "_sampleNameApparition", ApplicationSoundOther::SuggestionFireworks},
        {24, "_lessonCountApparition", std::nullopt},
        {55, "_tickBackApparition", ApplicationSoundOther::SuggestionTickBackground},
        {76, "_tickApparition", ApplicationSoundOther::SuggestionTick},
        {91, "_coverFlare", std::nullopt},
        {101, nullptr, ApplicationSoundOther::SuggestionCoverFlare},
        {175, "_topGroupShrink", ApplicationSoundOther::SuggestionCoverShrink},
        {185, "_scrollGroupApparition", std::nullopt},
        {185, "_bottomGroupApparition", std::nullopt},
    };
    return steps;
}

void SamplePackSuggestionBehaviour::Awake() {
    _screenName = ScreenNavigationEnum::SuggestionPack;
    Screen::ScreenBehaviour::Awake();
    // The recycler is the one part that must exist, because Start uses it unchecked; the buttons
    // and groups are tested before use.
    Precondition::CheckNotNull(_parts.recycler);
    if (_parts.mainButton)
        _clicks[0] = _parts.mainButton->onClick.Scoped([this] { HandleMainButtonClick(); });
    if (_parts.backButton)
        _clicks[1] = _parts.backButton->onClick.Scoped([this] { HandleBackCatalogClick(); });
    // The groups start transparent and stay so until their reveal step fades them in. A group
    // added to the reveal belongs both here and in the matching list in OnDestroy.
    for (engine::ui::CanvasGroup* group :
         {_parts.title, _parts.coverGroup, _parts.sampleName, _parts.lessonCount, _parts.tickBack,
          _parts.tick, _parts.scrollGroup, _parts.bottomGroup})
        if (group) group->SetAlpha(0);
}

void SamplePackSuggestionBehaviour::Show(const std::string& completePackId, ScreenNavigationEnum origin,
                                         TransitionOrientation orientation) {
    Screen::ScreenBehaviour::Show(origin, orientation);
    // When the services are not ready or the id is unknown, _completePack keeps its earlier value,
    // null at first. The presenter rejects a null pack, so a successful lookup has to come before
    // Start creates it.
    if (!CatalogueServices::Ready()) return;
    try {
        _completePack = CatalogueServices::Get().sampleManager->GetSamplePack(completePackId);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[SamplePackSuggestion] unknown completed pack: ") + e.what());
    }
}

void SamplePackSuggestionBehaviour::Start() {
    // The lambda takes the screen as a parameter instead of capturing it: a coroutine keeps its
    // parameters in its own frame, while captures live in the lambda object, which is gone after
    // this statement.
    StartRoutine([](SamplePackSuggestionBehaviour* self) -> engine::Routine {
        while (!CatalogueServices::Ready()) co_await engine::WaitForNextFrame{};
        CatalogueServices& services = CatalogueServices::Get();
        // Brings the layout up to date before the list is configured, instead of waiting for the
        // next canvas pass.
        engine::ui::Canvas::ForceUpdateCanvases();
        self->_recyclerView = &self->_parts.recycler->LetMeTalkToYourManager();
        self->_recyclerView->Configure(EntryType::Of<SamplePackListItemPresenter>(),
                                       HolderTemplate::Built(BuildSamplePackItem));
        self->_references =
            std::make_shared<SamplePackItemReferences>(services.previewManager, services.sampleManager,
                                                       services.textureDisplayer, services.coverPlaceholder);
        // OnViewShown calls straight back into SetSuggestedPacks, which uses _recyclerView and
        // _references, so both are set before the presenter is created.
        self->_presenter = std::make_unique<SamplePackSuggestionPresenter>(
            self->_completePack, self, services, services.samplePackManager);
        self->_presenter->OnViewShown();
        // Subscribed after the entries are in, so focus changes raised while filling the list do
        // not reach the handler. The visibility handler below uses _presenter unchecked, so it too
        // must come after its creation.
        self->_focusSubscription = self->_recyclerView->ScopedFocusedEntryChange(
            [self](const Orvix::Kit::UIKit::RecyclerEntryPtr& entry) {
                self->HandleFocusEntryChange(entry);
            });
        self->_visibilitySubscription = self->ScopedVisibilityChanged(
            [self](const Screen::ScreenVisibilityData& data) { self->_presenter->OnVisibilityChange(data); });
    }(this));
}

// Teardown goes from the outside in: callbacks and routines are silenced first, then list and
// subscriptions are released, and the presenter goes last because handlers still refer to it until
// then.
void SamplePackSuggestionBehaviour::OnDestroy() {
    _liveness.End();
    for (engine::RoutineHandle& step : _animationSteps) step.Stop();
    _animationSteps.clear();
    // Stopping the Vibrations routine above skips its own final stop, so a continuous haptic would
    // otherwise outlast the screen. The flag keeps this from stopping one the screen did not
    // start.
    if (_hapticRunning && CatalogueServices::Ready())
        if (auto* haptics = CatalogueServices::Get().hapticsManager) haptics->StopContinuousHaptic();
    _focusedItem.reset();
    if (_recyclerView) {
        // The subscription goes before the entries are detached, so that detaching cannot call
        // back into HandleFocusEntryChange.
        _focusSubscription.Reset();
        _recyclerView->DetachAllEntries();
    }
    _items.clear();
    _visibilitySubscription.Reset();
    _clicks[0].Reset();
    _clicks[1].Reset();
    // Running tweens still point at these objects, so they are killed before the objects go away.
    for (engine::ui::CanvasGroup* group :
         {_parts.title, _parts.coverGroup, _parts.sampleName, _parts.lessonCount, _parts.tickBack,
          _parts.tick, _parts.scrollGroup, _parts.bottomGroup})
        if (group) Tweens::Kill(group);
    if (_parts.topGroup) Tweens::Kill(_parts.topGroup);
    if (_parts.coverFlare) Tweens::Kill(_parts.coverFlare);
    _presenter.reset();
}

void SamplePackSuggestionBehaviour::SetCanvasCamera(Screen::UiCamera* camera) {
    Screen::ScreenBehaviour::SetCanvasCamera(camera);
}

// An empty id or an absent texture displayer falls back to the placeholder sprite.
void SamplePackSuggestionBehaviour::LoadCover(const std::string& coverId) {
    if (!_parts.cover || !CatalogueServices::Ready()) return;
    CatalogueServices& services = CatalogueServices::Get();
    if (services.textureDisplayer && !coverId.empty())
        services.textureDisplayer->DisplayOrvixFileTexture(coverId, _parts.cover, services.coverPlaceholder,
                                                           nullptr);
    else
        _parts.cover->SetSprite(services.coverPlaceholder);
}

void SamplePackSuggestionBehaviour::SetSampleName(const std::string& samplePackName) {
    if (_parts.sampleNameLabel) _parts.sampleNameLabel->SetText(samplePackName);
}

// Both figures are the same because the pack is complete: 8 lessons give "8 / 8", the second 8 in
// colour. The tag only works because the builder turns rich text on for this label.
void SamplePackSuggestionBehaviour::SetLessonCount(int lessonCount) {
    if (_parts.lessonCountLabel)
        _parts.lessonCountLabel->SetText(std::to_string(lessonCount) + " / <color=#B7B6FF>" +
                                         std::to_string(lessonCount) + "</color>");
}

// Needs _recyclerView and _references, so it must not run before Start has set them.
void SamplePackSuggestionBehaviour::SetSuggestedPacks(const std::vector<SamplePackPtr>& suggestedPacks) {
    const auto entries = AddPackEntries(
        *_recyclerView, suggestedPacks, _references, SamplePackItemType::SamplePackSuggestion,
        Content::Data::CoverSize::Large, _liveness.Observe(),
        [this](const SamplePackPtr& pack) { OnItemClicked(pack); },
        [this](const SamplePackPtr& pack) { OnItemFocused(pack); });
    _items.clear();
    _order.clear();
    // Entries and packs are matched by position, and the double bound protects against lists of
    // different length. If an id appeared twice, the later entry would replace the earlier one in
    // the map.
    for (std::size_t i = 0; i < entries.size() && i < suggestedPacks.size(); ++i) {
        _items[suggestedPacks[i]->Id] = entries[i];
        _order.push_back(suggestedPacks[i]->Id);
    }
    _animationSteps.push_back(StartRoutine(DisplayCarouselLater()));
}

engine::Routine SamplePackSuggestionBehaviour::DisplayCarouselLater() {
    // The entries are already in the list; only their display waits, so that it begins close to
    // the moment the scroll group fades in, at about 3.08 s with 60 frames a second.
    co_await engine::WaitForSeconds{CarouselDelay};
    // A snapping carousel needs an entry to settle on: with nothing to suggest it stays empty.
    if (_items.empty()) {
        engine::Log::Warning("[SamplePackSuggestion] no pack to suggest");
        co_return;
    }
    _recyclerView->StartDisplay();
}

void SamplePackSuggestionBehaviour::LaunchAnimation() {
    // A target of zero or less means no fixed rate is set; 60 is assumed, which also keeps the
    // division below valid.
    int frameRate = engine::Engine::Current().targetFrameRate;
    if (frameRate <= 0) frameRate = 60;
    // Each step gets its own routine timed from now, so a late step does not push back the others.
    // The cast matters: in whole numbers 55 / 60 would be 0 and the early steps would all fire at
    // once.
    for (const RevealStep& step : Reveal())
        _animationSteps.push_back(StartRoutine(StepAt(static_cast<float>(step.frame) / frameRate, step)));
    _animationSteps.push_back(StartRoutine(Vibrations()));
}

// The step is taken by value, so the coroutine holds its own copy across the wait.
engine::Routine SamplePackSuggestionBehaviour::StepAt(float seconds, RevealStep step) {
    if (seconds > 0) co_await engine::WaitForSeconds{seconds};
    if (step.animation) PlayAnimation(step.animation);
    if (step.sound && CatalogueServices::Ready())
        CatalogueServices::Get().sampleManager->PlaySample(*step.sound);
    // The fireworks are tied to their sound's step and have no animation name. They play even if
    // the services are not ready, and a step without sound never compares equal.
    if (step.sound == ApplicationSoundOther::SuggestionFireworks)
        for (engine::fx::ParticleSystem* fireworks : _parts.fireworks)
            if (fireworks) fireworks->Play();
}

// Each name is recorded before it is matched, so played() also lists a name whose part is absent.
// Parts are tested for null, and an unmatched name moves nothing.
void SamplePackSuggestionBehaviour::PlayAnimation(const std::string& name) {
    _played.push_back(name);
    auto fadeIn = [](engine::ui::CanvasGroup* group, float seconds = 0.3f) {
        if (group) Tweens::Fade(*group, 1, seconds);
    };
    // Starts at 0.4 of full size and grows to 1 in 0.35 s; OutBack goes slightly past 1 before
    // settling. The fade is shorter, 0.2 s, so the piece is opaque before it stops moving.
    auto pop = [&](engine::ui::CanvasGroup* group) {
        if (!group) return;
        fadeIn(group, 0.2f);
        RectTransform& rect = RectTransform::Of(group->gameObject());
        rect.SetLocalScale({0.4f, 0.4f, 1});
        Tweens::Scale(rect, {1, 1, 1}, 0.35f)->SetEase(engine::anim::Ease::OutBack);
    };
    if (name == "_titleApparition") pop(_parts.title);
    if (name == "_coverApparition") pop(_parts.coverGroup);
    if (name == "_sampleNameApparition") fadeIn(_parts.sampleName);
    if (name == "_lessonCountApparition") fadeIn(_parts.lessonCount);
    if (name == "_tickBackApparition") pop(_parts.tickBack);
    if (name == "_tickApparition") pop(_parts.tick);
    if (name == "_coverFlare" && _parts.coverFlare) {
        // The position is set again at each play, so the sweep always covers the full way from
        // -700 to 700.
        _parts.coverFlare->SetAnchoredPosition({-700, 0});
        Tweens::AnchorPosX(*_parts.coverFlare, 700, 0.6f);
    }
    if (name == "_topGroupShrink" && _parts.topGroup) {
        // Scale and position run for the same time on the same curve, so the celebration shrinks
        // and rises as one movement, from y 120 to 540 inside its holder.
        Tweens::Scale(*_parts.topGroup, {0.62f, 0.62f, 1}, 0.4f)->SetEase(engine::anim::Ease::InOutCubic);
        Tweens::AnchorPos(*_parts.topGroup, {0, 540}, 0.4f)->SetEase(engine::anim::Ease::InOutCubic);
    }
    if (name == "_scrollGroupApparition") fadeIn(_parts.scrollGroup, 0.4f);
    if (name == "_bottomGroupApparition") fadeIn(_parts.bottomGroup, 0.4f);
}

// Two light taps 0.2 s apart, then a continuous haptic that fades over ten settings of 0.2 s:
// about 2.4 s in all, which at 60 frames a second ends before the shrink at frame 175.
engine::Routine SamplePackSuggestionBehaviour::Vibrations() {
    Haptics::HapticsManager* haptics =
        CatalogueServices::Ready() ? CatalogueServices::Get().hapticsManager : nullptr;
    if (!haptics) co_return;
    haptics->Haptic(Haptics::HapticType::LightImpact);
    co_await engine::WaitForSeconds{0.2f};
    haptics->Haptic(Haptics::HapticType::LightImpact);
    co_await engine::WaitForSeconds{0.2f};
    haptics->ContinuousHaptic(1, 1, 10, Haptics::HapticType::Failure, this);
    // Set only while the continuous haptic runs, so OnDestroy knows whether it has to stop one.
    _hapticRunning = true;
    // Whole tenths, so the countdown ends after ten settings whatever the float rounding.
    for (int tenths = 10; tenths > 0; --tenths) {
        haptics->UpdateContinuousHaptic(tenths / 10.0f, tenths / 10.0f);
        co_await engine::WaitForSeconds{0.2f};
    }
    haptics->StopContinuousHaptic();
    _hapticRunning = false;
}

// Returns null for an unknown id. The map keeps ownership, so the pointer must not be kept beyond
// _items.
SamplePackListItemPresenter* SamplePackSuggestionBehaviour::ItemFor(const std::string& id) const {
    auto found = _items.find(id);
    return found == _items.end() ? nullptr : found->second.get();
}

// Follows the list's own focus as the carousel moves. An entry that is null or of another type
// fails the cast and leaves the present focus alone.
void SamplePackSuggestionBehaviour::HandleFocusEntryChange(const Orvix::Kit::UIKit::RecyclerEntryPtr& entry) {
    auto item = std::dynamic_pointer_cast<SamplePackListItemPresenter>(entry);
    if (!item) return;
    const std::string& id = item->samplePackId();
    // Stops repeated reports for the same pack, which would otherwise send extra scroll events.
    if (_focusedItem == id) return;
    if (_focusedItem)
        if (SamplePackListItemPresenter* previous = ItemFor(*_focusedItem)) previous->SetFocus(false);
    item->SetFocus(true);
    _focusedItem = id;
    // The builder creates the button disabled; the first focused entry enables it, so there is a
    // pack for it to start.
    if (_parts.mainButton) _parts.mainButton->SetInteractable(true);
    if (_presenter) _presenter->OnFocusChanged(item->GetData());
}

void SamplePackSuggestionBehaviour::OnItemFocused(const SamplePackPtr& pack) {
    HandleNewFocus(pack);
    if (_presenter) _presenter->OnItemFocused(pack);
}

// Serves a focus request coming from an item, where HandleFocusEntryChange serves one coming from
// the list. A null or unknown pack leaves nothing focused.
void SamplePackSuggestionBehaviour::HandleNewFocus(const SamplePackPtr& pack) {
    if (_focusedItem)
        if (SamplePackListItemPresenter* previous = ItemFor(*_focusedItem)) previous->SetFocus(false);
    _focusedItem.reset();
    if (!pack) return;
    auto found = _items.find(pack->Id);
    if (found == _items.end()) return;
    // Stored before centring, so if the list then reports this entry as focused,
    // HandleFocusEntryChange finds the same id and returns.
    _focusedItem = pack->Id;
    found->second->SetFocus(true);
    _recyclerView->CenterOnEntry(found->second, false);
}

void SamplePackSuggestionBehaviour::OnItemClicked(const SamplePackPtr& pack) {
    if (_presenter) _presenter->OnItemClicked(pack);
}

// Acts on the focused pack and then follows the same path as a tap on its cover.
void SamplePackSuggestionBehaviour::HandleMainButtonClick() {
    if (!_presenter || !_focusedItem) return;
    if (SamplePackListItemPresenter* item = ItemFor(*_focusedItem))
        _presenter->OnItemClicked(item->GetData());
}

void SamplePackSuggestionBehaviour::HandleBackCatalogClick() {
    if (_presenter) _presenter->HandleBackToCatalog();
}

// ---- template

engine::GameObject* BuildSamplePackSuggestionScreen(engine::GameObject* parent, bool tablet) {
    using namespace Palette;
    using engine::ui::Vector2;
    using namespace engine::ui::kit;
    // The tablet flag only picks the name given to the skeleton; sizes follow SamplePackItemScale.
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(
        tablet ? "SamplePackSuggestionScreenTablet" : "SamplePackSuggestionScreen", parent, 80);
    Picture(*s.content, "", Background, true);
    SamplePackSuggestionBehaviour::Parts p;
    auto group = [](engine::GameObject& object) {
        auto* g = object.AddComponent<engine::ui::CanvasGroup>();
        return g;
    };

    // On the 4:3 canvas, twice the phone's width, everything grows by half so that it reads as
    // large as on a phone; the celebration grows through a holder, so its tweens stay as they are.
    const float k = SamplePackItemScale();
    // Adding a half before the cut rounds to the nearest whole size: at a scale of 1.5, 48 gives
    // 72 and 46 gives 69.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    engine::GameObject* topHolder = Place("TopHolder", s.content, {0.5f, 0.5f}, {1100, 1500});
    RectTransform::Of(*topHolder).SetPivot({0.5f, 0.5f});
    RectTransform::Of(*topHolder).SetAnchoredPosition({0, 0});
    RectTransform::Of(*topHolder).SetLocalScale({k, k, 1});

    // The celebration, shrunk to the top once the carousel comes.
    engine::GameObject* top = Place("Top", topHolder, {0.5f, 0.5f}, {1100, 1500}, {0, 120});
    RectTransform::Of(*top).SetPivot({0.5f, 0.5f});
    p.topGroup = &RectTransform::Of(*top);
    engine::GameObject* title = Place("Title", top, {0.5f, 1}, {1100, 160}, {0, 0});
    p.title = group(*title);
    Label(*title, 76, Color::white(), engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("suggestion_pack_completed_title"));
    engine::GameObject* cover = Place("Cover", top, {0.5f, 0.5f}, {760, 760}, {0, 80});
    RectTransform::Of(*cover).SetPivot({0.5f, 0.5f});
    p.coverGroup = group(*cover);
    p.cover = Picture(*cover, "", Color::white());
    engine::GameObject* shine = Stretch("Shine", cover);
    shine->AddComponent<engine::ui::RectMask2D>();
    // The cover is 760 wide, so its edges are at -380 and 380. The flare, 120 wide, rests at -700
    // and ends at 700, outside the mask at both ends and visible only while it crosses.
    engine::GameObject* flare = Place("Flare", shine, {0.5f, 0.5f}, {120, 900}, {-700, 0});
    RectTransform::Of(*flare).SetPivot({0.5f, 0.5f});
    Picture(*flare, "", Alpha(Color::white(), 0.3f));
    p.coverFlare = &RectTransform::Of(*flare);
    // The cover's top right corner is at (380, 460) in this group, so the badge's centre at (330,
    // 420) makes it overlap that corner.
    engine::GameObject* tickBack = Place("TickBack", top, {0.5f, 0.5f}, {180, 180}, {330, 420});
    RectTransform::Of(*tickBack).SetPivot({0.5f, 0.5f});
    p.tickBack = group(*tickBack);
    Picture(*tickBack, "circle", Accent);
    // As a child of the disc, the tick takes on its alpha and scale, so the disc has to come in
    // first, as the reveal does at frames 55 and 76.
    engine::GameObject* tick = Stretch("Tick", tickBack, 40);
    p.tick = group(*tick);
    Picture(*tick, "icon_check", Color::white());
    engine::GameObject* name = Place("Name", top, {0.5f, 0}, {1100, 130}, {0, 220});
    p.sampleName = group(*name);
    p.sampleNameLabel = Label(*name, 72, Color::white(), engine::ui::TextAnchor::MiddleCenter, true);
    engine::GameObject* count = Place("LessonCount", top, {0.5f, 0}, {1100, 110}, {0, 110});
    p.lessonCount = group(*count);
    p.lessonCountLabel = Label(*count, 56, Color::white(), engine::ui::TextAnchor::MiddleCenter, true);
    p.lessonCountLabel->SetSupportRichText(true);
    // Three bursts around the cover, the left one in a warm colour and the other two in violet.
    // The particle systems are played by StepAt through p.fireworks.
    for (const Vector2 spot : {Vector2{-380, 300}, Vector2{380, 200}, Vector2{0, 520}}) {
        engine::GameObject* burst = Place("Fireworks", top, {0.5f, 0.5f}, {10, 10}, spot);
        engine::fx::ParticleSettings settings;
        settings.burst = 36;
        settings.duration = 0.1f;
        settings.lifetimeMin = 0.6f;
        settings.lifetimeMax = 1.2f;
        settings.speedMin = 300;
        settings.speedMax = 700;
        settings.gravity = 400;
        settings.startColor = spot.x < 0 ? Color{1, 0.8f, 0.3f, 1} : Color{0.6f, 0.55f, 1, 1};
        settings.endColor = {1, 0.5f, 0.9f, 0};
        settings.startSize = 30;
        settings.endSize = 4;
        settings.sprite = engine::render::AppSprite("circle");
        // The heights differ, giving seeds 300, 200 and 520, so the bursts do not share one. A
        // spot below the centre would be a negative number, which this cast cannot take.
        settings.seed = static_cast<std::uint32_t>(spot.y);
        p.fireworks.push_back(burst->AddComponent<engine::fx::ParticleSystem>(settings));
    }

    // The carousel and the buttons.
    engine::GameObject* scroll = engine::ui::CreateUIObject("Carousel", s.content);
    RectTransform& scrollRect = RectTransform::Of(*scroll);
    // Anchored to both bottom corners with a width delta of 0, so the carousel is as wide as the
    // screen's content whatever its size.
    scrollRect.SetAnchors({0, 0}, {1, 0});
    scrollRect.SetPivot({0.5f, 0});
    scrollRect.SetSizeDelta({0, 660 * k});
    // The carousel starts at 420 and the bottom group is 400 high, both scaled alike, which leaves
    // a gap of 20 between them.
    scrollRect.SetAnchoredPosition({0, 420 * k});
    p.scrollGroup = group(*scroll);
    engine::GameObject* heading = Place("Heading", scroll, {0.5f, 1}, {1100 * k, 90 * k}, {0, 80 * k});
    Label(*heading, pt(48), Lavender, engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("suggestion_next_packs_title"));
    Orvix::Kit::UIKit::RecyclerViewBehaviour::Settings settings;
    settings._direction = Orvix::Kit::UIKit::Axis::Horizontal;
    settings._margin = pt(40);
    settings._sideMargins = true;
    settings._magnetism = true;
    settings._magnetismConfig.AutomaticCenteredExtremities = true;
    p.recycler = BuildScrollList(*scroll, settings, false);

    engine::GameObject* bottom = engine::ui::CreateUIObject("Bottom", s.content);
    RectTransform& bottomRect = RectTransform::Of(*bottom);
    bottomRect.SetAnchors({0, 0}, {1, 0});
    bottomRect.SetPivot({0.5f, 0});
    bottomRect.SetSizeDelta({0, 400 * k});
    p.bottomGroup = group(*bottom);
    // As wide as the celebration, for "Commencer la première leçon".
    engine::GameObject* main = Place("MainButton", bottom, {0.5f, 1}, {1100 * k, 170 * k}, {0, -20 * k});
    p.mainButton = Clickable(*main, Picture(*main, "rounded_rect", Accent, true));
    // Disabled until HandleFocusEntryChange sees a first focused pack; with nothing to suggest it
    // stays so, and the back button remains the way out.
    p.mainButton->SetInteractable(false);
    engine::GameObject* mainLabel = Stretch("Label", main);
    Label(*mainLabel, pt(56), Color::white(), engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("suggestion_start_lesson_button"));
    engine::GameObject* back = Place("BackToCatalog", bottom, {0.5f, 0}, {760 * k, 120 * k}, {0, 40 * k});
    // The picture is fully transparent, so only the label shows while the button keeps the whole
    // rectangle as its graphic.
    p.backButton = Clickable(*back, Picture(*back, "", Alpha(Background, 0), true));
    engine::GameObject* backLabel = Stretch("Label", back);
    Label(*backLabel, pt(46), Lavender, engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("lesson_score_back_to_catalog"));
    // The behaviour takes its parts in its constructor, so each part must be in place by now; p is
    // moved from and must not be read afterwards.
    return &s.Finish<SamplePackSuggestionBehaviour>(std::move(p))->gameObject();
}

// Nothing is built here: the registered functions build a screen under the given parent each time
// they are called.
void RegisterSuggestionTemplates() {
    using Names = Screen::ScreenTemplateNames;
    engine::Templates::Register(Names::SuggestionPhone, [](engine::GameObject* parent) {
        return BuildSamplePackSuggestionScreen(parent, false);
    });
    engine::Templates::Register(Names::SuggestionTablet, [](engine::GameObject* parent) {
        return BuildSamplePackSuggestionScreen(parent, true);
    });
}

}  // namespace StompwellScripts::Catalogue
