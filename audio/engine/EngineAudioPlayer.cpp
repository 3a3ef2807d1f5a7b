/*
 * Plays one clip per player and reports changes through events. Loading puts the clip in place at
 * once and leaves only the report to a delayed routine. Play starts a second routine that looks at
 * the source each frame, starts a loop over or announces the end; Pause and Stop end that routine
 * first.
 */
#include "audio/engine/EngineAudioPlayer.h"

#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal::EngineAudio {

EngineAudioPlayer::EngineAudioPlayer(engine::Behaviour& host, std::string name)
    : _host(host), _source(host), _name(std::move(name)) {}

EngineAudioPlayer::~EngineAudioPlayer() {
    // The host goes on running routines after this player is gone, and the watcher uses this
    // player's members.
    _endOfFileWatcher.Stop();
    _loading.Stop();
}

void EngineAudioPlayer::StartLoading(LoadingCompletion completion) {
    // A later load replaces the one still waiting, whose completion then never comes.
    _loading.Stop();
    _loading = _host.StartRoutine(FakeLoading(std::move(completion)));
}

void EngineAudioPlayer::LoadExternal(const std::string& diskPath, LoadingCompletion completion) {
    // Stopping first reports the end of playing while the old clip is still in place.
    Stop();
    _source.SetClip(ReadDiskClip(diskPath, _name + "(" + diskPath + ")"));
    StartLoading(std::move(completion));
}

void EngineAudioPlayer::LoadInternal(const std::string& resourcePath, LoadingCompletion completion) {
    Stop();
    _source.SetClip(LoadResourceClip(resourcePath));
    StartLoading(std::move(completion));
}

void EngineAudioPlayer::Play() {
    if (_source.IsPlaying()) return;
    // A clip can have run out before its watcher has noticed. That watcher is dropped here, so the
    // new start has only one.
    _endOfFileWatcher.Stop();
    _source.Play();
    PlayingStateChanged.Raise(*this, true);
    StartWatcher();
}

void EngineAudioPlayer::Pause() {
    if (!_source.IsPlaying()) return;
    _endOfFileWatcher.Stop();
    _source.Pause();
    PlayingStateChanged.Raise(*this, false);
}

void EngineAudioPlayer::Stop() {
    // Read before the source stops, as the answer is false afterwards; a Stop on an idle player
    // raises no event.
    const bool wasPlaying = _source.IsPlaying();
    _endOfFileWatcher.Stop();
    _source.Stop();
    if (wasPlaying) PlayingStateChanged.Raise(*this, false);
}

void EngineAudioPlayer::SetSpeed(float newSpeed) {
    // Keeps the position where it is; only what follows moves at the new speed.
    const float at = _source.Time();
    _source.pitch = newSpeed;
    if (_source.IsPlaying()) _source.SetTime(at);
}

void EngineAudioPlayer::StartWatcher() {
    _endOfFileWatcher = _host.StartRoutine(WatchEndOfFile());
}

engine::Routine EngineAudioPlayer::WatchEndOfFile() {
    while (true) {
        co_await engine::WaitForNextFrame();
        // A loop that starts over raises only the end event, since the player has not stopped
        // playing.
        if (_source.loop && _source.ReachedEnd()) {
            _source.Play();  // from the start again
            EndOfFileReached.Raise(*this);
            continue;
        }
        if (!_source.IsPlaying()) break;
    }
    // Cleared first because Stop below stops the routine in this handle, which is the one now
    // running.
    _endOfFileWatcher = {};
    // Returns the position to 0. The source no longer counts as playing, so Stop raises nothing
    // and the event below is the only report of the change.
    Stop();
    PlayingStateChanged.Raise(*this, false);
    EndOfFileReached.Raise(*this);
}

EngineAudioMultiPlayer::EngineAudioMultiPlayer(engine::Behaviour& host, int nbPlayers) {
    for (int i = 0; i < nbPlayers; ++i)
        _players.push_back(
            std::make_unique<EngineAudioPlayer>(host, "engine-audio-player-" + std::to_string(i)));
}

Player& EngineAudioMultiPlayer::GetPlayer(int index) {
    const int count = static_cast<int>(_players.size());
    // With 2 players, 0 and 1 pass, while -1 and 2 throw.
    if (index < 0 || index >= count)
        throw engine::Exception("Index must be in range [0;" + std::to_string(count) +
                                "] Found: " + std::to_string(index));
    return *_players[static_cast<std::size_t>(index)];
}

}  // namespace Orvix::Audio::Internal::EngineAudio
