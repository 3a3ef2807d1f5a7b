#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/MixerAnnouncement.h"

namespace platform::audio {
namespace {

TEST(MixerAnnouncement, TheFollowerHearsOnlyTheAnnouncedMixerComeAndGo) {
    MixerConfig config;
    config.samplerSlots = 0;
    config.players = 0;
    config.captureSeconds = 0;
    Mixer first(config), second(config);
    std::vector<Mixer*> heard;

    MixerAnnouncement::Announce(first);
    MixerAnnouncement::Follow([&](Mixer* m) { heard.push_back(m); });  // told of `first` at once
    MixerAnnouncement::Announce(second);
    MixerAnnouncement::Withdraw(first);  // no longer the announced one: nothing to tell
    MixerAnnouncement::Withdraw(second);
    MixerAnnouncement::Withdraw(second);
    MixerAnnouncement::Follow(nullptr);
    MixerAnnouncement::Announce(first);  // no follower left
    MixerAnnouncement::Withdraw(first);

    EXPECT_EQ(heard, (std::vector<Mixer*>{&first, &second, nullptr}));
}

}  // namespace
}  // namespace platform::audio
