/*
 * Checks the audio API without any sound output: loading results, the id rules of a sampler
 * configuration, an engine built without units, and the strict sampler wrapper. Errors are
 * compared by their text through one helper. The wrapper is driven by a scripted sampler that
 * keeps the load completion, so the test decides when a load ends and with what result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "audio/api/StrictSamplerUnitWrapper.h"
#include "audio/api/TonvexAudioEngineImpl.h"
#include "engine/core/Exception.h"

namespace {

using namespace Orvix::Audio;

// Runs the call and returns the message of the exception it threw. Anything not derived from
// std::exception passes through.
template <class F>
std::string Thrown(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // A marker instead of an empty string, so that no exception and an exception with an empty
    // message stay apart.
    return "<no throw>";
}

TEST(LoadingResult, Factories) {
    EXPECT_TRUE(LoadingResult::Ok().IsSuccess());
    EXPECT_EQ(LoadingResult::Ok().GetDescription(), "");
    for (const auto& r :
         {LoadingResult::AudioFormatNotSupported("a"), LoadingResult::AlreadyLoadingError("b"),
          LoadingResult::InstrumentLoadingFailure("c")})
        EXPECT_FALSE(r.IsSuccess());
    // IsSuccess is false for both of these results; the status is what tells a failed load from
    // one refused because another is running.
    EXPECT_EQ(LoadingResult::InstrumentLoadingFailure("c").GetStatus(), LoadingStatus::Failed);
    EXPECT_EQ(LoadingResult::AlreadyLoadingError("b").GetStatus(), LoadingStatus::AlreadyLoading);
}

TEST(SamplerConfiguration, IdsAreUniqueAcrossBothMapsAndKeepTheirOrder) {
    SamplerConfiguration c;
    c.AddInternal("wrong_pad", "SamplesOrvix/wrong_pad");
    c.AddExternal("kick", "/data/kick.opus");
    c.AddExternal("snare", "/data/snare.opus");
    // The id sits in the internal list and is offered to the external one, which shows that the
    // check crosses the lists; the next case goes the other way.
    EXPECT_EQ(Thrown([&] { c.AddExternal("wrong_pad", "/x"); }),
              "There is already an internal sample with the id wrong_pad");
    EXPECT_EQ(Thrown([&] { c.AddInternal("kick", "x"); }),
              "There is already an external sample with the id kick");
    // Compared after the refused adds: wrong_pad has left no pair here, and kick and snare stand
    // in the order they were added.
    EXPECT_EQ(c.GetExternalSamples(),
              (SamplerConfiguration::Pairs{{"kick", "/data/kick.opus"}, {"snare", "/data/snare.opus"}}));
    // Still only wrong_pad, as the refused kick was not appended.
    EXPECT_EQ(c.GetInternalSamples().size(), 1u);
}

// Building an engine from four null units succeeds; each getter then throws with its own text.
TEST(TonvexAudioEngineImpl, AbsentUnitsAreProgrammingErrors) {
    Internal::TonvexAudioEngineImpl engine(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(Thrown([&] { engine.GetMultiPlayerUnit(); }), "Multi player unit not initialized.");
    EXPECT_EQ(Thrown([&] { engine.GetSamplerUnit(); }), "Sampler unit not initialized.");
    EXPECT_EQ(Thrown([&] { engine.GetSamplingSynthUnit(); }), "Sampling synth unit not initialized.");
    EXPECT_EQ(Thrown([&] { engine.GetRecorderUnit(); }), "Recorder unit not initialized.");
    // Without units the calls on the whole engine have nothing to reach and do nothing.
    EXPECT_EQ(Thrown([&] { engine.SetAudioRendering(false); }), "<no throw>");
    EXPECT_EQ(Thrown([&] { engine.Destroy(); }), "<no throw>");
    EXPECT_EQ(Thrown([&] { engine.Destroy(); }), "<no throw>") << "a second Destroy is harmless";
    EXPECT_EQ(Thrown([&] { engine.GetSamplerUnit(); }), "Sampler unit not initialized.")
        << "still absent after Destroy";
}

// A sampler that completes loads when told to and records what reaches it.
struct ScriptedSampler : SamplerUnit {
    // Holds the completion of the latest Load until the test calls it, which makes the time
    // between request and result visible.
    LoadingCompletion pending;
    std::vector<std::string> calls;
    void Load(const SamplerConfiguration&, LoadingCompletion completion) override {
        pending = std::move(completion);
    }
    void Start(const std::string& id) override { calls.push_back("Start " + id); }
    void StartAfter(const std::string& id, float delay) override {
        calls.push_back("StartAfter " + id + " " + std::to_string(delay));
    }
    void Stop(const std::string& id) override { calls.push_back("Stop " + id); }
    // Answers with a fixed value and records nothing, so this call does not show up in the list of
    // calls.
    float GetTotalTime(const std::string&) override { return 2.5f; }
    void StopAll() override { calls.push_back("StopAll"); }
};

// Follows one wrapper through its states: before a load, during it, after a success, and after a
// later failure.
TEST(StrictSamplerUnitWrapper, RefusesMisuseAndForwardsAfterALoad) {
    ScriptedSampler inner;
    Internal::Utils::StrictSamplerUnitWrapper strict(inner);
    // Each entry pairs a call with the operation name expected at the end of its error message.
    const std::pair<const char*, std::function<void()>> before[] = {
        {"Start", [&] { strict.Start("kick"); }},
        {"Stop", [&] { strict.Stop("kick"); }},
        {"GetTotalTime", [&] { strict.GetTotalTime("kick"); }},
        {"StopAll", [&] { strict.StopAll(); }},
    };
    for (const auto& [name, call] : before)
        EXPECT_EQ(Thrown(call), std::string("Sampler Unit is not loaded. Cannot call: ") + name);

    SamplerConfiguration c;
    c.AddExternal("kick", "/k.opus");
    // Empty until the completion runs, so a completion that was not called differs from one that
    // reported failure.
    std::optional<bool> completed;
    strict.Load(c, [&](const LoadingResult& r) { completed = r.IsSuccess(); });
    EXPECT_EQ(Thrown([&] { strict.StopAll(); }), "Sampler Unit is not loaded. Cannot call: StopAll")
        << "load not done yet";
    // Ends the load by hand; the wrapper opens and passes the result on within this call.
    inner.pending(LoadingResult::Ok());
    EXPECT_EQ(completed, true);

    strict.Start("kick");
    EXPECT_FLOAT_EQ(strict.GetTotalTime("kick"), 2.5f);
    // The load succeeded but snare was not part of it, so the second check answers here and not
    // the first.
    EXPECT_EQ(Thrown([&] { strict.Start("snare"); }), "The sample snare is not currently loaded.");
    strict.StopAll();
    // The refused Start of snare is absent: it threw before reaching the inner sampler.
    EXPECT_EQ(inner.calls, (std::vector<std::string>{"Start kick", "StopAll"}));

    std::vector<std::string> events;
    strict.SampleStarted.Subscribe([&](const std::string& id) { events.push_back("started " + id); });
    strict.SampleStopped.Subscribe([&](const std::string& id) { events.push_back("stopped " + id); });
    // Raised on the inner sampler while the subscriptions are on the wrapper, so both ids must
    // have been forwarded.
    inner.SampleStarted.Raise("kick");
    inner.SampleStopped.Raise("kick");
    EXPECT_EQ(events, (std::vector<std::string>{"started kick", "stopped kick"}));

    // A failed load leaves the wrapper refusing again.
    strict.Load(c, nullptr);
    // The wrapper is called back with a null completion here and must skip it. The configuration
    // again held kick, so the refusal below comes from the load result and not from an unknown id.
    inner.pending(LoadingResult::AudioFormatNotSupported("bad"));
    EXPECT_EQ(Thrown([&] { strict.Start("kick"); }), "Sampler Unit is not loaded. Cannot call: Start");
}

}  // namespace
