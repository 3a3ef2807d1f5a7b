/*
 * Puts a player from the module over a recording audio manager and checks that the calls arrive in
 * order and that the load continuations run. The recorder runs a continuation inside the load
 * call, so the assertions need no waiting.
 */
#include "pad/scene/PlayerManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "pad/content/CatalogFormats.h"

namespace {

using namespace StompwellScripts;

// Records what reaches the audio manager.
struct RecordingAudio : Audio::NativeAudioManager {
    std::vector<std::string> calls;
    void LoadSamplesPack(const std::vector<Audio::SamplePtr>&, bool) override {}
    void PlaySample(const Sample::ISample&) override {}
    void PlaySampleAfter(const Sample::ISample&, float) override {}
    void StopSample(const Sample::ISample&) override {}
    void LoadMusic(const Content::Data::SamplePack& p, std::function<void()> c) override {
        calls.push_back("load " + p.Id);
        c();
    }
    void PlayMusic() override { calls.push_back("play"); }
    void PauseMusic() override { calls.push_back("pause"); }
    void StopMusic() override { calls.push_back("stop"); }
    void SetAudioRendering(bool) override {}
    void ResetAudioRendering() override {}
    void Destroy() override {}
    // A reference cannot be null, so an unexpected use of either unit surfaces as an exception.
    Orvix::Audio::RecorderUnit& GetRecorderUnit() override { throw engine::Exception("none"); }
    Orvix::Audio::MultiPlayerUnit& GetMultiPlayerUnit() override { throw engine::Exception("none"); }
};

TEST(PlayerManager, ForwardsToTheAudioManager) {
    RecordingAudio audio;
    // The module is a temporary, gone after this statement; the player goes on working because it
    // took the audio pointer with it.
    auto player = Player::PlayerModule(&audio).ProvidePlayerManager();
    Content::Data::SamplePack pack("P", "t", "a", Content::Data::SamplePackDifficulty::Easy, "pv", 5, 1, true,
                                   std::make_shared<Content::Data::SamplePackImages>(), "d", "s");
    bool continued = false;
    player->LoadMusic(pack, [&] { continued = true; });
    // An audio manager that cannot tell the outcome reports the load as done.
    std::vector<bool> loaded;
    // RecordingAudio does not override this method, so the inherited one runs and ends in
    // LoadMusic. That is why the expected log holds "load P" twice.
    player->LoadMusicWithResult(pack, [&](bool ok) { loaded.push_back(ok); });
    EXPECT_EQ(loaded, (std::vector<bool>{true}));
    player->PlayMusic();
    player->PauseMusic();
    player->StopMusic();
    EXPECT_TRUE(continued);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"load P", "load P", "play", "pause", "stop"}));
    // The null check sits in the module's constructor, so no player has to be requested for it to
    // throw.
    EXPECT_THROW(Player::PlayerModule(nullptr), engine::Exception);
}

}  // namespace
