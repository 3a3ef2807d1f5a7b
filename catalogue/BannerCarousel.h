/*
 * Banner data flows one way: BuildBannerList makes constant banner objects, a
 * CatalogueBannerConfig carries them and the services into the list entry, and
 * FillBannerWithContent hands a list to the view. The entry is the presenter and the view is an
 * engine component, so their lifetimes differ: the presenter refers to the view weakly, while the
 * view holds a raw pointer back. The view is where page position, drag state, the turning timer
 * and the page dots are kept, and each page is a BannerItemBehaviour filled from one banner
 * object.
 */
#pragma once
// The banner carousel, first entry of the catalogue tab: a horizontally paged strip of
// full-width banners with page dots. It holds a banner for the newest pack (when the catalogue
// has new packs) and one for another app of the maker. It turns by itself every 5 s, wrapping
// after the last page; a fast flick moves one page, a slow drag settles on the nearest one.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerView.h"

namespace StompwellScripts::Catalogue {

// The texts that both kinds of banner share. There is no field for the kind: the virtual
// destructor makes the type polymorphic, so a dynamic_cast on a BannerList element can tell a pack
// banner from a cross-promotion one. The texts have no setters, so a banner is fixed once made.
class CatalogueBannerObject {
public:
    CatalogueBannerObject(std::string title, std::string subtitle, std::string buttonText)
        : _title(std::move(title)), _subtitle(std::move(subtitle)), _buttonText(std::move(buttonText)) {}
    virtual ~CatalogueBannerObject() = default;
    const std::string& GetTitle() const { return _title; }
    const std::string& GetSubtitle() const { return _subtitle; }
    const std::string& GetButtonText() const { return _buttonText; }

private:
    std::string _title, _subtitle, _buttonText;
};

// Names its pack by id and holds no pack pointer, so a banner does not keep a pack alive; whoever
// handles the click has to look the pack up.
class NewTrackBannerItem final : public CatalogueBannerObject {
public:
    // An empty banner id is a configuration error (engine::Exception naming the pack).
    NewTrackBannerItem(std::string title, std::string subtitle, std::string buttonText,
                       std::string samplePackId, std::string backgroundUrl);
    const std::string& GetSamplePackId() const { return _samplePackId; }
    const std::string& GetBackgroundUrl() const { return _backgroundUrl; }

private:
    std::string _samplePackId, _backgroundUrl;
};

class CrossPromoBannerItem final : public CatalogueBannerObject {
public:
    // Takes the background URL as given, so an empty one is stored without an exception, unlike an
    // empty banner id in the pack banner.
    CrossPromoBannerItem(std::string title, std::string subtitle, std::string buttonText,
                         std::string backgroundUrl)
        : CatalogueBannerObject(std::move(title), std::move(subtitle), std::move(buttonText)),
          _backgroundUrl(std::move(backgroundUrl)) {}
    const std::string& GetBackgroundUrl() const { return _backgroundUrl; }

private:
    std::string _backgroundUrl;
};

using BannerList = std::vector<std::shared_ptr<const CatalogueBannerObject>>;

// The new-content banner for the first known pack of "catalog_category_new" (left out, with an
// error logged, when the category is missing or empty, or the pack has no banner), then the
// cross-promotion banner.
BannerList BuildBannerList(CatalogueServices& services);

// Copying the list copies shared pointers, so the config and the view can hold the same banners
// cheaply. Services is borrowed and must outlive the config.
struct CatalogueBannerConfig : Orvix::Kit::UIKit::RecyclableEntryConfig {
    CatalogueBannerConfig(BannerList bannerObjects, CatalogueServices* services)
        : BannerObjects(std::move(bannerObjects)), Services(services) {}
    BannerList BannerObjects;
    CatalogueServices* Services;
};

class CatalogueBannerView;

class CatalogueBannerPresenter final : public Orvix::Kit::UIKit::RecyclableEntry {
public:
    void SetStartingPage(int page) { _startingPage = page; }
    int GetStartingPage() const { return _startingPage; }
    void SendBannerClickTrackingEvent(Event::EventEnums::BannerClickedEnum type,
                                      const std::optional<std::string>& samplePackId);
    void OnItemClicked(const SamplePackPtr& pack);
    void LoadSamplePack(const Content::Data::SamplePack& samplePack);
    CatalogueServices* services() const { return _services; }
    // Null when no view is attached or the view has been destroyed; test the result before use.
    CatalogueBannerView* view() const { return _view.Get(); }

protected:
    void HandleDataChange() override;
    void PrepareView(const std::shared_ptr<Orvix::Kit::UIKit::RecyclableEntryConfig>& data) override;
    void AbandonView() override;
    // Empty on purpose of the override: this entry does nothing of its own when the row's
    // visibility changes.
    void HandleVisibilityChange() override {}

private:
    engine::WeakRef<CatalogueBannerView> _view;
    CatalogueServices* _services = nullptr;
    int _startingPage = 0;
    // An unset optional differs from an empty list: the first means that no list has been stored,
    // the second that there are no banners to show.
    std::optional<BannerList> _catalogueBannerObjects;
};

class BannerItemBehaviour final : public engine::Behaviour {
public:
    // Borrowed pointers into the page's own object tree. They default to null, so a part that the
    // builder leaves out stays null.
    struct Parts {
        engine::ui::Text* title = nullptr;
        engine::ui::Text* subTitle = nullptr;
        engine::ui::Text* buttonText = nullptr;
        engine::ui::Image* background = nullptr;
        engine::ui::Button* banner = nullptr;
        engine::ui::Button* button = nullptr;
    };
    explicit BannerItemBehaviour(Parts parts) : _parts(parts) {}
    void SetUpBannerItem(const CatalogueBannerObject& data, CatalogueServices& services);
    void SetOnClick(std::function<void()> onClick);
    const Parts& parts() const { return _parts; }

protected:
    void OnDestroy() override;

private:
    Parts _parts;
    std::string _url;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* _distantTextureDisplayer = nullptr;
    // A vector because a page has two buttons, the whole banner and the smaller one on it, while
    // SetOnClick takes a single action.
    std::vector<engine::Subscription> _clicks;
};

class CatalogueBannerView final : public engine::Behaviour,
                                  public engine::ui::IBeginDragHandler,
                                  public engine::ui::IDragHandler,
                                  public engine::ui::IEndDragHandler {
public:
    struct Parts {
        engine::ui::ScrollRect* scrollRect = nullptr;
        engine::GameObject* pageSelectionIcons = nullptr;
        // The two templates are functions rather than objects to clone: a call builds a new page
        // or dot under the given parent.
        std::function<engine::GameObject*(engine::GameObject* parent)> bannerItemTemplate;
        std::function<engine::GameObject*(engine::GameObject* parent)> pageDotTemplate;
        Sprite unselectedPage;
        Sprite selectedPage;
    };
    static constexpr float AutoAdvanceSeconds = 5.0f;

    explicit CatalogueBannerView(Parts parts) : _parts(std::move(parts)) {}

    // These three are ordinary members, so changing one affects this carousel alone, whereas
    // AutoAdvanceSeconds is a constant shared by all instances.
    float _fastSwipeThresholdTime = 0.3f;
    int _fastSwipeThresholdDistance = 100;
    float _decelerationRate = 10.0f;

    void SetPresenter(CatalogueBannerPresenter* presenter) { _presenter = presenter; }
    // Only replaces the stored list; this call by itself creates no page and moves nothing.
    void FillBannerWithContent(BannerList list) { _bannerObjects = std::move(list); }
    void PrepareView();
    void AbandonView();
    void SetPagePositions();
    void SetPage(int aPageIndex);
    void InitPageSelection();
    void SetPageSelection(int aPageIndex);
    int GetNearestPage() const;
    void LerpToPage(int aPageIndex);
    // Neither this nor PreviousScreen checks the range. With two banners, going on from page 1
    // asks LerpToPage for page 2, and going back from page 0 asks for -1, so LerpToPage must
    // accept an index one past either end.
    void NextScreen() { LerpToPage(_currentItem + 1); }
    void PreviousScreen() { LerpToPage(_currentItem - 1); }
    void ChangeBannerPage();
    void NewTrackAction(const std::string& samplePackId);
    void CrossPromoAction();

    void OnBeginDrag(engine::ui::PointerEventData& data) override;
    void OnDrag(engine::ui::PointerEventData& data) override;
    void OnEndDrag(engine::ui::PointerEventData& data) override;

    int currentItem() const { return _currentItem; }
    int itemCount() const { return _itemCount; }
    bool lerping() const { return _lerpingToPage; }
    bool showPageSelection() const { return _showPageSelection; }
    int fastSwipeThresholdMaxLimit() const { return _fastSwipeThresholdMaxLimit; }
    const std::vector<engine::ui::Vector2>& pagePositions() const { return _pagePositions; }
    // The elements are weak, so one can yield null once its page object has been destroyed, even
    // though the list keeps its length.
    const std::vector<engine::WeakRef<engine::GameObject>>& bannerItems() const {
        return _bannerItemObjectList;
    }
    const std::vector<engine::ui::Image*>& pageSelectionImages() const { return _pageSelectionImages; }
    engine::ui::RectTransform* container() const { return _container.Get(); }
    // Tests: the clock of the flick timing (real time since start-up by default).
    void SetClock(std::function<float()> clock) { _clock = std::move(clock); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool DragGoesToParents() const;
    void StartTimer();
    void StopTimer();
    engine::Routine AdvanceAfterDelay();
    engine::ui::Vector2 ContentPosition() const;
    void SetContentPosition(engine::ui::Vector2 position);

    Parts _parts;
    // Gets no notice when the presenter goes away; SetPresenter(nullptr) is how the link is cut.
    CatalogueBannerPresenter* _presenter = nullptr;
    int _fastSwipeThresholdMaxLimit = 0;
    engine::WeakRef<engine::ui::RectTransform> _container;
    int _itemCount = 0;
    int _currentItem = 0;
    bool _lerpingToPage = false;
    engine::ui::Vector2 _positionToLerpTo{};
    std::vector<engine::ui::Vector2> _pagePositions;
    bool _dragging = false;
    float _timeStamp = 0;
    engine::ui::Vector2 _startPosition{};
    bool _showPageSelection = false;
    // -1 can never be a page index, so it stands for "no dot selected before" without being
    // mistaken for page 0.
    int _previousPageSelectionIndex = -1;
    // Raw pointers, unlike the weak lists below, so they may be used only while the dot objects
    // exist.
    std::vector<engine::ui::Image*> _pageSelectionImages;
    engine::RoutineHandle _timer;
    BannerList _bannerObjects;
    std::vector<engine::WeakRef<engine::GameObject>> _bannerItemObjectList;
    std::vector<engine::WeakRef<engine::GameObject>> _pageIndicatorList;
    // Calling an empty std::function throws std::bad_function_call, so it must be tested or given
    // a default before the flick timing reads it.
    std::function<float()> _clock;
};

// The carousel's holder, as wide as the catalogue list.
engine::GameObject* BuildBannerCarousel(engine::GameObject* parent);
inline constexpr float BannerCarouselHeight = 640;

}  // namespace StompwellScripts::Catalogue
