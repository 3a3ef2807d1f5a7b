/*
 * Turns packs into recycled list entries and keeps each one in step with the audio preview.
 * AddPackEntries wraps each pack in a config; the entry's presenter copies it in HandleDataChange,
 * binds to a pooled holder in PrepareView and lets go of it in AbandonView. Data must arrive
 * before the view is prepared, since binding reads the copied fields. Taps run from button to view
 * to presenter to the list's callback, and the list answers through SetFocus, which starts or
 * stops the preview. Status events then come back through SyncWithPreviewStatus, so items the list
 * never touched follow too.
 */
#include "catalogue/SamplePackItem.h"

#include <cmath>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/kit/Build.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Catalogue {

using engine::anim::Tweens;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

// ---- view

void PreviewPulse::Play() {
    _playing = true;
    // Restarts the wave, so a second Play while already pulsing jumps back to the starting scale
    // of 1.06.
    _time = 0;
}

// Puts the scale back to 1, as the ring would otherwise stay frozen at whatever size the last
// frame gave it.
void PreviewPulse::Stop() {
    _playing = false;
    RectTransform::Of(gameObject()).SetLocalScale({1, 1, 1});
}

void PreviewPulse::Update() {
    if (!_playing) return;
    _time += engine::Time::deltaTime();
    // The sine is shifted from -1..1 to 0..1, so the scale runs between 1 and 1.12. The factor 1.2
    // gives 1.2 pulses a second, about 0.83 s each.
    const float scale = 1.0f + 0.12f * (0.5f + 0.5f * std::sin(_time * 6.2831853f * 1.2f));
    RectTransform::Of(gameObject()).SetLocalScale({scale, scale, 1});
}

void SamplePackListItemBehaviour::Awake() {
    if (_parts.coverButton) _coverClick = _parts.coverButton->onClick.Scoped([this] { OnCoverClicked(); });
    if (_parts.previewButton)
        _previewClick = _parts.previewButton->onClick.Scoped([this] { HandlePreviewClick(); });
}

// The presenter is told first, because the list may keep it alive after this view is gone and it
// must drop its link and its status subscription.
void SamplePackListItemBehaviour::OnDestroy() {
    if (_presenter) _presenter->ViewDestroyed();
    _presenter = nullptr;
    _coverClick.Reset();
    _previewClick.Reset();
}

void SamplePackListItemBehaviour::SetCover(const Sprite& sprite) {
    if (_parts.cover) _parts.cover->SetSprite(sprite);
}

void SamplePackListItemBehaviour::SetTitle(const std::string& text) {
    if (_parts.title) _parts.title->SetText(text);
}

void SamplePackListItemBehaviour::SetSubtitle(const std::string& text) {
    if (_parts.subtitle) _parts.subtitle->SetText(text);
}

void SamplePackListItemBehaviour::SetDifficulty(const std::string& text) {
    if (_parts.difficulty) _parts.difficulty->SetText(text);
}

void SamplePackListItemBehaviour::SetPreviewIndicator(bool isPlaying) {
    if (_parts.previewIcon)
        _parts.previewIcon->SetSprite(engine::render::AppSprite(isPlaying ? "icon_pause" : "icon_play"));
}

void SamplePackListItemBehaviour::SetPreviewIndicatorVisibility(bool visible) {
    if (_parts.previewContainer) _parts.previewContainer->SetActive(visible);
}

// Order matters at both ends: the group is switched on before the pulse plays, and switched off
// after Stop has reset its scale.
void SamplePackListItemBehaviour::SetPreviewPlaying(bool playing) {
    if (_parts.previewAnimationGroup && playing) _parts.previewAnimationGroup->SetActive(true);
    SetPreviewIndicator(playing);
    if (_parts.previewAnimation) {
        if (playing)
            _parts.previewAnimation->Play();
        else
            _parts.previewAnimation->Stop();
    }
    if (_parts.previewAnimationGroup && !playing) _parts.previewAnimationGroup->SetActive(false);
}

void SamplePackListItemBehaviour::SetSelected(bool selected) {
    _selected = selected;
    // The highlight is the accent itself: the artist and the difficulty turn white over it.
    if (_parts.subtitle) _parts.subtitle->SetColor(selected ? engine::ui::Color::white() : Palette::Lavender);
    if (_parts.difficulty)
        _parts.difficulty->SetColor(selected ? engine::ui::Color::white() : Palette::AccentText);
    // A pooled view may still run the fades of the pack it showed before.
    if (_parts.selectionBackground) {
        Tweens::Kill(_parts.selectionBackground);
        Tweens::Fade(*_parts.selectionBackground, selected ? 1.0f : 0.0f, 0.5f);
    }
    if (_parts.cover) {
        RectTransform& cover = RectTransform::Of(_parts.cover->gameObject());
        Tweens::Kill(&cover);
        // The cover grows about its centre: 320 units become 331.2 when selected.
        const float scale = selected ? SelectedCoverScale : 1.0f;
        Tweens::Scale(cover, {scale, scale, 1}, 0.3f);
    }
}

// A pooled view waiting for its next pack has no presenter, so a tap on it does nothing.
void SamplePackListItemBehaviour::OnCoverClicked() {
    if (_presenter) _presenter->OnCoverClicked();
}

void SamplePackListItemBehaviour::HandlePreviewClick() {
    if (_presenter) _presenter->HandlePreviewClicked();
}

// ---- presenter

SamplePackListItemPresenter::~SamplePackListItemPresenter() {
    Unsubscribe();
}

// The status callback captures this presenter, so the subscription must end no later than the
// presenter does. Once it is reset, the next PrepareView subscribes again.
void SamplePackListItemPresenter::Unsubscribe() {
    _statusSubscription.Reset();
}

void SamplePackListItemPresenter::HandleDataChange() {
    // The cast yields null for a missing config or one of another type; the entry then keeps the
    // fields it had.
    const auto* data = dynamic_cast<const SamplePackItemData*>(Config().get());
    if (!data || !data->References) return;
    _itemType = data->ItemType;
    _samplePackId = data->SamplePackId;
    _coverId = data->CoverId;
    _previewManager = data->References->PreviewManager;
    _sampleManager = data->References->SampleManager;
    _displayer = data->References->DistantTextureDisplayer;
    _placeHolder = data->References->PlaceHolder;
    _itemClickedCallback = data->OnItemClicked;
    _itemFocusedCallback = data->OnItemFocused;
    // Lists keep unknown ids out; an item given one anyway shows no pack.
    _samplePack = _sampleManager && _sampleManager->IsSamplePackAvailable(_samplePackId)
                      ? _sampleManager->GetSamplePack(_samplePackId)
                      : nullptr;
}

void SamplePackListItemPresenter::PrepareView(const std::shared_ptr<RecyclableEntryConfig>&) {
    engine::GameObject* holder = Holder();
    auto* view = holder ? holder->GetComponent<SamplePackListItemBehaviour>() : nullptr;
    if (!view) return;
    _view = view;
    view->SetPresenter(this);
    // With a cover id the displayer receives the image and the placeholder together; without one,
    // the placeholder is set directly so that no earlier cover remains.
    if (_displayer && !_coverId.empty()) {
        _displayer->DisplayOrvixFileTexture(_coverId, view->parts().cover, _placeHolder, nullptr);
    } else {
        view->SetCover(_placeHolder);
    }
    view->SetTitle(_samplePack ? _samplePack->Title : "");
    view->SetSubtitle(_samplePack ? _samplePack->Artist : "");
    view->SetDifficulty(_samplePack ? _samplePack->GetTranslatedDifficulty() : "");
    // Events report changes alone, so the present status is asked for here: a preview may have
    // begun while this item was scrolled out of view.
    SyncWithPreviewStatus(_samplePack && _previewManager ? _previewManager->GetPreviewStatus(*_samplePack)
                                                         : PreviewStatus::Stopped);
    // The active check keeps a repeated PrepareView, with no AbandonView between, from replacing a
    // subscription that already works.
    if (_previewManager && !_statusSubscription.active())
        _statusSubscription = _previewManager->PreviewStatusChanged.Scoped(
            [this](const Content::Data::SamplePack& pack, PreviewStatus status) {
                PreviewManagerOnPreviewStatusChanged(pack, status);
            });
}

void SamplePackListItemPresenter::AbandonView() {
    SamplePackListItemBehaviour* view = _view.Get();
    // The view was destroyed before the list let go of it, so the subscription is all that is left
    // to end.
    if (!view) {
        Unsubscribe();
        return;
    }
    // A load still under way could otherwise put this pack's cover on the holder after another
    // pack has taken it.
    if (_displayer && !_coverId.empty()) _displayer->CancelOrvixFileDisplay(_coverId);
    view->SetSelected(false);
    view->SetPresenter(nullptr);
    view->SetTitle("");
    view->SetSubtitle("");
    view->SetDifficulty("");
    view->SetCover(_placeHolder);
    _view.Reset();
    Unsubscribe();
}

// Unlike AbandonView, this leaves the texts and images alone, because the view calls it from its
// own destruction.
void SamplePackListItemPresenter::ViewDestroyed() {
    _view.Reset();
    Unsubscribe();
}

void SamplePackListItemPresenter::OnCoverClicked() {
    if (_itemClickedCallback && _samplePack) _itemClickedCallback(_samplePack);
}

// Works as a toggle but changes nothing itself: a stopped pack is passed to the list to be
// focused, while one that is loading or playing passes nullptr to be released.
void SamplePackListItemPresenter::HandlePreviewClicked() {
    if (!_itemFocusedCallback) return;
    const bool stopped = !_samplePack || !_previewManager ||
                         _previewManager->GetPreviewStatus(*_samplePack) == PreviewStatus::Stopped;
    _itemFocusedCallback(stopped ? _samplePack : nullptr);
}

// StopPreview names no pack and so ends whatever is playing. A list moving focus from one item to
// another must release the old item first, or it would stop the new preview.
void SamplePackListItemPresenter::SetFocus(bool focused) {
    if (_previewManager) {
        if (focused && _samplePack)
            _previewManager->StartPreview(_samplePack, GetPageName(_itemType));
        else if (!focused)
            _previewManager->StopPreview();
    }
    // An item scrolled out of view has no view, yet its preview still starts or stops; PrepareView
    // later shows the result.
    if (SamplePackListItemBehaviour* view = _view.Get()) {
        view->SetPreviewPlaying(focused);
        view->SetSelected(focused);
    }
}

void SamplePackListItemPresenter::SyncWithPreviewStatus(PreviewStatus newPreviewStatus) {
    SamplePackListItemBehaviour* view = _view.Get();
    if (!view) return;
    // Without a pack there is nothing to preview, so the control is hidden as well as reset.
    if (!_samplePack) {
        view->SetPreviewPlaying(false);
        view->SetSelected(false);
        view->SetPreviewIndicator(false);
        view->SetPreviewIndicatorVisibility(false);
        return;
    }
    // Loading counts as playing, so the pause icon and highlight appear before any sound does, and
    // a second tap can cancel the load.
    const bool playing =
        newPreviewStatus == PreviewStatus::Loading || newPreviewStatus == PreviewStatus::Playing;
    view->SetPreviewPlaying(playing);
    view->SetSelected(playing);
    view->SetPreviewIndicator(playing);
    // The holder may last have served an item without a pack, which hid the control.
    view->SetPreviewIndicatorVisibility(true);
}

// Events for other packs arrive here too. Matching by Id rather than by address lets two items of
// the same pack, in different rows, both react.
void SamplePackListItemPresenter::PreviewManagerOnPreviewStatusChanged(
    const Content::Data::SamplePack& samplePack, PreviewStatus newPreviewStatus) {
    if (_samplePack && samplePack.Id == _samplePack->Id) SyncWithPreviewStatus(newPreviewStatus);
}

// The name goes to StartPreview with the pack. It is a fixed text apart from the enumerator's
// name: RecentlyUsed gives "recently_played".
std::string SamplePackListItemPresenter::GetPageName(std::optional<SamplePackItemType> itemType) {
    if (!itemType) return "Unknown";
    switch (*itemType) {
        case SamplePackItemType::Catalog:
            return "catalog";
        case SamplePackItemType::CatalogSeeAll:
            return "catalog_see_all";
        case SamplePackItemType::RecentlyUsed:
            return "recently_played";
        case SamplePackItemType::SamplePackSuggestion:
            return "sample_pack_suggestion";
    }
    // Reached just by a value outside the enumerators. Having no default case lets the compiler
    // warn when a new type is not handled.
    return "Unknown";
}

// ---- holder

engine::GameObject* BuildSamplePackItem(engine::GameObject* parent) {
    using namespace Palette;
    using namespace engine::ui::kit;
    // On the 4:3 canvas, twice the phone's width, the card grows by half so that its artist and
    // difficulty read as large as on a phone.
    const float k = SamplePackItemScale();
    engine::GameObject* holder = engine::ui::CreateUIObject("SamplePackItem", parent);
    // The holder takes the grown size, which the list lays out by, while the card inside keeps 360
    // by 540 and is scaled. At 1.5 both cover 540 by 810, and the children's positions stay in
    // unscaled units.
    RectTransform::Of(*holder).SetSizeDelta({SamplePackItemSize.x * k, SamplePackItemSize.y * k});
    engine::GameObject* card = Place("Content", holder, {0.5f, 0.5f}, SamplePackItemSize);
    RectTransform::Of(*card).SetLocalScale({k, k, 1});
    SamplePackListItemBehaviour::Parts p;

    engine::GameObject* selection = Stretch("SelectionBackground", card, 4);
    p.selectionBackground = Picture(*selection, "rounded_rect", Alpha(Accent, 0.35f));
    // Starts transparent to match an unselected item; SetSelected fades it in.
    p.selectionBackground->SetColor(Alpha(p.selectionBackground->color(), 0));

    engine::GameObject* cover = Place("Cover", card, {0.5f, 1}, {320, 320}, {0, -20});
    // Moves the pivot to the centre so that the selection scale grows evenly. The position changes
    // with it to keep the cover in place: 20 down to its top edge plus half of 320 gives 180.
    RectTransform::Of(*cover).SetPivot({0.5f, 0.5f});
    RectTransform::Of(*cover).SetAnchoredPosition({0, -180});
    p.cover = Picture(*cover, "", Color::white(), true);
    p.cover->SetPreserveAspect(true);
    p.coverButton = Clickable(*cover, p.cover);

    engine::GameObject* container = Place("Preview", card, {1, 1}, {110, 110}, {-14, -236});
    p.previewContainer = container;
    engine::GameObject* group = Stretch("PreviewAnimation", container, -14);
    Picture(*group, "ring", Accent);
    // The pulse sits on the ring's own object, so the button and icon beside it keep their size.
    p.previewAnimation = group->AddComponent<PreviewPulse>();
    p.previewAnimationGroup = group;
    group->SetActive(false);
    engine::GameObject* disc = Stretch("PreviewButton", container);
    auto* discImage = Picture(*disc, "circle", Alpha(Background, 0.85f), true);
    p.previewButton = Clickable(*disc, discImage);
    engine::GameObject* icon = Stretch("PreviewIcon", disc, 30);
    p.previewIcon = Picture(*icon, "icon_play", Color::white());

    // The text boxes stack upwards from the card's bottom edge without touching: difficulty 30 to
    // 66, subtitle 72 to 116, title 118 to 174, with the cover starting at 200.
    engine::GameObject* title = Place("Title", card, {0, 0}, {320, 56}, {20, 118});
    p.title = Label(*title, 40, Color::white(), TextAnchor::MiddleLeft, true);
    engine::GameObject* subtitle = Place("Subtitle", card, {0, 0}, {320, 44}, {20, 72});
    p.subtitle = Label(*subtitle, 32, Lavender, engine::ui::TextAnchor::MiddleLeft);
    engine::GameObject* difficulty = Place("Difficulty", card, {0, 0}, {320, 36}, {20, 30});
    p.difficulty = Label(*difficulty, 26, AccentText, TextAnchor::MiddleLeft, true);

    // Added last because the parts are passed by value: anything assigned to them afterwards would
    // not reach the view.
    holder->AddComponent<SamplePackListItemBehaviour>(p);
    return holder;
}

// BuildSamplePackItem reads this once for each holder, so a holder built before a rotation is not
// resized by it. An upright tablet gives 1.5; a phone, or a tablet in landscape, gives 1.
float SamplePackItemScale() {
    // Held in landscape the 4:3 canvas is 2484 units wide but far lower than a phone's: the grown
    // lists would show less than a row, so they keep the phone's size.
    return Screen::ScreenDevice::IsTablet() && !Screen::ScreenDevice::IsLandscape() ? 1.5f : 1.0f;
}

std::vector<std::shared_ptr<SamplePackListItemPresenter>> AddPackEntries(
    Orvix::Kit::UIKit::RecyclerView& list, const std::vector<SamplePackPtr>& packs,
    const std::shared_ptr<const SamplePackItemReferences>& references, SamplePackItemType type,
    Content::Data::CoverSize cover, engine::LivenessObserver owner, SamplePackCallback clicked,
    SamplePackCallback focused) {
    // Entries can outlive the screen that made them, so each call first checks that the owner is
    // alive. The wrapper is never empty, even around an empty callback, so the presenter's null
    // check cannot catch one: both callbacks must be callable.
    auto guarded = [owner](SamplePackCallback callback) -> SamplePackCallback {
        return [owner, callback = std::move(callback)](const SamplePackPtr& pack) {
            if (owner.alive()) callback(pack);
        };
    };
    const SamplePackCallback onClick = guarded(std::move(clicked));
    const SamplePackCallback onFocus = guarded(std::move(focused));
    std::vector<std::shared_ptr<RecyclableEntryConfig>> configs;
    // Each pack must be non-null, as its id and cover are read here. The cover id is chosen for
    // the device's state at this moment and stays fixed in the config.
    for (const SamplePackPtr& pack : packs)
        configs.push_back(
            std::make_shared<SamplePackItemData>(pack->Id, references, type, onClick, onFocus,
                                                 pack->CoverIdFor(cover, Screen::ScreenDevice::Get())));
    std::vector<std::shared_ptr<SamplePackListItemPresenter>> presenters;
    for (const auto& entry :
         list.AddMultipleEntries(Orvix::Kit::UIKit::EntryType::Of<SamplePackListItemPresenter>(), configs))
        presenters.push_back(std::dynamic_pointer_cast<SamplePackListItemPresenter>(entry));
    return presenters;
}

}  // namespace StompwellScripts::Catalogue
