/*
 * Splits the list screen between a presenter, which knows its view just through a three-call
 * interface, and a screen behaviour that implements that interface and owns the presenter. Pack
 * ids and a title enter through Show, and taps go through the behaviour's OnItemClicked,
 * OnItemFocused and OnBackClicked. Both classes offer the same tap entry points, so the presenter
 * can be driven without any widgets. The behaviour also holds the item presenters, the focused id
 * and the subscriptions, so these end with the screen.
 */
#pragma once
// The see-all list: a genre row's title and all of its packs. A tap on an item's preview control
// focuses it (its preview plays); a tap on its cover runs the pack choice. The back button, or
// the back key while the list is shown, returns to the catalogue.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "catalogue/SamplePackItem.h"
#include "engine/core/Liveness.h"
#include "engine/core/Routine.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerViewBehaviour.h"
#include "shell/screens/GlobalInputManager.h"
#include "shell/screens/ScreenManager.h"

namespace StompwellScripts::Catalogue {

class SampleListView {
public:
    virtual ~SampleListView() = default;
    virtual void DisplayPacks(const std::vector<std::string>& samplePackList) = 0;
    virtual void ClearList() = 0;
    virtual void SetTitle(const std::string& title) = 0;
};

// Holds the view as a plain pointer and the services as a reference, owning neither, so both must
// outlive it.
class SampleListPresenter final : public GlobalInput::OnBackPressedListener {
public:
    SampleListPresenter(SampleListView* view, CatalogueServices& services);
    void ShowView(const std::vector<std::string>& samplePacksIds, const std::string& title);
    void OnItemClicked(const SamplePackPtr& samplePack);
    void OnItemFocused(const SamplePackPtr&) {}
    void LoadSamplePack(const Content::Data::SamplePack& samplePack);
    void OnViewVisibilityChanged(Screen::ScreenBehaviour::Visibility visibility);
    bool OnBackPressed() override;
    void OnBackClicked();
    void Destroy();

private:
    SampleListView* _view;
    CatalogueServices& _services;
};

class SampleListScreenBehavior final : public Screen::SamplePackListScreenBase, public SampleListView {
public:
    // Borrowed pointers into the built object tree. Each defaults to null, so a template may leave
    // one out.
    struct Parts {
        engine::ui::Text* title = nullptr;
        Orvix::Kit::UIKit::RecyclerViewBehaviour* recycler = nullptr;
        engine::ui::Button* backButton = nullptr;
    };
    explicit SampleListScreenBehavior(Parts parts) : _parts(parts) {}
    ~SampleListScreenBehavior() override;

    // Declaring this overload hides the base's other Show overloads, which is why the using
    // declaration follows.
    void Show(const std::vector<std::string>& samplePackIds, const std::string& screenTitle,
              Common::ScreenNavigationEnum origin, Screen::Orientation orientation) override;
    using Screen::SamplePackListScreenBase::Show;
    void DisplayPacks(const std::vector<std::string>& samplePackList) override;
    void ClearList() override;
    void SetTitle(const std::string& title) override;
    void OnItemClicked(const SamplePackPtr& pack);
    void OnItemFocused(const SamplePackPtr& pack);
    void OnBackClicked();

    SampleListPresenter* presenter() const { return _presenter.get(); }
    bool ready() const { return _ready; }
    const std::optional<std::string>& focusedItemId() const { return _focusedItemId; }
    SamplePackListItemPresenter* ItemFor(const std::string& samplePackId) const;
    std::size_t itemCount() const { return _recyclerEntries.size(); }
    const Parts& parts() const { return _parts; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine StartWhenReady();
    // Takes the ids and title by value: the routine can still be waiting after the caller's own
    // strings are gone.
    engine::Routine ShowWhenReady(std::vector<std::string> ids, std::string title);
    engine::Routine ClearNextFrame();
    void Release();

    Parts _parts;
    std::unique_ptr<SampleListPresenter> _presenter;
    // A map holds one item per key, so a pack listed twice counts once in itemCount, and iteration
    // follows key order, not the order on screen.
    std::map<std::string, std::shared_ptr<SamplePackListItemPresenter>> _recyclerEntries;
    Orvix::Kit::UIKit::RecyclerView* _recyclerView = nullptr;
    std::shared_ptr<const SamplePackItemReferences> _referencesPack;
    bool _ready = false;
    bool _configured = false;
    std::optional<std::string> _focusedItemId;
    engine::RoutineHandle _pendingClear;
    engine::Subscription _visibilitySubscription;
    engine::Subscription _backClick;
    // Declared last and so destroyed first of the members: callbacks that watch it stop before the
    // fields they use are gone.
    engine::Liveness _liveness;
};

// The list's template; the tablet one holds more items per line.
engine::GameObject* BuildSampleListScreen(engine::GameObject* parent, bool tablet);

}  // namespace StompwellScripts::Catalogue
