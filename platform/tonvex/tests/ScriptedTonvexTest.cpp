// The scripted back end: the same classes on the bridge, calls recorded with their types and
// threads, scripted answers, and callbacks fired from the test's chosen thread.
#include <gtest/gtest.h>

#include "platform/tonvex/Tonvex.h"
#include "platform/tonvex/scripted/ScriptedTonvex.h"
#include "platform/tonvex/surface/TonvexNames.h"
#include "platform/tonvex/tests/TonvexTestSupport.h"

namespace platform::tonvex::testing {
namespace {

// Reads an enumeration constant through its Java name() method, so answers can be compared as
// text.
std::string Name(const jb::JavaObject& e) {
    return e.Call<std::string>("name");
}

// As a member, sdk is built after TonvexTest's constructor and before SetUp, and is destroyed
// before TonvexTest's destructor runs. Each test thus gets a fresh script and an empty record.
class ScriptedTest : public TonvexTest {
protected:
    ScriptedTonvex sdk;
};

// Checks construction order, constructor arguments and which units exist for a given
// configuration.
TEST_F(ScriptedTest, RecordsTheEngineAsTheAppBuildsItAndItsDestroy) {
    // The third argument of -1 leaves out the synth configuration, so four constructor calls are
    // recorded rather than five. The 2 and 56 reappear in the recorded arguments below.
    auto engine = NewEngine(2, 56, -1, true);
    EXPECT_EQ(sdk.MethodNames(),
              (std::vector<std::string>{"AudioEngineConfig.<init>", "SamplerConfig.<init>",
                                        "MultiPlayerConfig.<init>", "AudioEngine.<init>"}));
    EXPECT_EQ(sdk.Calls("AudioEngineConfig.<init>")[0].args, (std::vector<jb::Value>{2, 0, true}));
    EXPECT_EQ(sdk.Calls("SamplerConfig.<init>")[0].args, (std::vector<jb::Value>{56, 2}));
    // The arguments keep the constructor's order: context, engine, sampler, synth, players. Index
    // 3 is therefore the synth configuration, recorded as null and not dropped.
    const auto init = sdk.Calls("AudioEngine.<init>")[0].args;
    ASSERT_EQ(init.size(), 5u);
    EXPECT_FALSE(init[0].IsNull());
    EXPECT_TRUE(init[3].IsNull());  // no synth configuration
    EXPECT_EQ(sdk.EnginesCreated(), 1);

    EXPECT_TRUE(engine.Call<jb::JavaObject>("getMultiPlayerUnit"));
    EXPECT_TRUE(engine.Call<jb::JavaObject>("getSamplerUnit"));
    // A unit that was not configured is answered as a null object, which JavaObject converts to
    // false.
    EXPECT_FALSE(engine.Call<jb::JavaObject>("getSamplingSynthUnit"));
    EXPECT_TRUE(engine.Call<jb::JavaObject>("getAudioRecorderUnit"));
    // A second engine, with the recorder switched off, shows that its unit is null too. It is
    // never destroyed explicitly, so the destroy count below is 1 although two engines were
    // created.
    EXPECT_FALSE(NewEngine(2, 56, -1, false).Call<jb::JavaObject>("getAudioRecorderUnit"));
    engine.Call("destroy");
    EXPECT_EQ(sdk.DestroyCount(), 1);
}

// Mixes typed calls with raw ones made through method ids, and expects both to be recorded alike.
TEST_F(ScriptedTest, RecordsTypedArgumentsAndRawCalls) {
    auto engine = NewEngine(2, 56, 4, true);
    auto players = engine.Call<jb::JavaObject>("getMultiPlayerUnit");
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto synth = engine.Call<jb::JavaObject>("getSamplingSynthUnit");
    // Drops the constructor and getter calls, so that index 0 below is pauseMusic.
    sdk.ClearCalls();

    players.Call("pauseMusic", 1);
    players.Call("seek", 1, 0.0f);
    // An int 0 does not match seek's float parameter. The refused call must leave no record, which
    // is why calls[2] is already playSample.
    EXPECT_THROW(players.Call("seek", 1, 0), jb::JavaException);
    jb::jvalue one[1];
    // A jvalue carries no type of its own; the signature (I)V is what makes the recorded argument
    // the int 7.
    one[0].i = 7;
    jb::CallVoidMethod(sampler.GetRawObject(), jb::GetMethodID(sampler.GetRawClass(), "playSample", "(I)V"),
                       one);
    jb::jvalue three[3];
    three[0].i = 0;
    three[1].i = 60;
    three[2].i = 127;
    jb::CallVoidMethod(synth.GetRawObject(), jb::GetMethodID(synth.GetRawClass(), "playNote", "(III)V"),
                       three);
    sdk.SetPlayerPosition(1, 2.5);
    // Reuses the 7 in one[0], so this raw call asks about player 7, and its result is ignored. The
    // typed call after it asks about player 1 and gets the 2.5 set above.
    jb::CallDoubleMethod(players.GetRawObject(),
                         jb::GetMethodID(players.GetRawClass(), "getPosition", "(I)D"), one);
    EXPECT_DOUBLE_EQ(players.Call<double>("getPosition", 1), 2.5);

    const auto calls = sdk.Calls();
    // An assertion that stops the test, since the lines after it index into the list.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "MultiPlayerUnit.pauseMusic");
    EXPECT_EQ(calls[1].method, "MultiPlayerUnit.seek");
    EXPECT_EQ(calls[1].args, (std::vector<jb::Value>{1, 0.0f}));
    EXPECT_EQ(calls[2].method, "SamplerUnit.playSample");
    EXPECT_EQ(calls[2].args, (std::vector<jb::Value>{7}));
    EXPECT_EQ(calls[3].args, (std::vector<jb::Value>{0, 60, 127}));
    EXPECT_EQ(calls[0].thread, mainThread);
}

TEST_F(ScriptedTest, ExtractionJobsReadTheirScriptedStatuses) {
    // Scripts queue up: each extract call takes the oldest one left, so the first job gets three
    // statuses, the second gets two and the third has none.
    sdk.ScriptExtraction({"InProgress", "InProgress", "Success"});
    sdk.ScriptExtraction({"InProgress", "Done"});
    jb::JavaClass extraction(names::kExtraction);
    auto request = extraction.CallStatic<jb::JavaObject>("createRequestForSamplerFiles");
    request.Call("addAssetPath", std::string("SamplesOrvix/wrong_pad.opus"));
    extraction.CallStatic("removeUnusedFiles", Context().Ref(), request.Ref());

    auto first = extraction.CallStatic<jb::JavaObject>("extract", Context().Ref(), request.Ref());
    auto second = extraction.CallStatic<jb::JavaObject>("extract", Context().Ref(), request.Ref());
    auto third = extraction.CallStatic<jb::JavaObject>("extract", Context().Ref(), request.Ref());
    std::vector<std::string> statuses;
    // Four reads of a three-name script: the last name, "Success", is answered again on the
    // fourth.
    for (int i = 0; i < 4; ++i) statuses.push_back(Name(first.Call<jb::JavaObject>("getStatus")));
    EXPECT_EQ(statuses, (std::vector<std::string>{"InProgress", "InProgress", "Success", "Success"}));
    EXPECT_EQ(Name(second.Call<jb::JavaObject>("getStatus")), "InProgress");
    // "Done" is not among the registered status constants, yet it reaches the app's side
    // unchanged. This lets a test try how code copes with an unknown status.
    EXPECT_EQ(Name(second.Call<jb::JavaObject>("getStatus")), "Done");
    EXPECT_EQ(Name(third.Call<jb::JavaObject>("getStatus")), "Success");
    // A nested class keeps its outer class and the dollar sign in the recorded method name; only
    // the package is cut off.
    EXPECT_EQ(sdk.Calls("Extraction$Request.addAssetPath")[0].args,
              (std::vector<jb::Value>{std::string("SamplesOrvix/wrong_pad.opus")}));
    EXPECT_EQ(sdk.Calls("Extraction.removeUnusedFiles").size(), 1u);
}

TEST_F(ScriptedTest, RecorderAnswersAsScripted) {
    // The engine's handle is a temporary that ends with this statement, while the recorder stays
    // usable through its own handle.
    auto recorder = NewEngine(2, 56, -1, true).Call<jb::JavaObject>("getAudioRecorderUnit");
    // Results are scripted per method and used up once: the first encodePendingRecord gets this
    // one, and the second falls back to "SUCCESS".
    sdk.ScriptRecorderResult("encodePendingRecord", "BAD_STATUS_ENCODING");
    sdk.ScriptRecorderResult("startRecord", "Success");  // a name the SDK never sends
    EXPECT_EQ(Name(recorder.Call<jb::JavaObject>("encodePendingRecord", std::string("/records/a.aac"))),
              "BAD_STATUS_ENCODING");
    EXPECT_EQ(Name(recorder.Call<jb::JavaObject>("encodePendingRecord", std::string("/records/a.aac"))),
              "SUCCESS");
    EXPECT_EQ(Name(recorder.Call<jb::JavaObject>("startRecord")), "Success");
    // The script for startRecord does not spill over to stopRecord, which answers with the
    // default.
    EXPECT_EQ(Name(recorder.Call<jb::JavaObject>("stopRecord")), "SUCCESS");
    // State, progress and time are set directly by the test; the calls above are not what moves
    // the recorder to "Encoding".
    sdk.SetRecorderState("Encoding");
    sdk.SetEncodingProgress(0.5f);
    sdk.SetRecordingTime(4.0f);
    EXPECT_EQ(Name(recorder.Call<jb::JavaObject>("getRecorderState")), "Encoding");
    EXPECT_FLOAT_EQ(recorder.Call<float>("getEncodingProgress"), 0.5f);
    EXPECT_FLOAT_EQ(recorder.Call<float>("getRecordingTimeInSeconds"), 4.0f);
}

TEST_F(ScriptedTest, CallbacksComeFromTheThreadTheTestChooses) {
    auto engine = NewEngine(2, 56, -1, true);
    // The event is dropped, not kept for later: the sampler listener's log below holds only the
    // two events fired after it was set.
    EXPECT_FALSE(sdk.FireSampleStarted(3));  // no listener yet
    auto samplerListener = std::make_shared<ListenerLog>(names::kSamplerListener);
    auto playerListener = std::make_shared<ListenerLog>(names::kMultiPlayerListener);
    auto recorderListener = std::make_shared<ListenerLog>(names::kRecorderListener);
    engine.Call<jb::JavaObject>("getSamplerUnit").Call("setListener", samplerListener);
    engine.Call<jb::JavaObject>("getMultiPlayerUnit").Call("setListener", playerListener);
    engine.Call<jb::JavaObject>("getAudioRecorderUnit").Call("setListener", recorderListener);

    // Capturing by reference is sound because OnNewThread waits for the function to end before it
    // returns. The wait also means these events are logged before the main thread goes on.
    const auto sdkThread = ScriptedTonvex::OnNewThread([&] {
        sdk.FireSampleStarted(3);
        sdk.FireSampleStopped(3);
        sdk.FireLoadingStateChanged(1, false);
        sdk.FirePlayingStateChanged(1, true);
        sdk.FireEndOfFileReached(1);
        sdk.FireRecorderStateChanged("Encoding");
        sdk.FireRecorderError("ENCODER_FAILED_CREATE_OUTPUT_FILE");
    });
    // Fired after the other thread has finished, so it is the last entry of the recorder's log,
    // and back() below must carry the main thread's id.
    EXPECT_TRUE(sdk.FireRecorderEncodingFinished("/records/a.aac"));  // and one on the main thread

    EXPECT_EQ(samplerListener->Texts(),
              (std::vector<std::string>{"onSampleStarted(3)", "onSampleStopped(3)"}));
    EXPECT_EQ(playerListener->Texts(),
              (std::vector<std::string>{"onLoadingStateChanged(1, false)", "onPlayingStateChanged(1, true)",
                                        "onEndOfFileReached(1)"}));
    EXPECT_EQ(recorderListener->Texts(),
              (std::vector<std::string>{"onRecorderStateChanged(Encoding)",
                                        "onRecorderError(ENCODER_FAILED_CREATE_OUTPUT_FILE)",
                                        "onRecorderEncodingFinished(/records/a.aac)"}));
    for (const auto& h : samplerListener->All()) EXPECT_EQ(h.thread, sdkThread);
    EXPECT_EQ(recorderListener->All().back().thread, mainThread);
}

// A plain TEST without the fixture, because only one ScriptedTonvex may live at a time and this
// test opens and closes its own.
TEST(ScriptedTonvexLifetime, TheClassesRegisteredBeforeItComeBackWhenItEnds) {
    engine::testing::TestFolders folders;
    // The settings are shared by the whole program, so they are saved here and put back at the end
    // for the tests that follow.
    const TonvexSettings saved = Tonvex::Settings();
    Tonvex::SetSettings({audio::OutputKind::Offline, 256, 1});
    // Starts from an empty bridge, to cover the case where there is nothing to put back.
    for (const auto& name : names::kAllClasses) jb::JavaBridge::Unregister(name);
    {
        ScriptedTonvex sdk;
        EXPECT_EQ(sdk.EnginesCreated(), 0);
        // All five constructor arguments are null; the scripted engine accepts that and counts the
        // creation.
        jb::JavaObject::New(names::kAudioEngine, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(sdk.EnginesCreated(), 1);
    }
    EXPECT_FALSE(jb::JavaBridge::IsRegistered(names::kAudioEngine));  // nothing was there before

    // The second round begins with the real classes registered, so the scripted ones now have
    // something to restore.
    Tonvex::Register();
    {
        ScriptedTonvex sdk;
        auto engine = jb::JavaObject::New(names::kAudioEngine, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The cast tells the back ends apart: the Java name is the same, but the object behind it
        // is not the real implementation.
        EXPECT_EQ(dynamic_cast<AudioEngineObject*>(engine.GetRawObject()), nullptr);
    }
    // The same construction after the scope has closed must give the real type again.
    auto engine = jb::JavaObject::New(names::kAudioEngine, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<AudioEngineObject*>(engine.GetRawObject()), nullptr);
    Tonvex::SetSettings(saved);
}

// Every constructor, method and static method with its JNI signature, class by class.
std::vector<std::string> Surface() {
    std::vector<std::string> out;
    for (const auto& name : names::kAllClasses) {
        // The result is used at once, so every name in kAllClasses must be registered when this
        // function is called.
        const auto info = jb::JavaBridge::FindClass(name);
        // Constructors come first, then methods, then static methods. An entry is the full class
        // name, a dot, the method's name and its signature, so playSample's ends in
        // ".SamplerUnit.playSample(I)V".
        for (const auto* list : {&info->constructors, &info->methods, &info->staticMethods})
            for (const jb::MethodInfo& m : *list) out.push_back(name + "." + m.name + m.signature);
    }
    return out;
}

TEST(ScriptedTonvexSurface, TheAppMeetsTheSameClassesMethodsAndSignaturesInBothBackEnds) {
    Tonvex::Register();
    // Taken before the scripted classes replace the real ones under the same names; inside the
    // scope below it would describe the wrong back end.
    const std::vector<std::string> real = Surface();
    std::vector<std::string> scripted;
    {
        ScriptedTonvex sdk;
        scripted = Surface();
    }
    // Compares whole lists, so a different order or a duplicate entry fails as well as a missing
    // method or another parameter type.
    EXPECT_EQ(scripted, real);
    // Guards against two equal but nearly empty lists: there must be more entries than classes.
    EXPECT_GT(real.size(), names::kAllClasses.size());
}

}  // namespace
}  // namespace platform::tonvex::testing
