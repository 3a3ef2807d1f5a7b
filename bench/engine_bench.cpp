// engine.update_ratio: one frame with 10,000 updating behaviours against a plain loop calling
// the same virtual Update of the same objects.
// engine.routine_ratio: resuming 10,000 routines that wait on the next frame against calling
// 10,000 std::function objects; each the median of nine repetitions, as one run's figure
// spreads with the machine's load.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

// Outside the anonymous namespace on purpose: there the compiler could prove no class derives
// from Ticker and turn the reference loop's virtual calls into direct ones.
struct Ticker : engine::Behaviour {
    long counter = 0;
    void Update() override;
};
void Ticker::Update() {
    ++counter;
}

namespace {

constexpr int kCount = 10'000;

struct World {
    engine::Engine engine;
    std::vector<Ticker*> tickers;
    World() {
        engine::GameObject* root = engine::GameObject::Create("root");
        for (int i = 0; i < kCount; ++i)
            tickers.push_back(engine::GameObject::Create("t", root)->AddComponent<Ticker>());
        engine.Step();
    }
};

void BM_FrameUpdates(benchmark::State& state) {
    World w;
    for (auto _ : state) w.engine.Step();
    benchmark::DoNotOptimize(w.tickers[0]->counter);
}
BENCHMARK(BM_FrameUpdates);

void BM_PlainUpdateCalls(benchmark::State& state) {
    World w;
    for (auto _ : state)
        for (Ticker* t : w.tickers) t->Update();
    benchmark::DoNotOptimize(w.tickers[0]->counter);
}
BENCHMARK(BM_PlainUpdateCalls);

void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine e;
    for (auto _ : state) e.Step();
}
BENCHMARK(BM_EmptyFrame);

long g_resumes = 0;
engine::Routine Forever() {
    while (true) {
        co_await engine::WaitForNextFrame{};
        ++g_resumes;
    }
}

void BM_FrameRoutines(benchmark::State& state) {
    engine::Engine e;
    struct Host : engine::Behaviour {};
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    for (int i = 0; i < kCount; ++i) host->StartRoutine(Forever());
    e.Step();
    for (auto _ : state) e.Step();
    benchmark::DoNotOptimize(g_resumes);
}
BENCHMARK(BM_FrameRoutines)->Repetitions(bench::Repetitions(9, 1));

void BM_StdFunctions(benchmark::State& state) {
    long calls = 0;
    std::vector<std::function<void()>> fns;
    for (int i = 0; i < kCount; ++i) fns.emplace_back([&calls] { ++calls; });
    for (auto _ : state)
        for (auto& f : fns) f();
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_StdFunctions)->Repetitions(bench::Repetitions(9, 1));

}  // namespace

int main(int argc, char** argv) {
    auto t = bench::RunAll(argc, argv);
    bench::Figure("engine.update_ratio", t["BM_FrameUpdates"] / t["BM_PlainUpdateCalls"], "x");
    bench::Figure("engine.routine_ratio", t["BM_FrameRoutines"] / t["BM_StdFunctions"], "x");
    return 0;
}
