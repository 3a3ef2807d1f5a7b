// pads.press_cost_ratio: the main-thread cost of one pad press, from the front's PlaySample to
// the sampler command queued for the audio thread (over the SDK stand-in with the offline
// mixer), against a plain chain of virtual calls of the same depth.
// pads.front_extra_frames: the frames between a press and its play reaching the native audio
// manager, for presses made from input hooks, updates and routines (the front adds none).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "audio/android/AndroidTonvexAudioEngine.h"
#include "audio/android/AudioEngineFactory.h"
#include "audio/services/NativeAudioManager.h"
#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "engine/io/Paths.h"
#include "pad/sample_manager/SampleModule.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "pad/samples/SamplePackPaths.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"

// Outside the anonymous namespace so that the reference calls stay real virtual calls.
struct Link {
    virtual ~Link() = default;
    virtual void Call(int v) = 0;
};
// One hop of the reference chain. It adds one to the argument on the way, so with the six links
// built below a head call of 0 adds 6 to the sum at the end.
struct ChainLink : Link {
    Link* next = nullptr;
    void Call(int v) override;
};
struct ChainEnd : Link {
    long sum = 0;
    void Call(int v) override;
};
void ChainLink::Call(int v) {
    next->Call(v + 1);
}
void ChainEnd::Call(int v) {
    sum += v;
}

namespace {

namespace fs = std::filesystem;
using namespace StompwellScripts;
using namespace StompwellScripts::Sample;
using namespace StompwellScripts::Sample::testing;

// front -> manager -> native audio manager -> sampler unit -> bridge -> SDK sampler -> mixer.
constexpr int kDepth = 7;
constexpr int kBatch = 64;  // presses per timed batch; the mixer's ring is drained between batches

// Answers that each pack is present and up to date, and runs the download callbacks before
// returning, so a load in the rig waits for no network.
class ContentStub final : public AdditionalContent::ISamplePackContentManager {
public:
    void DownloadSamplePackIfNeeded(const Content::Data::SamplePack&, std::function<void(bool)> cb) override {
        cb(true);
    }
    void DownloadPreviewIfNeeded(const Content::Data::SamplePack&, std::function<void(bool)> cb) override {
        cb(true);
    }
    std::string GetDataPath(const std::string& id) const override { return id; }
    std::string GetPreviewPath(const std::string& id) const override { return id; }
    bool IsSamplePackUpToDate(const AdditionalContent::SamplePackContentData&) const override { return true; }
    bool IsSamplePackUpToDate(const Content::Data::SamplePack&) const override { return true; }
    bool StoreSamplesZip(const std::string&, const std::string&) override { return true; }
    bool StoreData(const std::string&, const std::string&) override { return true; }
    bool IsDownloading() const override { return false; }
};

// Counts at which frame each play reaches the audio manager, and passes it on.
class FrameStamp final : public Audio::NativeAudioManager {
public:
    // The manager under test subscribes to this wrapper, so the inner events must be raised again
    // here. The handlers capture this, so the wrapper must still exist whenever the inner manager
    // raises one; the rig resets the inner manager while the stamp is alive.
    explicit FrameStamp(Audio::NativeAudioManager& inner) : _inner(inner) {
        inner.SampleStartedEvent.Subscribe([this](const SamplePtr& s) { SampleStartedEvent.Raise(s); });
        inner.SampleStoppedEvent.Subscribe([this](const SamplePtr& s) { SampleStoppedEvent.Raise(s); });
    }
    std::vector<std::uint64_t> playFrames;
    void LoadSamplesPack(const std::vector<SamplePtr>& s, bool b) override { _inner.LoadSamplesPack(s, b); }
    void PlaySample(const ISample& s) override {
        // Taken before passing the call on, in arrival order, because FrontExtraFrames pairs plays
        // with presses by their index.
        playFrames.push_back(engine::Engine::Current().time().frameCount);
        _inner.PlaySample(s);
    }
    void PlaySampleAfter(const ISample& s, float delay) override {
        playFrames.push_back(engine::Engine::Current().time().frameCount);
        _inner.PlaySampleAfter(s, delay);
    }
    void StopSample(const ISample& s) override { _inner.StopSample(s); }
    void LoadMusic(const Content::Data::SamplePack& p, std::function<void()> c) override {
        _inner.LoadMusic(p, c);
    }
    void PlayMusic() override {}
    void PauseMusic() override {}
    void StopMusic() override {}
    void SetAudioRendering(bool e) override { _inner.SetAudioRendering(e); }
    void ResetAudioRendering() override {}
    // The rig owns the inner manager and ends it itself, so a Destroy through the wrapper leaves
    // it running.
    void Destroy() override {}
    Orvix::Audio::RecorderUnit& GetRecorderUnit() override { return _inner.GetRecorderUnit(); }
    Orvix::Audio::MultiPlayerUnit& GetMultiPlayerUnit() override { return _inner.GetMultiPlayerUnit(); }

private:
    Audio::NativeAudioManager& _inner;
};

// Brings up the path from the front down to the offline mixer with one pack of twelve pads.
// Callers must check ready first: without it the front may be null or the samples not loaded.
struct Rig : SampleManagerFakes {
    // The process id keeps two benches running at the same time out of each other's files.
    fs::path folder = fs::temp_directory_path() / ("orvix_bench_pads_" + std::to_string(::getpid()));
    engine::Engine engine;
    engine::LogCapture log;
    engine::GameObject* root;
    Orvix::Audio::AudioEngineFactory* factory;
    ContentStub content;
    std::unique_ptr<Audio::NativeAudioManagerImpl> audio;
    std::unique_ptr<FrameStamp> stamp;
    DebounceSampleManager* front = nullptr;
    platform::tonvex::AudioEngineObject* native = nullptr;
    long played_ = 0;
    bool ready = false;

    // With stamped set, a FrameStamp sits between the sample manager and the audio manager. The
    // cost bench leaves it out, so that its extra virtual call and vector growth are not timed.
    explicit Rig(bool stamped) : SampleManagerFakes({RawPack("Devevuz"), RawPack("BenchPack")}) {
        // Redirected before the pack's folder is created and filled, so that those files land in
        // the temporary folder.
        engine::io::Paths::Override({folder / "data", folder / "cache", folder / "config", {}});
        platform::tonvex::Tonvex::Register();
        platform::tonvex::Tonvex::SetSettings({platform::audio::OutputKind::Offline, 256, 2});
        root = engine::GameObject::Create("PadScene");
        factory = root->AddComponent<Orvix::Audio::AudioEngineFactory>();
        audio = std::make_unique<Audio::NativeAudioManagerImpl>(*factory, nullptr, content);
        // Goes down through the wrappers to the SDK object itself, because Drain drives
        // RenderOffline and FlushEvents on it directly.
        auto& android = dynamic_cast<Orvix::Audio::Internal::Android::AndroidTonvexAudioEngine&>(
            audio->GetTonvexAudioEngine());
        native = dynamic_cast<platform::tonvex::AudioEngineObject*>(
            android.GetAudioEngine().GetAndroidJavaObject().GetRawObject());
        Audio::NativeAudioManager* manager = audio.get();
        if (stamped) {
            stamp = std::make_unique<FrameStamp>(*audio);
            manager = stamp.get();
        }

        // Twelve pads whose files are a built-in sound copied into the pack's samples folder.
        const std::string source = engine::io::Assets::PathOf("SamplesOrvix/wrong_pad.opus");
        // Leaves ready false, which makes both users of the rig give up before they touch the
        // front.
        if (source.empty()) return;
        fs::create_directories(AdditionalContent::SamplePackPaths::SamplesFolder("BenchPack"));
        PadSampleList pads;
        for (int i = 0; i < 12; ++i) {
            auto group = i % 2 == 0 ? SampleGroup::Drums : SampleGroup::Lead;
            // The last argument makes these plain pads, which never close their group.
            // Interrupting pads would close it at the first press, and the later presses of a
            // batch, all made in one frame, would be dropped without reaching the sampler.
            auto pad = Pad("BenchPack", "pad" + std::to_string(i), group, i, false);
            fs::copy_file(source, pad->FullPath(), fs::copy_options::overwrite_existing);
            pads.push_back(pad);
        }
        packs.packs["BenchPack"] = pads;
        front = root->AddComponent<DebounceSampleManager>();
        SampleModule::SetupDebounceSampleManager(front, manager, &packs, &raws, &configs, &lastUsed, &played,
                                                 &amplitude, &events, &switches, "Devevuz");
        // A listener as the lesson timing and the performance capture have.
        front->PadSamplePlayingEvent.Subscribe([this](PadSample*) { ++played_; });
        front->SetCurrentSamplePackId("BenchPack", Common::ScreenNavigationEnum::LaunchScreen, false,
                                      EventEnums::PadScreenArrivedFromDetail::Unspecified);
        // The end of loading is read from the captured log. The engine is stepped while waiting so
        // that main-thread work can go on, and the wait gives up after 60 seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!log.Contains("AndroidSampler : Loading finished") && std::chrono::steady_clock::now() < end) {
            engine.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked again because the loop also ends at its deadline.
        ready = log.Contains("AndroidSampler : Loading finished");
        engine.Step();
    }
    ~Rig() {
        // The front goes first, together with the sample manager it keeps, since that manager uses
        // the audio manager; the step lets the destruction take effect before audio is reset. The
        // folder goes last, with an error code so that a failed removal does not throw out of the
        // destructor.
        engine::GameObject::Destroy(root);
        engine.Step();
        audio.reset();
        engine::io::Paths::Reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    PadSample& PadAt(int i) { return *packs.packs["BenchPack"][static_cast<std::size_t>(i)]; }
    // Plays the part of the audio thread: renders one block, flushes the events that came of it,
    // then steps the engine. The step also starts a new frame for the next batch.
    void Drain() {
        benchmark::DoNotOptimize(native->RenderOffline(256));
        native->FlushEvents();
        engine.Step();  // the started reports come back to the main thread
    }
};

void BM_PadPress(benchmark::State& state) {
    Rig rig(false);
    if (!rig.ready) {
        state.SkipWithError("the bench pack did not load");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The index carries on across batches to cycle through the pads: 64 % 12 is 4, so the
        // second batch starts at pad 4.
        for (int k = 0; k < kBatch; ++k) rig.front->PlaySample(rig.PadAt((i + k) % 12));
        const auto end = std::chrono::steady_clock::now();
        // Divided by the batch size, so the reported time is that of one press, and the clock's
        // own cost is spread over 64 presses.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kBatch);
        i += kBatch;
        rig.Drain();  // the audio thread's share, untimed
    }
    benchmark::DoNotOptimize(rig.played_);
}
// Manual time keeps Drain out of the figure. The fixed count spares the library its search for
// one, which would call the function again and build a new rig for each attempt.
BENCHMARK(BM_PadPress)->UseManualTime()->Iterations(20000);

void BM_VirtualChain(benchmark::State& state) {
    // Six links and the end make the seven calls of kDepth. The vector has its full size from the
    // start, because the links point at one another and growth would move them.
    std::vector<ChainLink> links(kDepth - 1);
    ChainEnd end;
    for (int k = 0; k < kDepth - 1; ++k)
        links[k].next = k + 1 < kDepth - 1 ? static_cast<Link*>(&links[k + 1]) : &end;
    Link* head = &links[0];
    // Hides where the pointer leads from the optimizer, which could otherwise resolve the calls
    // and inline the chain.
    benchmark::DoNotOptimize(head);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kBatch; ++k) head->Call(i + k);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count() / kBatch);
        i += kBatch;
    }
    benchmark::DoNotOptimize(end.sum);
}
BENCHMARK(BM_VirtualChain)->UseManualTime()->Iterations(200000);

// Presses from an input hook, an update and an update-phase routine; the largest distance in
// frames between a press and its play reaching the audio manager.
class Presser final : public engine::Behaviour {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        // Emptied before it is called, so the callback runs once and may arm the next one itself.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

// The pointers are used after the wait, so the front, the pad and the vector must outlive the
// frame in which the routine was started.
engine::Routine PressNextFrame(DebounceSampleManager* front, PadSample* pad, std::vector<std::uint64_t>* at) {
    co_await engine::WaitForNextFrame{};
    // Read after the wait, so that the routine's own frame of waiting does not count as delay.
    at->push_back(engine::Engine::Current().time().frameCount);
    front->PlaySample(*pad);
}

// Gives the worst delay in frames, or -1 when the rig did not load or the numbers of presses and
// plays differ.
int FrontExtraFrames() {
    Rig rig(true);
    if (!rig.ready) return -1;
    std::vector<std::uint64_t> pressFrames;
    auto* presser = rig.root->AddComponent<Presser>();
    bool inputPress = false;
    const int hook = rig.engine.AddHook(engine::FrameHook::Input, [&] {
        // The hook runs in each frame, so the flag is cleared as it is read to make one press per
        // round.
        if (!std::exchange(inputPress, false)) return;
        pressFrames.push_back(rig.engine.time().frameCount);
        rig.front->PlaySample(rig.PadAt(0));
    });
    // A round presses once from the input hook, once from an update and once from a routine, on
    // three different pads; twenty rounds make sixty presses.
    for (int round = 0; round < 20; ++round) {
        inputPress = true;
        rig.engine.Step();
        presser->onUpdate = [&] {
            pressFrames.push_back(rig.engine.time().frameCount);
            rig.front->PlaySample(rig.PadAt(1));
        };
        rig.engine.Step();
        presser->StartRoutine(PressNextFrame(rig.front, &rig.PadAt(2), &pressFrames));
        rig.engine.Step();
        rig.Drain();
    }
    rig.engine.RemoveHook(hook);
    // Press k is compared with play k, which means something only if no play was lost or added.
    if (pressFrames.size() != rig.stamp->playFrames.size()) return -1;
    std::uint64_t worst = 0;
    // The values are unsigned, which is fine because each press is recorded before PlaySample is
    // called. A press in frame 10 that arrives in frame 11 gives 1.
    for (std::size_t k = 0; k < pressFrames.size(); ++k)
        worst = std::max(worst, rig.stamp->playFrames[k] - pressFrames[k]);
    return static_cast<int>(worst);
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetPrintLevel(engine::LogSeverity::Error);
    const auto results = bench::RunAll(argc, argv);
    auto timeOf = [&](const std::string& prefix) {
        // Compared by prefix, as the library appends the iteration count and the timing mode to
        // the name after a slash. A name that is not found gives 0.
        for (const auto& [name, ns] : results)
            if (name.rfind(prefix, 0) == 0) return ns;
        return 0.0;
    };
    const double press = timeOf("BM_PadPress/");
    const double chain = timeOf("BM_VirtualChain/");
    // Both times must be positive, so a bench without a result yields no figure instead of a
    // division by zero. For example, 600 ns against 20 ns is reported as 30.
    if (press > 0 && chain > 0) bench::Figure("pads.press_cost_ratio", press / chain, "x");
    std::printf("pads.front_extra_frames: %d frames\n", FrontExtraFrames());
    return 0;
}
