// android.raw_call_ratio: a call through a cached method id (the audio hot path) against a call
// of the same member through a function pointer the compiler cannot see through.
// android.by_name_ratio: the same call resolved by name with a fresh argument array, against the
// method id call.
#include <benchmark/benchmark.h>

#include "bench/BenchReport.h"
#include "platform/android/JavaBridge.h"

// Outside the anonymous namespace so that the reference call stays a real indirect call.
struct BenchSampler : platform::android::ObjectBase {
    long played = 0;
    void playSample(std::int32_t index);
};
void BenchSampler::playSample(std::int32_t index) {
    played += index;
}

namespace {

using namespace platform::android;

JavaObject MakeSampler() {
    static const bool registered = [] {
        ClassBuilder<BenchSampler>("bench.Sampler")
            .Constructor<>()
            .Method<&BenchSampler::playSample>("playSample")
            .Register();
        return true;
    }();
    (void)registered;
    return JavaObject::New("bench.Sampler");
}

void (*volatile g_direct)(BenchSampler*, std::int32_t) = [](BenchSampler* s, std::int32_t i) {
    s->playSample(i);
};

void BM_DirectCall(benchmark::State& state) {
    JavaObject o = MakeSampler();
    auto* s = static_cast<BenchSampler*>(o.GetRawObject());
    for (auto _ : state) g_direct(s, 1);
    benchmark::DoNotOptimize(s->played);
}
BENCHMARK(BM_DirectCall);

void BM_MethodIdCall(benchmark::State& state) {
    JavaObject o = MakeSampler();
    jmethodID id = GetMethodID(o.GetRawClass(), "playSample", "(I)V");
    jvalue args[1];
    for (auto _ : state) {
        args[0].i = 1;
        CallVoidMethod(o.GetRawObject(), id, args);
    }
    benchmark::DoNotOptimize(static_cast<BenchSampler*>(o.GetRawObject())->played);
}
BENCHMARK(BM_MethodIdCall);

void BM_ByNameCall(benchmark::State& state) {
    JavaObject o = MakeSampler();
    for (auto _ : state) o.Call("playSample", 1);
    benchmark::DoNotOptimize(static_cast<BenchSampler*>(o.GetRawObject())->played);
}
BENCHMARK(BM_ByNameCall);

}  // namespace

int main(int argc, char** argv) {
    auto t = bench::RunAll(argc, argv);
    bench::Figure("android.raw_call_ratio", t["BM_MethodIdCall"] / t["BM_DirectCall"], "x");
    bench::Figure("android.by_name_ratio", t["BM_ByNameCall"] / t["BM_MethodIdCall"], "x");
    return 0;
}
