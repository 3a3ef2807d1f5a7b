/*
 * Holds the pack catalogue, the current pack with its pad states, and the list of sounds now
 * playing, and passes play and stop requests to the native audio manager. Requests only ask: the
 * playing list grows when the engine reports a start, and shrinks when it reports a stop or when
 * StopAllSamples empties it. A pack change checks the pack and its data first, then stops the
 * sounds, rebuilds the samples and states, loads them into the engine and announces the new id.
 * Built-in sounds are found by name in one table and then take the same play path as pads.
 */
#include "pad/sample_manager/SampleManager.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Sample {

using Orvix::Kit::BaseKit::Utils::Precondition;
using Detail = EventEnums::PadScreenArrivedFromDetail;
using From = EventEnums::SamplePackClickedFrom;

namespace {
const engine::Logger kLog("SampleManager");
}

SampleManager::SampleManager(Audio::NativeAudioManager* nativeAudioManager,
                             ISamplePackManager* samplePackManager,
                             const std::vector<Content::Data::Raw::SamplePackRaw>& samplePackRaws,
                             const SampleConfigs* sampleConfigs,
                             ILastUsedSamplePackStorage* lastUsedSamplePackStorage,
                             ISamplePacksIdsPlayedStorage* samplePacksPlayedStorage,
                             Analytics::AmplitudeSender* amplitudeManager, Event::EventManager* eventManager,
                             const Audio::EngineAudioManager* audioManager, std::string defaultSamplePackId)
    : _nativeAudioManager(nativeAudioManager),
      _samplePackManager(samplePackManager),
      _sampleConfigs(sampleConfigs),
      _lastUsedSamplePackStorage(lastUsedSamplePackStorage),
      _samplePacksPlayedStorage(samplePacksPlayedStorage),
      _amplitudeSender(amplitudeManager),
      _eventManager(eventManager),
      _audioManager(audioManager),
      _defaultSamplePackId(std::move(defaultSamplePackId)) {
    // The initialisers above only store the pointers, so these checks still come before the first
    // use of any of them.
    Precondition::CheckNotNull(nativeAudioManager);
    Precondition::CheckNotNull(samplePackManager);
    Precondition::CheckNotNull(sampleConfigs);
    Precondition::CheckNotNull(lastUsedSamplePackStorage);
    Precondition::CheckNotNull(samplePacksPlayedStorage);
    Precondition::CheckNotNull(amplitudeManager);
    Precondition::CheckNotNull(eventManager);
    Precondition::CheckNotNull(audioManager);
    _samplePacks.reserve(samplePackRaws.size());
    for (const auto& raw : samplePackRaws) _samplePacks.push_back(raw.ToSamplePack());
    _playedSamplePackIds = _samplePacksPlayedStorage->ReadSamplePacksIdsPlayed();
    _applicationSamples = Audio::NativeSamplesList::GetAllApplicationSamples();
    for (const auto& [id, sample] : _applicationSamples) _applicationSamplesById.emplace(id, sample);
    // Subscribed last, once the data of this object is filled in. No pack is current yet; that
    // takes a call of SetCurrentSamplePackId.
    _stoppedId =
        _nativeAudioManager->SampleStoppedEvent.Scoped([this](const SamplePtr& s) { OnSampleStopped(s); });
    _startedId =
        _nativeAudioManager->SampleStartedEvent.Scoped([this](const SamplePtr& s) { OnSampleStarted(s); });
}

SampleManager::~SampleManager() {
    // Both handlers capture this object, so they are released before its members are destroyed.
    _stoppedId.Reset();
    _startedId.Reset();
}

// ---- play and stop ----------------------------------------------------------------------------

void SampleManager::PlaySample(const ISample& sample) {
    PlaySampleAfter(sample, 0.0f);
}

void SampleManager::PlaySampleAfter(const ISample& sample, float delaySeconds) {
    // Every play request of this class comes through here, and a pad sample gives two events: this
    // one before the engine is asked and PadSamplePlayingEvent after. Neither shows that the sound
    // has started; OnSampleStarted learns that from the engine.
    if (auto* pad = dynamic_cast<const PadSample*>(&sample); pad && !PadSampleAskedToPlayEvent.Empty())
        PadSampleAskedToPlayEvent.Raise(const_cast<PadSample*>(pad));
    // A delay of 0.25 takes the delayed call. Zero, which PlaySample passes, and negative values
    // take the plain one.
    if (delaySeconds > 0.0f)
        _nativeAudioManager->PlaySampleAfter(sample, delaySeconds);
    else
        _nativeAudioManager->PlaySample(sample);
    // Pad samples are the only sounds that are not built-in ones.
    if (auto* pad = dynamic_cast<const PadSample*>(&sample)) {
        PadSamplePlayingEvent.Raise(const_cast<PadSample*>(pad));
    }
}

// In-game sounds have no switch here, unlike the two kinds below.
void SampleManager::PlaySample(ApplicationSoundIngame id) {
    PlaySample(*GetApplicationSample(id));
}

void SampleManager::PlaySample(ApplicationSoundUI id) {
    // The switch is read before the lookup, so while the source is off even an id missing from the
    // built-in list returns quietly instead of throwing.
    if (!_audioManager->UISourceEnabled()) return;
    PlaySample(*GetApplicationSample(id));
}

void SampleManager::PlaySample(ApplicationSoundOther id) {
    if (!_audioManager->OtherSourceEnabled()) return;
    PlaySample(*GetApplicationSample(id));
}

// The playing list is left alone here. OnSampleStopped updates it and raises PadSampleStoppedEvent
// once the engine reports the stop.
void SampleManager::StopSample(const ISample& sample) {
    _nativeAudioManager->StopSample(sample);
}
void SampleManager::StopSample(ApplicationSoundIngame id) {
    StopSample(*GetApplicationSample(id));
}
// The source switch is not consulted for stopping, so a sound that began before its source was
// turned off can still be stopped.
void SampleManager::StopSample(ApplicationSoundUI id) {
    StopSample(*GetApplicationSample(id));
}
void SampleManager::StopSample(ApplicationSoundOther id) {
    StopSample(*GetApplicationSample(id));
}

void SampleManager::StopAllSamples() {
    std::vector<SamplePtr> playing;
    // The list is emptied before any stop is requested. When the engine reports these sounds as
    // stopped, OnSampleStopped no longer finds them, so each pad's stopped event is raised once.
    // The local list also keeps the samples alive during the loop.
    playing.swap(_playingSamples);
    for (const auto& sample : playing) {
        _nativeAudioManager->StopSample(*sample);
        if (auto* pad = dynamic_cast<PadSample*>(sample.get())) PadSampleStoppedEvent.Raise(pad);
    }
}

void SampleManager::OnSampleStarted(const SamplePtr& sample) {
    if (!sample) return;
    // A re-trigger of a sound that still plays interrupts nothing.
    if (std::find(_playingSamples.begin(), _playingSamples.end(), sample) != _playingSamples.end()) return;
    _playingSamples.push_back(sample);
    auto* started = dynamic_cast<const PadSample*>(sample.get());
    // Only the flag of the sound that has just started counts; the flags of the sounds it
    // interrupts play no part.
    if (started == nullptr || !started->ShouldStopOtherSampleWithinSameGroup) return;
    std::vector<SamplePtr> toStop;
    for (const auto& playing : _playingSamples) {
        auto* pad = dynamic_cast<const PadSample*>(playing.get());
        // The new sound is already in the list, and the file name comparison keeps it from
        // stopping itself. If a.wav plays and b.wav of the same group starts with the flag set,
        // only a.wav is stopped.
        if (pad != nullptr && pad->Group == started->Group && pad->FileName() != started->FileName()) {
            // Collected first and stopped afterwards, because a stop reported during the call
            // would erase from _playingSamples while it is being walked.
            toStop.push_back(playing);
        }
    }
    // They leave the playing list when the engine reports them stopped.
    for (const auto& s : toStop) _nativeAudioManager->StopSample(*s);
}

void SampleManager::OnSampleStopped(const SamplePtr& sample) {
    auto it = std::find(_playingSamples.begin(), _playingSamples.end(), sample);
    // Sounds already taken out by StopAllSamples end here, without a second event.
    if (it == _playingSamples.end()) return;
    _playingSamples.erase(it);
    if (auto* pad = dynamic_cast<PadSample*>(sample.get())) PadSampleStoppedEvent.Raise(pad);
}

// ---- packs ------------------------------------------------------------------------------------

bool SampleManager::SetCurrentSamplePackId(const std::string& samplePackId, ScreenNavigationEnum origin,
                                           bool shouldImpactLoadingScreen, Detail fromDetail) {
    // The current pack is made current again only when its files were replaced since it was read.
    if (samplePackId == _currentSamplePackId && _samplePackManager->IsLoaded(samplePackId)) return true;

    // The pack and its data are checked before anything changes, so that a pack that cannot be
    // played leaves the current one sounding and shown.
    SamplePackPtr pack;
    // Searched here rather than through GetSamplePack, which throws for an unknown id where this
    // method has to return false.
    for (const auto& p : _samplePacks) {
        if (p->Id == samplePackId) {
            pack = p;
            break;
        }
    }
    if (!pack) {
        kLog.Error("Unknown pack id " + samplePackId);
        return false;
    }
    // The last step that can refuse the change. Up to here the current id, the pad states and the
    // playing sounds are untouched.
    if (!_samplePackManager->LoadSamplePackData(samplePackId)) {
        kLog.Error("The data of pack " + samplePackId + " cannot be used; " + _currentSamplePackId +
                   " stays current");
        return false;
    }

    // Comes before the id changes, so subscribers told of a stopped pad still see the old pack as
    // current.
    StopAllSamples();
    _currentSamplePackId = samplePackId;
    _loadedSamples.clear();
    const PadSampleList& padSamples = _samplePackManager->GetSamples(samplePackId);
    _loadedSamples.reserve(padSamples.size() + _applicationSamples.size());
    // The engine receives one list per load, the pads first and then the built-in sounds, so the
    // latter go along with every pack.
    for (const auto& pad : padSamples) _loadedSamples.push_back(pad);
    for (const auto& entry : _applicationSamples) _loadedSamples.push_back(entry.second);

    // States are keyed by the pad object's address, so the old pack's entries must go. Every pad
    // starts activated, and no SampleStateChangedEvent is raised for that; listeners have to take
    // the fresh states from the pack change.
    _padStates.clear();
    for (const auto& pad : padSamples) _padStates[pad.get()] = SampleState::Activated;

    // The insert succeeds only for an id not yet in the set. Changing to A, B and A again, with
    // neither known before, raises the event and writes the set twice, not three times.
    if (_playedSamplePackIds.insert(samplePackId).second) {
        OnNewSamplePackStateChangedEvent.Raise(samplePackId);
        _samplePacksPlayedStorage->WriteSamplePacksIdsPlayed(_playedSamplePackIds);
    }

    // Done before CurrentSamplePackIdChangedEvent, so a subscriber that plays a pad in response
    // finds the pack already handed to the engine.
    _nativeAudioManager->LoadSamplesPack(_loadedSamples, shouldImpactLoadingScreen);

    // The pack restored at launch and the default pack are not reported, the default not even when
    // it is picked in the catalogue.
    if (origin != ScreenNavigationEnum::LaunchScreen && samplePackId != _defaultSamplePackId) {
        ReportPackLoad(*pack, origin, fromDetail);
    }

    // Subscribers run before the id is stored, so one that reads the last-used storage here still
    // finds the previous value.
    CurrentSamplePackIdChangedEvent.Raise(samplePackId);
    _lastUsedSamplePackStorage->WriteLastUsedSamplePackId(samplePackId);
    return true;
}

// The detail matters for the catalogue screen alone, where it separates new content from the
// ordinary catalogue. An origin without a source gives nullopt, which ReportPackLoad handles.
std::optional<From> SampleManager::SourceOf(ScreenNavigationEnum origin, Detail fromDetail) {
    switch (origin) {
        case ScreenNavigationEnum::CatalogueScreen:
            return fromDetail == Detail::NewContent ? From::NewContent : From::Catalog;
        case ScreenNavigationEnum::SuggestionPack:
            return From::SamplePackSuggestion;
        case ScreenNavigationEnum::RecordScreen:
            return From::RecentlyPlayed;
        case ScreenNavigationEnum::TutorialResultScreen:
            return From::FinishTutorial;
        case ScreenNavigationEnum::TutorialSkipScreen:
            return From::SkipTutorial;
        default:
            return std::nullopt;
    }
}

void SampleManager::ReportPackLoad(const SamplePack& pack, ScreenNavigationEnum origin, Detail fromDetail) {
    // Sent before the source is worked out, so this report goes out even for an origin that the
    // event manager cannot be told about.
    _amplitudeSender->SendSamplePackLoaded(origin, pack.Id, fromDetail);
    const auto source = SourceOf(origin, fromDetail);
    if (!source) {
        // A take's pack made current again comes from the pending-performance screen, which the
        // reports have no source for; the pack still becomes current everywhere.
        kLog.Error("If you want to load a sample pack from the screen " + Common::ToString(origin) +
                   " please modify the code");
        return;
    }
    _eventManager->SendPackLoad(pack, *source);
}

SamplePackPtr SampleManager::GetSamplePack(const std::string& samplePackId) const {
    for (const auto& pack : _samplePacks) {
        // The caller shares the manager's own pack object, not a copy.
        if (pack->Id == samplePackId) return pack;
    }
    throw engine::ArgumentException("Unknown pack id " + samplePackId);
}

// Tells only whether the catalogue has the pack; its data may still fail to load in
// SetCurrentSamplePackId.
bool SampleManager::IsSamplePackAvailable(const std::string& samplePackId) const {
    return std::any_of(_samplePacks.begin(), _samplePacks.end(),
                       [&](const SamplePackPtr& p) { return p->Id == samplePackId; });
}

// ---- pads -------------------------------------------------------------------------------------

std::shared_ptr<engine::ui::Sprite> SampleManager::GetDefaultSprite(const PadSample& padSample) const {
    // Chosen by group, so all pads of one group share a default picture.
    return _sampleConfigs->GetSampleGroupDefaultSprite(padSample.Group);
}

SampleState SampleManager::GetSampleState(const PadSample& padSample) const {
    // Found by address: a copy of a pad sample is not recognised, even with equal contents.
    auto it = _padStates.find(&padSample);
    if (it == _padStates.end()) {
        throw engine::ArgumentException("The pad sample " + padSample.FileName() +
                                        " is not of the current pack " + _currentSamplePackId);
    }
    return it->second;
}

void SampleManager::SetSampleState(PadSample* padSample, SampleState state) {
    Precondition::CheckNotNull(padSample);
    // Stored before the event, so a subscriber that asks for the state gets the new one. The event
    // is raised even when the state stays the same.
    _padStates[padSample] = state;
    SampleStateChangedEvent.Raise(padSample, state);
}

void SampleManager::DisableUnusedPads(const std::vector<PadSample*>& activeSamples) {
    for (const auto& pad : _samplePackManager->GetSamples(_currentSamplePackId)) {
        // Listed pads keep the state they have and are not switched on. With pads a, b and c and a
        // list of only a, b and c are deactivated; a later call with only b leaves b off unless
        // EnableAllPads ran in between. An empty list deactivates every pad.
        if (std::find(activeSamples.begin(), activeSamples.end(), pad.get()) == activeSamples.end()) {
            SetSampleState(pad.get(), SampleState::Deactivated);
        }
    }
}

void SampleManager::EnableAllPads() {
    for (const auto& pad : _samplePackManager->GetSamples(_currentSamplePackId)) {
        // Raises one event per pad, also for those already active. If DisableUnusedPads follows in
        // the same frame, the front announces each pad once, with its final state.
        SetSampleState(pad.get(), SampleState::Activated);
    }
}

// ---- built-in sounds --------------------------------------------------------------------------

const std::shared_ptr<ApplicationSample>& SampleManager::FindApplicationSample(const std::string& id) const {
    // The three kinds of built-in sound share this table, so two of them with the same name would
    // find the same sample.
    auto it = _applicationSamplesById.find(id);
    if (it == _applicationSamplesById.end())
        throw engine::ArgumentException("Could not find application sample " + id);
    return it->second;
}

std::shared_ptr<ApplicationSample> SampleManager::GetApplicationSample(ApplicationSoundIngame id) const {
    return FindApplicationSample(Audio::NameOf(id));
}
std::shared_ptr<ApplicationSample> SampleManager::GetApplicationSample(ApplicationSoundUI id) const {
    return FindApplicationSample(Audio::NameOf(id));
}
std::shared_ptr<ApplicationSample> SampleManager::GetApplicationSample(ApplicationSoundOther id) const {
    return FindApplicationSample(Audio::NameOf(id));
}

}  // namespace StompwellScripts::Sample
