/*
 * Stands in for what surrounds the sample manager, so a test can drive it and read back what it
 * did. Requests to the audio are only recorded; the test plays the engine's part by raising the
 * started and stopped reports itself. Pack data comes from pads the test puts in a map, and the
 * stores keep their writes in memory. Both analytics senders append text lines to one journal,
 * where a test can add lines from its own event handlers and so check the order across them.
 * SampleManagerFakes holds these together, apart from the audio, and is meant as a base of a test
 * fixture.
 */
#pragma once
// Fakes around the sample manager: a native audio manager that records and lets the test report
// started and stopped sounds, a pack data loader over hand-made pads, recording stores and
// senders, and the sound switches.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/services/EngineAudioManager.h"
#include "audio/services/NativeAudioManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "pad/content/PackStores.h"
#include "pad/content/SamplePackManager.h"
#include "pad/samples/SampleConfigs.h"
#include "services/events/testing/SilentAmplitudeSender.h"
#include "services/events/testing/SilentEventManager.h"

namespace StompwellScripts::Sample::testing {

using Audio::SamplePtr;

class FakeNativeAudioManager final : public Audio::NativeAudioManager {
public:
    // One list for plays, stops and loads, so their order relative to each other can be checked.
    std::vector<std::string> calls;  // "play:id", "stop:id", "load:n"
    std::vector<std::vector<SamplePtr>> loads;
    std::vector<bool> loadScreens;

    // Both lists grow together, so the same index in loads and loadScreens belongs to the same
    // call.
    void LoadSamplesPack(const std::vector<SamplePtr>& samples, bool shouldImpactLoadingScreen) override {
        loads.push_back(samples);
        loadScreens.push_back(shouldImpactLoadingScreen);
        calls.push_back("load:" + std::to_string(samples.size()));
    }
    // Goes through the delayed start, so either way of playing leaves a "play:" line and a due
    // time.
    void PlaySample(const ISample& sample) override { PlaySampleAfter(sample, 0.0f); }
    // Each start also as when it is due: the frame time it was asked at plus its delay.
    std::vector<std::pair<std::string, double>> dueStarts;
    void PlaySampleAfter(const ISample& sample, float delaySeconds) override {
        calls.push_back("play:" + sample.FileName());
        // Time counts from zero when no engine is running, so the fake also works outside an
        // engine test.
        const double now = engine::Engine::HasCurrent() ? engine::Engine::Current().time().time : 0.0;
        // A negative delay counts as none: asked at 2.0, a delay of 0.25 is due at 2.25 and one of
        // -1 at 2.0.
        dueStarts.emplace_back(sample.FileName(), now + std::max(0.0f, delaySeconds));
    }
    // Only records the request. The sound counts as playing until the test calls Stopped, just as
    // a real engine reports a stop later.
    void StopSample(const ISample& sample) override { calls.push_back("stop:" + sample.FileName()); }
    void LoadMusic(const Content::Data::SamplePack&, std::function<void()>) override {}
    void PlayMusic() override {}
    void PauseMusic() override {}
    void StopMusic() override {}
    std::vector<bool> renderings;  // each SetAudioRendering
    void SetAudioRendering(bool enable) override { renderings.push_back(enable); }
    void ResetAudioRendering() override {}
    void Destroy() override {}
    // The return type is a reference, so there is no null to hand back; a test that gets here
    // fails with a clear text.
    Orvix::Audio::RecorderUnit& GetRecorderUnit() override { throw std::logic_error("no recorder"); }
    Orvix::Audio::MultiPlayerUnit& GetMultiPlayerUnit() override { throw std::logic_error("no players"); }

    // The test speaks for the engine here; playing a sample doesn't raise this by itself.
    void Started(const SamplePtr& s) { SampleStartedEvent.Raise(s); }
    void Stopped(const SamplePtr& s) { SampleStoppedEvent.Raise(s); }
};

// Moves a pack from packs to loaded on request. GetSamples serves only what was loaded, so a
// caller that skips the load gets an exception.
class FakePackManager final : public ISamplePackManager {
public:
    std::map<std::string, PadSampleList> packs;  // what LoadSamplePackData can load
    std::map<std::string, PadSampleList> loaded;
    std::vector<std::string> refused;  // ids whose data is refused
    // Counts refused and repeated calls too, so an unchanged count means the loader wasn't asked
    // at all.
    int loadCalls = 0;

    const PadSampleList& GetSamples(const std::string& id) const override {
        auto it = loaded.find(id);
        if (it == loaded.end()) throw engine::Exception("Sample pack " + id + " is not loaded");
        // A map keeps its entries in place, so this reference stays good while other packs are
        // loaded.
        return it->second;
    }
    // The same lessons for every id, loaded or not.
    const LessonList& GetLessons(const std::string&) const override { return lessons; }
    bool LoadSamplePackData(const std::string& id) override {
        ++loadCalls;
        // Checked before the pads are looked up, so a refused id needs no entry in packs. It also
        // holds for an id that was loaded earlier.
        if (std::find(refused.begin(), refused.end(), id) != refused.end()) return false;
        // Loads once: a later change to packs is not seen for an id already loaded. An id without
        // pads makes at() throw, and since the right side is evaluated first, no empty entry is
        // left in loaded.
        if (!loaded.contains(id)) loaded[id] = packs.at(id);
        return true;
    }
    bool IsLoaded(const std::string& id) const override { return loaded.contains(id); }
    std::vector<std::string> unplayable;
    void ReportUnplayable(const std::string& id) override { unplayable.push_back(id); }

    LessonList lessons;
};

class FakeLastUsed final : public ILastUsedSamplePackStorage {
public:
    // Keeps the whole history, so a test can check the order and number of writes as well as the
    // last one.
    std::vector<std::string> writes;
    std::string ReadLastUsedSamplePackId() const override {
        // The id returned as long as nothing was written.
        return writes.empty() ? "no-sample-pack-id" : writes.back();
    }
    void WriteLastUsedSamplePackId(const std::string& id) override { writes.push_back(id); }
};

class FakePlayed final : public ISamplePacksIdsPlayedStorage {
public:
    std::set<std::string> stored;
    // Counts writes of an unchanged set too, which the stored set alone wouldn't show.
    int writeCount = 0;
    std::set<std::string> ReadSamplePacksIdsPlayed() const override { return stored; }
    void WriteSamplePacksIdsPlayed(const std::set<std::string>& ids) override {
        stored = ids;
        ++writeCount;
    }
};

// Records every analytics call into one shared journal, so the order across senders shows.
class RecordingAmplitude : public Analytics::testing::SilentAmplitudeSender {
public:
    // Holds a reference, so the journal must outlive the sender.
    explicit RecordingAmplitude(std::vector<std::string>& journal) : _journal(journal) {}
    void SendEnterAppEvent() override { _journal.push_back("amplitude:enter_app"); }
    void SendSamplePackLoaded(Common::ScreenNavigationEnum origin, const std::string& id,
                              Event::EventEnums::PadScreenArrivedFromDetail detail) override {
        // For example "amplitude:CatalogueScreen:P:catalog".
        _journal.push_back("amplitude:" + Common::ToString(origin) + ":" + id + ":" +
                           Event::EventEnums::StringValue(detail));
    }
    void SendLessonButtonClick() override { _journal.push_back("amplitude:lesson_button"); }
    void SendLessonCloseClick(const std::string& pack, const std::string& lesson) override {
        _journal.push_back("amplitude:lesson_close:" + pack + ":" + lesson);
    }
    void SendLessonStart(const std::string& packId, const std::string& lessonId,
                         Common::ScreenNavigationEnum origin) override {
        _journal.push_back("amplitude:start_lesson:" + packId + ":" + lessonId + ":" +
                           Common::ToString(origin));
    }
    void SendTapBarSwitch(Screen::BottomTabBarTab tab) override {
        _journal.push_back("amplitude:tapbar " + Analytics::TabLabel(tab));
    }
    void SendBannerClicked(Event::EventEnums::BannerClickedEnum type,
                           const std::optional<std::string>& id) override {
        // The id is added only when there is one, so a banner without an id leaves no trailing
        // space.
        _journal.push_back("amplitude:banner " + Event::EventEnums::StringValue(type) +
                           (id ? " " + *id : ""));
    }

private:
    std::vector<std::string>& _journal;
};

// Writes to the same journal as RecordingAmplitude. Calls that both senders have get different
// line starts, such as "banner" and "amplitude:banner", so a test can tell who sent them.
class RecordingEvents : public Event::testing::SilentEventManager {
public:
    explicit RecordingEvents(std::vector<std::string>& journal) : _journal(journal) {}
    void SendPreviewPlayed(const Content::Data::SamplePack* pack, const std::string& source) override {
        // The pack is read without a check, so it must not be null.
        _journal.push_back("preview_play " + pack->Id + " " + source);
    }
    void SendPackLoad(const Content::Data::SamplePack& pack,
                      Event::EventEnums::SamplePackClickedFrom from) override {
        _journal.push_back("packload:" + pack.Id + ":" + Event::EventEnums::StringValue(from));
    }
    void SendOnboardingCompleted() override { _journal.push_back("onboarding_completed"); }
    void SendLessonCloseClick(const std::string& pack, const std::string& lesson) override {
        _journal.push_back("events:lesson_close:" + pack + ":" + lesson);
    }
    void SendStartLesson(const std::string& packId, const std::string& lessonId,
                         Common::ScreenNavigationEnum origin) override {
        _journal.push_back("start_lesson:" + packId + ":" + lessonId + ":" + Common::ToString(origin));
    }
    void SendUiClickEvent(const std::string& id) override { _journal.push_back("ui_click " + id); }
    void SendBottomBarClicked(const std::string& target) override {
        _journal.push_back("bottom_bar " + target);
    }
    void SendBannerClicked(Event::EventEnums::BannerClickedEnum type,
                           const std::optional<std::string>& id) override {
        _journal.push_back("banner " + Event::EventEnums::StringValue(type) + (id ? " " + *id : ""));
    }

private:
    std::vector<std::string>& _journal;
};

class FakeSwitches final : public Audio::EngineAudioManager {
public:
    // Both on at the start. A test may set them directly to close a switch without going through
    // the manager.
    bool ui = true, other = true;
    void PlayUIClip(Audio::ApplicationSoundUI, float) override {}
    void PlayOtherClip(Audio::ApplicationSoundOther, float) override {}
    void SetUISoundsState(bool s) override { ui = s; }
    void SetOtherSoundsState(bool s) override { other = s; }
    bool UISourceEnabled() const override { return ui; }
    bool OtherSourceEnabled() const override { return other; }
};

// Every pad lasts one second, and its full path is made from the pack id. Positions aren't checked
// against the other pads, so the caller keeps them apart.
inline std::shared_ptr<PadSample> Pad(const std::string& packId, const std::string& name, SampleGroup group,
                                      int position, bool interrupts = false) {
    auto pad = std::make_shared<PadSample>(group, name, position, 1.0f, interrupts);
    pad->SetFullPath(packId);
    return pad;
}

// The title repeats the id, and fields not set here keep their defaults.
inline Content::Data::Raw::SamplePackRaw RawPack(const std::string& id) {
    Content::Data::Raw::SamplePackRaw raw;
    raw.Id = id;
    raw.Title = id;
    raw.LessonCount = 1;
    return raw;
}

// What a sample manager is set up over in tests, but its audio: pack data, group images, the
// two stores, analytics writing into one journal, and the sound switches.
struct SampleManagerFakes {
    SampleManagerFakes() = default;
    // Takes the place of the two-pack catalogue that the default constructor leaves in raws.
    explicit SampleManagerFakes(std::vector<Content::Data::Raw::SamplePackRaw> catalogue)
        : raws(std::move(catalogue)) {}

    FakePackManager packs;
    SampleConfigs configs;
    FakeLastUsed lastUsed;
    FakePlayed played;
    // Declared ahead of the two senders that refer to it, so it is built before them and destroyed
    // after them.
    std::vector<std::string> journal;
    RecordingAmplitude amplitude{journal};
    RecordingEvents events{journal};
    FakeSwitches switches;
    std::vector<Content::Data::Raw::SamplePackRaw> raws{RawPack("Devevuz"), RawPack("P")};
};

}  // namespace StompwellScripts::Sample::testing
