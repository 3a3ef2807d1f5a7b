#pragma once
// The hint over a pack header's video: a label below the video strip, with the rest of the
// screen dimmed. It goes at the first play, a tap on the video or a tap anywhere else, and
// marks its feature discovered then.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "lessons/engine/FeatureDiscovery.h"

namespace StompwellScripts::Tutorial {

// What the tooltip follows of the header that shows the video.
class VideoTooltipSource {
public:
    virtual ~VideoTooltipSource() = default;
    // True when the video starts playing, false when it pauses.
    engine::Event<bool> OnVideoPlayingStateChange;
    engine::Event<> OnVideoBackgroundClicked;
};

class VideoTooltipView final : public engine::Behaviour {
public:
    // The undimmed strip at the top: the pack header's video and its frame. The 4:3 header is the
    // phone's grown by half, so its strip is too.
    static constexpr float VideoThicknessPhone = 700;
    static constexpr float VideoThicknessTablet = VideoThicknessPhone * 1.5f;
    // The label and its frame on 4:3 grow as the list's rows do, to the wider list.
    static constexpr float LabelFontSize = 44, TabletLabelScale = 1716.0f / 1242.0f;
    static constexpr float FrameHeight = 190, FrameTop = 60;
    static constexpr engine::ui::Vector2 LabelInset{40, 10};
    using FeatureDiscoveryProvider = std::function<Lessons::FeatureDiscoveryManager*()>;

    struct Parts {
        engine::ui::RectTransform* overlayTransform = nullptr;
        engine::GameObject* tooltipGroup = nullptr;
        engine::ui::Text* tooltipLabel = nullptr;
        engine::ui::Button* backgroundDismissButton = nullptr;
        engine::ui::RectTransform* labelFrame = nullptr;
    };

    // Visible or not, at each show and hide.
    engine::Event<bool> OnVideoTooltipVisibilityChange;

    VideoTooltipView(Parts parts, FeatureDiscoveryProvider featureDiscovery)
        : _parts(parts),
          _dismissButton(parts.backgroundDismissButton),
          _featureDiscovery(std::move(featureDiscovery)) {}

    // The source must outlive the tooltip's display, or be hidden first.
    void Show(Lessons::Feature feature, VideoTooltipSource* detailsPresenter, const std::string& key);
    // Nothing while hidden.
    void Hide();

    // The tooltip over the parent: a dimming layer below the video strip and the label.
    static VideoTooltipView* Build(engine::GameObject* parent, FeatureDiscoveryProvider featureDiscovery);
    const Parts& parts() const { return _parts; }

protected:
    void OnDestroy() override { Forget(); }

private:
    void Forget();
    // The frame's and the label's sizes, over the phone's.
    void Grow(float k);

    Parts _parts;
    engine::WeakRef<engine::ui::Button> _dismissButton;
    FeatureDiscoveryProvider _featureDiscovery;
    Lessons::Feature _feature = Lessons::Feature::PlayVideo;
    VideoTooltipSource* _detailsPresenter = nullptr;
    engine::Subscription _playingSubscription, _clickSubscription, _dismissSubscription;
};

}  // namespace StompwellScripts::Tutorial
