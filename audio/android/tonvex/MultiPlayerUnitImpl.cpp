/*
 * Forwards player calls to one Java object, with players told apart by index, and turns that
 * object's listener callbacks into events. Calls go out by method name, except GetPosition, which
 * uses a method id found at construction. Coming back, ListenerProxy::Invoke pins the unit,
 * Dispatch matches the callback name and a Trigger method raises the event on the calling thread.
 * Callbacks arrive only for units made through Create, since the constructor registers no
 * listener.
 */
#include "audio/android/tonvex/MultiPlayerUnitImpl.h"

#include "audio/android/tonvex/AudioTonvexAndroidConst.h"
#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

namespace jb = platform::android;

// The base class is built first, so Method can already read the Java class here.
MultiPlayerUnitImpl::MultiPlayerUnitImpl(jb::JavaObject unit)
    : UnitObject(std::move(unit)), _getPosition(Method("getPosition", "(I)D")) {}

// The listener needs a shared_ptr to the unit, which does not exist while the constructor runs,
// hence the second step. The unit owns the listener and the listener holds the unit weakly, so the
// two form no cycle.
std::shared_ptr<MultiPlayerUnitImpl> MultiPlayerUnitImpl::Create(jb::JavaObject unit) {
    auto impl = std::make_shared<MultiPlayerUnitImpl>(std::move(unit));
    impl->_listener = std::make_shared<PlayerListener>(impl);
    impl->_this.Call("setListener", impl->_listener);
    return impl;
}

MultiPlayerUnitImpl::~MultiPlayerUnitImpl() {
    if (_listener) _listener->Detach();
}

void MultiPlayerUnitImpl::LoadInternalMusic(int playerIndex, const std::string& assetPath) {
    _this.Call("loadMusic", playerIndex, "asset:///" + assetPath + ".mp3");
}

void MultiPlayerUnitImpl::LoadExternalMusic(int playerIndex, const std::string& diskPath) {
    _this.Call("loadMusic", playerIndex, "file:///" + diskPath);
}

void MultiPlayerUnitImpl::PlayMusic(int playerIndex) {
    _this.Call("playMusic", playerIndex);
}

void MultiPlayerUnitImpl::PauseMusic(int playerIndex) {
    _this.Call("pauseMusic", playerIndex);
}

// Pausing first keeps the player from sounding on from the start after the seek.
void MultiPlayerUnitImpl::StopMusic(int playerIndex) {
    PauseMusic(playerIndex);
    Seek(playerIndex, 0.0f);
}

void MultiPlayerUnitImpl::Seek(int playerIndex, float position) {
    _this.Call("seek", playerIndex, position);
}

void MultiPlayerUnitImpl::SetVolume(int playerIndex, float volume) {
    _this.Call("setVolume", playerIndex, volume);
}

float MultiPlayerUnitImpl::GetVolume(int playerIndex) {
    return _this.Call<float>("getVolume", playerIndex);
}

void MultiPlayerUnitImpl::SetSpeed(int playerIndex, float speed) {
    _this.Call("setSpeed", playerIndex, speed);
}

float MultiPlayerUnitImpl::GetSpeed(int playerIndex) {
    return _this.Call<float>("getSpeed", playerIndex);
}

double MultiPlayerUnitImpl::GetDuration(int playerIndex) {
    return _this.Call<double>("getDuration", playerIndex);
}

// The argument slot belongs to the unit and is reused, so calls on one unit must not overlap. The
// index goes into the int field to match the "(I)D" signature.
double MultiPlayerUnitImpl::GetPosition(int playerIndex) {
    _positionArgs[0].i = playerIndex;
    return jb::CallDoubleMethod(_raw, _getPosition, _positionArgs);
}

bool MultiPlayerUnitImpl::IsPlaying(int playerIndex) {
    return _this.Call<bool>("isPlaying", playerIndex);
}

void MultiPlayerUnitImpl::SetRepeat(int playerIndex, bool repeat) {
    _this.Call("setRepeat", playerIndex, repeat);
}

bool MultiPlayerUnitImpl::IsRepeat(int playerIndex) {
    return _this.Call<bool>("isRepeat", playerIndex);
}

MultiPlayerUnitImpl::PlayerListener::PlayerListener(const std::shared_ptr<MultiPlayerUnitImpl>& unit)
    : ListenerProxy(AudioTonvexAndroidConst::MultiPlayerListenerInterface) {
    SetUnit(unit);
}

// An argument that is missing or of another type reads as 0 or false, so a bare
// onLoadingStateChanged reports player 0 as not loading. Other method names are ignored.
void MultiPlayerUnitImpl::PlayerListener::Dispatch(MultiPlayerUnitImpl& unit, const std::string& methodName,
                                                   const std::vector<jb::Value>& args) {
    if (methodName == "onLoadingStateChanged")
        unit.TriggerLoadingStateChanged(IntArg(args, 0), BoolArg(args, 1));
    else if (methodName == "onPlayingStateChanged")
        unit.TriggerPlayingStateChanged(IntArg(args, 0), BoolArg(args, 1));
    else if (methodName == "onEndOfFileReached")
        unit.TriggerEndOfFileReached(IntArg(args, 0));
}

}  // namespace Orvix::Audio::Internal::Android::Tonvex
