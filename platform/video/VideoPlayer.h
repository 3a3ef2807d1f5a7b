#pragma once
// A video player rendering into a texture: the clip decodes on a worker thread a few frames
// ahead into RGBA; the main thread's Update moves the clock and only copies the frame due into
// the texture. Prepare, play, pause, stop, seek, playback speed, looping and the end-of-clip
// notification, as a game engine's video player offers them.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "platform/video/VideoClip.h"

namespace platform::video {

class VideoPlayer {
public:
    static constexpr std::size_t FramesAhead = 4;

    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Opens the clip on the worker; isPrepared() once its first frame is in the texture, failed()
    // when it is missing or does not decode (the reason is in error()).
    void Prepare(const std::string& path);
    bool isPrepared() const { return _prepared; }
    bool failed() const { return _failed; }
    const std::string& error() const { return _error; }

    void Play() { _playing = _prepared; }
    void Pause() { _playing = false; }
    // Pauses and goes back to the first frame.
    void Stop();
    void Seek(double seconds);
    bool isPlaying() const { return _playing; }
    void SetLooping(bool looping) { _looping = looping; }
    bool isLooping() const { return _looping; }
    void SetPlaybackSpeed(float speed) { _speed = speed < 0 ? 0 : speed; }
    float playbackSpeed() const { return _speed; }
    double time() const { return _time; }
    double duration() const { return _duration; }

    // Main thread, once a frame.
    void Update(double deltaSeconds);
    // Blocks until the worker has its frames ahead ready, the clip's end queued, or the open
    // answered (tests and benchmarks step the clock faster than a frame loop would).
    void WaitUntilBuffered();
    // Raised by Update when the clip's end is reached (it then starts again when looping).
    engine::Event<> LoopPointReached;

    const std::shared_ptr<engine::ui::Texture2D>& texture() const { return _texture; }
    std::shared_ptr<engine::ui::Sprite> sprite() const { return _sprite; }

private:
    struct Slot {
        VideoFrame frame;
        bool end = false;  // the clip's end, after its last frame
        std::uint64_t generation = 0;
    };
    void Worker();
    void Upload(VideoFrame& frame);
    void Restart(double seconds);

    std::shared_ptr<engine::ui::Texture2D> _texture = std::make_shared<engine::ui::Texture2D>();
    std::shared_ptr<engine::ui::Sprite> _sprite;
    bool _prepared = false;
    bool _failed = false;
    bool _playing = false;
    bool _looping = false;
    float _speed = 1;
    double _time = 0;
    double _duration = 0;
    bool _forceNext = false;  // a seek shows its frame even when it lies a little ahead
    std::string _error;

    // Shared with the worker.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _filled;
    std::deque<Slot> _ready;
    std::optional<std::string> _openRequest;
    std::optional<double> _seekRequest;
    std::uint64_t _generation = 0;  // bumped at each seek; older frames are dropped
    bool _opened = false;
    bool _openFailed = false;
    bool _workerAtEnd = false;  // the worker decoded the clip to its end and waits
    std::string _workerError;
    double _workerDuration = 0;
    bool _quit = false;
    std::thread _thread;
};

}  // namespace platform::video
