/*
 * Builds the catalogue tab as a vertical recycled list: the banner first, then one horizontal row
 * of pack cards for each category that has packs to show. The tab view waits for the services,
 * then creates the tab presenter, which filters the category ids and gives the rows their configs
 * and callbacks. Row presenters stay while their views come and go, so PrepareView refills a
 * holder and AbandonView remembers the scroll position before letting it go. Item focus is
 * reported up to the tab presenter, which updates all the rows together. Drags across a row's axis
 * are passed on to the enclosing list.
 */
#include "catalogue/CatalogueTab.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "catalogue/BannerCarousel.h"
#include "catalogue/PackChoiceFlow.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using engine::ui::PointerEventData;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::UIKit::EntryType;
using Orvix::Kit::UIKit::HolderTemplate;
using Orvix::Kit::UIKit::RecyclableEntryConfig;

// ---- ids from outside

std::vector<std::string> KnownPackIds(Sample::ISampleManager& sampleManager,
                                      const std::vector<std::string>& ids, const std::string& listName) {
    // Keeps the incoming order; the set serves only to spot repeats. With ids a, x, b, a and x
    // unavailable, the result is a, b, and two errors are logged.
    std::vector<std::string> known;
    std::set<std::string> seen;
    for (const std::string& id : ids) {
        if (!sampleManager.IsSamplePackAvailable(id)) {
            engine::Log::Error("[Catalogue] " + listName + " lists " + id +
                               ", which the catalogue does not have; left out");
            continue;
        }
        // Ids must be unique within a row, because CatalogueHorizontalRowPresenter maps each id to
        // a single item: a second copy would replace the first in that map and leave it out of
        // reach of focus changes.
        if (!seen.insert(id).second) {
            engine::Log::Error("[Catalogue] " + listName + " lists " + id + " more than once; kept once");
            continue;
        }
        known.push_back(id);
    }
    return known;
}

std::vector<std::string> CategoryPackIds(CatalogueServices& services, const std::string& categoryId) {
    std::vector<std::string> ids;
    // A category that throws costs only its own row: the empty list makes DisplayGenreRows skip it
    // and go on with the next one.
    try {
        ids = services.categoryManager->GetSamplePackIds(categoryId);
    } catch (const std::exception& e) {
        engine::Log::Error("[Catalogue] category " + categoryId + " cannot be read: " + e.what());
        return {};
    }
    return KnownPackIds(*services.sampleManager, ids, "category " + categoryId);
}

// ---- nested drags

const std::vector<engine::GameObject*>& CatalogueNestedScrollRect::Parents() {
    // The hierarchy is walked again when nothing is cached or when a cached ancestor no longer
    // resolves. A list without scrolling ancestors therefore repeats the walk on each call.
    bool stale = _parents.empty();
    for (const auto& p : _parents) stale = stale || !p;
    if (stale) {
        _parents.clear();
        // Starts at the parent, not at this object, so that an event is not forwarded back to the
        // list it came from. Every scrolling ancestor is collected, the nearest first.
        for (engine::GameObject* o = gameObject().parent(); o; o = o->parent())
            if (o->GetComponent<ScrollRect>()) _parents.emplace_back(o);
    }
    // The raw pointers are refilled on each call, so the returned reference is for immediate use
    // and not for keeping.
    _parentView.clear();
    for (const auto& p : _parents)
        if (engine::GameObject* o = p.Get()) _parentView.push_back(o);
    return _parentView;
}

template <class I, class F>
void CatalogueNestedScrollRect::ForwardToParents(F&& fn) {
    for (engine::GameObject* parent : Parents()) engine::ui::ExecuteEvents::Execute<I>(parent, fn);
}

// True when the movement runs mainly along an axis this list does not scroll. For a horizontal
// row, a delta of (3, -10) gives dx 3 < dy 10 and goes to the parents, while (10, 3) stays with
// the row. Both comparisons are strict, so an even diagonal such as (5, 5) also stays.
bool CatalogueNestedScrollRect::RoutesToParents(engine::ui::Vector2 delta) const {
    const float dx = std::fabs(delta.x);
    const float dy = std::fabs(delta.y);
    return (!horizontal && dx > dy) || (!vertical && dx < dy);
}

// The direction is not known yet at this point, so both the ancestors and this list prepare for a
// drag that either may receive.
void CatalogueNestedScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    ForwardToParents<engine::ui::IInitializePotentialDragHandler>(
        [&](engine::ui::IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    ScrollRect::OnInitializePotentialDrag(data);
}

void CatalogueNestedScrollRect::OnBeginDrag(PointerEventData& data) {
    // The target is chosen once, from the first delta, and holds for the whole gesture. A finger
    // that curves midway keeps moving the list that received the begin event, so begin, drag and
    // end stay paired.
    if (RoutesToParents(data.delta)) {
        _routeToParent = true;
        ForwardToParents<engine::ui::IBeginDragHandler>(
            [&](engine::ui::IBeginDragHandler& h) { h.OnBeginDrag(data); });
        return;
    }
    _routeToParent = false;
    ScrollRect::OnBeginDrag(data);
}

void CatalogueNestedScrollRect::OnDrag(PointerEventData& data) {
    if (_routeToParent) {
        ForwardToParents<engine::ui::IDragHandler>([&](engine::ui::IDragHandler& h) { h.OnDrag(data); });
        return;
    }
    ScrollRect::OnDrag(data);
}

void CatalogueNestedScrollRect::OnEndDrag(PointerEventData& data) {
    if (_routeToParent) {
        ForwardToParents<engine::ui::IEndDragHandler>(
            [&](engine::ui::IEndDragHandler& h) { h.OnEndDrag(data); });
    } else {
        ScrollRect::OnEndDrag(data);
    }
    // Cleared only after the end event has gone to the list that got the begin event.
    _routeToParent = false;
}

void CatalogueNestedScrollRect::OnScroll(PointerEventData& data) {
    // Wheel scrolling has no begin or end, so each event is routed by its own delta and leaves
    // _routeToParent alone.
    if (RoutesToParents(data.scrollDelta)) {
        ForwardToParents<engine::ui::IScrollHandler>(
            [&](engine::ui::IScrollHandler& h) { h.OnScroll(data); });
        return;
    }
    ScrollRect::OnScroll(data);
}

// Takes the settings by value and completes them with the scroll rect and mask it creates; callers
// read those back through settings() on the returned component. A nested list gets the scroll rect
// that forwards cross-axis drags.
RecyclerViewBehaviour* BuildScrollList(engine::GameObject& parent, RecyclerViewBehaviour::Settings settings,
                                       bool nested) {
    engine::GameObject* object = engine::ui::CreateUIObject("RecyclerView", &parent);
    RectTransform& view = engine::ui::kit::Stretch(*object);
    // The viewport takes the drags over its whole area.
    engine::ui::kit::Picture(*object, "", engine::ui::kit::Alpha(Palette::Background, 0), true);
    auto* mask = object->AddComponent<engine::ui::RectMask2D>();
    ScrollRect* scroll =
        nested ? object->AddComponent<CatalogueNestedScrollRect>() : object->AddComponent<ScrollRect>();
    const bool vertical = settings._direction == Orvix::Kit::UIKit::Axis::Vertical;
    scroll->horizontal = !vertical;
    scroll->vertical = vertical;
    RectTransform* content = engine::ui::CreateRect("Content", &view);
    // The content is pinned to the leading edge, top or left, and stretched across the other axis.
    // With a zero size delta it matches the viewport there, and with the pivot at the top left it
    // grows downwards or to the right.
    if (vertical)
        content->SetAnchors({0, 1}, {1, 1});
    else
        content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 0});
    scroll->SetContent(content);
    settings._scrollRect = scroll;
    settings._mask = mask;
    return object->AddComponent<RecyclerViewBehaviour>(settings);
}

// ---- row presenter

void CatalogueHorizontalRowPresenter::HandleDataChange() {
    // A config of another type leaves the screen manager as it was. A row config without
    // references clears it, after which OnSeeAllClicked does nothing.
    if (const auto* config = dynamic_cast<const CatalogueHorizontalRowConfig*>(Config().get()))
        _screenManager = config->References ? config->References->ScreenManager : nullptr;
}

// Fills a holder for this row: size and presenter link first, then the item template, the entries,
// and the display last. Without a row config or a row view in the holder it returns before
// changing anything.
void CatalogueHorizontalRowPresenter::PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) {
    const auto* config = dynamic_cast<const CatalogueHorizontalRowConfig*>(data.get());
    engine::GameObject* holder = Holder();
    auto* view = holder ? holder->GetComponent<CatalogueHorizontalRowViewBehavior>() : nullptr;
    if (!config || !view) return;
    // The row is as wide as the list that holds it.
    if (engine::GameObject* content = holder->parent())
        RectTransform::Of(*holder).SetSizeDelta(
            {RectTransform::Of(*content).rect().width, GenreRowHeight * SamplePackItemScale()});
    _view = view;
    view->SetPresenter(this);
    _recyclerView = &view->GetRecyclerView();
    // Subscribed before the entries are added and displayed, so that a focus change raised while
    // the list fills is not missed.
    _focusSubscription = _recyclerView->ScopedFocusedEntryChange(
        [this](const RecyclerEntryPtr& e) { HandleFocusEntryChange(e); });
    _recyclerView->Configure(EntryType::Of<SamplePackListItemPresenter>(), view->GetItemTemplate());

    _samplePackListIds = config->SamplePackIds;
    _title = config->Title;
    view->SetTitle(_title);
    view->SetSeeAllButtonVisibility(config->DisplaySeeAllButton);

    std::vector<std::shared_ptr<RecyclableEntryConfig>> items;
    items.reserve(_samplePackListIds.size());
    for (const std::string& id : _samplePackListIds)
        items.push_back(view->CreateItemConfig(id, config->OnItemClicked, config->OnItemFocused));
    const auto entries =
        _recyclerView->AddMultipleEntries(EntryType::Of<SamplePackListItemPresenter>(), items);
    // Entries are paired with ids by position, so one config must be added per id and in the same
    // order. An entry of another type is stored as null, which ItemFor's callers skip.
    _recyclerEntries.clear();
    for (std::size_t i = 0; i < entries.size() && i < _samplePackListIds.size(); ++i)
        _recyclerEntries[_samplePackListIds[i]] =
            std::dynamic_pointer_cast<SamplePackListItemPresenter>(entries[i]);
    // Resumes where AbandonView left the row, so a row scrolled sideways keeps its place when it
    // leaves the tab's view and returns.
    _recyclerView->StartDisplay(_memorizedScrollPosition);
}

void CatalogueHorizontalRowPresenter::AbandonView() {
    if (!_view) return;
    // Has to be read before the entries are detached below, while the list still has its content.
    _memorizedScrollPosition = _recyclerView->GetScrollPosition();
    // Dropped before the items go, so that focus changes caused by the detaching do not reach this
    // row.
    _focusSubscription.Reset();
    _samplePackListIds.clear();
    _title.clear();
    _view->SetTitle("");
    _view->SetSeeAllButtonVisibility(false);
    // The view may next serve another row; unlinking it keeps its see-all button from calling this
    // one.
    _view->SetPresenter(nullptr);
    _view = nullptr;
    _recyclerView->DetachAllEntries();
    // The detached items are gone: keep no handle on them.
    _recyclerEntries.clear();
    _recyclerView = nullptr;
}

// A row without a view reports no packs, so HandleNewFocus does not try to focus anything in it.
bool CatalogueHorizontalRowPresenter::ContainsItem(const std::string& samplePackId) const {
    return prepared() && std::find(_samplePackListIds.begin(), _samplePackListIds.end(), samplePackId) !=
                             _samplePackListIds.end();
}

// Null both for an id the row does not hold and for an entry stored as null, so callers need a
// single check.
SamplePackListItemPresenter* CatalogueHorizontalRowPresenter::ItemFor(const std::string& samplePackId) const {
    auto it = _recyclerEntries.find(samplePackId);
    return it == _recyclerEntries.end() ? nullptr : it->second.get();
}

// The old item is released before the new one gains focus, since a release stops the running
// preview. Moving from a to b gives a SetFocus(false), then b SetFocus(true). Focusing a again
// skips the release and only repeats SetFocus(true).
void CatalogueHorizontalRowPresenter::FocusItem(const std::string& samplePackId) {
    if (!prepared()) return;
    if (_focusedItemId && *_focusedItemId != samplePackId)
        if (SamplePackListItemPresenter* old = ItemFor(*_focusedItemId)) old->SetFocus(false);
    _focusedItemId = samplePackId;
    if (SamplePackListItemPresenter* item = ItemFor(samplePackId)) item->SetFocus(true);
}

void CatalogueHorizontalRowPresenter::LoseFocus() {
    if (!prepared()) return;
    if (_focusedItemId)
        if (SamplePackListItemPresenter* item = ItemFor(*_focusedItemId)) item->SetFocus(false);
    _focusedItemId.reset();
}

// Leaves the row alone when the given pack already has its focus, so a preview in progress is not
// cut off.
void CatalogueHorizontalRowPresenter::LoseFocusUnless(const std::string& samplePackId) {
    if (!_focusedItemId || *_focusedItemId == samplePackId) return;
    LoseFocus();
}

void CatalogueHorizontalRowPresenter::OnSeeAllClicked() {
    // An abandoned row has neither ids nor title and stops here, as does a category whose name is
    // empty.
    if (!_screenManager || _samplePackListIds.empty() || _title.empty()) return;
    _screenManager->ShowSamplePackListScreen(_samplePackListIds, _title,
                                             Common::ScreenNavigationEnum::CatalogueScreen,
                                             Screen::Orientation::Right);
}

// ---- row view

void CatalogueHorizontalRowViewBehavior::Awake() {
    // Only the list and the title are required. The see-all button and the scroll rect are
    // optional, which is why their uses test for null.
    Precondition::CheckNotNull(_parts.recycler);
    Precondition::CheckNotNull(_parts.title);
    if (_parts.seeAllButton)
        _seeAllClick = _parts.seeAllButton->onClick.Scoped([this] { OnSeeAllButtonClicked(); });
}

void CatalogueHorizontalRowViewBehavior::OnDestroy() {
    _seeAllClick.Reset();
}

HolderTemplate CatalogueHorizontalRowViewBehavior::GetItemTemplate() {
    return HolderTemplate::Built(BuildSamplePackItem);
}

std::shared_ptr<SamplePackItemData> CatalogueHorizontalRowViewBehavior::CreateItemConfig(
    const std::string& samplePackId, SamplePackCallback onItemClicked, SamplePackCallback onItemFocused) {
    CatalogueServices& services = CatalogueServices::Get();
    // Created with the first item and then shared by all items this view makes, including those of
    // later rows that reuse the view.
    if (!_referencesPack)
        _referencesPack =
            std::make_shared<SamplePackItemReferences>(services.previewManager, services.sampleManager,
                                                       services.textureDisplayer, services.coverPlaceholder);
    // A pack that cannot be found still gets a config, with an empty cover id. PrepareView relies
    // on one config per id to match entries with ids.
    const SamplePackPtr pack = services.sampleManager->GetSamplePack(samplePackId);
    return std::make_shared<SamplePackItemData>(
        samplePackId, _referencesPack, SamplePackItemType::Catalog, std::move(onItemClicked),
        std::move(onItemFocused),
        pack ? pack->CoverIdFor(Content::Data::CoverSize::Small, Screen::ScreenDevice::Get()) : "");
}

void CatalogueHorizontalRowViewBehavior::SetTitle(const std::string& title) {
    _parts.title->SetText(title);
}

void CatalogueHorizontalRowViewBehavior::SetSeeAllButtonVisibility(bool visibility) {
    if (_parts.seeAllButton) _parts.seeAllButton->gameObject().SetActive(visibility);
}

void CatalogueHorizontalRowViewBehavior::SetMovementType(ScrollRect::MovementType movementType) {
    if (_parts.scrollRect) _parts.scrollRect->movementType = movementType;
}

void CatalogueHorizontalRowViewBehavior::OnSeeAllButtonClicked() {
    // The sound does not depend on the presenter: it plays even when no row is attached or the row
    // declines to open the list.
    if (_presenter) _presenter->OnSeeAllClicked();
    if (CatalogueServices::Ready())
        CatalogueServices::Get().sampleManager->PlaySample(Audio::ApplicationSoundUI::CatalogSeeAll);
}

engine::GameObject* BuildGenreRow(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    // The row's title band grows with its pack cards on 4:3 screens.
    const float k = SamplePackItemScale();
    // Adding 0.5 before the cut rounds to the nearest whole number. With k at 1.2, size 52 gives
    // 62.4 and becomes 62, while 24 gives 28.8 and becomes 29.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    engine::GameObject* holder = engine::ui::CreateUIObject("GenreRow", parent);
    // The width is provisional: PrepareView replaces it with that of the enclosing list's content.
    RectTransform::Of(*holder).SetSizeDelta({1242, GenreRowHeight * k});
    CatalogueHorizontalRowViewBehavior::Parts p;

    engine::GameObject* title = engine::ui::CreateUIObject("Title", holder);
    RectTransform& titleRect = RectTransform::Of(*title);
    titleRect.SetAnchors({0, 1}, {1, 1});
    titleRect.SetPivot({0, 1});
    // At k = 1 the title band runs from 20 to 100 below the top edge and leaves 300 free on the
    // right for the see-all button, which is 240 wide. The items start at 110, a gap of 10 below
    // the band. Change these offsets together.
    titleRect.SetOffsetMin({40 * k, -100 * k});
    titleRect.SetOffsetMax({-300 * k, -20 * k});
    p.title = Label(*title, pt(52), Color::white(), engine::ui::TextAnchor::MiddleLeft, true);
    // A served genre name longer than the room ends in an ellipsis left of the see-all button.
    p.title->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Ellipsis;

    engine::GameObject* seeAll = Place("SeeAll", holder, {1, 1}, {240 * k, 80 * k}, {-30 * k, -20 * k});
    auto* seeAllBackground = Picture(*seeAll, "rounded_rect", Alpha(Accent, 0.25f), true);
    p.seeAllButton = Clickable(*seeAll, seeAllBackground);
    engine::GameObject* seeAllLabel = Stretch("Label", seeAll);
    Label(*seeAllLabel, pt(32), Lavender, engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("catalog_see_all"));

    engine::GameObject* items = engine::ui::CreateUIObject("Items", holder);
    RectTransform& itemsRect = RectTransform::Of(*items);
    itemsRect.SetAnchors({0, 0}, {1, 1});
    itemsRect.SetOffsetMin({0, 10 * k});
    itemsRect.SetOffsetMax({0, -110 * k});
    RecyclerViewBehaviour::Settings settings;
    settings._direction = Orvix::Kit::UIKit::Axis::Horizontal;
    settings._margin = pt(20);
    settings._startMargin = pt(24);
    settings._endMargin = pt(24);
    // Nested, because the row lies inside the vertical tab list: a vertical swipe that starts on a
    // card has to scroll the tab.
    p.recycler = BuildScrollList(*items, settings, true);
    p.scrollRect = p.recycler->settings()._scrollRect;
    // The parts must be complete by now, as the view's Awake checks the list and the title.
    holder->AddComponent<CatalogueHorizontalRowViewBehavior>(p);
    return holder;
}

// ---- tab presenter

CatalogueTabPresenter::CatalogueTabPresenter(CatalogueTabContract::View* view, CatalogueServices& services,
                                             RecyclerView* recyclerView)
    : _view(view), _services(services), _recyclerView(recyclerView) {
    // Checked here so that a missing collaborator shows when the tab is built and not at the first
    // tap.
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_recyclerView);
    Precondition::CheckNotNull(_services.screenManager);
    Precondition::CheckNotNull(_services.categoryManager);
    Precondition::CheckNotNull(_services.sampleManager);
    Precondition::CheckNotNull(_services.previewManager);
    Precondition::CheckNotNull(_services.lessonManager);
    Precondition::CheckNotNull(_services.statistics);
    Precondition::CheckNotNull(_services.interstitialManager);
    Precondition::CheckNotNull(_services.toastManager);
    Precondition::CheckNotNull(_services.unlockHelper);
}

CatalogueTabPresenter::~CatalogueTabPresenter() {
    // Rows' configs and pack choices in progress can still hold callbacks with a pointer to this
    // presenter; ending the liveness turns them into no-ops.
    _liveness.End();
}

// Meant to run once per presenter, since it adds to the list and to _horizontalRows without
// clearing either.
void CatalogueTabPresenter::DisplayGenreRows() {
    // The holder templates have to be registered before entries of their types are displayed.
    _view->ConfigureRecyclerView(*_recyclerView);
    const std::vector<std::string> categories = _services.categoryManager->GetCategories();
    _recyclerView->AddEntry(EntryType::Of<CatalogueBannerPresenter>(),
                            std::make_shared<CatalogueBannerConfig>(BuildBannerList(_services), &_services));
    auto references = std::make_shared<SamplePackRowReferences>();
    references->ScreenManager = _services.screenManager;
    // The callbacks below are copied into every row's config and capture a bare pointer to this
    // presenter, so each asks the observer before using it.
    engine::LivenessObserver liveness = _liveness.Observe();
    auto clicked = [this, liveness](const SamplePackPtr& pack) {
        if (liveness.alive()) OnItemClicked(pack);
    };
    auto focused = [this, liveness](const SamplePackPtr& pack) {
        if (liveness.alive()) OnItemFocused(pack);
    };
    for (const std::string& id : categories) {
        std::vector<std::string> ids = CategoryPackIds(_services, id);
        // Covers an empty category, one that could not be read, and one whose packs are all
        // unknown, so no title appears above an empty list.
        if (ids.empty()) {
            engine::Log::Info("[Catalogue] category " + id + " has no pack to show; no row");
            continue;
        }
        auto config = std::make_shared<CatalogueHorizontalRowConfig>(
            std::move(ids), _services.categoryManager->GetName(id), true, references, clicked, focused);
        // Kept so that HandleNewFocus can reach every row, whichever of them have a view at the
        // moment.
        _horizontalRows.push_back(std::dynamic_pointer_cast<CatalogueHorizontalRowPresenter>(
            _recyclerView->AddEntry(EntryType::Of<CatalogueHorizontalRowPresenter>(), config)));
    }
    _recyclerView->StartDisplay();
}

void CatalogueTabPresenter::OnItemFocused(const SamplePackPtr& pack) {
    // No pack means no focus at all: every row then releases its item.
    HandleNewFocus(pack ? std::optional<std::string>(pack->Id) : std::nullopt);
}

// Say q is focused in rows 1 and 2, and the focus moves to p, held by rows 2 and 3. In the first
// pass row 1 loses its focus, row 2 drops q because it is not p, and row 3 has nothing to drop.
// The second pass focuses p in rows 2 and 3.
void CatalogueTabPresenter::HandleNewFocus(const std::optional<std::string>& samplePackId) {
    // Releasing any item stops whatever preview runs: every row lets go of its other pack
    // first, then the rows that hold the new one focus it, so its preview starts once and stays.
    for (const auto& row : _horizontalRows) {
        if (samplePackId && row->ContainsItem(*samplePackId))
            row->LoseFocusUnless(*samplePackId);
        else
            row->LoseFocus();
    }
    if (!samplePackId) return;
    for (const auto& row : _horizontalRows)
        if (row->ContainsItem(*samplePackId)) row->FocusItem(*samplePackId);
}

void CatalogueTabPresenter::OnItemClicked(const SamplePackPtr& pack) {
    // Unlike a focus report, a click must carry a pack, as it is dereferenced below.
    Precondition::CheckNotNull(pack.get());
    engine::LivenessObserver liveness = _liveness.Observe();
    // The callback passed to the flow releases the focus in all rows, which also stops a running
    // preview. It may be called after the tab is gone, hence the liveness check.
    PackChoiceFlow::Choose(_services, *pack, PackChoiceRoute::GenreRow([this, liveness] {
                               if (liveness.alive()) HandleNewFocus(std::nullopt);
                           }));
}

void CatalogueTabPresenter::LoadSamplePack(const Content::Data::SamplePack& samplePack) {
    // Uses the same route and focus release as a click, but enters the flow at Load instead of
    // Choose.
    engine::LivenessObserver liveness = _liveness.Observe();
    PackChoiceFlow::Load(_services, samplePack, PackChoiceRoute::GenreRow([this, liveness] {
                             if (liveness.alive()) HandleNewFocus(std::nullopt);
                         }));
}

// ---- tab view

void CatalogueTabView::ConfigureRecyclerView(RecyclerView& recyclerView) {
    // Each entry type that DisplayGenreRows adds needs its builder registered here.
    recyclerView.Configure(EntryType::Of<CatalogueBannerPresenter>(),
                           HolderTemplate::Built(BuildBannerCarousel));
    recyclerView.Configure(EntryType::Of<CatalogueHorizontalRowPresenter>(),
                           HolderTemplate::Built(BuildGenreRow));
}

void CatalogueTabView::Start() {
    // The services may not be installed yet when the component starts, so the set-up runs in a
    // routine that checks once per frame.
    StartRoutine(StartWhenReady());
}

engine::Routine CatalogueTabView::StartWhenReady() {
    while (!CatalogueServices::Ready()) co_await engine::WaitForNextFrame{};
    // The presenter keeps a pointer to the list it gets here, so the recycler component has to
    // outlive its use by the presenter.
    _presenter = std::make_unique<CatalogueTabPresenter>(this, CatalogueServices::Get(),
                                                         &_recycler->LetMeTalkToYourManager());
    _presenter->DisplayGenreRows();
}

CatalogueTabView* BuildCatalogueTab(engine::GameObject& parent) {
    engine::GameObject* object = engine::ui::kit::Stretch("CatalogueTab", &parent);
    RecyclerViewBehaviour::Settings settings;
    settings._direction = Orvix::Kit::UIKit::Axis::Vertical;
    settings._margin = 10;
    settings._endMargin = 40;
    // Not nested: this is the outer list, the one that receives the vertical drags the genre rows
    // pass on.
    RecyclerViewBehaviour* recycler = BuildScrollList(*object, settings, false);
    return object->AddComponent<CatalogueTabView>(recycler);
}

}  // namespace StompwellScripts::Catalogue
