#pragma once
// The SDK's multi-player: players addressed by index, one listener for all of them. The
// position, polled by progress displays, goes through a cached method id.
#include <memory>
#include <string>

#include "audio/android/tonvex/ListenerProxy.h"
#include "audio/android/tonvex/SdkEvent.h"
#include "audio/android/tonvex/UnitObject.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

class MultiPlayerUnitImpl : public UnitObject, public std::enable_shared_from_this<MultiPlayerUnitImpl> {
public:
    class PlayerListener;

    // A unit with its listener handed to the SDK.
    static std::shared_ptr<MultiPlayerUnitImpl> Create(platform::android::JavaObject unit);
    explicit MultiPlayerUnitImpl(platform::android::JavaObject unit);
    ~MultiPlayerUnitImpl();
    MultiPlayerUnitImpl(const MultiPlayerUnitImpl&) = delete;
    MultiPlayerUnitImpl& operator=(const MultiPlayerUnitImpl&) = delete;

    // Raised on the SDK's threads.
    SdkEvent<int, bool> LoadingStateChanged;
    SdkEvent<int, bool> PlayingStateChanged;
    SdkEvent<int> EndOfFileReached;

    // "asset:///" + path + ".mp3".
    void LoadInternalMusic(int playerIndex, const std::string& assetPath);
    // "file:///" + path.
    void LoadExternalMusic(int playerIndex, const std::string& diskPath);
    void PlayMusic(int playerIndex);
    void PauseMusic(int playerIndex);
    // A pause, then a seek to 0.
    void StopMusic(int playerIndex);
    void Seek(int playerIndex, float position);
    void SetVolume(int playerIndex, float volume);
    float GetVolume(int playerIndex);
    void SetSpeed(int playerIndex, float speed);
    float GetSpeed(int playerIndex);
    double GetDuration(int playerIndex);
    double GetPosition(int playerIndex);
    bool IsPlaying(int playerIndex);
    void SetRepeat(int playerIndex, bool repeat);
    bool IsRepeat(int playerIndex);

    void TriggerLoadingStateChanged(int playerIndex, bool loading) {
        LoadingStateChanged.Raise(playerIndex, loading);
    }
    void TriggerPlayingStateChanged(int playerIndex, bool playing) {
        PlayingStateChanged.Raise(playerIndex, playing);
    }
    void TriggerEndOfFileReached(int playerIndex) { EndOfFileReached.Raise(playerIndex); }

private:
    platform::android::jmethodID _getPosition;
    platform::android::jvalue _positionArgs[1]{};
    std::shared_ptr<PlayerListener> _listener;
};

class MultiPlayerUnitImpl::PlayerListener final : public ListenerProxy<MultiPlayerUnitImpl> {
public:
    explicit PlayerListener(const std::shared_ptr<MultiPlayerUnitImpl>& unit);

private:
    void Dispatch(MultiPlayerUnitImpl& unit, const std::string& methodName,
                  const std::vector<platform::android::Value>& args) override;
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
