#pragma once
// The records tab of the catalogue screen: the saved performances, newest first, as rows under
// a title, or an empty view whose button leads to the pad screen to record a first take; below,
// the recently used packs as pack items that preview on focus and open the pack when chosen.
// It follows the performance list, the recently used packs and the performance player.
#include <memory>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SamplePackItem.h"
#include "catalogue/TabBehaviour.h"
#include "engine/core/SceneServices.h"
#include "foundation/ui/RecyclerViewBehaviour.h"
#include "pad/sample_manager/RecentlyUsedSamplePackManager.h"
#include "performances/core/PerformanceRepository.h"
#include "performances/screens/PerformanceItem.h"

namespace StompwellScripts::Catalogue {

class RecordsTabContract {
public:
    class View {
    public:
        virtual ~View() = default;
        virtual void ShowEmptyView() = 0;
        virtual void HideEmptyView() = 0;
        virtual void ShowPerformances(const std::vector<Performances::PerformancePtr>& performances) = 0;
        virtual void HidePerformances() = 0;
        virtual void ShowRecentlyUsedPacks(const std::vector<SamplePackPtr>& packs) = 0;
        virtual void SetTitleVisibility(bool visible) = 0;
        virtual void SetFocusItem(const SamplePackPtr& samplePack) = 0;
    };
};

// The records tab's services beside the catalogue's, a set the pad scene's root installs when the
// scene has performance services.
struct RecordsTabServices : engine::SceneServices<RecordsTabServices> {
    Performances::PerformanceRepository* repository = nullptr;
    Performances::PerformancePlayer* player = nullptr;
    RecentlyUsed::RecentlyUsedSamplePackManager* recentlyUsed = nullptr;
    Performances::DeviceTarget deviceTarget = Performances::DeviceTarget::Android;
};

class RecordsTabPresenter {
public:
    // The view and the services must outlive the presenter.
    RecordsTabPresenter(RecordsTabContract::View* view, CatalogueServices& services,
                        RecordsTabServices records);
    ~RecordsTabPresenter();

    void OnItemClicked(const SamplePackPtr& pack);
    void OnItemFocused(const SamplePackPtr& pack);
    void OnFirstRecordButtonClicked();
    // Removes the three subscriptions.
    void Destroy();

private:
    void SyncPerformances();
    void UpdateRecentlyUsedPacks();

    RecordsTabContract::View* _view;
    CatalogueServices& _services;
    RecordsTabServices _records;
    engine::Subscription _performancesId;
    engine::Subscription _recentId;
    engine::Subscription _playerId;
};

class RecordsTabView final : public TabBehaviour, public RecordsTabContract::View {
public:
    struct Parts {
        engine::GameObject* title = nullptr;
        engine::GameObject* emptyView = nullptr;
        engine::GameObject* performancesHolder = nullptr;
        engine::GameObject* recentHolder = nullptr;
        Orvix::Kit::UIKit::RecyclerViewBehaviour* performancesList = nullptr;
        Orvix::Kit::UIKit::RecyclerViewBehaviour* recentList = nullptr;
    };
    explicit RecordsTabView(Parts parts) : _parts(parts) {}

    void ShowEmptyView() override;
    void HideEmptyView() override;
    void ShowPerformances(const std::vector<Performances::PerformancePtr>& performances) override;
    void HidePerformances() override;
    void ShowRecentlyUsedPacks(const std::vector<SamplePackPtr>& packs) override;
    void SetTitleVisibility(bool visible) override;
    void SetFocusItem(const SamplePackPtr& samplePack) override;

    void OnFirstRecordButtonClicked();
    RecordsTabPresenter* presenter() const { return _presenter.get(); }
    const Parts& parts() const { return _parts; }
    const std::vector<Orvix::Kit::UIKit::RecyclerEntryPtr>& performanceEntries() const {
        return _performanceEntries;
    }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Parts _parts;
    std::unique_ptr<RecordsTabPresenter> _presenter;
    std::vector<std::shared_ptr<SamplePackListItemPresenter>> _packItems;
    std::vector<Orvix::Kit::UIKit::RecyclerEntryPtr> _performanceEntries;
    Performances::PerformanceReferencesPack _references;
};

// The tab's tree under the parent, inactive until its tab is chosen.
RecordsTabView* BuildRecordsTab(engine::GameObject& parent);

}  // namespace StompwellScripts::Catalogue
