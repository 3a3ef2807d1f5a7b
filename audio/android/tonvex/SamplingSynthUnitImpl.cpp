/*
 * Plays notes on the tracks of a Java synth that works from a loaded instrument. An instrument is
 * created from a resource or disk path through the synth itself and then handed to Load. Playing
 * and stopping notes use cached method ids and argument arrays held in the unit; pedal, track
 * count and stopping all notes go by method name.
 */
#include "audio/android/tonvex/SamplingSynthUnitImpl.h"

#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

namespace jb = platform::android;

std::vector<std::string> InstrumentConfig::GetNoteFilePaths() const {
    return _this.Call<std::vector<std::string>>("getNoteFilePaths");
}

bool InstrumentConfig::IsInternalInstrument() const {
    return _this.Call<bool>("isInternalInstrument");
}

// Both methods take only ints, so their slots below are filled through .i.
SamplingSynthUnitImpl::SamplingSynthUnitImpl(jb::JavaObject unit)
    : UnitObject(std::move(unit)),
      _playNote(Method("playNote", "(III)V")),
      _stopNote(Method("stopNote", "(II)V")) {}

InstrumentConfig SamplingSynthUnitImpl::CreateInternalInstrument(const std::string& instrumentResourcePath) {
    return InstrumentConfig(_this.Call<jb::JavaObject>("createInternalInstrument", instrumentResourcePath));
}

InstrumentConfig SamplingSynthUnitImpl::CreateExternalInstrument(const std::string& instrumentDiskPath) {
    return InstrumentConfig(_this.Call<jb::JavaObject>("createExternalInstrument", instrumentDiskPath));
}

void SamplingSynthUnitImpl::Load(const InstrumentConfig& instrumentConfig) {
    _this.Call("load", instrumentConfig.GetAndroidJavaObject());
}

// Slot order must follow the Java parameters: PlayNote(0, 60, 100) sends track 0, note 60,
// velocity 100. The array is shared by calls on this unit, so they must not overlap.
void SamplingSynthUnitImpl::PlayNote(int trackIndex, int midiNote, int velocity) {
    _playArgs[0].i = trackIndex;
    _playArgs[1].i = midiNote;
    _playArgs[2].i = velocity;
    jb::CallVoidMethod(_raw, _playNote, _playArgs);
}

// Takes the same track and note numbers as the play, without a velocity.
void SamplingSynthUnitImpl::StopNote(int trackIndex, int midiNote) {
    _stopArgs[0].i = trackIndex;
    _stopArgs[1].i = midiNote;
    jb::CallVoidMethod(_raw, _stopNote, _stopArgs);
}

void SamplingSynthUnitImpl::SetPedalStatus(int trackIndex, bool enable) {
    _this.Call("setPedalStatus", trackIndex, enable);
}

void SamplingSynthUnitImpl::SetNumberOfTracks(int numberOfTracks) {
    _this.Call("setNumberOfTracks", numberOfTracks);
}

void SamplingSynthUnitImpl::StopAllNotes(int trackIndex) {
    _this.Call("stopAllNotes", trackIndex);
}

}  // namespace Orvix::Audio::Internal::Android::Tonvex
