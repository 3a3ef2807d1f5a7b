#pragma once
// The video header's player: the clip's first frame shows frozen once prepared; the play button
// plays it over the thumbnail and stops it again, as does the clip's end or the header leaving
// the screen. A clip that is missing or does not decode leaves the thumbnail, without a play
// button.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "platform/video/VideoPlayer.h"

namespace StompwellScripts::Lessons {

class SamplePackDetailsViewBehaviour;

class VideoPlayerBehaviour final : public engine::Behaviour {
public:
    struct Parts {
        engine::ui::CanvasGroup* playButtonGroup = nullptr;
        engine::ui::Button* playButton = nullptr;
        engine::ui::Button* backgroundButton = nullptr;
        engine::ui::Image* video = nullptr;
        engine::ui::Image* thumbnail = nullptr;
        SamplePackDetailsViewBehaviour* header = nullptr;
    };
    // The clip of the pack's header among the app's assets.
    static std::string ClipPath(const std::string& samplePackId);

    VideoPlayerBehaviour(Parts parts, std::string clipPath) : _parts(parts), _clipPath(std::move(clipPath)) {}

    void OnClick();
    void Play();
    void Stop();
    platform::video::VideoPlayer& player() { return _player; }
    const Parts& parts() const { return _parts; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine ShowFirstFrame();

    Parts _parts;
    std::string _clipPath;
    platform::video::VideoPlayer _player;
    engine::Subscription _end, _play, _background;
    bool _failureLogged = false;
};

}  // namespace StompwellScripts::Lessons
