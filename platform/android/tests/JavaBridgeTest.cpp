/*
 * Drives the Java bridge end to end with a C++ class, a listener proxy and an enumeration
 * registered under Java names. Calls go in by two routes: by name, where the arguments are matched
 * at the call, and through a method id with raw jvalue arguments, where the lookup is done once
 * beforehand. Registration happens once for the suite and is shared by the tests, while recording,
 * the call log and the device facts are static state that the fixture puts back after each test.
 * Failures are compared by their full exception text, so a change of wording in the bridge breaks
 * these tests.
 */
#include "platform/android/JavaBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/io/Paths.h"
#include "platform/android/DeviceFacts.h"

using namespace platform::android;

namespace {

constexpr const char* kPlayer = "com.test.audio.Player";
constexpr const char* kListener = "com.test.audio.Player$Listener";
constexpr const char* kState = "com.test.audio.Player$State";

// A "Java" class as the audio SDK stand-in would write one.
class Player : public ObjectBase {
public:
    Player(std::int32_t channels, bool recorder) : channels_(channels), recorder_(recorder) {}

    void seek(std::int32_t index, float position) {
        lastIndex = index;
        lastPosition = position;
    }
    float getVolume(std::int32_t index) const { return 0.25f * static_cast<float>(index); }
    double getPosition(std::int32_t index) const { return 1.5 * index; }
    void play(std::int32_t index) { plays += index; }
    std::int32_t channels() const { return channels_; }
    // A null argument arrives as an empty pointer, and -1 lets a test tell that from a real
    // channel count.
    std::int32_t channelsOf(std::shared_ptr<Player> other) const { return other ? other->channels() : -1; }
    bool recorder() const { return recorder_; }
    std::string describe(const std::string& prefix, const std::vector<std::string>& parts) const {
        std::string out = prefix;
        for (const auto& p : parts) out += "/" + p;
        return out;
    }
    // Locked because a worker thread may read the listener while another thread replaces it.
    void setListener(std::shared_ptr<ObjectBase> l) {
        std::lock_guard lock(mutex);
        listener = std::move(l);
    }
    std::shared_ptr<ObjectBase> getState() const {
        return EnumConstant(kState, recorder_ ? "Recording" : "Idle");
    }

    // The "Java" side calls its listener from a thread of its own.
    void FireFromWorker(std::int32_t index) {
        // The listener is copied under the lock and called after it is released, so a listener
        // that calls setListener would not deadlock. The copy also keeps it alive until the call
        // ends.
        std::shared_ptr<ObjectBase> l;
        {
            std::lock_guard lock(mutex);
            l = listener;
        }
        // The join makes the call finish before this method returns, so a test can read what the
        // listener stored without further waiting.
        std::thread([l, index] { InvokeListener(l, "onPlayingStateChanged", {index, true}); }).join();
    }

    // The negative start values lie outside what the tests pass, so a seek that never arrived is
    // noticed.
    std::int32_t lastIndex = -1;
    float lastPosition = -1.0f;
    std::int64_t plays = 0;
    std::mutex mutex;
    std::shared_ptr<ObjectBase> listener;

private:
    std::int32_t channels_;
    bool recorder_;
};

class Listener : public Proxy {
public:
    Listener() : Proxy(kListener) {}
    // The arguments come in the order FireFromWorker sends them: the index as an int, then the
    // playing flag as a bool. Other method names are ignored and get an empty value.
    Value Invoke(const std::string& method, const std::vector<Value>& args) override {
        if (method == "onPlayingStateChanged") {
            index = *args.at(0).TryGet<std::int32_t>();
            playing = *args.at(1).TryGet<bool>();
            thread = std::this_thread::get_id();
            calls.fetch_add(1);
        }
        return Value();
    }
    // Only the counter is atomic. The plain fields below are written on the worker thread and may
    // be read only after it has been joined.
    std::atomic<int> calls{0};
    std::int32_t index = -1;
    bool playing = false;
    std::thread::id thread;
};

class JavaBridgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterEnum(kState, {"Idle", "Recording", "Pending", "Encoding"});
        // The C++ type of an object parameter does not tell its Java class, so channelsOf and
        // setListener name it here. The bridge refuses objects of another class by that name. The
        // enumeration is registered separately above, since getState fetches its constants by
        // class name.
        ClassBuilder<Player>(kPlayer)
            .Constructor<std::int32_t, bool>()
            .Method<&Player::seek>("seek")
            .Method<&Player::getVolume>("getVolume")
            .Method<&Player::getPosition>("getPosition")
            .Method<&Player::play>("play")
            .Method<&Player::channels>("channels")
            .Method<&Player::channelsOf>("channelsOf", {kPlayer})
            .Method<&Player::describe>("describe")
            .Method<&Player::setListener>("setListener", {kListener})
            .Method<&Player::getState>("getState")
            .StaticMethod(
                "create",
                [](std::int32_t channels) { return JavaBridge::Make<Player>(kPlayer, channels, false); })
            .StaticField("MAX_PLAYERS", [] { return std::int32_t{4}; })
            .Register();
    }
    void TearDown() override {
        JavaBridge::SetRecording(false);
        JavaBridge::ClearCallLog();
        DeviceFacts::Reset();
    }
    // Runs the callable and returns the text of the JavaException it throws, or a marker if it
    // returns normally. Exceptions of other types are not caught and fail the test.
    template <class F>
    static std::string Thrown(F&& f) {
        try {
            f();
        } catch (const JavaException& e) {
            return e.what();
        }
        return "<no throw>";
    }
};

TEST_F(JavaBridgeTest, PlatformClassesAnswerFromTheDeviceFacts) {
    DeviceFacts::SetSdkInt(31);
    EXPECT_EQ(JavaClass("android.os.Build$VERSION").GetStatic<std::int32_t>("SDK_INT"), 31);

    DeviceFacts::SetLocale("pt_BR.UTF-8");
    JavaObject locale = JavaClass("java.util.Locale").CallStatic<JavaObject>("getDefault");
    ASSERT_TRUE(locale);
    EXPECT_EQ(locale.Call<std::string>("getCountry"), "BR");
    EXPECT_EQ(locale.Call<std::string>("getLanguage"), "pt");

    // Read at each call: a changed locale is seen by the next getDefault.
    DeviceFacts::SetLocale("C");
    // The C locale has no country, so the answer is empty text and not the earlier BR.
    EXPECT_EQ(
        JavaClass("java.util.Locale").CallStatic<JavaObject>("getDefault").Call<std::string>("getCountry"),
        "");
}

TEST_F(JavaBridgeTest, CurrentActivityIsOneContextWithTheAppFolders) {
    JavaObject activity = JavaClass("platform.PlayerActivity").GetStatic<JavaObject>("currentActivity");
    ASSERT_TRUE(activity);
    EXPECT_TRUE(activity.Ref()->IsInstanceOf("android.content.Context"));
    // Compares the references themselves: a second read must give the same object, not an equal
    // new one.
    EXPECT_EQ(JavaClass("platform.PlayerActivity").GetStatic<JavaObject>("currentActivity").Ref(),
              activity.Ref());
    EXPECT_EQ(activity.Call<std::string>("getCacheDir"), engine::io::Paths::temporaryCachePath());
    EXPECT_EQ(activity.Call<std::string>("getFilesDir"), engine::io::Paths::persistentDataPath());
}

TEST_F(JavaBridgeTest, ConstructorsStaticsAndInstanceMethodsByName) {
    JavaObject player = JavaObject::New(kPlayer, 2, true);
    EXPECT_EQ(player.Call<std::int32_t>("channels"), 2);
    EXPECT_EQ(player.GetRawClass()->name, kPlayer);

    // The second argument must be written 0.0f, since a plain 0 would be an int and would not
    // match the float parameter.
    player.Call("seek", 1, 0.0f);
    // This pointer is borrowed from the handle, so player must stay alive while it is used. The
    // cast fits because kPlayer is registered with Player as its C++ class.
    auto* raw = static_cast<Player*>(player.GetRawObject());
    EXPECT_EQ(raw->lastIndex, 1);
    EXPECT_EQ(raw->lastPosition, 0.0f);
    EXPECT_FLOAT_EQ(player.Call<float>("getVolume", 2), 0.5f);
    // The prefix comes first, then a slash before each part: a, then /b, then /c.
    EXPECT_EQ(player.Call<std::string>("describe", "a", std::vector<std::string>{"b", "c"}), "a/b/c");

    JavaClass cls(kPlayer);
    EXPECT_EQ(cls.GetStatic<std::int32_t>("MAX_PLAYERS"), 4);
    JavaObject made = cls.CallStatic<JavaObject>("create", 6);
    EXPECT_EQ(made.Call<std::int32_t>("channels"), 6);
    EXPECT_TRUE(made.Ref()->IsInstanceOf(kPlayer));

    // Handles pass as object arguments; an empty one is null.
    EXPECT_EQ(player.Call<std::int32_t>("channelsOf", made), 6);
    EXPECT_EQ(player.Call<std::int32_t>("channelsOf", JavaObject()), -1);
    // The locale is a valid object but not a player, so no overload fits. The message names the
    // class of the argument instead of a value.
    EXPECT_EQ(Thrown([&] {
                  player.Call<std::int32_t>("channelsOf", JavaObject::New("java.util.Locale", "fr", "FR"));
              }),
              "NoSuchMethodError: com.test.audio.Player.channelsOf(object java.util.Locale)");
}

TEST_F(JavaBridgeTest, ArgumentTypesAreMatchedExactly) {
    JavaObject player = JavaObject::New(kPlayer, 2, false);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    // Numbers are not widened: seek takes an int and a float, so neither int 0 nor double 0 fits
    // its second parameter. The messages list the types and values given, not those declared. A
    // wrong result type is found only after the call, so getVolume runs with index 1 and its 0.25
    // appears in the text.
    const std::vector<Case> cases = {
        {"int where float is declared", [&] { player.Call("seek", 1, 0); },
         "NoSuchMethodError: com.test.audio.Player.seek(int 1, int 0)"},
        {"double where float is declared", [&] { player.Call("seek", 1, 0.0); },
         "NoSuchMethodError: com.test.audio.Player.seek(int 1, double 0)"},
        {"too few arguments", [&] { player.Call("seek", 1); },
         "NoSuchMethodError: com.test.audio.Player.seek(int 1)"},
        {"unknown method", [&] { player.Call("rewind"); },
         "NoSuchMethodError: com.test.audio.Player.rewind()"},
        {"constructor that does not fit", [&] { JavaObject::New(kPlayer, 2); },
         "NoSuchMethodError: com.test.audio.Player.<init>(int 2)"},
        {"unknown class", [&] { JavaObject::New("com.test.Missing"); },
         "ClassNotFoundException: com.test.Missing"},
        {"unknown static field", [&] { JavaClass(kPlayer).GetStatic<std::int32_t>("MIN"); },
         "NoSuchFieldError: com.test.audio.Player.MIN"},
        {"wrong result type", [&] { player.Call<std::int32_t>("getVolume", 1); },
         "getVolume returned float 0.25 where int was expected"},
        {"a proxy of another interface",
         [&] {
             // It shares the Proxy base with Listener and differs in its interface name, so the
             // refusal must come from that name and not from the C++ type.
             struct Other : Proxy {
                 Other() : Proxy("com.test.Other") {}
                 Value Invoke(const std::string&, const std::vector<Value>&) override { return {}; }
             };
             player.Call("setListener", std::make_shared<Other>());
         },
         "NoSuchMethodError: com.test.audio.Player.setListener(object com.test.Other)"},
        {"call on null", [&] { JavaObject().Call("play", 1); }, "NullPointerException: play called on null"},
    };
    for (const auto& c : cases) EXPECT_EQ(Thrown(c.call), c.message) << c.what;

    // Null fits any object parameter.
    EXPECT_EQ(Thrown([&] { player.Call("setListener", nullptr); }), "<no throw>");
}

TEST_F(JavaBridgeTest, EnumerationObjectsAnswerTheirName) {
    JavaObject player = JavaObject::New(kPlayer, 2, true);
    JavaObject state = player.Call<JavaObject>("getState");
    EXPECT_EQ(state.Call<std::string>("name"), "Recording");
    // The ordinal is the position in the list given to RegisterEnum: Idle is 0 and Recording is 1.
    EXPECT_EQ(state.Call<std::int32_t>("ordinal"), 1);
    EXPECT_TRUE(state.Ref()->IsInstanceOf("java.lang.Enum"));
    // The constants are single objects.
    EXPECT_EQ(JavaClass(kState).GetStatic<JavaObject>("Recording").Ref(), state.Ref());
    EXPECT_EQ(JavaClass(kState).CallStatic<JavaObject>("valueOf", "Idle").Call<std::string>("name"), "Idle");
    EXPECT_EQ(Thrown([] { JavaClass(kState).CallStatic<JavaObject>("valueOf", "Done"); }),
              "IllegalArgumentException: No enum constant com.test.audio.Player$State.Done");
}

TEST_F(JavaBridgeTest, ProxyIsCalledFromAnotherThread) {
    JavaObject player = JavaObject::New(kPlayer, 2, false);
    auto listener = std::make_shared<Listener>();
    player.Call("setListener", listener);

    // Returns only after the worker has been joined, which makes the unsynchronised listener
    // fields below readable.
    static_cast<Player*>(player.GetRawObject())->FireFromWorker(3);
    EXPECT_EQ(listener->calls.load(), 1);
    EXPECT_EQ(listener->index, 3);
    EXPECT_TRUE(listener->playing);
    // A thread id that was never set would pass this check too, so the call count above is what
    // proves that the listener ran.
    EXPECT_NE(listener->thread, std::this_thread::get_id());
}

TEST_F(JavaBridgeTest, MethodIdsCallWithoutLookups) {
    JavaObject player = JavaObject::New(kPlayer, 2, false);
    // The descriptors use the JNI notation: (I)V takes an int and returns nothing, (I)D takes an
    // int and returns a double.
    jmethodID play = GetMethodID(player.GetRawClass(), "play", "(I)V");
    jmethodID position = GetMethodID(player.GetRawClass(), "getPosition", "(I)D");
    jvalue args[1];

    // Taken after both ids were fetched, so that only lookups made by the calls themselves could
    // raise it.
    const auto before = JavaBridge::ResolutionCount();
    for (int i = 0; i < 1000; ++i) {
        args[0].i = 1;
        CallVoidMethod(player.GetRawObject(), play, args);
    }
    args[0].i = 4;
    // getPosition multiplies by 1.5, so index 4 gives 6.0.
    EXPECT_DOUBLE_EQ(CallDoubleMethod(player.GetRawObject(), position, args), 6.0);
    EXPECT_EQ(JavaBridge::ResolutionCount(), before);
    // play adds its index, so a thousand calls with 1 give 1000. A lost call or a wrong argument
    // would change the sum.
    EXPECT_EQ(static_cast<Player*>(player.GetRawObject())->plays, 1000);

    // The by-name path counts.
    player.Call("play", 1);
    EXPECT_EQ(JavaBridge::ResolutionCount(), before + 1);
}

TEST_F(JavaBridgeTest, MethodIdLookupsAndRawCallsAreChecked) {
    JavaObject player = JavaObject::New(kPlayer, 2, false);
    jclass cls = player.GetRawClass();
    // The method exists but takes an int, so the name alone is not enough: the descriptor must
    // match as well.
    EXPECT_EQ(Thrown([&] { GetMethodID(cls, "play", "(F)V"); }),
              "NoSuchMethodError: com.test.audio.Player.play(F)V");
    EXPECT_EQ(
        Thrown([&] {
            // This descriptor is the right one for describe, so the lookup finds the method and
            // fails for another reason: text and array parameters cannot be passed raw. The object
            // parameter of setListener below is refused in the same way.
            GetMethodID(cls, "describe", "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;");
        }),
        "method com.test.audio.Player.describe(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String; has "
        "no "
        "raw form");
    EXPECT_EQ(Thrown([&] { GetMethodID(cls, "setListener", "(Lcom/test/audio/Player$Listener;)V"); }),
              "method com.test.audio.Player.setListener(Lcom/test/audio/Player$Listener;)V has no raw form");

    jmethodID play = GetMethodID(cls, "play", "(I)V");
    jvalue args[1];
    args[0].i = 1;
    // The id carries its return type, and play returns nothing, so calling it as a double method
    // is refused.
    EXPECT_EQ(Thrown([&] { CallDoubleMethod(player.GetRawObject(), play, args); }),
              "method play(I)V does not return double");
    JavaObject locale = JavaObject::New("java.util.Locale", "fr", "FR");
    // The id belongs to the player class. The object is checked against that class before the
    // call, so a locale is refused.
    EXPECT_EQ(Thrown([&] { CallVoidMethod(locale.GetRawObject(), play, args); }),
              "object of class java.util.Locale is not an instance of com.test.audio.Player for play");
}

TEST_F(JavaBridgeTest, RecordingLogsCallsWithTypedArgumentsAndThread) {
    JavaObject player = JavaObject::New(kPlayer, 2, false);
    jmethodID play = GetMethodID(player.GetRawClass(), "play", "(I)V");
    // The log is cleared before recording starts, so it holds just the two calls below and the
    // indexes 0 and 1 are theirs.
    JavaBridge::ClearCallLog();
    JavaBridge::SetRecording(true);

    player.Call("seek", 1, 0.0f);
    jvalue args[1];
    args[0].i = 7;
    // The join finishes the raw call before the log is read and fixes its place after seek.
    std::thread([&] { CallVoidMethod(player.GetRawObject(), play, args); }).join();

    auto log = JavaBridge::CallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "seek");
    // The logged values keep their types: an int 1 and a float 0, as they were passed.
    EXPECT_EQ(log[0].args, (std::vector<Value>{1, 0.0f}));
    EXPECT_FALSE(log[0].raw);
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
    EXPECT_EQ(log[1].className, kPlayer);
    EXPECT_EQ(log[1].args, (std::vector<Value>{7}));
    EXPECT_TRUE(log[1].raw);
    EXPECT_NE(log[1].thread, std::this_thread::get_id());
}

}  // namespace
