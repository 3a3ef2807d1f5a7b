#pragma once
// The catalogue tab: one vertical recycled list that starts with the banner carousel and goes
// on with one horizontal row of pack items per genre, in the catalogue's order, the row of
// every pack last. One pack is focused across all rows (its preview plays); a tap on a cover
// runs the pack choice; each row's see-all opens the row's full list.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SamplePackItem.h"
#include "catalogue/TabBehaviour.h"
#include "engine/core/Liveness.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerViewBehaviour.h"

namespace StompwellScripts::Catalogue {

using Orvix::Kit::UIKit::RecyclerEntryPtr;
using Orvix::Kit::UIKit::RecyclerView;
using Orvix::Kit::UIKit::RecyclerViewBehaviour;

// A scroll view inside another: a drag mostly across its own axis goes to the scroll views
// above it, so a vertical drag started on a row scrolls the catalogue.
class CatalogueNestedScrollRect final : public engine::ui::ScrollRect {
public:
    void OnInitializePotentialDrag(engine::ui::PointerEventData& data) override;
    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;
    // A wheel turned mostly across the row scrolls the list above, as a drag does.
    void OnScroll(engine::ui::PointerEventData& data) override;
    // Whether the drag of that frame delta belongs to the parents.
    bool RoutesToParents(engine::ui::Vector2 delta) const;
    bool routeToParent() const { return _routeToParent; }
    const std::vector<engine::GameObject*>& Parents();

private:
    template <class I, class F>
    void ForwardToParents(F&& fn);

    std::vector<engine::WeakRef<engine::GameObject>> _parents;
    std::vector<engine::GameObject*> _parentView;
    bool _routeToParent = false;
};

// A scroll list (masked viewport, content, recycler) filling the parent.
RecyclerViewBehaviour* BuildScrollList(engine::GameObject& parent, RecyclerViewBehaviour::Settings settings,
                                       bool nested);

// Every id the sample manager knows, each once; the others are logged and left out.
std::vector<std::string> KnownPackIds(Sample::ISampleManager& sampleManager,
                                      const std::vector<std::string>& ids, const std::string& listName);
// A category's ids, known and once each; an unknown category logs and gives none.
std::vector<std::string> CategoryPackIds(CatalogueServices& services, const std::string& categoryId);

struct SamplePackRowReferences {
    Screen::ScreenManager* ScreenManager = nullptr;
};

struct CatalogueHorizontalRowConfig : Orvix::Kit::UIKit::RecyclableEntryConfig {
    CatalogueHorizontalRowConfig(std::vector<std::string> samplePackIds, std::string title,
                                 bool displaySeeAllButton,
                                 std::shared_ptr<const SamplePackRowReferences> references,
                                 SamplePackCallback onItemClicked, SamplePackCallback onItemFocused)
        : SamplePackIds(std::move(samplePackIds)),
          Title(std::move(title)),
          DisplaySeeAllButton(displaySeeAllButton),
          References(std::move(references)),
          OnItemClicked(std::move(onItemClicked)),
          OnItemFocused(std::move(onItemFocused)) {}
    std::vector<std::string> SamplePackIds;
    std::string Title;
    bool DisplaySeeAllButton;
    std::shared_ptr<const SamplePackRowReferences> References;
    SamplePackCallback OnItemClicked;
    SamplePackCallback OnItemFocused;
};

class CatalogueHorizontalRowPresenter;

class CatalogueHorizontalRowView {
public:
    virtual ~CatalogueHorizontalRowView() = default;
    virtual void SetPresenter(CatalogueHorizontalRowPresenter* presenter) = 0;
    virtual RecyclerView& GetRecyclerView() = 0;
    virtual Orvix::Kit::UIKit::HolderTemplate GetItemTemplate() = 0;
    virtual std::shared_ptr<SamplePackItemData> CreateItemConfig(const std::string& samplePackId,
                                                                 SamplePackCallback onItemClicked,
                                                                 SamplePackCallback onItemFocused) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetSeeAllButtonVisibility(bool visibility) = 0;
    virtual void SetMovementType(engine::ui::ScrollRect::MovementType movementType) = 0;
};

class CatalogueHorizontalRowPresenter final : public Orvix::Kit::UIKit::RecyclableEntry {
public:
    bool ContainsItem(const std::string& samplePackId) const;
    void FocusItem(const std::string& samplePackId);
    void LoseFocus();
    // Releases the focused item unless it is that pack's.
    void LoseFocusUnless(const std::string& samplePackId);
    void OnSeeAllClicked();
    bool prepared() const { return _view != nullptr; }
    const std::optional<std::string>& focusedItemId() const { return _focusedItemId; }
    const std::vector<std::string>& samplePackIds() const { return _samplePackListIds; }
    std::optional<float> memorizedScrollPosition() const { return _memorizedScrollPosition; }
    SamplePackListItemPresenter* ItemFor(const std::string& samplePackId) const;

protected:
    void HandleDataChange() override;
    void PrepareView(const std::shared_ptr<Orvix::Kit::UIKit::RecyclableEntryConfig>& data) override;
    void AbandonView() override;
    void HandleVisibilityChange() override {}

private:
    void HandleFocusEntryChange(const RecyclerEntryPtr&) {}

    CatalogueHorizontalRowView* _view = nullptr;
    Screen::ScreenManager* _screenManager = nullptr;
    RecyclerView* _recyclerView = nullptr;
    engine::Subscription _focusSubscription;
    std::optional<float> _memorizedScrollPosition;
    std::vector<std::string> _samplePackListIds;
    std::string _title;
    std::map<std::string, std::shared_ptr<SamplePackListItemPresenter>> _recyclerEntries;
    std::optional<std::string> _focusedItemId;
};

class CatalogueHorizontalRowViewBehavior final : public engine::Behaviour, public CatalogueHorizontalRowView {
public:
    struct Parts {
        RecyclerViewBehaviour* recycler = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Button* seeAllButton = nullptr;
        engine::ui::ScrollRect* scrollRect = nullptr;
    };
    explicit CatalogueHorizontalRowViewBehavior(Parts parts) : _parts(parts) {}

    void SetPresenter(CatalogueHorizontalRowPresenter* presenter) override { _presenter = presenter; }
    RecyclerView& GetRecyclerView() override { return _parts.recycler->LetMeTalkToYourManager(); }
    Orvix::Kit::UIKit::HolderTemplate GetItemTemplate() override;
    std::shared_ptr<SamplePackItemData> CreateItemConfig(const std::string& samplePackId,
                                                         SamplePackCallback onItemClicked,
                                                         SamplePackCallback onItemFocused) override;
    void SetTitle(const std::string& title) override;
    void SetSeeAllButtonVisibility(bool visibility) override;
    void SetMovementType(engine::ui::ScrollRect::MovementType movementType) override;
    void OnSeeAllButtonClicked();
    const Parts& parts() const { return _parts; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Parts _parts;
    CatalogueHorizontalRowPresenter* _presenter = nullptr;
    std::shared_ptr<const SamplePackItemReferences> _referencesPack;
    engine::Subscription _seeAllClick;
};

// A genre row's holder: the title, the see-all button and the row's own list of items.
engine::GameObject* BuildGenreRow(engine::GameObject* parent);
inline constexpr float GenreRowHeight = 660;

namespace CatalogueTabContract {
class View {
public:
    virtual ~View() = default;
    virtual void ConfigureRecyclerView(RecyclerView& recyclerView) = 0;
};
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void DisplayGenreRows() = 0;
};
}  // namespace CatalogueTabContract

class CatalogueTabPresenter final : public CatalogueTabContract::Presenter {
public:
    CatalogueTabPresenter(CatalogueTabContract::View* view, CatalogueServices& services,
                          RecyclerView* recyclerView);
    ~CatalogueTabPresenter() override;

    void DisplayGenreRows() override;
    void OnItemClicked(const SamplePackPtr& pack);
    void OnItemFocused(const SamplePackPtr& pack);
    void HandleNewFocus(const std::optional<std::string>& samplePackId);
    void LoadSamplePack(const Content::Data::SamplePack& samplePack);
    const std::vector<std::shared_ptr<CatalogueHorizontalRowPresenter>>& rows() const {
        return _horizontalRows;
    }

private:
    CatalogueTabContract::View* _view;
    CatalogueServices& _services;
    RecyclerView* _recyclerView;
    std::vector<std::shared_ptr<CatalogueHorizontalRowPresenter>> _horizontalRows;
    engine::Liveness _liveness;
};

class CatalogueTabView final : public TabBehaviour, public CatalogueTabContract::View {
public:
    explicit CatalogueTabView(RecyclerViewBehaviour* recycler) : _recycler(recycler) {}
    void ConfigureRecyclerView(RecyclerView& recyclerView) override;
    CatalogueTabPresenter* presenter() const { return _presenter.get(); }
    RecyclerViewBehaviour* recycler() const { return _recycler; }

protected:
    void Start() override;

private:
    engine::Routine StartWhenReady();
    RecyclerViewBehaviour* _recycler;
    std::unique_ptr<CatalogueTabPresenter> _presenter;
};

// The tab's view over the parent: its vertical list of banner and genre rows.
CatalogueTabView* BuildCatalogueTab(engine::GameObject& parent);

}  // namespace StompwellScripts::Catalogue
