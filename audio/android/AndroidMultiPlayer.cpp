/*
 * Gives access to several music players that share one SDK unit, telling them apart by an index
 * sent with every call and event. Commands go straight to the unit, while its events come back
 * through a main-thread queue before listeners or load completions see them. A load stores its
 * completion and path, and the next "not loading" event consumes them. The container owns the
 * players and the queue, and its teardown order keeps late events away from destroyed players.
 */
#include "audio/android/AndroidMultiPlayer.h"

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"

namespace Orvix::Audio::Internal::Android {

AndroidPlayer::AndroidPlayer(int index, std::shared_ptr<Tonvex::MultiPlayerUnitImpl> unit,
                             std::shared_ptr<SyncContext::Queue> mainThread)
    : _index(index), _androidMultiPlayerUnit(std::move(unit)), _mainThread(std::move(mainThread)) {
    // The SDK's threads run these; the queue is closed before the player goes away.
    _loadingId = _androidMultiPlayerUnit->LoadingStateChanged.Subscribe([this](int player, bool loading) {
        // The unit's events carry the index of the player concerned, and all players subscribe to
        // the same unit. With _index 2, an event for player 0 ends here.
        if (player != _index) return;
        // A local owner: the action may end this player and its queue when it runs at once.
        auto queue = _mainThread;
        queue->RunOnMainThread([this, loading] { OnLoadingStateChanged(loading); });
    });
    _playingId = _androidMultiPlayerUnit->PlayingStateChanged.Subscribe([this](int player, bool playing) {
        if (player != _index) return;
        auto queue = _mainThread;
        queue->RunOnMainThread([this, playing] { PlayingStateChanged.Raise(*this, playing); });
    });
    _endId = _androidMultiPlayerUnit->EndOfFileReached.Subscribe([this](int player) {
        if (player != _index) return;
        auto queue = _mainThread;
        queue->RunOnMainThread([this] { EndOfFileReached.Raise(*this); });
    });
}

AndroidPlayer::~AndroidPlayer() {
    // The unit is shared and may outlive this player, so handlers left behind would use a dangling
    // this.
    _androidMultiPlayerUnit->LoadingStateChanged.Unsubscribe(_loadingId);
    _androidMultiPlayerUnit->PlayingStateChanged.Unsubscribe(_playingId);
    _androidMultiPlayerUnit->EndOfFileReached.Unsubscribe(_endId);
}

void AndroidPlayer::OnLoadingStateChanged(bool loading) {
    // The start of a load is ignored, as is an end with no load waiting.
    if (loading || !_completion) return;
    // Completion and path move into locals first, because the callback may start another load on
    // this player and refill both members. Clearing afterwards would wipe the new request.
    LoadingCompletion completion = std::move(_completion);
    _completion = nullptr;
    const std::string path = std::move(_pendingPath);
    // The SDK marks a failed load with a negative duration until the next good one.
    const bool failed = _androidMultiPlayerUnit->GetDuration(_index) < 0.0;
    // A duration of -1.0 reports failure with the path, while 0.0 still counts as success. No
    // member is touched after this call.
    completion(failed ? LoadingResult::InstrumentLoadingFailure(path) : LoadingResult::Ok());
}

void AndroidPlayer::LoadExternal(const std::string& diskPath, LoadingCompletion completion) {
    // Stopping comes before the new completion is stored, so a loading change delivered during
    // Stop cannot consume it.
    Stop();
    _completion = std::move(completion);
    _pendingPath = diskPath;
    // Completion and path must already be set here, since the loading events may arrive before
    // this call returns.
    _androidMultiPlayerUnit->LoadExternalMusic(_index, diskPath);
}

void AndroidPlayer::LoadInternal(const std::string& resourcePath, LoadingCompletion completion) {
    Stop();
    _completion = std::move(completion);
    _pendingPath = resourcePath;
    _androidMultiPlayerUnit->LoadInternalMusic(_index, resourcePath);
}

void AndroidPlayer::Play() {
    _androidMultiPlayerUnit->PlayMusic(_index);
}
void AndroidPlayer::Pause() {
    _androidMultiPlayerUnit->PauseMusic(_index);
}
void AndroidPlayer::Stop() {
    _androidMultiPlayerUnit->StopMusic(_index);
}
bool AndroidPlayer::IsPlaying() const {
    return _androidMultiPlayerUnit->IsPlaying(_index);
}
float AndroidPlayer::GetTotalTime() const {
    // The negative duration left by a failed load passes through unchanged, so callers can receive
    // a value below zero.
    return static_cast<float>(_androidMultiPlayerUnit->GetDuration(_index));
}
float AndroidPlayer::GetCurrentTime() const {
    return static_cast<float>(_androidMultiPlayerUnit->GetPosition(_index));
}
void AndroidPlayer::Seek(float time) {
    _androidMultiPlayerUnit->Seek(_index, time);
}
void AndroidPlayer::SetVolume(float newVolume) {
    _androidMultiPlayerUnit->SetVolume(_index, newVolume);
}
float AndroidPlayer::GetVolume() const {
    return _androidMultiPlayerUnit->GetVolume(_index);
}
void AndroidPlayer::SetSpeed(float newSpeed) {
    _androidMultiPlayerUnit->SetSpeed(_index, newSpeed);
}
float AndroidPlayer::GetSpeed() const {
    return _androidMultiPlayerUnit->GetSpeed(_index);
}
void AndroidPlayer::SetRepeat(bool enable) {
    _androidMultiPlayerUnit->SetRepeat(_index, enable);
}
bool AndroidPlayer::IsRepeat() const {
    return _androidMultiPlayerUnit->IsRepeat(_index);
}

AndroidMultiPlayer::AndroidMultiPlayer(engine::Behaviour& host,
                                       std::shared_ptr<Tonvex::MultiPlayerUnitImpl> unit, int nbPlayers) {
    // The queue must exist before the loop, as players copy its pointer when constructed.
    _mainThread = SyncContext::Create("AndroidMultiPlayer$SyncContext", host.gameObject(), _syncObject);
    for (int i = 0; i < nbPlayers; ++i)
        _players.push_back(std::make_unique<AndroidPlayer>(i, unit, _mainThread));
}

AndroidMultiPlayer::~AndroidMultiPlayer() {
    // Queued actions hold a raw pointer to their player, so the queue closes before the players
    // are freed.
    _mainThread->Close();
    _players.clear();
    DestroyIfAlive(_syncObject);
}

Player& AndroidMultiPlayer::GetPlayer(int index) {
    // The signed count lets a negative index be compared correctly. With 3 players, 0 to 2 pass,
    // while -1 and 3 throw.
    const int count = static_cast<int>(_players.size());
    if (index < 0 || index >= count)
        throw engine::ArgumentOutOfRangeException("Player index range: [0; " + std::to_string(count) +
                                                  "] Found: " + std::to_string(index));
    return *_players[static_cast<std::size_t>(index)];
}

}  // namespace Orvix::Audio::Internal::Android
