/*
 * Sets up everything a presenter or screen asks for, and brings it to a known state with Take and
 * Saved. SetUp builds the services in the order they depend on each other, collects them in one
 * PerformanceScreenServices and makes that the one screens find. Most fakes write to a single
 * journal, so a test can check the order of calls across them, while the screen manager keeps its
 * own list. Saved runs Take inside, so a test that needs both a saved and a pending performance
 * calls Saved first.
 */
#pragma once
// The performance screens over the real recorder, repository and players, with recording
// stand-ins around them: the recorder unit, the engine player, the screen manager, analytics
// and the advert service.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/WallClock.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/AsyncJobExecutorBehaviour.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "performances/core/tests/PerformanceFakes.h"
#include "performances/screens/PerformanceScreenServices.h"
#include "platform/os/ShareSheet.h"

namespace StompwellScripts::Performances::testing {

// Keeps the callback instead of running it, so a test can look at the time between the request and
// the end of the advert.
class FakeInterstitial final : public Ads::IInterstitialManager {
public:
    explicit FakeInterstitial(Journal& journal) : _journal(journal) {}
    // Empty until an advert is asked for, and calling it then would throw. A second request
    // replaces the first.
    std::function<void(bool)> pending;
    void ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum source,
                                       std::function<void(bool)> done) override {
        _journal.push_back("interstitial " + std::to_string(static_cast<int>(source)));
        pending = std::move(done);
    }

private:
    Journal& _journal;
};

class PerformanceScreenFixture : public engine::testing::EngineTest {
protected:
    // Members are made in the order they are declared, and the fakes below hold a reference to
    // this one, so it has to stay first. In the same way unit comes before audio and device before
    // haptics.
    Journal journal;
    FakeDevice device;
    FakeSampleManager samples{journal};
    Sample::testing::FakePackManager packs;
    FakeRecorderUnit unit{journal};
    FakeAudio audio{unit};
    FakePlayer engine1{journal};
    RecordEvents events{journal};
    RecordAmplitude amplitude{journal};
    FakeInterstitial interstitial{journal};
    Haptics::HapticsManager haptics{&device};
    PadScene::testing::RecordingScreenManager screens;
    // Built in SetUp and destroyed in reverse, so the recorder goes before the repository it
    // writes to, and that before its storage.
    std::unique_ptr<FilePerformanceStorage> storage;
    std::unique_ptr<PerformanceRepositoryImpl> repository;
    std::unique_ptr<SamplerPlayerInterceptorImpl> capture;
    std::unique_ptr<PerformanceRecorderImpl> recorder;
    std::unique_ptr<PerformancePlayerImplTonvex> player;
    PerformanceScreenServices services;
    std::vector<platform::os::ShareRequest> shared;

    void SetUp() override {
        samples.Add("Devevuz");
        // The clock stands still at a fixed moment and moves only when a test or Saved advances
        // it, so times don't differ between runs.
        engine::WallClock::Set(engine::WallClock::TimePoint(std::chrono::milliseconds(1700000000000)));
        storage = std::make_unique<FilePerformanceStorage>(&device, &samples, &packs);
        repository = std::make_unique<PerformanceRepositoryImpl>(storage.get(), DeviceTarget::Android);
        capture = std::make_unique<SamplerPlayerInterceptorImpl>(&samples);
        engine::GameObject* root = engine::GameObject::Create("Services");
        auto* pending = root->AddComponent<PendingPerformancePlayerBehaviour>();
        pending->SetSampleManager(&samples);
        recorder = std::make_unique<PerformanceRecorderImpl>(
            PerformanceRecorderImpl::Collaborators{&device, &samples, pending, capture.get(), &audio,
                                                   repository.get(), &events, &amplitude, &haptics});
        player = std::make_unique<PerformancePlayerImplTonvex>(&engine1, &device, &events);
        services.screenManager = &screens;
        services.recorder = recorder.get();
        services.repository = repository.get();
        services.player = player.get();
        services.sampleManager = &samples;
        services.jobs = root->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        services.eventManager = &events;
        services.amplitudeSender = &amplitude;
        services.interstitialManager = &interstitial;
        // Screens made by name are given no services, so they have to find these through the
        // override.
        PerformanceScreenServices::Override(&services);
        platform::os::ShareSheet::SetHandlerForTests(
            [this](const platform::os::ShareRequest& request) { shared.push_back(request); });
        // The components added above get their first frame before the test body runs.
        Frame();
    }
    // The override and the share handler point into this fixture, which is destroyed next, so they
    // must not outlast it.
    void TearDown() override {
        PerformanceScreenServices::Override(nullptr);
        platform::os::ShareSheet::SetHandlerForTests(nullptr);
        engine::WallClock::Set(std::nullopt);
    }

    std::shared_ptr<Sample::PadSample> kick =
        Sample::testing::Pad("Devevuz", "kick", Sample::SampleGroup::Drums, 0);
    // A pending take of 37 s with one pad played half a second in.
    void Take() {
        ASSERT_TRUE(recorder->StartRecord());
        Frame(0.5);
        samples.PlaySample(*kick);
        Frame();
        ASSERT_TRUE(recorder->StopRecord());
    }
    // A saved performance, listed in the repository.
    PerformancePtr Saved(const std::string& name = "My beat") {
        // The save ends only when the unit completes, and only then is the performance listed. The
        // clock then moves on a second so that the next one is later, as front() is taken to be
        // the newest.
        Take();
        EXPECT_TRUE(recorder->RenamePendingPerformance(name));
        EXPECT_TRUE(recorder->SavePendingPerformance(nullptr));
        unit.Complete(Orvix::Audio::RecorderResult::Success);
        engine::WallClock::Advance(std::chrono::seconds(1));
        return repository->GetPerformances().front();
    }
    // Looks for the whole line, not a part of it.
    bool Has(const std::string& line) const {
        return std::find(journal.begin(), journal.end(), line) != journal.end();
    }
};

}  // namespace StompwellScripts::Performances::testing
