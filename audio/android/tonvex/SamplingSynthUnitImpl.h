/*
 * Declares the synth and the instrument handle it loads. The synth creates an InstrumentConfig,
 * the caller may ask it for its note files, and Load passes its Java object back. Unlike units
 * with a listener, this one raises no events and needs no shared_ptr.
 */
#pragma once
// The SDK's sampling synth: instruments of one file per note played on tracks; notes go through
// cached method ids.
#include <string>
#include <vector>

#include "audio/android/tonvex/UnitObject.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

// An instrument the SDK read from its "instrument_config.json".
class InstrumentConfig {
public:
    // Does not check for null, unlike the synth's own constructor, which throws on a null object.
    explicit InstrumentConfig(platform::android::JavaObject instrument) : _this(std::move(instrument)) {}
    std::vector<std::string> GetNoteFilePaths() const;
    bool IsInternalInstrument() const;
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class SamplingSynthUnitImpl : public UnitObject {
public:
    explicit SamplingSynthUnitImpl(platform::android::JavaObject unit);
    // Not copyable, so the raw reference and argument arrays stay with one unit.
    SamplingSynthUnitImpl(const SamplingSynthUnitImpl&) = delete;
    SamplingSynthUnitImpl& operator=(const SamplingSynthUnitImpl&) = delete;

    InstrumentConfig CreateInternalInstrument(const std::string& instrumentResourcePath);
    InstrumentConfig CreateExternalInstrument(const std::string& instrumentDiskPath);
    void Load(const InstrumentConfig& instrumentConfig);
    void PlayNote(int trackIndex, int midiNote, int velocity);
    void StopNote(int trackIndex, int midiNote);
    void SetPedalStatus(int trackIndex, bool enable);
    void SetNumberOfTracks(int numberOfTracks);
    void StopAllNotes(int trackIndex);

private:
    platform::android::jmethodID _playNote;
    platform::android::jmethodID _stopNote;
    // Sized by the method signatures: three slots for "(III)V" here, two for "(II)V" below. A
    // changed signature needs a changed size.
    platform::android::jvalue _playArgs[3]{};
    platform::android::jvalue _stopArgs[2]{};
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
