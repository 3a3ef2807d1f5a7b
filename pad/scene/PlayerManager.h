/*
 * The module hands out playback objects that pass every load, play, pause and stop straight to the
 * audio manager the module was given. Neither class keeps playback state of its own, so two
 * objects from one module drive the same music.
 */
#pragma once
// The pack preview music on player 0: a thin front of the native audio manager.
#include <functional>
#include <memory>

#include "audio/services/NativeAudioManager.h"

namespace StompwellScripts::Player {

using Audio::NativeAudioManager;

class PlayerManager : public Audio::MusicPlayback {};

class PlayerManagerImplt final : public PlayerManager {
public:
    // The audio manager must outlive this front.
    explicit PlayerManagerImplt(NativeAudioManager* nativeAudioManager);
    void LoadMusic(const Content::Data::SamplePack& samplePack, std::function<void()> continuation) override {
        // The continuation is moved on, so it must not be used here after this call.
        _nativeAudioManager->LoadMusic(samplePack, std::move(continuation));
    }
    void LoadMusicWithResult(const Content::Data::SamplePack& samplePack,
                             std::function<void(bool loaded)> continuation) override {
        _nativeAudioManager->LoadMusicWithResult(samplePack, std::move(continuation));
    }
    void PlayMusic() override { _nativeAudioManager->PlayMusic(); }
    void PauseMusic() override { _nativeAudioManager->PauseMusic(); }
    void StopMusic() override { _nativeAudioManager->StopMusic(); }

private:
    NativeAudioManager* _nativeAudioManager;
};

class PlayerModule {
public:
    explicit PlayerModule(NativeAudioManager* nativeAudioManager);
    std::unique_ptr<PlayerManager> ProvidePlayerManager() const {
        // Each call makes a new object owned by the caller. It holds the audio manager pointer
        // itself, so it may outlive the module.
        return std::make_unique<PlayerManagerImplt>(_nativeAudioManager);
    }

private:
    NativeAudioManager* _nativeAudioManager;
};

}  // namespace StompwellScripts::Player
