/*
 * Plays a clip by decoding ahead on a worker thread and showing the frame that is due on each
 * Update. Prepare and Restart leave a request under the mutex, and the worker answers with frames,
 * or an end marker, in the _ready queue. Both also raise _generation, so work begun for an older
 * request is recognised and dropped. The playback flags and clock stay with the calling side; the
 * requests, the queue and the worker's results are shared under the mutex.
 */
#include "platform/video/VideoPlayer.h"

namespace platform::video {

// The worker uses the mutex, the condition variables and the queue at once, so those members must
// be constructed before _thread.
VideoPlayer::VideoPlayer() : _thread([this] { Worker(); }) {}

VideoPlayer::~VideoPlayer() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    _filled.notify_all();
    _thread.join();
}

void VideoPlayer::Prepare(const std::string& path) {
    _prepared = _failed = _playing = false;
    _time = 0;
    _error.clear();
    {
        std::lock_guard lock(_mutex);
        _openRequest = path;
        _opened = _openFailed = _workerAtEnd = false;
        _ready.clear();
        // The worker may be decoding the old clip without the lock; the new number makes it
        // discard that frame instead of queueing it.
        ++_generation;
    }
    _wake.notify_all();
}

void VideoPlayer::Restart(double seconds) {
    // Shows the first frame after a seek even if it lies ahead of the clock. At 10 fps a seek to
    // 0.25 lands on the frame at 0.3, which a paused player would otherwise never show.
    _forceNext = true;
    {
        std::lock_guard lock(_mutex);
        _seekRequest = seconds;
        _workerAtEnd = false;
        _ready.clear();
        ++_generation;
    }
    _wake.notify_all();
}

void VideoPlayer::Stop() {
    _playing = false;
    Seek(0);
}

void VideoPlayer::Seek(double seconds) {
    _time = seconds < 0 ? 0 : seconds;
    Restart(_time);
}

void VideoPlayer::Upload(VideoFrame& frame) {
    if (_texture->width != frame.width || _texture->height != frame.height || !_sprite) {
        _texture->width = frame.width;
        _texture->height = frame.height;
        _sprite = engine::ui::Sprite::Create(
            _texture, {0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)});
    }
    // Swapping hands over the pixels without a copy. The texture object stays the same, so
    // revision is what marks the new content.
    _texture->rgba.swap(frame.rgba);
    ++_texture->revision;
}

void VideoPlayer::Update(double deltaSeconds) {
    std::unique_lock lock(_mutex);
    if (!_prepared && !_failed) {
        if (_openFailed) {
            _failed = true;
            _error = _workerError;
            return;
        }
        // Preparation completes only with a first frame in hand, so a prepared player has a
        // picture to show.
        if (!_opened || _ready.empty()) return;
        _duration = _workerDuration;
    }
    if (_failed) return;
    const bool wasPrepared = _prepared;
    if (_playing) _time += deltaSeconds * _speed;
    // The newest frame due now, or the first frame to show once prepared.
    std::optional<Slot> due;
    bool reachedEnd = false;
    // Late frames are skipped: with 0.1, 0.2 and 0.3 queued and the clock at 0.25, the first two
    // are taken, only 0.2 is uploaded and 0.3 stays.
    while (!_ready.empty()) {
        Slot& front = _ready.front();
        if (front.generation != _generation) {
            _ready.pop_front();
            continue;
        }
        if (front.end) {
            // The last frame lasts until the clip's duration.
            reachedEnd = _playing && (_duration <= 0 || _time + 1e-9 >= _duration);
            // While paused or too early, the marker stays at the front for a later Update to find.
            if (!reachedEnd) break;
            _ready.pop_front();
            break;
        }
        if (wasPrepared && front.frame.time > _time && !(_forceNext && !due)) break;
        due = std::move(front);
        _ready.pop_front();
        if (!wasPrepared) break;
    }
    // Released before Restart and the event, because Restart locks the same mutex and a handler
    // may call Seek. The worker is woken since the queue may have room again.
    lock.unlock();
    _wake.notify_all();
    if (due) {
        _forceNext = false;
        Upload(due->frame);
    }
    if (!wasPrepared && due) _prepared = true;
    if (!reachedEnd) return;
    if (_looping) {
        _time = 0;
        Restart(0);
    } else {
        _playing = false;
        _time = _duration;
    }
    LoopPointReached.Raise();
}

// Blocks until the current request has filled the queue, reached the end or failed to open. Call
// Prepare first: without a clip this waits until the player is destroyed.
void VideoPlayer::WaitUntilBuffered() {
    std::unique_lock lock(_mutex);
    _filled.wait(lock, [this] {
        if (_openFailed || _quit) return true;
        if (_openRequest || _seekRequest || !_opened) return false;
        if (_workerAtEnd) return true;
        std::size_t current = 0;
        for (const Slot& slot : _ready) {
            if (slot.generation != _generation) continue;
            if (slot.end) return true;
            ++current;
        }
        return current >= FramesAhead;
    });
}

void VideoPlayer::Worker() {
    VideoDecoder decoder;
    bool open = false;
    bool atEnd = false;
    std::uint64_t generation = 0;
    std::unique_lock lock(_mutex);
    while (true) {
        _wake.wait(lock, [&] {
            return _quit || _openRequest || _seekRequest || (open && !atEnd && _ready.size() < FramesAhead) ||
                   (open && generation != _generation);
        });
        if (_quit) return;
        // Opening comes before seeking, so a seek requested right after Prepare applies to the new
        // clip.
        if (_openRequest) {
            const std::string path = *_openRequest;
            _openRequest.reset();
            generation = _generation;
            // Decoding runs unlocked so that Update need not wait for it. The decoder is local to
            // this thread, and the generation is checked again after relocking.
            lock.unlock();
            const bool ok = decoder.Open(path);
            lock.lock();
            if (generation != _generation) continue;  // prepared again meanwhile
            open = ok;
            atEnd = _workerAtEnd = false;
            _opened = ok;
            _openFailed = !ok;
            _workerError = decoder.error();
            _workerDuration = decoder.duration();
            _filled.notify_all();
            continue;
        }
        if (_seekRequest) {
            const double target = *_seekRequest;
            _seekRequest.reset();
            generation = _generation;
            if (!open) continue;
            lock.unlock();
            decoder.Rewind();
            // Decode up to the target: short clips, so from the start is fast enough.
            VideoFrame frame;
            bool any = false, more = true;
            while ((more = decoder.Next(frame)) && frame.time + 1e-6 < target) any = true;
            lock.lock();
            if (generation != _generation) continue;
            atEnd = _workerAtEnd = !more;
            (void)any;
            if (more)
                _ready.push_back({std::move(frame), false, generation});
            else
                _ready.push_back({{}, true, generation});
            _filled.notify_all();
            continue;
        }
        if (open && generation != _generation) generation = _generation;
        if (!open || atEnd || _ready.size() >= FramesAhead) continue;
        lock.unlock();
        VideoFrame frame;
        const bool got = decoder.Next(frame);
        lock.lock();
        if (generation != _generation) continue;
        if (got) {
            _ready.push_back({std::move(frame), false, generation});
        } else {
            atEnd = _workerAtEnd = true;
            // The marker travels in the same queue as the frames, so Update meets it only after
            // the last of them.
            _ready.push_back({{}, true, generation});
        }
        _filled.notify_all();
    }
}

}  // namespace platform::video
