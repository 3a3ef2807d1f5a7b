/*
 * Runs one thread that repeats passes: sleep until woken, take the posted queue and the mixer's
 * ring, merge the two by sequence number, and call the handler for each event. The mutex guards
 * the queue, the flags and the counters, but it is released around the handler, so a handler may
 * itself post. Posting threads learn of progress through the delivered counters, which the
 * blocking calls wait on.
 */
#include "platform/audio/EventNotifier.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace platform::audio {

namespace {

AudioEvent FromMixer(const MixerEvent& e) {
    AudioEvent out{};
    switch (e.kind) {
        case MixerEventKind::SampleStarted:
            out.kind = AudioEvent::Kind::SampleStarted;
            break;
        case MixerEventKind::SampleStopped:
            out.kind = AudioEvent::Kind::SampleStopped;
            break;
        case MixerEventKind::PlayerPlayingChanged:
            out.kind = AudioEvent::Kind::PlayerPlayingChanged;
            break;
        case MixerEventKind::PlayerEndOfFile:
            out.kind = AudioEvent::Kind::PlayerEndOfFile;
            break;
    }
    out.index = e.index;
    out.value = e.value;
    out.sequence = e.sequence;
    out.frame = e.frame;
    return out;
}
}  // namespace

// The thread member is declared last, so everything Run() touches is constructed before it starts.
EventNotifier::EventNotifier(Mixer* mixer, Handler handler)
    : mixer_(mixer), handler_(std::move(handler)), thread_([this] { Run(); }) {}

EventNotifier::~EventNotifier() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
}

// Called with the mutex held, which protects the private counter. That counter starts at 1, above
// the initial delivered mark of 0, so the first event never looks delivered already.
std::uint64_t EventNotifier::Sequence() {
    return mixer_ != nullptr ? mixer_->NextSequence() : ownSequence_++;
}

void EventNotifier::Post(AudioEvent event) {
    {
        std::lock_guard lock(mutex_);
        // Numbered and queued under one lock, so the queue stays in sequence order.
        event.sequence = Sequence();
        posted_.push_back(std::move(event));
    }
    Wake();
}

void EventNotifier::PostAndWait(AudioEvent event) {
    std::unique_lock lock(mutex_);
    const std::uint64_t sequence = Sequence();
    event.sequence = sequence;
    posted_.push_back(std::move(event));
    Wake();
    // One mark is enough because posted events are delivered in queue order.
    delivered_.wait(lock, [&] { return ended_ || postedDeliveredUpTo_ >= sequence; });
}

void EventNotifier::Flush() {
    if (OnNotifierThread()) return;
    std::unique_lock lock(mutex_);
    // A pass already running may have emptied its sources before this call, so its end proves
    // nothing. With 5 passes started and 4 done, this waits for pass 6.
    const std::uint64_t need = passesStarted_ + 1;
    flushWanted_ = true;
    Wake();
    delivered_.wait(lock, [&] { return ended_ || passesDone_ >= need; });
}

void EventNotifier::Deliver(const AudioEvent& event) {
    try {
        if (handler_) handler_(event);
    } catch (const std::exception& e) {
        // An exception leaving the thread function would end the process. Once swallowed, the
        // event still counts as delivered and its waiters are released.
        engine::Log::Exception(e, "[AudioEvents] listener");
    } catch (...) {
        engine::Log::Error("[AudioEvents] listener threw a non-standard exception");
    }
}

// With a mixer, every wake comes through its semaphore, which a block that raised events posts
// too: the thread sleeps until there is something to deliver.
void EventNotifier::Wake() {
    if (mixer_ != nullptr)
        mixer_->WakeEventThread();
    else
        wake_.notify_all();
}

void EventNotifier::Sleep(std::unique_lock<std::mutex>& lock) {
    const auto due = [&] { return stopping_ || flushWanted_ || !posted_.empty(); };
    if (mixer_ == nullptr) {
        wake_.wait(lock, due);
        return;
    }
    if (due()) {
        // The pass about to run pops every event raised so far; a wake left posted would only
        // make the next sleep end at once for an empty pass.
        mixer_->TakeEventWakes();
        return;
    }
    // Posting threads need the mutex while this one sleeps. Mixer events are not part of the due
    // test, so a wake leads straight to a pass.
    lock.unlock();
    mixer_->WaitForEvents();
    lock.lock();
}

void EventNotifier::Run() {
    std::vector<AudioEvent> fromMixer;
    std::deque<AudioEvent> posted;
    for (;;) {
        bool last = false;
        {
            std::unique_lock lock(mutex_);
            Sleep(lock);
            last = stopping_;
            flushWanted_ = false;
            ++passesStarted_;
            posted.swap(posted_);
        }
        fromMixer.clear();
        if (mixer_ != nullptr) {
            MixerEvent e{};
            while (mixer_->PopEvent(e)) fromMixer.push_back(FromMixer(e));
        }
        // Both lists are in sequence order; merge them.
        std::size_t m = 0;
        while (m < fromMixer.size() || !posted.empty()) {
            const bool takeMixer =
                m < fromMixer.size() && (posted.empty() || fromMixer[m].sequence < posted.front().sequence);
            // Mixer events 3 and 6 with posted 4 and 5 go out as 3, 4, 5, 6.
            AudioEvent event = takeMixer ? std::move(fromMixer[m++]) : std::move(posted.front());
            if (!takeMixer) posted.pop_front();
            Deliver(event);
            std::lock_guard lock(mutex_);
            if (!takeMixer) postedDeliveredUpTo_ = event.sequence;
            delivered_.notify_all();
        }
        {
            std::lock_guard lock(mutex_);
            ++passesDone_;
            // Events posted by the handler during the last pass get another one, since the stop
            // flag stays set and the next sleep returns at once.
            if (last && posted_.empty()) {
                ended_ = true;
                delivered_.notify_all();
                return;
            }
        }
        delivered_.notify_all();
    }
}

}  // namespace platform::audio
