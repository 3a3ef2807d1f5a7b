// The binding to the SDK's classes: typed calls, name parsing, cached method ids on the hot
// paths, listeners that ignore callbacks before they are attached.
#include <gtest/gtest.h>

#include "audio/android/tests/ScriptedAudioTest.h"
#include "audio/android/tonvex/AudioEngineImpl.h"
#include "audio/android/tonvex/ExtractorImpl.h"
#include "audio/android/tonvex/NativeAudioRecorderUnitImpl.h"

namespace Orvix::Audio::testing {
namespace {

using namespace Orvix::Audio::Internal::Android::Tonvex;

// Builds the binding's engine directly, without going through the factory, and gives it all four
// configurations so that each unit getter returns a wrapper.
class BindingTest : public ScriptedAudioTest {
protected:
    // The configurations stand before engineImpl because members are initialized in declaration
    // order and its initializer reads through their addresses. Moving engineImpl above them would
    // hand it objects not yet constructed.
    AudioEngineConfig config{2, 0, true};
    SamplerConfig samplerConfig{56, 2};
    SamplingSynthConfig synthConfig{4, 30};
    MultiPlayerConfig playersConfig{2};
    std::unique_ptr<AudioEngineImpl> engineImpl = std::make_unique<AudioEngineImpl>(
        ExtractorImpl::CurrentActivity(), &config, &samplerConfig, &synthConfig, &playersConfig);
};

TEST_F(BindingTest, StopMusicIsAPauseThenAFloatSeekToZero) {
    sdk.ClearCalls();
    engineImpl->GetMultiPlayerUnit()->StopMusic(1);
    engineImpl->GetMultiPlayerUnit()->LoadExternalMusic(0, "/abs/p.mp3");
    engineImpl->GetMultiPlayerUnit()->LoadInternalMusic(1, "AllMusic/x");
    const auto calls = sdk.Calls();
    // Three binding calls give four SDK calls, since StopMusic alone makes two: pauseMusic at
    // index 0 and seek at index 1.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "MultiPlayerUnit.pauseMusic");
    EXPECT_EQ(calls[0].args, (std::vector<jb::Value>{1}));
    EXPECT_EQ(calls[1].method, "MultiPlayerUnit.seek");
    EXPECT_EQ(calls[1].args, (std::vector<jb::Value>{1, 0.0f}));
    // The prefix is put in front of the absolute path as it stands, so the path's own leading
    // slash becomes the fourth one. The external path keeps its extension, whereas the internal
    // name "AllMusic/x" gains ".mp3" on the next line.
    EXPECT_EQ(calls[2].args, (std::vector<jb::Value>{0, std::string("file:////abs/p.mp3")}));
    EXPECT_EQ(calls[3].args, (std::vector<jb::Value>{1, std::string("asset:///AllMusic/x.mp3")}));
}

TEST_F(BindingTest, HotCallsMakeNoLookupByName) {
    auto sampler = engineImpl->GetSamplerUnit();
    auto players = engineImpl->GetMultiPlayerUnit();
    auto synth = engineImpl->GetSamplingSynthUnit();
    sdk.SetPlayerPosition(1, 1.25);
    // Taken after the engine and its units exist, so method ids resolved while they were being
    // built are not counted against the loop.
    const auto before = jb::JavaBridge::ResolutionCount();
    for (int i = 0; i < 10; ++i) {
        sampler->PlaySample(i);
        sampler->StopSample(i);
        synth->PlayNote(0, 60 + i, 127);
        synth->StopNote(0, 60 + i);
    }
    const double position = players->GetPosition(1);
    EXPECT_EQ(jb::JavaBridge::ResolutionCount(), before);
    EXPECT_DOUBLE_EQ(position, 1.25);
    // Shows that the unchanged counter does not come from calls that never reached the SDK: all
    // ten did. Entry 3 of the note calls was made with i = 3, so its note is 60 + 3 = 63.
    EXPECT_EQ(IntArgs("SamplerUnit.playSample").size(), 10u);
    EXPECT_EQ(sdk.Calls("SamplingSynthUnit.playNote").at(3).args, (std::vector<jb::Value>{0, 63, 127}));
    EXPECT_EQ(sdk.Calls("SamplingSynthUnit.stopNote").at(3).args, (std::vector<jb::Value>{0, 63}));
    // A by-name call counts, so the counter would have seen one.
    sampler->GetDuration(0);
    EXPECT_GT(jb::JavaBridge::ResolutionCount(), before);
}

TEST_F(BindingTest, NamesAreReadStrictlyExceptExtractionStatuses) {
    // An unknown extraction status is folded into Error instead of throwing, so code that polls a
    // job sees an end. The recorder's names below throw when they are unknown.
    EXPECT_EQ(ExtractorJob::ParseStatus("Done"), ExtractorStatus::Error);
    EXPECT_EQ(ExtractorJob::ParseStatus("InProgress"), ExtractorStatus::InProgress);
    EXPECT_EQ(ExtractorJob::ParseStatus("Success"), ExtractorStatus::Success);
    EXPECT_EQ(NativeAudioRecorderResultCodeWrapper::FromName("SUCCESS"),
              NativeAudioRecorderResultCode::Success);
    EXPECT_EQ(NativeAudioRecorderResultCodeWrapper::FromName("ENCODER_UNKNOWN_ERROR"),
              NativeAudioRecorderResultCode::EncoderUnknownError);
    try {
        // Matching is case-sensitive: "SUCCESS" was accepted above, but "Success" is not a result
        // code, and the exception text must quote the rejected name.
        NativeAudioRecorderResultCodeWrapper::FromName("Success");
        FAIL() << "no throw";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Undefined Success");
    }
    // Recorder states use mixed case where result codes use upper case, so the spelling accepted
    // by one parser is refused by the other.
    EXPECT_EQ(NativeRecorderStateWrapper::FromName("Encoding"), NativeRecorderState::Encoding);
    EXPECT_THROW(NativeRecorderStateWrapper::FromName("ENCODING"), engine::Exception);

    auto recorder = engineImpl->GetAudioRecorderUnit();
    // Checks the same parsing through a live unit: the scripted name travels from the SDK's reply
    // through StartRecord and comes out as the enum value.
    sdk.ScriptRecorderResult("startRecord", "BAD_STATUS_RECORDING");
    EXPECT_EQ(recorder->StartRecord(), NativeAudioRecorderResultCode::BadStatusRecording);
    sdk.SetRecorderState("Pending");
    EXPECT_EQ(recorder->GetRecorderState(), NativeRecorderState::Pending);
}

TEST_F(BindingTest, RecorderFalseGivesNoRecorderWrapper) {
    AudioEngineConfig noRecorder{2, 0, false};
    // The three null configurations leave their units null. The recorder is left out although its
    // configuration object is present, because the flag inside it is false.
    AudioEngineImpl engine2(ExtractorImpl::CurrentActivity(), &noRecorder, nullptr, nullptr, nullptr);
    EXPECT_EQ(engine2.GetAudioRecorderUnit(), nullptr);
    EXPECT_EQ(engine2.GetSamplerUnit(), nullptr);
    EXPECT_TRUE(sdk.Calls("AudioEngine.getAudioRecorderUnit").size() == 1u);  // only the first engine asked
}

TEST_F(BindingTest, ListenersForwardOnceAttachedAndIgnoreCallbacksBefore) {
    // This listener has not been attached to a unit, so it has nowhere to forward the callback and
    // must drop it quietly.
    auto loose = std::make_shared<SamplerUnitImpl::Listener>();
    EXPECT_NO_THROW(loose->Invoke("onSampleStarted", {3}));

    std::vector<int> started;
    // Subscribing is enough here, because the engine's constructor has already attached a listener
    // to the unit.
    engineImpl->GetSamplerUnit()->SampleStarted.Subscribe([&](int i) { started.push_back(i); });
    sdk.FireSampleStarted(5);
    std::vector<std::pair<int, bool>> loading;
    engineImpl->GetMultiPlayerUnit()->LoadingStateChanged.Subscribe(
        [&](int i, bool l) { loading.emplace_back(i, l); });
    sdk.FireLoadingStateChanged(1, false);
    std::vector<NativeAudioRecorderResultCode> errors;
    engineImpl->GetAudioRecorderUnit()->OnRecorderError.Subscribe(
        [&](NativeAudioRecorderResultCode c) { errors.push_back(c); });
    // A known code reaches the subscriber as an enum value. The unknown one that follows must
    // leave the errors list at one entry and show up in the log only.
    sdk.FireRecorderError("ENCODER_MEDIA_CODEC_ERROR");
    sdk.FireRecorderError("NOT_A_CODE");  // logged, not thrown into the SDK
    EXPECT_EQ(started, (std::vector<int>{5}));
    EXPECT_EQ(loading, (std::vector<std::pair<int, bool>>{{1, false}}));
    EXPECT_EQ(
        errors,
        (std::vector<NativeAudioRecorderResultCode>{NativeAudioRecorderResultCode::EncoderMediaCodecError}));
    EXPECT_TRUE(log.ContainsError("Undefined NOT_A_CODE"));

    // A unit that is gone no longer hears the SDK.
    engineImpl.reset();
    // Firing still reports true after the engine has been released, yet 6 must not reach the
    // subscriber, so the list keeps its single 5.
    EXPECT_TRUE(sdk.FireSampleStarted(6));
    EXPECT_EQ(started, (std::vector<int>{5}));
}

TEST_F(BindingTest, ExtractionRequestsCarryTheirPathsInOrder) {
    ExtractorImpl extractor;
    // The fixture's engine has already made SDK calls, and MethodNames is compared as a whole list
    // below, so the record has to start empty.
    sdk.ClearCalls();
    auto request =
        extractor.CreateRequestForSamplerFiles({"SamplesOrvix/a.opus", "SamplesOrvix/b.opus"}, {"/d/c.opus"});
    extractor.RemoveUnusedFiles(request);
    // Each GetStatus call asks the SDK again and takes the next scripted name, so two polls of the
    // same job see InProgress and then Success.
    sdk.ScriptExtraction({"InProgress", "Success"});
    auto job = extractor.Extract(request);
    EXPECT_EQ(job.GetStatus(), ExtractorStatus::InProgress);
    EXPECT_EQ(job.GetStatus(), ExtractorStatus::Success);
    // Two asset paths and one disk path give two addAssetPath calls followed by one addDiskPath.
    // The cleanup comes before the extraction because the test calls them in that order, not
    // because Extract does it.
    EXPECT_EQ(sdk.MethodNames(),
              (std::vector<std::string>{"Extraction.createRequestForSamplerFiles",
                                        "Extraction$Request.addAssetPath", "Extraction$Request.addAssetPath",
                                        "Extraction$Request.addDiskPath", "Extraction.removeUnusedFiles",
                                        "Extraction.extract", "Extraction$Job.getStatus",
                                        "Extraction$Job.getStatus"}));
    EXPECT_EQ(StringArgs("Extraction$Request.addDiskPath"), (std::vector<std::string>{"/d/c.opus"}));
}

}  // namespace
}  // namespace Orvix::Audio::testing
