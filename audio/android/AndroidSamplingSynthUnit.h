#pragma once
// The sampling synth over the SDK's: instruments described by "instrument_config.json" in their
// folder, prepared by an extraction before they load.
#include <memory>
#include <string>

#include "audio/android/tonvex/SamplingSynthUnitImpl.h"
#include "audio/api/TonvexAudioEngine.h"
#include "engine/core/Component.h"

namespace Orvix::Audio::Internal::Android {

class AndroidSamplingSynthUnit final : public SamplingSynthUnit {
public:
    AndroidSamplingSynthUnit(engine::Behaviour& host, int initialNumberOfTracks,
                             std::shared_ptr<Tonvex::SamplingSynthUnitImpl> samplingSynthUnit);
    ~AndroidSamplingSynthUnit() override;

    // A failed extraction completes with a failure after "Extraction failed" is logged. A load
    // started while another waits for its extraction replaces it.
    void LoadExternal(const std::string& diskDirectoryPath, LoadingCompletion completion) override;
    void LoadInternal(const std::string& resourceDirectoryPath, LoadingCompletion completion) override;
    void NoteOn(int trackIndex, int noteNumber, int velocity) override;
    void NoteOff(int trackIndex, int noteNumber) override;
    void PedalOn(int trackIndex) override;
    void PedalOff(int trackIndex) override;
    void StopAllNotes(bool clearAudio) override;
    void SetNumberTracks(int nbTracks) override;

private:
    void StartLoad(Tonvex::InstrumentConfig instrument, LoadingCompletion completion);
    engine::Routine LoadRoutine(Tonvex::InstrumentConfig instrument, LoadingCompletion completion);

    engine::WeakRef<engine::Behaviour> _host;
    std::shared_ptr<Tonvex::SamplingSynthUnitImpl> _samplingSynthUnit;
    int _numberOfTracks;
    engine::RoutineHandle _loadRoutine;
};

}  // namespace Orvix::Audio::Internal::Android
