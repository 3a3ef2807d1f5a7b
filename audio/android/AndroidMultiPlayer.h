#pragma once
// Players over the SDK's multi-player: each player is one index of the shared unit and keeps
// only the callbacks of its own index. Callbacks reach the main thread through one hand-off
// shared by all players, under the factory's object.
#include <memory>
#include <string>
#include <vector>

#include "audio/android/SyncContext.h"
#include "audio/android/tonvex/MultiPlayerUnitImpl.h"
#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Component.h"

namespace Orvix::Audio::Internal::Android {

class AndroidPlayer final : public Player {
public:
    AndroidPlayer(int index, std::shared_ptr<Tonvex::MultiPlayerUnitImpl> unit,
                  std::shared_ptr<SyncContext::Queue> mainThread);
    ~AndroidPlayer() override;
    AndroidPlayer(const AndroidPlayer&) = delete;
    AndroidPlayer& operator=(const AndroidPlayer&) = delete;

    // The completion is called once, on the main thread, when the SDK ends the load: with a
    // failure when the SDK then reports a negative duration, else with Ok. A load started while
    // another is pending replaces its completion.
    void LoadExternal(const std::string& diskPath, LoadingCompletion completion) override;
    void LoadInternal(const std::string& resourcePath, LoadingCompletion completion) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;
    float GetTotalTime() const override;
    float GetCurrentTime() const override;
    void Seek(float time) override;
    void SetVolume(float newVolume) override;
    float GetVolume() const override;
    void SetSpeed(float newSpeed) override;
    float GetSpeed() const override;
    void SetRepeat(bool enable) override;
    bool IsRepeat() const override;

private:
    void OnLoadingStateChanged(bool loading);

    int _index;
    std::shared_ptr<Tonvex::MultiPlayerUnitImpl> _androidMultiPlayerUnit;
    std::shared_ptr<SyncContext::Queue> _mainThread;
    LoadingCompletion _completion;
    std::string _pendingPath;
    engine::SubscriptionId _loadingId = 0;
    engine::SubscriptionId _playingId = 0;
    engine::SubscriptionId _endId = 0;
};

class AndroidMultiPlayer final : public MultiPlayerUnit {
public:
    // The hand-off object "AndroidMultiPlayer$SyncContext" goes under the host's object.
    AndroidMultiPlayer(engine::Behaviour& host, std::shared_ptr<Tonvex::MultiPlayerUnitImpl> unit,
                       int nbPlayers);
    ~AndroidMultiPlayer() override;

    // Throws engine::ArgumentOutOfRangeException "Player index range: [0; n] Found: i".
    Player& GetPlayer(int index) override;

private:
    std::shared_ptr<SyncContext::Queue> _mainThread;
    engine::WeakRef<engine::GameObject> _syncObject;
    std::vector<std::unique_ptr<AndroidPlayer>> _players;
};

}  // namespace Orvix::Audio::Internal::Android
