#pragma once
// The thread that delivers audio events. The mixer's events (popped from its ring when a rendered
// block posted the mixer's semaphore, never through a lock) and events posted by other threads
// (loaders, the recorder) are merged in the order they happened and handed to one handler, always
// on the notifier's own thread, which sleeps while there is nothing to deliver.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/Mixer.h"

namespace platform::audio {

struct AudioEvent {
    enum class Kind : std::uint8_t {
        SampleStarted,
        SampleStopped,
        PlayerLoadingChanged,  // value 1 loading, 0 done (also after a failure)
        PlayerPlayingChanged,  // value 1 playing, 0 not
        PlayerEndOfFile,
        RecorderStateChanged,      // value: RecorderState
        RecorderEncodingFinished,  // text: the encoded file
        RecorderError,             // value: RecorderResult
    };
    Kind kind;
    int index = 0;
    int value = 0;
    std::string text;
    std::uint64_t sequence = 0;
    std::uint64_t frame = 0;  // the mixer frame of a mixer's event
};

class EventNotifier {
public:
    using Handler = std::function<void(const AudioEvent&)>;

    // `mixer` may be null when only posted events are wanted.
    EventNotifier(Mixer* mixer, Handler handler);
    // Delivers what is still queued, then ends the thread.
    ~EventNotifier();
    EventNotifier(const EventNotifier&) = delete;
    EventNotifier& operator=(const EventNotifier&) = delete;

    // Any thread but the audio thread.
    void Post(AudioEvent event);
    // Posts and returns once the handler has run for it (or the notifier has ended). Must not be
    // called from the handler itself, where it would wait on its own thread.
    void PostAndWait(AudioEvent event);
    // Returns once every event raised or posted before the call has been delivered.
    void Flush();

    // Passes of the thread over its sources; one per wake.
    std::uint64_t Passes() {
        std::lock_guard lock(mutex_);
        return passesStarted_;
    }

    std::thread::id ThreadId() const { return thread_.get_id(); }
    bool OnNotifierThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void Run();
    void Wake();
    void Sleep(std::unique_lock<std::mutex>& lock);
    std::uint64_t Sequence();
    void Deliver(const AudioEvent& event);

    Mixer* mixer_;
    Handler handler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable delivered_;
    std::deque<AudioEvent> posted_;
    std::uint64_t postedDeliveredUpTo_ = 0;  // sequence of the last posted event delivered
    std::uint64_t ownSequence_ = 1;
    std::uint64_t passesStarted_ = 0;
    std::uint64_t passesDone_ = 0;
    bool flushWanted_ = false;
    bool stopping_ = false;
    bool ended_ = false;
    std::thread thread_;
};

}  // namespace platform::audio
