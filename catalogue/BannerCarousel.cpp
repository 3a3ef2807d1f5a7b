/*
 * Shows the catalogue's banners as a horizontal strip of pages that turns by itself and can be
 * swiped. BuildBannerList makes the banner data, BuildBannerCarousel the object tree, and the
 * presenter joins both when its entry is shown: it hands itself and the data to the view, whose
 * PrepareView creates the pages. From then on a timer or the end of a drag picks a target page,
 * and Update glides the content there. AbandonView tears the pages down and leaves the current
 * page with the presenter, so the next PrepareView can resume on it.
 */
#include "catalogue/BannerCarousel.h"

#include <algorithm>
#include <cmath>

#include "catalogue/CatalogueTab.h"
#include "catalogue/PackChoiceFlow.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "platform/os/Browser.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using engine::ui::PointerEventData;
using engine::ui::RectTransform;
using engine::ui::Vector2;
using Event::EventEnums;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
constexpr const char* NewCategoryId = "catalog_category_new";

// Leaves out the square root, which is enough for comparing distances; a limit compared with the
// result must be squared too.
float SquaredDistance(Vector2 a, Vector2 b) {
    const Vector2 d = a - b;
    return d.x * d.x + d.y * d.y;
}
}  // namespace

NewTrackBannerItem::NewTrackBannerItem(std::string title, std::string subtitle, std::string buttonText,
                                       std::string samplePackId, std::string backgroundUrl)
    : CatalogueBannerObject(std::move(title), std::move(subtitle), std::move(buttonText)),
      _samplePackId(std::move(samplePackId)),
      _backgroundUrl(std::move(backgroundUrl)) {
    // Reads the member because the parameter has been moved from by now. The exception keeps a
    // banner without a picture from being built; BuildBannerList catches it.
    if (_backgroundUrl.empty())
        throw engine::Exception("SamplePack " + _samplePackId + " does not have a banner id in the config !");
}

// Puts the banner for the first pack of the new category in front, if there is one, and then adds
// the cross-promotion banner whether or not the first one worked out. A successful return
// therefore holds one or two banners.
BannerList BuildBannerList(CatalogueServices& services) {
    BannerList list;
    const std::vector<std::string> newIds = CategoryPackIds(services, NewCategoryId);
    if (!newIds.empty()) {
        // A failed pack lookup or a missing banner id costs just this banner: the error is logged
        // and the list goes on without it.
        try {
            const SamplePackPtr pack = services.sampleManager->GetSamplePack(newIds.front());
            list.push_back(std::make_shared<NewTrackBannerItem>(
                i18n::Text("banner_new_content_title"), i18n::Text("banner_new_content_subtitle"),
                i18n::Text("banner_new_content_button"), pack->Id, BannerId(*pack)));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("[Catalogue] no new-content banner: ") + e.what());
        }
    }
    const CrossPromotion& promo = services.crossPromotion;
    list.push_back(std::make_shared<CrossPromoBannerItem>(
        i18n::Text("banner_crosspromo_title"), i18n::Text("banner_crosspromo_subtitle"),
        i18n::Text("banner_crosspromo_button"),
        Screen::ScreenDevice::IsTablet() ? promo.imageTabletId : promo.imagePhoneId));
    return list;
}

// ---- presenter

void CatalogueBannerPresenter::HandleDataChange() {
    // A config of another type leaves the services as they were.
    if (const auto* config = dynamic_cast<const CatalogueBannerConfig*>(Config().get()))
        _services = config->Services;
}

// Connects the view found under the holder with the banner data. The order matters: the holder
// gets its width first, as the view derives its page width from the layout, and the presenter is
// set before the view's PrepareView, which reads the services and the starting page from it. A
// wrong config type, a missing holder or a missing view ends the call without effect on the pages.
void CatalogueBannerPresenter::PrepareView(
    const std::shared_ptr<Orvix::Kit::UIKit::RecyclableEntryConfig>& data) {
    const auto* config = dynamic_cast<const CatalogueBannerConfig*>(data.get());
    engine::GameObject* holder = Holder();
    if (!config || !holder) return;
    if (!_view) _view = holder->GetComponentInChildren<CatalogueBannerView>(true);
    CatalogueBannerView* view = _view.Get();
    if (!view) return;
    if (engine::GameObject* content = holder->parent())
        RectTransform::Of(*holder).SetSizeDelta(
            {RectTransform::Of(*content).rect().width, BannerCarouselHeight});
    view->SetPresenter(this);
    // Taken from the config while nothing is stored yet; later calls reuse the stored list, so the
    // remembered page number keeps its meaning.
    if (!_catalogueBannerObjects) _catalogueBannerObjects = config->BannerObjects;
    view->FillBannerWithContent(*_catalogueBannerObjects);
    view->PrepareView();
}

void CatalogueBannerPresenter::AbandonView() {
    if (CatalogueBannerView* view = _view.Get()) view->AbandonView();
    // Forgotten so that the next PrepareView searches the holder it has then.
    _view.Reset();
}

void CatalogueBannerPresenter::SendBannerClickTrackingEvent(EventEnums::BannerClickedEnum type,
                                                            const std::optional<std::string>& samplePackId) {
    // Without services nothing is tracked; with them, the two senders are independent and either
    // may be missing.
    if (!_services) return;
    if (_services->eventManager) _services->eventManager->SendBannerClicked(type, samplePackId);
    if (_services->amplitudeSender) _services->amplitudeSender->SendBannerClicked(type, samplePackId);
}

void CatalogueBannerPresenter::OnItemClicked(const SamplePackPtr& pack) {
    if (!_services || !pack) return;
    PackChoiceFlow::Choose(*_services, *pack, PackChoiceRoute::NewContentBanner());
}

void CatalogueBannerPresenter::LoadSamplePack(const Content::Data::SamplePack& samplePack) {
    if (_services) PackChoiceFlow::Load(*_services, samplePack, PackChoiceRoute::NewContentBanner());
}

// ---- banner item

void BannerItemBehaviour::SetUpBannerItem(const CatalogueBannerObject& data, CatalogueServices& services) {
    Precondition::CheckNotNull(_parts.title);
    Precondition::CheckNotNull(_parts.subTitle);
    Precondition::CheckNotNull(_parts.buttonText);
    Precondition::CheckNotNull(_parts.background);
    _distantTextureDisplayer = services.textureDisplayer;
    _parts.title->SetText(data.GetTitle());
    _parts.subTitle->SetText(data.GetSubtitle());
    _parts.buttonText->SetText(data.GetButtonText());
    std::string id;
    if (const auto* track = dynamic_cast<const NewTrackBannerItem*>(&data))
        id = track->GetBackgroundUrl();
    else if (const auto* promo = dynamic_cast<const CrossPromoBannerItem*>(&data))
        id = promo->GetBackgroundUrl();
    _parts.background->SetSprite(services.bannerPlaceholder);
    if (id.empty() || !_distantTextureDisplayer) return;
    // Stored together with the request, because OnDestroy uses it to decide whether there is a
    // display to cancel and which one.
    _url = id;
    _distantTextureDisplayer->DisplayOrvixFileTexture(_url, _parts.background, services.bannerPlaceholder,
                                                      nullptr);
}

// The card and its button run the same action. Earlier connections are dropped before new ones are
// made, so a second call replaces the action instead of adding to it, and an empty function leaves
// the item without one.
void BannerItemBehaviour::SetOnClick(std::function<void()> onClick) {
    Precondition::CheckNotNull(_parts.banner);
    Precondition::CheckNotNull(_parts.button);
    _clicks.clear();
    if (!onClick) return;
    for (engine::ui::Button* button : {_parts.banner, _parts.button})
        _clicks.push_back(button->onClick.Scoped(onClick));
}

void BannerItemBehaviour::OnDestroy() {
    if (!_url.empty() && _distantTextureDisplayer) _distantTextureDisplayer->CancelOrvixFileDisplay(_url);
}

// ---- carousel view

Vector2 CatalogueBannerView::ContentPosition() const {
    engine::ui::RectTransform* c = _container.Get();
    return c ? c->anchoredPosition() : Vector2{};
}

void CatalogueBannerView::SetContentPosition(Vector2 position) {
    if (engine::ui::RectTransform* c = _container.Get()) c->SetAnchoredPosition(position);
}

// Builds the pages and their dots from the banner objects. SetPagePositions must come first, since
// it sets the item count and positions that SetPage and InitPageSelection rely on, and the dots
// must exist before SetPageSelection can mark one.
void CatalogueBannerView::PrepareView() {
    Precondition::CheckNotNull(_parts.scrollRect);
    _container = _parts.scrollRect->content();
    _pageIndicatorList.clear();
    _bannerItemObjectList.clear();
    if (_parts.scrollRect->vertical && !_parts.scrollRect->horizontal)
        throw engine::Exception("banner only handles horizontal scroll");
    _lerpingToPage = false;
    SetPagePositions();
    const int start = _presenter ? _presenter->GetStartingPage() : 0;
    SetPage(start);
    InitPageSelection();
    SetPageSelection(start);
}

// Creates one item per banner, lays the items side by side and records for each page the content
// position that centres it. The content's left edge rests at the strip's middle when its x is 0,
// so page i is centred at minus (h + i * w). With a width of 1242, h is 621: page 0 lies at -621,
// page 1 at -1863, and two pages make the content 2484 wide.
void CatalogueBannerView::SetPagePositions() {
    const int w = static_cast<int>(_parts.scrollRect->viewRect().rect().width);
    // A swipe as long as a page or longer is not treated as a flick; OnEndDrag then takes the
    // nearest page.
    _fastSwipeThresholdMaxLimit = w;
    RectTransform* content = _container.Get();
    if (!content) return;
    content->SetAnchoredPosition({0, 0});
    _pagePositions.clear();
    CatalogueServices* services = _presenter ? _presenter->services() : nullptr;
    for (const auto& banner : _bannerObjects) {
        engine::GameObject* item = _parts.bannerItemTemplate(&content->gameObject());
        _bannerItemObjectList.emplace_back(item);
        auto* view = item->GetComponent<BannerItemBehaviour>();
        if (!view) continue;
        if (services) view->SetUpBannerItem(*banner, *services);
        if (const auto* track = dynamic_cast<const NewTrackBannerItem*>(banner.get())) {
            const std::string id = track->GetSamplePackId();
            // The handler keeps its own copy of the id and looks the pack up when clicked.
            view->SetOnClick([this, id] { NewTrackAction(id); });
        } else {
            view->SetOnClick([this] { CrossPromoAction(); });
        }
    }
    // Counts the children rather than the banners, so an item that lacks a BannerItemBehaviour
    // still takes up a page.
    _itemCount = static_cast<int>(content->gameObject().childCount());
    content->SetSizeDelta({static_cast<float>(w * _itemCount), 0});
    const int h = w / 2;
    for (int i = 0; i < _itemCount; ++i) {
        RectTransform& child =
            RectTransform::Of(*content->gameObject().GetChild(static_cast<std::size_t>(i)));
        child.SetAnchors({0, 0}, {0, 1});
        child.SetPivot({0.5f, 0.5f});
        child.SetSizeDelta({static_cast<float>(w), 0});
        child.SetAnchoredPosition({static_cast<float>(h + i * w), 0});
        _pagePositions.push_back({-static_cast<float>(h + i * w), 0});
    }
}

void CatalogueBannerView::SetPage(int aPageIndex) {
    if (_itemCount <= 0) return;
    // The remembered page may lie beyond the end if there are fewer items now; it is pulled back
    // into range before it indexes the positions.
    aPageIndex = std::clamp(aPageIndex, 0, _itemCount - 1);
    SetContentPosition(_pagePositions[static_cast<std::size_t>(aPageIndex)]);
    _currentItem = aPageIndex;
}

// Makes a dot per page and collects the dots' images. Both dot sprites must be set, and the number
// of dots must equal the number of pages; otherwise the page display is switched off, while the
// paging itself goes on working.
void CatalogueBannerView::InitPageSelection() {
    _showPageSelection = _parts.unselectedPage && _parts.selectedPage;
    engine::GameObject* dots = _parts.pageSelectionIcons;
    if (dots && _parts.pageDotTemplate)
        for (int i = 0; i < _itemCount; ++i) _pageIndicatorList.emplace_back(_parts.pageDotTemplate(dots));
    _pageSelectionImages.clear();
    if (!_showPageSelection) return;
    if (dots && static_cast<int>(dots->childCount()) == _itemCount) {
        // Marks that no dot is selected yet: the first SetPageSelection then skips the old dot, as
        // -1 is out of range.
        _previousPageSelectionIndex = -1;
        for (std::size_t i = 0; i < dots->childCount(); ++i) {
            auto* image = dots->GetChild(i)->GetComponent<engine::ui::Image>();
            if (!image)
                engine::Log::Warning("Page selection icon at position " + std::to_string(i) +
                                     " is missing Image component");
            // A missing image is stored as null too, which keeps the index of an image equal to
            // its page number; the drawing code skips nulls.
            _pageSelectionImages.push_back(image);
        }
    } else {
        engine::Log::Warning("Different count of pages and selection icons - will not show page selection");
        _showPageSelection = false;
    }
}

// Repaints just the two dots that change, the one left and the one reached. It returns at once
// when the page is the same, so it can be called on every frame of a glide or drag. A dot also
// takes the size of its sprite.
void CatalogueBannerView::SetPageSelection(int aPageIndex) {
    if (!_showPageSelection || aPageIndex == _previousPageSelectionIndex) return;
    const auto count = static_cast<int>(_pageSelectionImages.size());
    auto draw = [&](int index, const Sprite& sprite) {
        if (index < 0 || index >= count) return;
        if (engine::ui::Image* image = _pageSelectionImages[static_cast<std::size_t>(index)]) {
            image->SetSprite(sprite);
            if (sprite)
                RectTransform::Of(image->gameObject())
                    .SetSizeDelta({sprite->rect.width, sprite->rect.height});
        }
    };
    draw(_previousPageSelectionIndex, _parts.unselectedPage);
    draw(aPageIndex, _parts.selectedPage);
    _previousPageSelectionIndex = aPageIndex;
}

// With pages at -621 and -1863, a content x of -1300 is 679 away from page 0 and 563 from page 1,
// so page 1 is chosen. On a tie the lower page wins, and without positions the current page is
// returned.
int CatalogueBannerView::GetNearestPage() const {
    if (_pagePositions.empty()) return _currentItem;
    const Vector2 position = ContentPosition();
    int nearest = 0;
    float best = SquaredDistance(position, _pagePositions[0]);
    for (std::size_t i = 1; i < _pagePositions.size(); ++i) {
        const float d = SquaredDistance(position, _pagePositions[i]);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// Sets the target for Update to move to. The page counts as current from here on, before the
// movement ends. Clamping lets a flick past either end settle on the first or last page.
void CatalogueBannerView::LerpToPage(int aPageIndex) {
    if (_itemCount <= 0) return;
    aPageIndex = std::clamp(aPageIndex, 0, _itemCount - 1);
    _currentItem = aPageIndex;
    _positionToLerpTo = _pagePositions[static_cast<std::size_t>(aPageIndex)];
    _lerpingToPage = true;
}

void CatalogueBannerView::Update() {
    if (!_lerpingToPage) return;
    // The share of the remaining way covered in this frame. With 0.2, a gap of 100 shrinks to 80
    // and then to 64, so the movement slows down near its end. The upper limit of 1 keeps a long
    // frame from overshooting.
    const float t = std::clamp(std::min(_decelerationRate * engine::Time::deltaTime(), 1.0f), 0.0f, 1.0f);
    const Vector2 position = ContentPosition();
    SetContentPosition(position + (_positionToLerpTo - position) * t);
    // A shrinking share of the gap would come close without arriving, so within half a unit (0.25
    // squared) the content is put exactly on the page and the glide ends.
    if (SquaredDistance(ContentPosition(), _positionToLerpTo) < 0.25f) {
        SetContentPosition(_positionToLerpTo);
        _lerpingToPage = false;
        _parts.scrollRect->SetVelocity({0, 0});
    }
    // Follows the content instead of the target, so the mark changes when the strip passes halfway
    // between two pages.
    if (_showPageSelection) SetPageSelection(GetNearestPage());
}

// Goes on to the next page and from the last one back to the first, gliding across those between.
// The timer waits once per start, so it is started again here.
void CatalogueBannerView::ChangeBannerPage() {
    int next = _currentItem + 1;
    if (next >= _itemCount) next = 0;
    LerpToPage(next);
    StartTimer();
}

void CatalogueBannerView::OnEnable() {
    StartTimer();
}

void CatalogueBannerView::OnDisable() {
    StopTimer();
}

// Stops the earlier timer first, so that at most one is pending. An inactive or disabled view gets
// none; OnEnable starts it later.
void CatalogueBannerView::StartTimer() {
    StopTimer();
    if (!gameObject().activeInHierarchy() || !enabled()) return;
    _timer = StartRoutine(AdvanceAfterDelay());
}

void CatalogueBannerView::StopTimer() {
    _timer.Stop();
}

engine::Routine CatalogueBannerView::AdvanceAfterDelay() {
    co_await engine::WaitForSeconds{AutoAdvanceSeconds};
    // Keep this as the last step: it ends in StartTimer, which stops the routine held in _timer
    // before starting a new one.
    ChangeBannerPage();
}

// True when the nested scroll rect passes the current drag on to its parents. The three drag
// handlers then leave the timer, the glide and the page alone.
bool CatalogueBannerView::DragGoesToParents() const {
    const auto* nested = dynamic_cast<const CatalogueNestedScrollRect*>(_parts.scrollRect);
    return nested && nested->routeToParent();
}

void CatalogueBannerView::OnBeginDrag(PointerEventData&) {
    if (DragGoesToParents()) return;
    StopTimer();
    // Ends a running glide, as Update would otherwise pull the content against the finger.
    _lerpingToPage = false;
    _dragging = false;
}

void CatalogueBannerView::OnDrag(PointerEventData&) {
    if (DragGoesToParents()) return;
    // The first move of a drag records the time and position from which OnEndDrag judges the
    // swipe, and does nothing else.
    if (!_dragging) {
        _dragging = true;
        _timeStamp = _clock ? _clock() : engine::Time::realtimeSinceStartup();
        _startPosition = ContentPosition();
        return;
    }
    if (_showPageSelection) SetPageSelection(GetNearestPage());
}

// Settles on a page when the finger lifts. Normally that is the nearest one, but a quick swipe
// over enough distance turns one page even if the strip has hardly moved. From -621 to -821, dx is
// 200 and page 0 is still nearest; if the swipe passes the time and distance limits, page 1
// becomes the target, since a positive dx means the content went left. Without a recorded move,
// _dragging is false and the old start values are ignored.
void CatalogueBannerView::OnEndDrag(PointerEventData&) {
    if (DragGoesToParents()) return;
    const float now = _clock ? _clock() : engine::Time::realtimeSinceStartup();
    const float dx = _startPosition.x - ContentPosition().x;
    const float distance = std::fabs(dx);
    int target = GetNearestPage();
    if (_dragging && now - _timeStamp < _fastSwipeThresholdTime &&
        static_cast<float>(_fastSwipeThresholdDistance) < distance &&
        distance < static_cast<float>(_fastSwipeThresholdMaxLimit))
        target = dx > 0 ? _currentItem + 1 : _currentItem - 1;
    LerpToPage(target);
    _dragging = false;
    StartTimer();
}

// Hands the current page to the presenter first, as the presenter is let go at the end. Afterwards
// the item count is 0, so SetPage and LerpToPage return at once, and the click actions do nothing
// without a presenter.
void CatalogueBannerView::AbandonView() {
    if (_presenter) _presenter->SetStartingPage(_currentItem);
    _lerpingToPage = false;
    for (auto& dot : _pageIndicatorList)
        if (engine::GameObject* o = dot.Get()) engine::GameObject::Destroy(o);
    _pageIndicatorList.clear();
    for (auto& item : _bannerItemObjectList)
        if (engine::GameObject* o = item.Get()) engine::GameObject::Destroy(o);
    _bannerItemObjectList.clear();
    _pageSelectionImages.clear();
    for (engine::GameObject* parent :
         {_container ? &_container->gameObject() : nullptr, _parts.pageSelectionIcons}) {
        if (!parent) continue;
        // Runs from the last child to the first, so the index remains valid even if destroying a
        // child shortens the list. This sweep also takes children that the two lists do not hold.
        for (std::size_t i = parent->childCount(); i > 0; --i)
            engine::GameObject::Destroy(parent->GetChild(i - 1));
    }
    _itemCount = 0;
    _pagePositions.clear();
    _presenter = nullptr;
}

void CatalogueBannerView::NewTrackAction(const std::string& samplePackId) {
    if (!_presenter) return;
    // Sent before the pack is looked up, so a click is reported even if the pack turns out to be
    // unavailable.
    _presenter->SendBannerClickTrackingEvent(EventEnums::BannerClickedEnum::NewContent, samplePackId);
    CatalogueServices* services = _presenter->services();
    if (!services || !services->sampleManager->IsSamplePackAvailable(samplePackId)) {
        engine::Log::Error("[Catalogue] the new-content banner names " + samplePackId +
                           ", which is not in the catalogue");
        return;
    }
    _presenter->OnItemClicked(services->sampleManager->GetSamplePack(samplePackId));
}

void CatalogueBannerView::CrossPromoAction() {
    if (!_presenter) return;
    _presenter->SendBannerClickTrackingEvent(EventEnums::BannerClickedEnum::CrossPromo, std::nullopt);
    if (CatalogueServices* services = _presenter->services())
        platform::os::Browser::Open(services->crossPromotion.storeLink);
}

// ---- templates

namespace {

// Sizes its image to cover the parent with the picture's own proportions; the card's mask cuts
// what stands out, so a wider screen crops the picture instead of stretching it.
class CoverParent final : public engine::Behaviour {
public:
    // Computed anew each frame, so a picture or card size that changes later is picked up.
    void LateUpdate() override {
        auto* image = gameObject().GetComponent<engine::ui::Image>();
        RectTransform& rect = RectTransform::Of(gameObject());
        const RectTransform* parent = rect.parent();
        if (!image || !parent || !image->sprite()) return;
        const engine::ui::Rect picture = image->sprite()->rect;
        const engine::ui::Vector2 box = parent->rect().size();
        if (picture.width <= 0 || picture.height <= 0 || box.x <= 0 || box.y <= 0) return;
        // The larger ratio covers both directions. A 1000 by 500 picture in a 600 by 600 box has
        // ratios 0.6 and 1.2; with 1.2 it becomes 1200 by 600 and stands out by 300 on either
        // side.
        const float scale = std::max(box.x / picture.width, box.y / picture.height);
        const engine::ui::Vector2 size{picture.width * scale, picture.height * scale};
        // With both anchors on the centre point, sizeDelta is the size itself. The values are
        // compared before being set, so an unchanged layout is not touched.
        if (rect.anchorMin() != engine::ui::Vector2{0.5f, 0.5f} ||
            rect.anchorMax() != engine::ui::Vector2{0.5f, 0.5f})
            rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        if (rect.sizeDelta() != size) rect.SetSizeDelta(size);
        if (rect.anchoredPosition() != engine::ui::Vector2{}) rect.SetAnchoredPosition({});
    }
};

// Builds one card from back to front: picture, shade, texts, button. The parts are collected along
// the way and given to the behaviour at the end, when those that SetUpBannerItem and SetOnClick
// insist on are filled in.
engine::GameObject* BuildBannerItem(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    engine::GameObject* item = engine::ui::CreateUIObject("BannerItem", parent);
    BannerItemBehaviour::Parts p;
    engine::GameObject* card = Stretch("Card", item, 24);
    card->AddComponent<engine::ui::RectMask2D>();
    engine::GameObject* background = Stretch("Background", card);
    p.background = Picture(*background, "", Color::white(), true);
    p.banner = Clickable(*background, p.background);
    background->AddComponent<CoverParent>();
    engine::GameObject* shade = Stretch("Shade", card);
    auto* shadeImage = Picture(*shade, "gradient_vertical", Alpha(Background, 0.85f));
    // The shade lies over the clickable background, so it must let presses through.
    shadeImage->SetRaycastTarget(false);
    // The negative height scale turns the gradient upside down.
    RectTransform::Of(*shade).SetLocalScale({1, -1, 1});

    // The picture's disc stands in the card's middle, from about 37 % of its width on a phone and a
    // third on the wider 4:3 card: the title wraps left of it, growing upwards from the subtitle.
    // On a phone the subtitle wraps under the title in the same column; on 4:3, grown as the
    // rows' cards below are to read as they do, it wraps under it over the disc's dark rim.
    const bool tablet = Screen::ScreenDevice::IsTablet();
    engine::GameObject* title =
        Place("Title", card, {0, 0}, tablet ? engine::ui::Vector2{760, 180} : engine::ui::Vector2{388, 300},
              {48, tablet ? 205.0f : 200.0f});
    p.title = Label(*title, tablet ? 72 : 60, Color::white(), engine::ui::TextAnchor::LowerLeft, true);
    p.title->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Wrap;
    const float k = tablet ? 1.5f : 1.0f;
    // Scales a font size and rounds to the nearest whole number: 38 gives 57 on a tablet and stays
    // 38 on a phone.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    engine::GameObject* subtitle = tablet ? Place("Subtitle", card, {0, 0}, {900, 150}, {48, 55})
                                          : Place("Subtitle", card, {0, 0}, {388, 150}, {48, 45});
    p.subTitle = Label(*subtitle, pt(40), Lavender, engine::ui::TextAnchor::UpperLeft);
    p.subTitle->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Wrap;
    engine::GameObject* button = Place("CallToAction", card, {1, 0}, {330 * k, 100 * k}, {-40, 40});
    auto* pill = Picture(*button, "rounded_rect", Accent, true);
    p.button = Clickable(*button, pill);
    engine::GameObject* label = Stretch("Label", button);
    p.buttonText = Label(*label, pt(38), Color::white(), engine::ui::TextAnchor::MiddleCenter, true);
    item->AddComponent<BannerItemBehaviour>(p);
    return item;
}

engine::GameObject* BuildPageDot(engine::GameObject* parent) {
    engine::GameObject* dot = engine::ui::CreateUIObject("PageDot", parent);
    engine::ui::RectTransform::Of(*dot).SetSizeDelta({22, 22});
    engine::ui::kit::Picture(*dot, "circle", engine::ui::Color::white());
    return dot;
}

Sprite DotSprite(int size) {
    // The size is part of the name, so the two dot sprites are named apart.
    return engine::render::MakeUiSprite(engine::render::SpriteFactory::Circle(size),
                                        "page_dot_" + std::to_string(size));
}

}  // namespace

// Builds the holder with two areas: the masked strip, which carries the scroll rect and the view,
// and the row of dots below it. The pages and dots themselves are made later by the view through
// the two template functions.
engine::GameObject* BuildBannerCarousel(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    engine::GameObject* holder = engine::ui::CreateUIObject("BannerCarousel", parent);
    RectTransform::Of(*holder).SetSizeDelta({1242, BannerCarouselHeight});

    engine::GameObject* strip = engine::ui::CreateUIObject("Strip", holder);
    RectTransform& stripRect = RectTransform::Of(*strip);
    stripRect.SetAnchors({0, 0}, {1, 1});
    // Leaves the lowest 60 units of the holder free for the dots.
    stripRect.SetOffsetMin({0, 60});
    stripRect.SetOffsetMax({0, 0});
    Picture(*strip, "", Alpha(Background, 0), true);
    strip->AddComponent<engine::ui::RectMask2D>();
    auto* scroll = strip->AddComponent<CatalogueNestedScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    // The carousel settles on its pages itself: the scroll view neither throws nor pulls back.
    scroll->inertia = false;
    scroll->movementType = engine::ui::ScrollRect::MovementType::Unrestricted;
    RectTransform* content = engine::ui::CreateRect("Content", &stripRect);
    // Anchored at the strip's middle with the pivot on the content's left edge: the page positions
    // computed in SetPagePositions depend on exactly this.
    content->SetAnchors({0.5f, 0}, {0.5f, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({0, 0});
    scroll->SetContent(content);

    engine::GameObject* dots = Place("PageDots", holder, {0.5f, 0}, {400, 40}, {0, 12});
    auto* layout = dots->AddComponent<engine::ui::HorizontalLayoutGroup>();
    layout->spacing = 18;
    layout->childAlignment = engine::ui::TextAnchor::MiddleCenter;
    // The row places the dots without sizing them, so the size that SetPageSelection gives a dot
    // is kept.
    layout->childControlWidth = false;
    layout->childControlHeight = false;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = false;

    CatalogueBannerView::Parts parts;
    parts.scrollRect = scroll;
    parts.pageSelectionIcons = dots;
    parts.bannerItemTemplate = BuildBannerItem;
    parts.pageDotTemplate = BuildPageDot;
    parts.unselectedPage = DotSprite(20);
    parts.selectedPage = DotSprite(30);
    strip->AddComponent<CatalogueBannerView>(std::move(parts));
    return holder;
}

}  // namespace StompwellScripts::Catalogue
