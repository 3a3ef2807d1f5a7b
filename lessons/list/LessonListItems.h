#pragma once
// The entries of the lesson list: one row per lesson (state, stars, best score, the pads the
// lesson uses, a bounce inviting the very first lesson) and the pack header (cover, title,
// artist, lessons completed, stars earned, preview control), plain or with the video thumbnail.
// Each is a recycler entry bound to a pooled view while its row is on screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "foundation/ui/DistantTexture.h"
#include "foundation/ui/RecyclerView.h"
#include "lessons/engine/FeatureDiscovery.h"
#include "lessons/engine/LessonManager.h"
#include "lessons/list/VideoTooltipView.h"
#include "pad/content/SamplePackManager.h"
#include "pad/preview/PreviewManager.h"
#include "pad/sample_manager/ISampleManager.h"

namespace StompwellScripts::Lessons {

using Orvix::Kit::UIKit::RecyclableEntry;
using Orvix::Kit::UIKit::RecyclableEntryConfig;
using Sprite = Orvix::Kit::UIKit::DistantTexture::Sprite;
using LessonPtr = std::shared_ptr<const Lesson>;

enum class LessonViewState { Locked = 0, Tried = 1, New = 2 };
enum class PadPreviewState { Enable = 1, Disable = 2 };

struct LessonListItemReferencePack {
    LessonManager* lessonManager = nullptr;
    ISamplePackManager* samplePackManager = nullptr;
    FeatureDiscoveryManager* featureDiscoveryManager = nullptr;
    // Plays the row's tap sound.
    Sample::ISampleManager* sampleManager = nullptr;
};

struct LessonListItemConfig : RecyclableEntryConfig {
    LessonPtr Lesson;
    int Position = 0;
    std::function<void(const LessonPtr&)> ClickAction;
    // A tap on the row while its lesson is locked.
    std::function<void(const LessonPtr&)> LockedClickAction;
    LessonListItemReferencePack ReferencePack;
};

// The pads of one deck a row shows, with its label ("A", "B" or "A B").
struct DeckPreview {
    std::string label;
    std::vector<PadPreviewState> states;
};

class LessonListItemPresenter;

class LessonListItemView {
public:
    virtual ~LessonListItemView() = default;
    virtual void SetPresenter(LessonListItemPresenter* presenter) = 0;
    virtual void SetLessonState(LessonViewState state) = 0;
    virtual void SetOnLessonListItemViewClickAction(std::function<void()> action) = 0;
    virtual void SetOnLockedClickAction(std::function<void()> action) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetBestScorePercentage(float percentage) = 0;
    virtual void SetNumberOfStars(int count) = 0;
    virtual void SetPadPreview(const std::vector<PadPreviewState>& padStates, bool isLessonUnlocked) = 0;
    virtual void EnableBounce() = 0;
    virtual void DisableBounce() = 0;
};

class LessonListItemPresenter : public RecyclableEntry {
public:
    // Enable for every sample of the lesson's pack (in pack order) that the lesson uses.
    static std::vector<PadPreviewState> PadStatesOf(const Lesson& lesson, const PadSampleList& samples);
    // Deck A is the first 12 states, deck B the next 12; each is filled up to 12 pads with
    // Disable, so a pack of another size still shows a whole deck.
    static DeckPreview ChooseDeck(const std::vector<PadPreviewState>& states);

    bool ShouldBounce() const;
    const LessonPtr& lesson() const { return _lesson; }
    int position() const { return _position; }
    LessonListItemView* view() const { return _view; }

protected:
    void HandleDataChange() override;
    void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) override;
    void AbandonView() override;
    void HandleVisibilityChange() override;

private:
    friend class LessonListItemViewBehaviour;
    void SyncBounce();

    LessonListItemView* _view = nullptr;
    LessonPtr _lesson;
    int _position = 0;
    LessonListItemReferencePack _services;
};

// The row's component; its parts come from its template.
class LessonListItemViewBehaviour final : public engine::Behaviour, public LessonListItemView {
public:
    static constexpr float ViewAlphaWhenLocked = 0.3f;

    struct Parts {
        engine::ui::Text* title = nullptr;
        engine::ui::Text* bestScore = nullptr;
        engine::ui::Text* deckLabel = nullptr;
        engine::GameObject* lockIcon = nullptr;
        engine::GameObject* playIcon = nullptr;
        engine::GameObject* retryIcon = nullptr;
        engine::ui::Image* stars[3] = {nullptr, nullptr, nullptr};
        std::vector<engine::ui::Image*> pads;  // 12, in deck order
        engine::ui::RectTransform* bounceTarget = nullptr;
        engine::ui::Button* launchButton = nullptr;
        engine::ui::Button* lockedButton = nullptr;  // over the row while it is locked
        engine::ui::CanvasGroup* group = nullptr;
        Sample::ISampleManager* sampleManager = nullptr;
    };
    static constexpr engine::ui::Color ActiveColour{0.55f, 0.47f, 1.0f, 1};
    static constexpr engine::ui::Color InactiveColour{0.22f, 0.21f, 0.33f, 1};

    explicit LessonListItemViewBehaviour(Parts parts) : _parts(std::move(parts)) {}

    void SetPresenter(LessonListItemPresenter* presenter) override { _presenter = presenter; }
    void SetLessonState(LessonViewState state) override;
    void SetOnLessonListItemViewClickAction(std::function<void()> action) override {
        _clickAction = std::move(action);
    }
    void SetOnLockedClickAction(std::function<void()> action) override {
        _lockedClickAction = std::move(action);
    }
    void SetTitle(const std::string& title) override;
    void SetBestScorePercentage(float percentage) override;
    void SetNumberOfStars(int count) override;
    void SetPadPreview(const std::vector<PadPreviewState>& padStates, bool isLessonUnlocked) override;
    void EnableBounce() override;
    void DisableBounce() override;

    // A tap on the row: its action, then the tap sound.
    void OnClick();
    void SetSampleManager(Sample::ISampleManager* sampleManager) { _parts.sampleManager = sampleManager; }
    const Parts& parts() const { return _parts; }
    bool bouncing() const { return _bouncing; }
    LessonListItemPresenter* presenter() const { return _presenter; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Parts _parts;
    LessonListItemPresenter* _presenter = nullptr;
    std::function<void()> _clickAction;
    std::function<void()> _lockedClickAction;
    engine::Subscription _click, _lockedClick;
    bool _bouncing = false;
};

// Sets the pad images' colours; the count must match the images.
void ApplyPadPreview(const std::vector<engine::ui::Image*>& pads, const std::vector<PadPreviewState>& states,
                     engine::ui::Color active, engine::ui::Color inactive);

// ---- pack header

struct SamplePackDetailsConfig : RecyclableEntryConfig {
    struct LessonDetailsReferences {
        Sprite placeHolder;
        Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* distantTextureDisplayer = nullptr;
        Audio::Preview::IPreviewManager* previewManager = nullptr;
    };
    std::shared_ptr<const Content::Data::SamplePack> SamplePack;
    int UnlockedLessonsCount = 0;
    int TotalLessonsCount = 0;
    int UnlockedStarsCount = 0;
    int TotalStarsCount = 0;
    LessonDetailsReferences References;
};

class SamplePackDetailsPresenter;

class SamplePackDetailsView {
public:
    virtual ~SamplePackDetailsView() = default;
    virtual void SetPresenter(SamplePackDetailsPresenter* presenter) = 0;
    virtual void SetCover(const std::string& fileId, const Sprite& placeHolder,
                          Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetArtist(const std::string& artist) = 0;
    virtual void SetNbLessons(int nbUnlocked, int totalNumber) = 0;
    virtual void SetNbStars(int currentNumber, int totalNumber) = 0;
    virtual void SetPreviewPlaying(bool playing) = 0;
};

// Also what the list's video tooltip follows: its video's playing changes and background taps.
class SamplePackDetailsPresenter : public RecyclableEntry, public Tutorial::VideoTooltipSource {
public:
    using PreviewStatus = Audio::Preview::PreviewStatus;
    ~SamplePackDetailsPresenter() override;

    void HandlePreviewClicked();
    void HandlePreviewStatusChange(const Content::Data::SamplePack& pack, PreviewStatus status);
    void HandleVideoPlayingStatusChange(bool playing) { OnVideoPlayingStateChange.Raise(playing); }
    void HandleVideoClickedBackground() { OnVideoBackgroundClicked.Raise(); }
    void RefreshPreviewAnimation();

    const std::shared_ptr<const Content::Data::SamplePack>& pack() const { return _pack; }
    SamplePackDetailsView* view() const { return _view; }
    bool subscribedToPreview() const { return _previewSubscription.active(); }

protected:
    void HandleDataChange() override;
    void PrepareView(const std::shared_ptr<RecyclableEntryConfig>& data) override;
    void AbandonView() override;
    void HandleVisibilityChange() override;

private:
    void Unsubscribe();

    SamplePackDetailsView* _view = nullptr;
    std::shared_ptr<const Content::Data::SamplePack> _pack;
    Audio::Preview::IPreviewManager* _previewManager = nullptr;
    PreviewStatus _status = PreviewStatus::Stopped;
    engine::Subscription _previewSubscription;
};

// The header of the default pack on first use; its own entry kind and template.
class SamplePackDetailsVideoPresenter final : public SamplePackDetailsPresenter {};

class SamplePackDetailsViewBehaviour final : public engine::Behaviour, public SamplePackDetailsView {
public:
    struct Parts {
        engine::ui::Image* cover = nullptr;
        engine::ui::Text* title = nullptr;
        engine::ui::Text* artist = nullptr;
        engine::ui::Text* completedLessons = nullptr;
        engine::ui::Text* totalLessons = nullptr;
        engine::ui::Text* earnedStars = nullptr;
        engine::ui::Text* totalStars = nullptr;
        engine::GameObject* previewAnimationGroup = nullptr;
        engine::ui::Image* previewIcon = nullptr;
        engine::ui::Button* previewButton = nullptr;
        // The video header's still frame; null on the plain header.
        engine::ui::Image* thumbnail = nullptr;
    };
    explicit SamplePackDetailsViewBehaviour(Parts parts) : _parts(parts) {}

    void SetPresenter(SamplePackDetailsPresenter* presenter) override { _presenter = presenter; }
    void SetCover(const std::string& fileId, const Sprite& placeHolder,
                  Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer* displayer) override;
    void SetTitle(const std::string& title) override;
    void SetArtist(const std::string& artist) override;
    void SetNbLessons(int nbUnlocked, int totalNumber) override;
    void SetNbStars(int currentNumber, int totalNumber) override;
    void SetPreviewPlaying(bool playing) override;
    // From the video header's player.
    void SetVideoPlaying(bool playing);
    void OnVideoBackgroundClicked();

    const Parts& parts() const { return _parts; }
    bool previewPlaying() const { return _playing; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Parts _parts;
    SamplePackDetailsPresenter* _presenter = nullptr;
    engine::Subscription _click;
    bool _playing = false;
};

// The templates; the tablet row is wider. The video header adds the thumbnail above the pack's
// details.
engine::GameObject* BuildLessonRow(engine::GameObject* parent, bool tablet);
engine::GameObject* BuildPackHeader(engine::GameObject* parent, bool video, bool tablet);

}  // namespace StompwellScripts::Lessons
