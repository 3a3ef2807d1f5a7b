#pragma once
// The audio stack that drives the sound card announces its mixer here, and withdraws it before
// the mixer goes. Other players in the process (the engine's own sources) follow the announcement
// and play on that mixer, so that one mixer feeds one output. The stack knows nothing of who
// follows.
//
// Rules: the follower is called under the announcement's lock, in announcement order, from the
// thread that announces or withdraws; it must not announce, withdraw or follow from inside. Once
// Withdraw returns, the follower has let go of the mixer. A later announcement replaces an
// earlier one; withdrawing a mixer that is not the announced one does nothing.
#include <functional>

#include "platform/audio/Mixer.h"

namespace platform::audio {

// Clip voices an announced mixer keeps for its followers (MixerConfig::clipVoices).
inline constexpr int kAnnouncedClipVoices = 32;

class MixerAnnouncement {
public:
    // Called with the mixer announced, or with null once it is withdrawn.
    using Follower = std::function<void(Mixer*)>;

    static void Announce(Mixer& mixer);
    static void Withdraw(Mixer& mixer);
    // The one follower from now on; when a mixer is announced already, it is called with it at once.
    static void Follow(Follower follower);
};

}  // namespace platform::audio
