/*
 * Keeps one process-wide record of the announced mixer and its follower, changed and reported
 * under a single mutex.
 */
#include "platform/audio/MixerAnnouncement.h"

#include <mutex>
#include <utility>

namespace platform::audio {

namespace {
struct Announced {
    std::mutex mutex;
    Mixer* mixer = nullptr;
    MixerAnnouncement::Follower follower;
};

// A local static is built on first use, so calls from other static initialisers find it ready.
Announced& State() {
    static Announced state;
    return state;
}
}  // namespace

void MixerAnnouncement::Announce(Mixer& mixer) {
    Announced& s = State();
    std::lock_guard lock(s.mutex);
    s.mixer = &mixer;
    if (s.follower) s.follower(&mixer);
}

void MixerAnnouncement::Withdraw(Mixer& mixer) {
    Announced& s = State();
    std::lock_guard lock(s.mutex);
    if (s.mixer != &mixer) return;
    s.mixer = nullptr;
    if (s.follower) s.follower(nullptr);
}

void MixerAnnouncement::Follow(Follower follower) {
    Announced& s = State();
    std::lock_guard lock(s.mutex);
    s.follower = std::move(follower);
    // Storing and the first call share one lock, so no announcement slips between them.
    if (s.follower && s.mixer != nullptr) s.follower(s.mixer);
}

}  // namespace platform::audio
