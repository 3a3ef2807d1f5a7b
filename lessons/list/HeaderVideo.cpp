/*
 * Plays the clip in a lesson header and keeps the thumbnail, the play button and the header in
 * step with it. Awake connects the buttons and starts preparing the clip, and each enable starts a
 * routine that waits for the player and freezes it on the first frame. The frozen frame is a
 * playing clip at speed 0, so the code tests the speed as well as isPlaying to tell it from real
 * playback at speed 1.
 */
#include "lessons/list/HeaderVideo.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Assets.h"
#include "lessons/list/LessonListItems.h"

namespace StompwellScripts::Lessons {

std::string VideoPlayerBehaviour::ClipPath(const std::string& samplePackId) {
    return engine::io::Assets::PathOf("LessonHeaders/" + samplePackId + ".mp4");
}

void VideoPlayerBehaviour::Awake() {
    _end = _player.LoopPointReached.Scoped([this] { Stop(); });
    if (_parts.playButton) _play = _parts.playButton->onClick.Scoped([this] { OnClick(); });
    if (_parts.backgroundButton)
        _background = _parts.backgroundButton->onClick.Scoped([this] {
            if (_parts.header) _parts.header->OnVideoBackgroundClicked();
        });
    if (_parts.playButtonGroup) _parts.playButtonGroup->gameObject().SetActive(false);
    if (_clipPath.empty()) {
        engine::Log::Error("[VideoPlayerBehaviour] the header has no clip; its thumbnail stays");
        return;
    }
    _player.Prepare(_clipPath);
}

void VideoPlayerBehaviour::OnEnable() {
    // Each time the header comes on screen: the list builds a header once to measure it and
    // switches it off, which ends its routines, and uses it later as a row.
    if (!_clipPath.empty()) StartRoutine(ShowFirstFrame());
}

// Waits frame by frame until the clip is ready or has failed. A failure leaves the play button
// hidden, and is logged once even though every enable runs this again.
engine::Routine VideoPlayerBehaviour::ShowFirstFrame() {
    while (!_player.isPrepared() && !_player.failed()) co_await engine::WaitForNextFrame{};
    if (_player.failed()) {
        if (!_failureLogged)
            engine::Log::Error("[VideoPlayerBehaviour] the header clip cannot be played: " + _player.error());
        _failureLogged = true;
        co_return;
    }
    // The first frame shows, frozen.
    _player.Seek(0);
    _player.SetPlaybackSpeed(0);
    _player.Play();
    if (_parts.video) _parts.video->SetSprite(_player.sprite());
    if (_parts.playButtonGroup) _parts.playButtonGroup->gameObject().SetActive(true);
}

void VideoPlayerBehaviour::Update() {
    _player.Update(engine::Time::deltaTime());
    // The player may hand out another sprite as it runs, so the picture is set again only when the
    // two differ.
    if (_parts.video && _player.sprite() && _parts.video->sprite() != _player.sprite())
        _parts.video->SetSprite(_player.sprite());
}

void VideoPlayerBehaviour::OnClick() {
    if (!_player.isPrepared()) return;
    // A frozen first frame counts as stopped, so the first click plays it.
    if (_player.playbackSpeed() < 0.5f || !_player.isPlaying())
        Play();
    else
        Stop();
}

void VideoPlayerBehaviour::Play() {
    _player.SetPlaybackSpeed(1);
    _player.Play();
    if (_parts.thumbnail) _parts.thumbnail->gameObject().SetActive(false);
    // The button is only made transparent, not switched off, so that the next click on it can stop
    // the clip.
    if (_parts.playButtonGroup) _parts.playButtonGroup->SetAlpha(0);
    if (_parts.header) _parts.header->SetVideoPlaying(true);
}

void VideoPlayerBehaviour::Stop() {
    _player.Stop();
    if (_parts.thumbnail) _parts.thumbnail->gameObject().SetActive(true);
    if (_parts.playButtonGroup) _parts.playButtonGroup->SetAlpha(1);
    if (_parts.header) _parts.header->SetVideoPlaying(false);
}

void VideoPlayerBehaviour::OnDisable() {
    // A clip frozen on its first frame is left as it is, since the thumbnail and the button
    // already show the stopped state.
    if (_player.isPlaying() && _player.playbackSpeed() > 0.5f) Stop();
}

void VideoPlayerBehaviour::OnDestroy() {
    _end.Reset();
    _play.Reset();
    _background.Reset();
}

}  // namespace StompwellScripts::Lessons
