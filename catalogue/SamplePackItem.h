#pragma once
// The one widget that shows a pack in every pack list: cover, title, artist, difficulty and a
// preview control. A tap on the cover reports a click to the owning list; a tap on the preview
// control asks the list to focus the pack, or to release it while its preview loads or plays.
// Every bound item of the previewed pack follows the preview's status.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "engine/core/Component.h"
#include "engine/core/Liveness.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/RecyclerView.h"

namespace StompwellScripts::Catalogue {

using Audio::Preview::PreviewStatus;
using Orvix::Kit::UIKit::RecyclableEntry;
using Orvix::Kit::UIKit::RecyclableEntryConfig;

enum class SamplePackItemType { Catalog = 0, CatalogSeeAll = 1, RecentlyUsed = 2, SamplePackSuggestion = 3 };

// Receives the item's pack; the focus callback receives nullptr for "no pack".
using SamplePackCallback = std::function<void(const SamplePackPtr&)>;

struct SamplePackItemReferences {
    SamplePackItemReferences(
        Audio::Preview::IPreviewManager* previewManager, Sample::ISampleManager* sampleManager,
        Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* distantTextureDisplayer,
        Sprite placeHolder)
        : PreviewManager(previewManager),
          SampleManager(sampleManager),
          DistantTextureDisplayer(distantTextureDisplayer),
          PlaceHolder(std::move(placeHolder)) {}
    Audio::Preview::IPreviewManager* PreviewManager;
    Sample::ISampleManager* SampleManager;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* DistantTextureDisplayer;
    Sprite PlaceHolder;
};

struct SamplePackItemData : RecyclableEntryConfig {
    SamplePackItemData(std::string samplePackId, std::shared_ptr<const SamplePackItemReferences> references,
                       SamplePackItemType itemType, SamplePackCallback onItemClicked,
                       SamplePackCallback onItemFocused, std::string coverId)
        : SamplePackId(std::move(samplePackId)),
          CoverId(std::move(coverId)),
          ItemType(itemType),
          References(std::move(references)),
          OnItemClicked(std::move(onItemClicked)),
          OnItemFocused(std::move(onItemFocused)) {}
    std::string SamplePackId;
    std::string CoverId;
    SamplePackItemType ItemType;
    std::shared_ptr<const SamplePackItemReferences> References;
    SamplePackCallback OnItemClicked;
    SamplePackCallback OnItemFocused;
};

class SamplePackListItemPresenter;

// A slow pulse of the preview ring while the preview plays.
class PreviewPulse final : public engine::Behaviour {
public:
    void Play();
    void Stop();
    bool playing() const { return _playing; }

protected:
    void Update() override;

private:
    bool _playing = false;
    float _time = 0;
};

// The item's view, one per pooled holder.
class SamplePackListItemBehaviour final : public engine::Behaviour {
public:
    struct Parts {
        engine::ui::Image* cover = nullptr;
        engine::ui::Button* coverButton = nullptr;
        engine::ui::Image* previewIcon = nullptr;
        engine::GameObject* previewContainer = nullptr;
        engine::ui::Button* previewButton = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Text* subtitle = nullptr;
        engine::ui::Text* difficulty = nullptr;  // optional
        engine::GameObject* previewAnimationGroup = nullptr;
        PreviewPulse* previewAnimation = nullptr;
        engine::ui::Image* selectionBackground = nullptr;
    };
    static constexpr float SelectedCoverScale = 1.035f;

    explicit SamplePackListItemBehaviour(Parts parts) : _parts(parts) {}

    void SetPresenter(SamplePackListItemPresenter* presenter) { _presenter = presenter; }
    SamplePackListItemPresenter* presenter() const { return _presenter; }
    void SetCover(const Sprite& sprite);
    void SetTitle(const std::string& text);
    void SetSubtitle(const std::string& text);
    void SetDifficulty(const std::string& text);
    void SetPreviewIndicator(bool isPlaying);
    void SetPreviewIndicatorVisibility(bool visible);
    void SetPreviewPlaying(bool playing);
    void SetSelected(bool selected);
    void SetHighlight(bool active) { SetSelected(active); }
    void OnCoverClicked();
    void HandlePreviewClick();

    const Parts& parts() const { return _parts; }
    bool selected() const { return _selected; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Parts _parts;
    SamplePackListItemPresenter* _presenter = nullptr;
    bool _selected = false;
    engine::Subscription _coverClick;
    engine::Subscription _previewClick;
};

class SamplePackListItemPresenter final : public RecyclableEntry {
public:
    ~SamplePackListItemPresenter() override;

    const SamplePackPtr& GetData() const { return _samplePack; }
    const std::string& samplePackId() const { return _samplePackId; }
    void OnCoverClicked();
    void HandlePreviewClicked();
    void SetFocus(bool focused);
    void SyncWithPreviewStatus(PreviewStatus newPreviewStatus);
    static std::string GetPageName(std::optional<SamplePackItemType> itemType);
    void PreviewManagerOnPreviewStatusChanged(const Content::Data::SamplePack& samplePack,
                                              PreviewStatus newPreviewStatus);
    SamplePackListItemBehaviour* view() const { return _view.Get(); }
    // The bound view is going away with its list: nothing is left subscribed.
    void ViewDestroyed();

protected:
    void HandleDataChange() override;
    void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) override;
    void AbandonView() override;
    void HandleVisibilityChange() override {}

private:
    void Unsubscribe();

    engine::WeakRef<SamplePackListItemBehaviour> _view;
    Sample::ISampleManager* _sampleManager = nullptr;
    Audio::Preview::IPreviewManager* _previewManager = nullptr;
    Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* _displayer = nullptr;
    Sprite _placeHolder;
    SamplePackPtr _samplePack;
    std::string _samplePackId;
    std::string _coverId;
    std::optional<SamplePackItemType> _itemType;
    SamplePackCallback _itemClickedCallback;
    SamplePackCallback _itemFocusedCallback;
    engine::Subscription _statusSubscription;
};

// The item's holder: a 360 by 540 card (cover, texts, preview control), grown by
// SamplePackItemScale() on 4:3 screens held upright.
engine::GameObject* BuildSamplePackItem(engine::GameObject* parent);
inline constexpr engine::ui::Vector2 SamplePackItemSize{360, 540};
float SamplePackItemScale();

// Adds one entry per pack to the list at once, of that type with its cover of that size; clicks
// and focus reach the callbacks while the owner watched lives. The entries' presenters are
// returned in the packs' order.
std::vector<std::shared_ptr<SamplePackListItemPresenter>> AddPackEntries(
    Orvix::Kit::UIKit::RecyclerView& list, const std::vector<SamplePackPtr>& packs,
    const std::shared_ptr<const SamplePackItemReferences>& references, SamplePackItemType type,
    Content::Data::CoverSize cover, engine::LivenessObserver owner, SamplePackCallback clicked,
    SamplePackCallback focused);

}  // namespace StompwellScripts::Catalogue
