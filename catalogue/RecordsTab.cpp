/*
 * Feeds the records tab from two sources, the saved performances and the recently used packs, and
 * turns taps on its rows into screen changes. The builder makes the tree and hands its parts to
 * the view; the view's Start sets up both lists and only then creates the presenter, whose
 * constructor calls straight back into the view to fill them. From then on each change event makes
 * the presenter read its source again and the view rebuild the whole list. Taps travel the other
 * way, from a row's callback through the view to the presenter, which works on the shared
 * catalogue services.
 */
#include "catalogue/RecordsTab.h"

#include "catalogue/CatalogueTab.h"
#include "catalogue/PackChoiceFlow.h"
#include "engine/core/Log.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using Common::ScreenNavigationEnum;
using Orientation = Screen::ScreenBehaviour::TransitionOrientation;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Orvix::Kit::UIKit::EntryType;
using Orvix::Kit::UIKit::HolderTemplate;
using Orvix::Kit::UIKit::RecyclerViewBehaviour;
using Detail = Event::EventEnums::PadScreenArrivedFromDetail;

// ---- presenter --------------------------------------------------------------------------------

RecordsTabPresenter::RecordsTabPresenter(RecordsTabContract::View* view, CatalogueServices& services,
                                         RecordsTabServices records)
    : _view(view), _services(services), _records(records) {
    // Runs before the first use of any of these pointers, since the constructor goes on to read
    // the repository and draw into the view.
    Precondition::CheckNotNull("RecordsTabPresenter", _view, _services.screenManager, _records.repository,
                               _services.eventManager, _services.sampleManager, _records.recentlyUsed,
                               _services.unlockHelper, _services.previewManager, _services.toastManager,
                               _services.statistics, _records.player, _services.interstitialManager);
    // The first fill is done by hand because the subscription below reports later changes only.
    // The view has not stored its presenter yet while this runs, so nothing reached from here may
    // count on finding it there.
    SyncPerformances();
    _performancesId = _records.repository->PerformancesChanged.Scoped([this] { SyncPerformances(); });
    _recentId = _records.recentlyUsed->OnRecentlyUsedSamplePackIdsChangedEvent.Scoped(
        [this] { UpdateRecentlyUsedPacks(); });
    UpdateRecentlyUsedPacks();
    // No pack preview plays together with a performance.
    _playerId = _records.player->PlayingStateChanged.Scoped([this](bool playing) {
        // A null pack takes the focus from every recently used item. Only a start matters: a
        // performance that stops leaves the focus as it is.
        if (playing) _view->SetFocusItem(nullptr);
    });
}

RecordsTabPresenter::~RecordsTabPresenter() = default;

// The three handlers capture this presenter, so they must be gone before it is. The view calls
// this from its OnDestroy and frees the presenter later, with itself.
void RecordsTabPresenter::Destroy() {
    _performancesId.Reset();
    _recentId.Reset();
    _playerId.Reset();
}

// Puts the tab in one of two states that exclude each other: the empty view without title or rows,
// or the title with one row per performance. It works from the full list each time, so it does not
// matter what changed or how often it is called.
void RecordsTabPresenter::SyncPerformances() {
    const std::vector<Performances::PerformancePtr> performances = _records.repository->GetPerformances();
    _view->SetTitleVisibility(!performances.empty());
    if (performances.empty()) {
        _view->ShowEmptyView();
        _view->HidePerformances();
        return;
    }
    _view->HideEmptyView();
    _view->ShowPerformances(performances);
}

// Keeps the manager's order and leaves out packs that cannot be used now: ids a, b, c with b
// unavailable give a row with a and c. With no ids left the view still gets an empty list, which
// clears the old row.
void RecordsTabPresenter::UpdateRecentlyUsedPacks() {
    std::vector<SamplePackPtr> packs;
    for (const std::string& id : _records.recentlyUsed->GetRecentlyUsedSamplePackIds()) {
        // Tested before the lookup because the view reads each pack it is given without a null
        // test.
        if (!_services.sampleManager->IsSamplePackAvailable(id)) continue;
        packs.push_back(_services.sampleManager->GetSamplePack(id));
    }
    _view->ShowRecentlyUsedPacks(packs);
}

// The counterpart of the player subscription: a pack preview silences a running performance. The
// stop comes first, and if the player reports it, that handler ignores the false value, so the
// focus set on the next line stays.
void RecordsTabPresenter::OnItemFocused(const SamplePackPtr& pack) {
    _records.player->Stop();
    _view->SetFocusItem(pack);
}

// A tap on a second pack is dropped while another one is downloading, so two unlocks do not
// compete for the loading screen and the current pack.
void RecordsTabPresenter::OnItemClicked(const SamplePackPtr& pack) {
    if (!pack || _services.unlockHelper->IsDownloadingSamplePack()) return;
    // The callback captures the services instead of the presenter, so it can still finish after
    // the tab is destroyed, as long as the services live.
    CatalogueServices* s = &_services;
    _services.unlockHelper->HelpMeUnlockASamplePack(
        *pack, ScreenNavigationEnum::RecordScreen,
        [s](bool success, const Content::Data::SamplePack& chosen) {
            // Done before looking at the result, so that the loading screen goes away after a
            // failure too.
            s->screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
            // After a failure the user stays on this tab with a toast; the current pack and the
            // count of loaded packs are unchanged.
            if (!success) {
                s->toastManager->ShowToast(PackChoiceFlow::DownloadFailedToast());
                return;
            }
            s->previewManager->StopPreview();
            s->statistics->IncrementNbSamplePackLoaded();
            // The chosen pack becomes current before the pad screen is shown, so that screen does
            // not come up with the previous one.
            s->sampleManager->SetCurrentSamplePackId(chosen.Id, ScreenNavigationEnum::RecordScreen, true,
                                                     Detail::Unspecified);
            // The cast carries the number of one enum over to another, so the two must give
            // RecentlyUsed the same value.
            s->screenManager->ShowDefaultViewPadScreen(
                ScreenNavigationEnum::RecordScreen,
                static_cast<Screen::PadScreenArrivedFromDetail>(Detail::RecentlyUsed), Orientation::Bottom);
            s->screenManager->HideCatalogueScreen(ScreenNavigationEnum::LessonList, Orientation::HideDelayed);
            s->screenManager->HideNavigationBottomBar();
        },
        Detail::Unspecified);
}

// Unlike a tap on a pack, this needs no unlock and sets no pack: the pad screen opens with
// whatever pack is current. The detail is cast between the two enums by number here as well.
void RecordsTabPresenter::OnFirstRecordButtonClicked() {
    _services.eventManager->SendRecordFirstRecord();
    _services.screenManager->ShowDefaultViewPadScreen(
        ScreenNavigationEnum::RecordScreen, static_cast<Screen::PadScreenArrivedFromDetail>(Detail::MyMusic),
        Orientation::Bottom);
    _services.screenManager->HideCatalogueScreen(ScreenNavigationEnum::FreePad, Orientation::Left);
    _services.screenManager->HideNavigationBottomBar();
}

// ---- view -------------------------------------------------------------------------------------

void RecordsTabView::Awake() {
    // The title is left out on purpose: it is optional, and SetTitleVisibility tests it before
    // use.
    Precondition::CheckNotNull("RecordsTabView", _parts.emptyView, _parts.performancesHolder,
                               _parts.recentHolder, _parts.performancesList, _parts.recentList);
    if (Screen::ScreenDevice::IsTablet()) {
        auto& holder = engine::ui::RectTransform::Of(*_parts.performancesHolder);
        // Only the width changes. The height value is a negative delta against the stretched
        // anchors, set by the builder, and has to be kept.
        holder.SetSizeDelta({2285, holder.sizeDelta().y});
    }
}

void RecordsTabView::Start() {
    // Both lists must know their entry type and template before the presenter exists, because its
    // constructor adds entries at once.
    _parts.performancesList->LetMeTalkToYourManager().Configure(
        EntryType::Of<Performances::PerformanceItemPresenter>(),
        HolderTemplate::Built([](engine::GameObject* parent) {
            return Performances::PerformanceItemViewBehaviour::Build(parent);
        }));
    _parts.recentList->LetMeTalkToYourManager().Configure(EntryType::Of<SamplePackListItemPresenter>(),
                                                          HolderTemplate::Built(BuildSamplePackItem));
    // Without services the lists stay configured but empty and no presenter is made, which is why
    // the other methods test for it.
    if (!CatalogueServices::Ready() || !RecordsTabServices::Ready()) {
        engine::Log::Error("[RecordsTab] no performance services: the records tab stays empty");
        return;
    }
    CatalogueServices& services = CatalogueServices::Get();
    const RecordsTabServices& records = RecordsTabServices::Get();
    // Filled before the presenter is created: its constructor leads to ShowPerformances, which
    // hands this pack to every row.
    _references = {records.player,        services.screenManager,   records.deviceTarget,
                   services.eventManager, services.amplitudeSender, services.textureDisplayer,
                   services.sampleManager};
    _presenter = std::make_unique<RecordsTabPresenter>(this, services, records);
}

void RecordsTabView::OnDestroy() {
    if (_presenter) _presenter->Destroy();
}

void RecordsTabView::OnFirstRecordButtonClicked() {
    if (_presenter) _presenter->OnFirstRecordButtonClicked();
}

void RecordsTabView::ShowEmptyView() {
    _parts.emptyView->SetActive(true);
}

void RecordsTabView::HideEmptyView() {
    _parts.emptyView->SetActive(false);
}

void RecordsTabView::ShowPerformances(const std::vector<Performances::PerformancePtr>& performances) {
    auto& list = _parts.performancesList->LetMeTalkToYourManager();
    // Each call replaces the rows; without this they would pile up with every change.
    list.DetachAllEntries();
    // An earlier empty state may have switched the holder off.
    _parts.performancesHolder->SetActive(true);
    std::vector<std::shared_ptr<Orvix::Kit::UIKit::RecyclableEntryConfig>> configs;
    configs.reserve(performances.size());
    for (const auto& performance : performances)
        configs.push_back(std::make_shared<Performances::PerformanceItemConfig>(performance, _references));
    _performanceEntries =
        list.AddMultipleEntries(EntryType::Of<Performances::PerformanceItemPresenter>(), configs);
    list.StartDisplay();
}

// Detaches the rows as well as hiding them, so performanceEntries() is empty and no row of a
// deleted performance is left behind.
void RecordsTabView::HidePerformances() {
    _parts.performancesHolder->SetActive(false);
    _parts.performancesList->LetMeTalkToYourManager().DetachAllEntries();
    _performanceEntries.clear();
}

// The packs must not be null. The new items start without a focus call from here, even if one of
// the old items had the focus.
void RecordsTabView::ShowRecentlyUsedPacks(const std::vector<SamplePackPtr>& packs) {
    // This vector mirrors the list and is what SetFocusItem walks, so it is emptied together with
    // it.
    _packItems.clear();
    auto& list = _parts.recentList->LetMeTalkToYourManager();
    list.DetachAllEntries();
    if (!CatalogueServices::Ready()) return;
    CatalogueServices& services = CatalogueServices::Get();
    // One set of references is shared by all items of this fill.
    auto references = std::make_shared<const SamplePackItemReferences>(
        services.previewManager, services.sampleManager, services.textureDisplayer,
        services.coverPlaceholder);
    for (const SamplePackPtr& pack : packs) {
        const std::string cover =
            pack->CoverIdFor(Content::Data::CoverSize::Medium, Screen::ScreenDevice::Get());
        // The callbacks look up the presenter when they run, not when they are made: during the
        // first fill the view has none yet.
        auto data = std::make_shared<SamplePackItemData>(
            pack->Id, references, SamplePackItemType::RecentlyUsed,
            [this](const SamplePackPtr& p) {
                if (_presenter) _presenter->OnItemClicked(p);
            },
            [this](const SamplePackPtr& p) {
                if (_presenter) _presenter->OnItemFocused(p);
            },
            cover);
        auto entry = list.AddEntry(EntryType::Of<SamplePackListItemPresenter>(), data);
        // AddEntry returns a general entry. One of another type would still be in the list but
        // would not take part in the focus.
        if (auto item = std::dynamic_pointer_cast<SamplePackListItemPresenter>(entry))
            _packItems.push_back(item);
    }
    list.StartDisplay();
}

void RecordsTabView::SetTitleVisibility(bool visible) {
    if (_parts.title) _parts.title->SetActive(visible);
}

// Works in two passes, so the old item loses the focus before the new one gets it. With items A,
// B, C and B chosen, A and C are set to false, then B to true. A null pack becomes an empty id,
// and the second pass is skipped.
void RecordsTabView::SetFocusItem(const SamplePackPtr& samplePack) {
    const std::string focused = samplePack ? samplePack->Id : "";
    for (const auto& item : _packItems)
        if (item->samplePackId() != focused) item->SetFocus(false);
    for (const auto& item : _packItems)
        if (!focused.empty() && item->samplePackId() == focused) item->SetFocus(true);
}

RecordsTabView* BuildRecordsTab(engine::GameObject& parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    engine::GameObject* records = Stretch("RecordsTab", &parent);
    RecordsTabView::Parts parts;
    parts.title = engine::ui::CreateUIObject("Title", records);
    Place(*parts.title, {0.5f, 1}, {1100, 120}, {0, -60});
    Label(*parts.title, 64, Color::white(), engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("records_tab_title"));

    // On the upright 4:3 canvas, twice the phone's width, the empty state and the recently used
    // row grow by half with the pack cards so that they read as large as on a phone.
    const float k = SamplePackItemScale();
    // Adding 0.5 makes the cast round to the nearest unit instead of cutting off: with k at 1.5,
    // 44 gives 66 and 45 would give 68.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    // The text and the button are children of this object, so the view shows or hides both with
    // one call.
    parts.emptyView = engine::ui::CreateUIObject("Empty", records);
    Place(*parts.emptyView, {0.5f, 1}, {1000 * k, 520 * k}, {0, -80 * k});
    engine::GameObject* emptyText = Place("Text", parts.emptyView, {0.5f, 1}, {1000 * k, 200 * k});
    Label(*emptyText, pt(40), Lavender, engine::ui::TextAnchor::MiddleCenter)
        ->SetText(i18n::Text("records_tab_empty"));
    // Wide enough for the French label on one line.
    engine::GameObject* first =
        Place("FirstRecord", parts.emptyView, {0.5f, 1}, {940 * k, 150 * k}, {0, -240 * k});
    engine::ui::Button* firstButton = Clickable(*first, Picture(*first, "rounded_rect", Accent, true));
    engine::GameObject* firstLabel = Stretch("Label", first);
    Label(*firstLabel, pt(44), Color::white(), engine::ui::TextAnchor::MiddleCenter, true)
        ->SetText(i18n::Text("records_tab_first_record"));

    // The performances take the upper part, the recently used packs a row at the bottom.
    parts.performancesHolder = engine::ui::CreateUIObject("Performances", records);
    engine::ui::RectTransform& performances = engine::ui::RectTransform::Of(*parts.performancesHolder);
    // Stretched over the tab's height and hung from its top edge. On a tab 1900 high with k at 1,
    // the holder is 1900 - 840 = 1060 high: it starts 200 below the top and leaves 640 free at the
    // bottom for the recently used packs.
    performances.SetAnchors({0.5f, 0}, {0.5f, 1});
    performances.SetPivot({0.5f, 1});
    // The recently used row below grows with its pack cards on 4:3 screens. On a phone the rows
    // keep the recently used title's 40-unit margin, room for a default take name.
    performances.SetSizeDelta({1162, -200 - 640 * k});
    performances.SetAnchoredPosition({0, -200});
    RecyclerViewBehaviour::Settings vertical;
    vertical._direction = Orvix::Kit::UIKit::Axis::Vertical;
    vertical._margin = 24;
    parts.performancesList = BuildScrollList(*parts.performancesHolder, vertical, false);

    engine::GameObject* recentTitle =
        Place("RecentTitle", records, {0, 0}, {1000 * k, 80 * k}, {40 * k, 560 * k});
    Label(*recentTitle, pt(44), Color::white(), engine::ui::TextAnchor::MiddleLeft, true)
        ->SetText(i18n::Text("records_tab_recent_packs"));
    parts.recentHolder = engine::ui::CreateUIObject("RecentlyUsed", records);
    engine::ui::RectTransform& recent = engine::ui::RectTransform::Of(*parts.recentHolder);
    // Full width, standing on the bottom edge. The row spans 20k to 560k, and 560k is the offset
    // its title was given above, so the two must change together.
    recent.SetAnchors({0, 0}, {1, 0});
    recent.SetPivot({0.5f, 0});
    recent.SetSizeDelta({0, 540 * k});
    recent.SetAnchoredPosition({0, 20 * k});
    RecyclerViewBehaviour::Settings horizontal;
    horizontal._direction = Orvix::Kit::UIKit::Axis::Horizontal;
    horizontal._margin = pt(30);
    horizontal._startMargin = pt(40);
    parts.recentList = BuildScrollList(*parts.recentHolder, horizontal, false);

    // The view takes its own copy of the parts, so all of them must be set by now.
    RecordsTabView* view = records->AddComponent<RecordsTabView>(parts);
    // The button's handler does not keep the view alive, and a click that comes after the view is
    // gone does nothing.
    engine::WeakRef<RecordsTabView> weak(view);
    firstButton->onClick.Subscribe([weak] {
        if (RecordsTabView* target = weak.Get()) target->OnFirstRecordButtonClicked();
    });
    records->SetActive(false);
    return view;
}

}  // namespace StompwellScripts::Catalogue
