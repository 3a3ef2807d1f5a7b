/*
 * Plays notes of a sampled instrument on the SDK's synth, per track. Both load methods build an
 * instrument from its configuration file and meet in StartLoad, which runs a routine on the host:
 * the note files are extracted first, and only then does the SDK load the instrument. One load
 * runs at a time, and a new one stops the routine of the previous one. Note and pedal calls go
 * directly to the SDK, without waiting for a load or checking that one took place.
 */
#include "audio/android/AndroidSamplingSynthUnit.h"

#include <optional>
#include <vector>

#include "audio/android/tonvex/ExtractorImpl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Orvix::Audio::Internal::Android {

namespace {
// Starts with the separator, so directory paths are expected without a trailing one: "piano" gives
// "piano/instrument_config.json".
const std::string kInstrumentConfig = "/instrument_config.json";
}

AndroidSamplingSynthUnit::AndroidSamplingSynthUnit(
    engine::Behaviour& host, int initialNumberOfTracks,
    std::shared_ptr<Tonvex::SamplingSynthUnitImpl> samplingSynthUnit)
    : _host(&host),
      _samplingSynthUnit(std::move(samplingSynthUnit)),
      _numberOfTracks(initialNumberOfTracks) {}

AndroidSamplingSynthUnit::~AndroidSamplingSynthUnit() {
    // The routine uses this object after it resumes, so it must not survive it.
    _loadRoutine.Stop();
}

void AndroidSamplingSynthUnit::LoadExternal(const std::string& diskDirectoryPath,
                                            LoadingCompletion completion) {
    // The instrument is created before StartLoad stops anything, so an exception thrown here would
    // leave a running load undisturbed.
    StartLoad(_samplingSynthUnit->CreateExternalInstrument(diskDirectoryPath + kInstrumentConfig),
              std::move(completion));
}

void AndroidSamplingSynthUnit::LoadInternal(const std::string& resourceDirectoryPath,
                                            LoadingCompletion completion) {
    StartLoad(_samplingSynthUnit->CreateInternalInstrument(resourceDirectoryPath + kInstrumentConfig),
              std::move(completion));
}

void AndroidSamplingSynthUnit::StartLoad(Tonvex::InstrumentConfig instrument, LoadingCompletion completion) {
    _loadRoutine.Stop();
    engine::Behaviour* host = _host.Get();
    // The routine runs on the host, so without an active one the load fails at once, and the
    // completion is called before this method returns.
    if (!host || host->IsDestroyed() || !host->gameObject().activeInHierarchy()) {
        engine::Log::Error("AndroidSamplingSynthUnit : the host is gone or inactive, the load cannot run");
        if (completion) completion(LoadingResult::InstrumentLoadingFailure("No active host"));
        return;
    }
    _loadRoutine = host->StartRoutine(LoadRoutine(std::move(instrument), std::move(completion)));
}

engine::Routine AndroidSamplingSynthUnit::LoadRoutine(Tonvex::InstrumentConfig instrument,
                                                      LoadingCompletion completion) {
    std::optional<Tonvex::ExtractorJob> job;
    try {
        const bool internal = instrument.IsInternalInstrument();
        const std::vector<std::string> notes = instrument.GetNoteFilePaths();
        Tonvex::ExtractorImpl extractor;
        // Resource paths go in the first list and disk paths in the second. An instrument is
        // wholly one or the other, so one list is always empty.
        Tonvex::ExtractorRequest request = internal ? extractor.CreateRequestForSamplingSynthFiles(notes, {})
                                                    : extractor.CreateRequestForSamplingSynthFiles({}, notes);
        extractor.RemoveUnusedFiles(request);
        job.emplace(extractor.Extract(request));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("AndroidSamplingSynthUnit : ") + e.what());
    }

    // Stays Error when the preparation threw and there is no job to wait for, so both kinds of
    // failure end in the branch below.
    Tonvex::ExtractorStatus status = Tonvex::ExtractorStatus::Error;
    if (job) co_await Tonvex::AwaitExtractorJob(*job, status, "AndroidSamplingSynthUnit");

    if (status != Tonvex::ExtractorStatus::Success) {
        engine::Log::Error("Extraction failed");
        if (completion) completion(LoadingResult::InstrumentLoadingFailure("Extraction failed"));
        co_return;
    }
    // Unlike the sampler, which may load while its files decode, this waits until the extraction
    // has succeeded.
    _samplingSynthUnit->Load(instrument);
    if (completion) completion(LoadingResult::Ok());
}

void AndroidSamplingSynthUnit::NoteOn(int trackIndex, int noteNumber, int velocity) {
    _samplingSynthUnit->PlayNote(trackIndex, noteNumber, velocity);
}

void AndroidSamplingSynthUnit::NoteOff(int trackIndex, int noteNumber) {
    _samplingSynthUnit->StopNote(trackIndex, noteNumber);
}

void AndroidSamplingSynthUnit::PedalOn(int trackIndex) {
    _samplingSynthUnit->SetPedalStatus(trackIndex, true);
}

void AndroidSamplingSynthUnit::PedalOff(int trackIndex) {
    _samplingSynthUnit->SetPedalStatus(trackIndex, false);
}

// The SDK stops notes one track at a time, so the loop depends on _numberOfTracks matching the
// SDK's count. The flag has no effect here.
void AndroidSamplingSynthUnit::StopAllNotes(bool /*clearAudio*/) {
    for (int track = 0; track < _numberOfTracks; ++track) _samplingSynthUnit->StopAllNotes(track);
}

void AndroidSamplingSynthUnit::SetNumberTracks(int nbTracks) {
    // Kept for StopAllNotes: after a change from 2 tracks to 4 it covers tracks 0 to 3.
    _numberOfTracks = nbTracks;
    _samplingSynthUnit->SetNumberOfTracks(nbTracks);
}

}  // namespace Orvix::Audio::Internal::Android
