/*
 * Shows a titled grid of sample packs over the catalogue and takes the user back or on to a chosen
 * pack. Show may come before the services are there; the request then waits in a routine until the
 * start routine has created the presenter and set the ready flag. The presenter passes title and
 * ids back to the view, which fills the recycler list and a map from pack id to item. Visibility
 * changes drive the rest: the back listener is held while the screen is shown, and the list is
 * emptied after it is hidden.
 */
#include "catalogue/SampleListScreen.h"

#include "catalogue/CatalogueScreen.h"
#include "catalogue/CatalogueTab.h"
#include "catalogue/PackChoiceFlow.h"
#include "catalogue/SamplePackItem.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using Common::ScreenNavigationEnum;
using engine::ui::RectTransform;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::UIKit::EntryType;
using Orvix::Kit::UIKit::HolderTemplate;
using Screen::Orientation;
using Visibility = Screen::ScreenBehaviour::Visibility;

// ---- presenter

SampleListPresenter::SampleListPresenter(SampleListView* view, CatalogueServices& services)
    : _view(view), _services(services) {
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_services.screenManager);
    Precondition::CheckNotNull(_services.eventManager);
    Precondition::CheckNotNull(_services.globalInputManager);
    Precondition::CheckNotNull(_services.unlockHelper);
    Precondition::CheckNotNull(_services.sampleManager);
    Precondition::CheckNotNull(_services.toastManager);
    Precondition::CheckNotNull(_services.previewManager);
    Precondition::CheckNotNull(_services.statistics);
    Precondition::CheckNotNull(_services.interstitialManager);
}

// Call this only once the view is ready, since DisplayPacks uses the recycler list and the item
// references made in its start routine.
void SampleListPresenter::ShowView(const std::vector<std::string>& samplePacksIds, const std::string& title) {
    _view->SetTitle(title);
    _view->DisplayPacks(samplePacksIds);
}

void SampleListPresenter::OnItemClicked(const SamplePackPtr& samplePack) {
    if (!samplePack) return;
    PackChoiceFlow::Choose(_services, *samplePack, PackChoiceRoute::SeeAllList());
}

void SampleListPresenter::LoadSamplePack(const Content::Data::SamplePack& samplePack) {
    PackChoiceFlow::Load(_services, samplePack, PackChoiceRoute::SeeAllList());
}

// The back listener is added when the screen is fully shown and removed as soon as it starts to
// hide, so a back press during a transition is not handled here. The list is cleared at Hidden,
// not at Hiding, so the packs stay visible while the screen moves out.
void SampleListPresenter::OnViewVisibilityChanged(Visibility visibility) {
    switch (visibility) {
        case Visibility::Showing:
            return;
        case Visibility::Shown:
            _services.globalInputManager->AddOnBackPressedListeners(
                this, GlobalInput::GlobalInputManager::Priority::NavigationBack);
            return;
        case Visibility::Hiding:
            _services.globalInputManager->RemoveOnBackPressedListeners(this);
            return;
        case Visibility::Hidden:
            _view->ClearList();
            return;
    }
    // Every named value returns above, so only a number outside the enum gets here.
    throw engine::ArgumentOutOfRangeException("visibility is out of range", "visibility");
}

// The device's back press takes the same path as the back button on the screen, with the same
// sound and click event.
bool SampleListPresenter::OnBackPressed() {
    OnBackClicked();
    return true;
}

void SampleListPresenter::OnBackClicked() {
    _services.sampleManager->PlaySample(Audio::ApplicationSoundUI::BackToCatalog);
    _services.eventManager->SendUiClickEvent("sample_list_back");
    _services.screenManager->ShowCatalogueScreen(ScreenNavigationEnum::SampleList, Orientation::Left);
    _services.screenManager->HideSamplePackListScreen(ScreenNavigationEnum::CatalogueScreen,
                                                      Orientation::Right);
}

// A screen can be destroyed while it is still shown, without a Hiding change. The input manager
// would then keep a pointer to a freed presenter.
void SampleListPresenter::Destroy() {
    _services.globalInputManager->RemoveOnBackPressedListeners(this);
}

// ---- view

SampleListScreenBehavior::~SampleListScreenBehavior() {
    // The callbacks of the list items capture this screen. They were handed over together with an
    // observer of this object, which learns here that the screen is gone.
    _liveness.End();
}

void SampleListScreenBehavior::Awake() {
    // Set ahead of the base call so that the name is in place while the base class wakes up.
    _screenName = ScreenNavigationEnum::SampleList;
    Screen::ScreenBehaviour::Awake();
    Precondition::CheckNotNull(_parts.title);
    Precondition::CheckNotNull(_parts.recycler);
    // The back button is optional, unlike the title and the list checked above.
    if (_parts.backButton) _backClick = _parts.backButton->onClick.Scoped([this] { OnBackClicked(); });
}

void SampleListScreenBehavior::Start() {
    StartRoutine(StartWhenReady());
}

// Checks once per frame until the services are installed. After that it runs to its end without
// waiting again, so no other routine sees the screen half set up.
engine::Routine SampleListScreenBehavior::StartWhenReady() {
    while (!CatalogueServices::Ready()) co_await engine::WaitForNextFrame{};
    CatalogueServices& services = CatalogueServices::Get();
    _presenter = std::make_unique<SampleListPresenter>(this, services);
    _recyclerView = &_parts.recycler->LetMeTalkToYourManager();
    // The handler uses the presenter without a null test, so this subscription must never outlive
    // it; Release keeps to that order.
    _visibilitySubscription = ScopedVisibilityChanged([this](const Screen::ScreenVisibilityData& data) {
        _presenter->OnViewVisibilityChanged(data.visibility);
    });
    _referencesPack =
        std::make_shared<SamplePackItemReferences>(services.previewManager, services.sampleManager,
                                                   services.textureDisplayer, services.coverPlaceholder);
    // Set after the presenter, the list and the references exist, because Show and ShowWhenReady
    // take it as the sign that all three can be used.
    _ready = true;
    // The screen may be shown before it started: its first visibility changes went unheard.
    if (GetCurrentVisibility() == Visibility::Shown) _presenter->OnViewVisibilityChanged(Visibility::Shown);
}

void SampleListScreenBehavior::OnDestroy() {
    Release();
}

// First the back listener goes, then the visibility subscription, then the presenter both of them
// lead to. A second call finds no presenter and skips that part. The back click is reset outside
// the test because it is made in Awake, before there is a presenter.
void SampleListScreenBehavior::Release() {
    if (_presenter) {
        _presenter->Destroy();
        _visibilitySubscription.Reset();
        _presenter.reset();
    }
    _backClick.Reset();
}

void SampleListScreenBehavior::Show(const std::vector<std::string>& samplePackIds,
                                    const std::string& screenTitle, ScreenNavigationEnum origin,
                                    Orientation orientation) {
    // A clear still due from the last hide would empty the list about to be shown.
    _pendingClear.Stop();
    // The screen starts to show even if its packs have to wait for the services.
    Screen::ScreenBehaviour::Show(origin, orientation);
    if (_ready) {
        _presenter->ShowView(samplePackIds, screenTitle);
        return;
    }
    StartRoutine(ShowWhenReady(samplePackIds, screenTitle));
}

// Takes its arguments by value: the routine goes on after Show has returned, when references to
// the caller's list and title could be dangling.
engine::Routine SampleListScreenBehavior::ShowWhenReady(std::vector<std::string> ids, std::string title) {
    while (!_ready) co_await engine::WaitForNextFrame{};
    // The flag stays true after Release, so the presenter needs its own test.
    if (_presenter) _presenter->ShowView(ids, title);
}

void SampleListScreenBehavior::SetTitle(const std::string& title) {
    _parts.title->SetText(title);
}

void SampleListScreenBehavior::DisplayPacks(const std::vector<std::string>& samplePackList) {
    CatalogueServices& services = CatalogueServices::Get();
    // From here on only this filtered list is used, for the packs and for the map alike, so that
    // their positions match.
    const std::vector<std::string> ids =
        KnownPackIds(*services.sampleManager, samplePackList, "the see-all list");
    // Set up on the first display instead of at start, and only once; later calls just swap the
    // entries.
    if (!_configured) {
        // The list measures its window once: the screen made this frame is laid out first.
        engine::ui::Canvas::ForceUpdateCanvases();
        _recyclerView->Configure(EntryType::Of<SamplePackListItemPresenter>(),
                                 HolderTemplate::Built(BuildSamplePackItem));
        _configured = true;
    }
    // Takes out the packs of the previous list, which may still be there if its clear was
    // cancelled by Show.
    _recyclerView->DetachAllEntries();
    std::vector<SamplePackPtr> packs;
    for (const std::string& id : ids) packs.push_back(services.sampleManager->GetSamplePack(id));
    const auto entries = AddPackEntries(
        *_recyclerView, packs, _referencesPack, SamplePackItemType::CatalogSeeAll,
        Content::Data::CoverSize::Small, _liveness.Observe(),
        [this](const SamplePackPtr& pack) { OnItemClicked(pack); },
        [this](const SamplePackPtr& pack) { OnItemFocused(pack); });
    _recyclerEntries.clear();
    // The packs were built in the order of the ids, so entry i belongs to id i. The double bound
    // covers a difference in length. If an id came twice, as in a, b, a, the map would keep the
    // item at position 2 for a.
    for (std::size_t i = 0; i < entries.size() && i < ids.size(); ++i) _recyclerEntries[ids[i]] = entries[i];
    _recyclerView->StartDisplay();
}

// Puts the clearing off by one frame, which lets a Show that follows at once cancel it. Stopping
// the earlier routine keeps at most one clear pending.
void SampleListScreenBehavior::ClearList() {
    _pendingClear.Stop();
    _pendingClear = StartRoutine(ClearNextFrame());
}

engine::Routine SampleListScreenBehavior::ClearNextFrame() {
    co_await engine::WaitForNextFrame{};
    if (_recyclerView) _recyclerView->DetachAllEntries();
    // Emptied along with the list, so ItemFor does not find items that are no longer in it.
    _recyclerEntries.clear();
}

// The result is null for a pack not in the list. The map owns the item, so the pointer should not
// be kept beyond the next display or clear.
SamplePackListItemPresenter* SampleListScreenBehavior::ItemFor(const std::string& samplePackId) const {
    auto it = _recyclerEntries.find(samplePackId);
    return it == _recyclerEntries.end() ? nullptr : it->second.get();
}

void SampleListScreenBehavior::OnItemClicked(const SamplePackPtr& pack) {
    if (_presenter) _presenter->OnItemClicked(pack);
}

// Takes the focus from the old item before giving it to the new one: going from A to B sets A to
// false, then B to true. A null pack only does the first half. The id is remembered instead of the
// item, so after a rebuild it finds the new item or nothing, never a freed one.
void SampleListScreenBehavior::OnItemFocused(const SamplePackPtr& pack) {
    if (_focusedItemId)
        if (SamplePackListItemPresenter* item = ItemFor(*_focusedItemId)) item->SetFocus(false);
    if (!pack) return;
    _focusedItemId = pack->Id;
    if (SamplePackListItemPresenter* item = ItemFor(pack->Id)) item->SetFocus(true);
}

void SampleListScreenBehavior::OnBackClicked() {
    if (_presenter) _presenter->OnBackClicked();
}

engine::GameObject* BuildSampleListScreen(engine::GameObject* parent, bool tablet) {
    using namespace Palette;
    using namespace engine::ui::kit;
    Screen::ScreenSkeleton s =
        Screen::ScreenSkeleton::Build(tablet ? "SampleListScreenTablet" : "SampleListScreen", parent, 60);
    Picture(*s.content, "", Background, true);
    engine::GameObject* header = engine::ui::CreateUIObject("Header", s.content);
    RectTransform& headerRect = RectTransform::Of(*header);
    headerRect.SetAnchors({0, 1}, {1, 1});
    headerRect.SetPivot({0.5f, 1});
    headerRect.SetSizeDelta({0, 200});
    Picture(*header, "", Panel);

    engine::GameObject* back = Place("Back", header, {0, 0.5f}, {120, 120}, {30, 0});
    auto* backImage = Picture(*back, "circle", Alpha(Accent, 0.25f), true);
    SampleListScreenBehavior::Parts parts;
    parts.backButton = Clickable(*back, backImage);
    engine::GameObject* backIcon = Stretch("Icon", back, 30);
    Picture(*backIcon, "icon_back", Color::white());

    engine::GameObject* title = engine::ui::CreateUIObject("Title", header);
    // The 180 units on the left make room for the back button, which is 120 wide and set in by 30.
    Stretch(*title).SetOffsetMin({180, 0});
    parts.title = Label(*title, 60, Color::white(), engine::ui::TextAnchor::MiddleLeft, true);

    engine::GameObject* list = engine::ui::CreateUIObject("List", s.content);
    RectTransform& listRect = RectTransform::Of(*list);
    listRect.SetAnchors({0, 0}, {1, 1});
    // The list ends above the bottom tab bar, whose height grows with the screen, and starts 220
    // below the top: the 200 of the header and a gap of 20.
    listRect.SetOffsetMin({20, BottomTabBarHeight * BottomTabBarGrowth()});
    listRect.SetOffsetMax({-20, -220});
    Orvix::Kit::UIKit::RecyclerViewBehaviour::Settings settings;
    settings._direction = Orvix::Kit::UIKit::Axis::Vertical;
    settings._margin = 30;
    settings._endMargin = 60;
    // Four of the 4:3 screen's grown cards fill its width as three phone cards fill a phone's;
    // held in landscape, where the cards keep the phone's size, six do.
    settings._maxElementsPerEntryGroup = !tablet ? 3 : SamplePackItemScale() > 1.0f ? 4 : 6;
    parts.recycler = BuildScrollList(*list, settings, false);
    // The parts go to the new screen component here, so they must be complete; its Awake checks
    // the title and the list.
    return &s.Finish<SampleListScreenBehavior>(parts)->gameObject();
}

}  // namespace StompwellScripts::Catalogue
