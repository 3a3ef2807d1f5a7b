/*
 * Shows and hides the application's screens, building most of them from named templates the first
 * time they are asked for. The loading screen, pad screen and bottom bar are existing objects
 * wired in as references, so Awake must have run before they are used. A show call goes through
 * Ensure, which returns the screen held in a slot or builds one, then hands over the request's
 * data and calls Show. A hide call reaches only a screen that already exists. Visibility changes
 * of the subscribed screens are passed on through the manager's own OnScreenVisibilityChanged, so
 * listeners need not know when a screen is built.
 */
#include "shell/screens/ScreenManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Screen {

using Orvix::Kit::BaseKit::ScreenRatio;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
// A template name counts as set when a builder is registered under it.
const void* TemplateOrNull(const std::string& name) {
    // The returned address only serves as a null or non-null mark for CheckNotNull; the string is
    // not read through it. An empty name fails before the registry is asked.
    return !name.empty() && engine::Templates::Has(name) ? &name : nullptr;
}
}  // namespace

// Checks the wiring first and subscribes last, because Subscribe dereferences the two screen
// references. The builders behind the checked template names must be registered before this runs.
// Templates not listed here, such as those for suggestions, performances, trophies and incentives,
// are first looked up when their screen is requested.
void ScreenManagerBehavior::Awake() {
    Precondition::CheckNotNull(static_cast<const void*>(_refs.screenCamera));
    Precondition::CheckNotNull(TemplateOrNull(_refs.lessonListTemplate));
    Precondition::CheckNotNull(TemplateOrNull(_refs.catalogueTemplate));
    Precondition::CheckNotNull(static_cast<const void*>(_refs.loadingScreen));
    Precondition::CheckNotNull(TemplateOrNull(_refs.sampleListPhoneTemplate));
    Precondition::CheckNotNull(TemplateOrNull(_refs.sampleListTabletTemplate));
    Precondition::CheckNotNull(static_cast<const void*>(_refs.padScreen));
    Precondition::CheckNotNull(static_cast<const void*>(_refs.bottomBar));
    Precondition::CheckNotNull(TemplateOrNull(_refs.handPlacingTemplate));
    Precondition::CheckNotNull(TemplateOrNull(_refs.progressTemplate));
    Precondition::CheckNotNull(TemplateOrNull(_refs.settingsTemplate));
    // Read once and kept: a device manager set on ScreenDevice after this point does not change
    // which templates are chosen here.
    _deviceManager = ScreenDevice::Get();
    // These two screens exist from the start and do not pass through Ensure, so their visibility
    // events have to be connected here.
    Subscribe(*_refs.loadingScreen);
    Subscribe(*_refs.padScreen);
}

// Only the 4:3 ratio counts as a tablet. Without a device manager the answer is false, which leads
// Ensure to the phone template.
bool ScreenManagerBehavior::IsTablet() const {
    return _deviceManager != nullptr && _deviceManager->GetScreenRatio() == ScreenRatio::ratio_4_3;
}

// Forwards a screen's visibility events to the manager's listeners. The subscription lasts as long
// as its entry in _relays, so dropping the returned value instead of storing it would end the
// forwarding at once. Calling this twice for one screen would deliver each of its events twice.
void ScreenManagerBehavior::Subscribe(ScreenBehaviour& screen) {
    // The handler holds a weak reference, so an event arriving after the manager is gone is
    // dropped instead of reaching a dead object.
    engine::WeakRef<ScreenManagerBehavior> self(this);
    _relays.push_back(screen.ScopedVisibilityChanged([self](const ScreenVisibilityData& data) {
        if (ScreenManagerBehavior* manager = self.Get()) manager->OnScreenVisibilityChanged.Raise(data);
    }));
}

// Returns the slot's screen, building it if there is none; the result is never null, so callers
// use it without a check. The `how` settings matter only when a screen is built: on later calls
// the existing screen comes back with the parent, relay and camera it was given the first time.
ScreenBehaviour* ScreenManagerBehavior::Ensure(Slot slot, const std::string& phoneTemplate,
                                               const std::string& tabletTemplate, Creation how) {
    auto& ref = _slots[static_cast<int>(slot)];
    // Slots hold weak references, so a screen destroyed elsewhere reads as absent and is built
    // anew on the next request.
    if (ScreenBehaviour* existing = ref.Get()) return existing;
    // The tablet template needs both a name and a 4:3 device. A screen with one layout passes an
    // empty tablet name and gets the phone template everywhere. The choice is not repeated while
    // the screen lives.
    const std::string& name = !tabletTemplate.empty() && IsTablet() ? tabletTemplate : phoneTemplate;
    // A ManagerParent screen becomes a sibling of the manager's object, not its child; any other
    // setting passes no parent.
    engine::GameObject* parent = how.parent == Parent::ManagerParent ? gameObject().parent() : nullptr;
    // A screen belongs to the manager's scene even when it is first asked for while another
    // scene is active (the launch scene, during the hand-over), which would take it down.
    engine::SceneManager::TargetSceneScope inManagerScene(engine::Engine::Current().scenes(),
                                                          gameObject().scene());
    engine::GameObject* object = engine::Templates::Instantiate(name, parent);
    ScreenBehaviour* screen =
        object != nullptr ? object->GetComponentInChildren<ScreenBehaviour>(true) : nullptr;
    // Covers both a template that gave no object and an object without a screen component. The
    // slot is still unset here, so a later request tries again.
    if (screen == nullptr) throw engine::Exception("The template " + name + " holds no screen");
    // Subscribing before the screen is returned means the caller's first Show is already heard by
    // the manager's listeners.
    if (how.relay) Subscribe(*screen);
    if (how.camera) screen->SetCanvasCamera(_refs.screenCamera);
    ref = screen;
    return screen;
}

// Hiding a screen that was never built does nothing; building one only to hide it would be wasted
// work.
void ScreenManagerBehavior::HideSlot(Slot slot, ScreenNavigationEnum destination, Orientation orientation) {
    if (ScreenBehaviour* screen = GetCreated(slot)) screen->Hide(destination, orientation);
}

// Notes a request's data on a placeholder screen, whose plain Show has no parameter for it. For
// any other screen type, the cast gives null and the call has no effect.
void ScreenManagerBehavior::RecordOn(ScreenBehaviour* screen, const std::string& what) {
    if (auto* placeholder = dynamic_cast<PlaceholderScreen*>(screen)) placeholder->Record(what);
}

void ScreenManagerBehavior::ShowPadScreen(ScreenNavigationEnum origin,
                                          PadScreenArrivedFromDetail originDetail, Orientation orientation,
                                          bool isRetry) {
    // The pad screen takes more than the base Show accepts, so the call goes to its own overload.
    // Awake has already checked the reference.
    _refs.padScreen->Show(origin, originDetail, orientation, isRetry);
}

void ScreenManagerBehavior::HidePadScreen(ScreenNavigationEnum destination, Orientation orientation) {
    _refs.padScreen->Hide(destination, orientation);
}

void ScreenManagerBehavior::ShowDefaultViewPadScreen(ScreenNavigationEnum origin,
                                                     PadScreenArrivedFromDetail originDetail,
                                                     Orientation orientation) {
    // The same call as ShowPadScreen with isRetry fixed to false.
    _refs.padScreen->Show(origin, originDetail, orientation, false);
}

void ScreenManagerBehavior::ShowLessonsScreen(ScreenNavigationEnum origin,
                                              PadScreenArrivedFromDetail originDetail,
                                              Orientation orientation) {
    ScreenBehaviour* screen = Ensure(Slot::LessonList, _refs.lessonListTemplate);
    // A real lesson list receives the origin detail through its own Show. A screen without that
    // overload gets the detail as a record and then the base Show, so exactly one Show runs per
    // request.
    if (auto* list = dynamic_cast<LessonListScreenBase*>(screen)) {
        list->Show(origin, originDetail, orientation);
        return;
    }
    RecordOn(screen, "originDetail:" + std::to_string(originDetail));
    screen->Show(origin, orientation);
}

void ScreenManagerBehavior::HideLessonsScreen(ScreenNavigationEnum destination, Orientation orientation) {
    HideSlot(Slot::LessonList, destination, orientation);
}

void ScreenManagerBehavior::ShowCatalogueScreen(ScreenNavigationEnum origin, Orientation orientation) {
    // Chaining on the result is possible because Ensure throws rather than returning null.
    Ensure(Slot::Catalogue, _refs.catalogueTemplate)->Show(origin, orientation);
}

void ScreenManagerBehavior::HideCatalogueScreen(ScreenNavigationEnum destination, Orientation orientation) {
    HideSlot(Slot::Catalogue, destination, orientation);
}

void ScreenManagerBehavior::ShowNavigationBottomBar() {
    _refs.bottomBar->SetVisible(true);
}

void ScreenManagerBehavior::HideNavigationBottomBar() {
    _refs.bottomBar->SetVisible(false);
}

void ScreenManagerBehavior::ShowLoadingScreen(ScreenNavigationEnum origin, Orientation orientation) {
    _refs.loadingScreen->Show(origin, orientation);
}

void ScreenManagerBehavior::HideLoadingScreen(ScreenNavigationEnum destination, Orientation orientation) {
    _refs.loadingScreen->Hide(destination, orientation);
}

void ScreenManagerBehavior::ShowSamplePackListScreen(const std::vector<std::string>& samplePacksIdsList,
                                                     const std::string& title, ScreenNavigationEnum origin,
                                                     Orientation orientation) {
    ScreenBehaviour* screen =
        Ensure(Slot::SampleList, _refs.sampleListPhoneTemplate, _refs.sampleListTabletTemplate);
    std::string ids;
    // Joins the ids with commas for the record: "a" and "b" give "a,b", and an empty list gives an
    // empty text. The comma depends on the text so far, not on the position, so an empty first id
    // followed by "b" gives just "b".
    for (const auto& id : samplePacksIdsList) ids += (ids.empty() ? "" : ",") + id;
    RecordOn(screen, "title:" + title);
    RecordOn(screen, "ids:" + ids);
    // The real list receives the ids as a vector; the joined text is only for the placeholder's
    // record.
    if (auto* list = dynamic_cast<SamplePackListScreenBase*>(screen)) {
        list->Show(samplePacksIdsList, title, origin, orientation);
        return;
    }
    screen->Show(origin, orientation);
}

void ScreenManagerBehavior::HideSamplePackListScreen(ScreenNavigationEnum destination,
                                                     Orientation orientation) {
    HideSlot(Slot::SampleList, destination, orientation);
}

void ScreenManagerBehavior::ShowSamplePackSuggestionScreenWithCelebration(const std::string& completePack,
                                                                          ScreenNavigationEnum origin,
                                                                          Orientation orientation) {
    // Names its creation settings explicitly: the screen is placed beside the manager, relayed and
    // given the screen camera.
    ScreenBehaviour* screen = Ensure(Slot::Suggestion, _refs.suggestionPhoneTemplate,
                                     _refs.suggestionTabletTemplate, {Parent::ManagerParent, true, true});
    if (auto* suggestion = dynamic_cast<SamplePackSuggestionScreenBase*>(screen)) {
        suggestion->Show(completePack, origin, orientation);
        return;
    }
    screen->Show(origin, orientation);
    // Recorded after Show, whereas the other show methods record first; code reading a
    // placeholder's records in order will notice the difference.
    RecordOn(screen, "completePack:" + completePack);
}

void ScreenManagerBehavior::ShowSamplePackSuggestionScreenWithoutCelebration(ScreenNavigationEnum origin,
                                                                             Orientation orientation) {
    // Only an existing suggestion screen is shown again. This call carries no completed pack, so
    // it does not build a screen that would have none to present; it logs a warning and leaves
    // everything as it was.
    ScreenBehaviour* screen = GetCreated(Slot::Suggestion);
    if (screen == nullptr) {
        engine::Log::Warning("ScreenManager: no pack suggestion screen to show without celebration");
        return;
    }
    screen->Show(origin, orientation);
}

// Destruction waits until the next frame. Until then the slot still holds the screen, so a hide
// call made in the meantime reaches it.
void ScreenManagerBehavior::DestroySamplePackSuggestion() {
    ScreenBehaviour* screen = GetCreated(Slot::Suggestion);
    if (screen == nullptr) return;
    StartRoutine(DestroyNextFrame(engine::WeakRef<engine::GameObject>(&screen->gameObject())));
}

// The weak reference is taken by value so that it lives in the coroutine across the wait. If the
// object has been destroyed by then, nothing is left to do.
engine::Routine ScreenManagerBehavior::DestroyNextFrame(engine::WeakRef<engine::GameObject> object) {
    co_await engine::WaitForNextFrame();
    if (engine::GameObject* target = object.Get()) {
        // Only the slot still pointing at this object is cleared: a fresh screen made meanwhile stays.
        ScreenBehaviour* current = GetCreated(Slot::Suggestion);
        if (current != nullptr && &current->gameObject() == target)
            _slots[static_cast<int>(Slot::Suggestion)].Reset();
        // The slot is cleared before this, so the next celebration request builds a new screen
        // instead of finding one that is being destroyed.
        engine::GameObject::Destroy(target);
    }
}

void ScreenManagerBehavior::HideSamplePackSuggestionScreen(ScreenNavigationEnum destination,
                                                           Orientation orientation) {
    HideSlot(Slot::Suggestion, destination, orientation);
}

void ScreenManagerBehavior::ShowPendingPerformanceScreen(ScreenNavigationEnum origin,
                                                         Orientation orientation) {
    Ensure(Slot::PendingPerformance, _refs.pendingPerformanceTemplate)->Show(origin, orientation);
}

// Shared path of the screens that work on one saved performance. `what` is the text for a
// placeholder, while `performanceId` is bound to a real performance screen; a null id skips the
// binding. The pointer is used only during this call, so callers may pass the address of their own
// argument.
void ScreenManagerBehavior::ShowRecorded(Slot slot, const std::string& phoneTemplate, const std::string& what,
                                         ScreenNavigationEnum origin, Orientation orientation,
                                         const std::string* performanceId) {
    ScreenBehaviour* screen = Ensure(slot, phoneTemplate);
    RecordOn(screen, what);
    // Binding comes before Show, so the screen already knows its performance when the transition
    // starts.
    if (auto* bound = dynamic_cast<PerformanceScreenBase*>(screen); bound && performanceId)
        bound->BindPerformanceId(*performanceId);
    screen->Show(origin, orientation);
}

void ScreenManagerBehavior::HidePendingPerformanceScreen(ScreenNavigationEnum destination,
                                                         Orientation orientation) {
    HideSlot(Slot::PendingPerformance, destination, orientation);
}

void ScreenManagerBehavior::ShowSavedPerformanceScreen(const std::string& performanceId,
                                                       ScreenNavigationEnum origin, Orientation orientation) {
    // For the id "p7" a placeholder records "SetPerformanceId:p7"; the edit, rename and delete
    // screens use the prefix "Bind:" instead.
    ShowRecorded(Slot::SavedPerformance, _refs.savedPerformanceTemplate, "SetPerformanceId:" + performanceId,
                 origin, orientation, &performanceId);
}

void ScreenManagerBehavior::HideSavedPerformanceScreen(ScreenNavigationEnum destination,
                                                       Orientation orientation) {
    HideSlot(Slot::SavedPerformance, destination, orientation);
}

void ScreenManagerBehavior::ShowEditPerformanceScreen(const std::string& performanceToEdit,
                                                      ScreenNavigationEnum origin, Orientation orientation) {
    ShowRecorded(Slot::EditPerformance, _refs.editPerformanceTemplate, "Bind:" + performanceToEdit, origin,
                 orientation, &performanceToEdit);
}

void ScreenManagerBehavior::HideEditPerformanceScreen(ScreenNavigationEnum destination,
                                                      Orientation orientation) {
    HideSlot(Slot::EditPerformance, destination, orientation);
}

void ScreenManagerBehavior::ShowRenamePerformanceScreen(const std::string& performanceId,
                                                        ScreenNavigationEnum origin,
                                                        Orientation orientation) {
    ShowRecorded(Slot::RenamePerformance, _refs.renamePerformanceTemplate, "Bind:" + performanceId, origin,
                 orientation, &performanceId);
}

void ScreenManagerBehavior::HideRenamePerformanceScreen(ScreenNavigationEnum destination,
                                                        Orientation orientation) {
    HideSlot(Slot::RenamePerformance, destination, orientation);
}

void ScreenManagerBehavior::ShowDeletePerformanceScreen(const std::string& performanceToEdit,
                                                        ScreenNavigationEnum origin,
                                                        Orientation orientation) {
    ShowRecorded(Slot::DeletePerformance, _refs.deletePerformanceTemplate, "Bind:" + performanceToEdit,
                 origin, orientation, &performanceToEdit);
}

void ScreenManagerBehavior::HideDeletePerformanceScreen(ScreenNavigationEnum destination,
                                                        Orientation orientation) {
    HideSlot(Slot::DeletePerformance, destination, orientation);
}

void ScreenManagerBehavior::ShowFPSCounter(ScreenNavigationEnum origin, Orientation orientation) {
    // Both flags are off: the counter's visibility changes are not forwarded to the manager's
    // listeners, and it is not given the screen camera.
    Ensure(Slot::FpsCounter, _refs.fpsCounterTemplate, {}, {Parent::ManagerParent, false, false})
        ->Show(origin, orientation);
}

void ScreenManagerBehavior::HideFPSCounter(ScreenNavigationEnum destination, Orientation orientation) {
    HideSlot(Slot::FpsCounter, destination, orientation);
}

void ScreenManagerBehavior::ShowPopupHandPlacing(int handAnimationType, std::function<void()> callback,
                                                 Orientation orientation) {
    ScreenBehaviour* screen =
        Ensure(Slot::HandPlacing, _refs.handPlacingTemplate, {}, {Parent::SceneRoot, true, false});
    // The callback is moved in either branch, so it ends up with exactly one holder: the popup
    // itself, or the manager when the screen is of another type.
    if (auto* popup = dynamic_cast<HandPlacingPopupBase*>(screen)) {
        popup->Show(handAnimationType, std::move(callback), orientation);
        return;
    }
    RecordOn(screen, "handAnimationType:" + std::to_string(handAnimationType));
    // Replaces the callback kept from an earlier request.
    _handPlacingCallback = std::move(callback);
    // The caller gives no origin for this popup, so the base Show always reports FreePad.
    screen->Show(ScreenNavigationEnum::FreePad, orientation);
}

void ScreenManagerBehavior::HidePopupHandPlacing(ScreenNavigationEnum destination, Orientation orientation) {
    HideSlot(Slot::HandPlacing, destination, orientation);
}

void ScreenManagerBehavior::ShowProgressScreen(ScreenNavigationEnum origin, Orientation orientation) {
    Ensure(Slot::Progress, _refs.progressTemplate)->Show(origin, orientation);
    // Showing this screen also brings the bottom bar up. Hiding it leaves the bar alone, so a
    // caller that wants the bar gone must call HideNavigationBottomBar.
    _refs.bottomBar->SetVisible(true);
}

void ScreenManagerBehavior::HideProgressScreen(ScreenNavigationEnum destination, Orientation orientation) {
    HideSlot(Slot::Progress, destination, orientation);
}

void ScreenManagerBehavior::ShowSettingsScreen(ScreenNavigationEnum origin, Orientation orientation) {
    Ensure(Slot::Settings, _refs.settingsTemplate)->Show(origin, orientation);
    // Same rule as for the progress screen: the bar is turned on here and not turned off by the
    // matching hide.
    _refs.bottomBar->SetVisible(true);
}

void ScreenManagerBehavior::HideSettingsScreen(ScreenNavigationEnum destination, Orientation orientation) {
    HideSlot(Slot::Settings, destination, orientation);
}

void ScreenManagerBehavior::ShowTrophyUnlockedScreen(const std::string& trophyData,
                                                     ScreenNavigationEnum origin, Orientation orientation) {
    ScreenBehaviour* screen = Ensure(Slot::TrophyUnlocked, _refs.trophyUnlockedTemplate);
    if (auto* popup = dynamic_cast<TrophyUnlockedScreenBase*>(screen))
        return popup->Show(trophyData, origin, orientation);
    RecordOn(screen, "trophy:" + trophyData);
    screen->Show(origin, orientation);
}

void ScreenManagerBehavior::HideTrophyUnlockedScreen(ScreenNavigationEnum destination,
                                                     Orientation orientation) {
    HideSlot(Slot::TrophyUnlocked, destination, orientation);
}

void ScreenManagerBehavior::ShowIncentiveLessonPopup(ScreenNavigationEnum origin, Orientation orientation) {
    // Phone or tablet layout is settled on the first request; later requests show that same popup
    // again.
    Ensure(Slot::Incentive, _refs.incentivePhoneTemplate, _refs.incentiveTabletTemplate)
        ->Show(origin, orientation);
}

void ScreenManagerBehavior::HideIncentiveLessonPopup(ScreenNavigationEnum destination,
                                                     Orientation orientation) {
    HideSlot(Slot::Incentive, destination, orientation);
}

void ScreenManagerBehavior::DisplayClickScreen() {
    // The marker is a plain object outside the screen slots, so it has no transitions or
    // visibility events. It is built once under the manager's own object and then switched on and
    // off; if it has been destroyed, the weak reference is empty and a new one is built.
    if (!_clickScreen)
        _clickScreen = engine::Templates::Instantiate(_refs.touchIndicatorTemplate, &gameObject());
    // Fetched again after creation, because the template may have given no object.
    if (engine::GameObject* marker = _clickScreen.Get()) marker->SetActive(true);
}

void ScreenManagerBehavior::HideClickScreen() {
    // Only deactivates the marker, so the next display reuses it. Before the first display there
    // is nothing to switch off.
    if (engine::GameObject* marker = _clickScreen.Get()) marker->SetActive(false);
}

}  // namespace StompwellScripts::Screen
