#pragma once
// Shared pieces of the SDK stand-in's tests: a fixture on the offline mixer with its own folders,
// a listener proxy that logs what it hears (and on which thread), and lossless test media.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/TestFolders.h"
#include "platform/android/JavaBridge.h"
#include "platform/tonvex/AudioEngineObject.h"
#include "platform/tonvex/Tonvex.h"

namespace platform::tonvex::testing {

namespace jb = platform::android;

// A listener of any of the SDK's listener interfaces.
class ListenerLog : public jb::Proxy {
public:
    struct Heard {
        std::string method;
        std::vector<jb::Value> args;
        std::thread::id thread;
        std::string Text() const;  // "onSampleStarted(3)", "onRecorderError(ENCODER_...)"
    };

    explicit ListenerLog(std::string interfaceName) : Proxy(std::move(interfaceName)) {}
    jb::Value Invoke(const std::string& methodName, const std::vector<jb::Value>& args) override;

    std::vector<Heard> All() const;
    std::vector<std::string> Texts() const;
    // Waits (bounded) until a callback reads `text`.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) const;
    void Clear();

    // Runs inside each callback, on the SDK's thread, before it is logged. Set from the test's
    // thread while callbacks may be arriving, so it is guarded.
    void SetDuring(std::function<void(const Heard&)> fn);

private:
    std::function<void(const Heard&)> during_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Heard> heard_;
};

class TonvexTest : public ::testing::Test {
protected:
    TonvexTest();
    ~TonvexTest() override;

    engine::testing::TestFolders folders;
    engine::LogCapture log;
    std::string assets;  // the packaged-assets root the context reports
    std::thread::id mainThread = std::this_thread::get_id();
    TonvexSettings saved = Tonvex::Settings();

    static jb::JavaObject Context();
    // An engine built as the app builds it: (2 channels, shared 0, recorder), sampler (slots, 2),
    // players; synth only when tracks > 0.
    static jb::JavaObject NewEngine(int players, int slots, int tracks, bool recorder);
    static AudioEngineObject& Native(const jb::JavaObject& engine);
    // Renders `frames` frames offline and lets the notifier deliver what they raised.
    static std::vector<float> Render(const jb::JavaObject& engine, int frames);

    std::string Path(const std::string& name) const;
};

// A 16-bit PCM WAV of `frames` frames holding (left, right) throughout: values that are exact
// multiples of 1/32768 decode back exactly.
std::string WriteConstantWav(const std::string& path, std::size_t frames, float left, float right);
// An Ogg Opus sine, as the pads are stored.
std::string WriteOpusSine(const std::string& path, double seconds, double hz = 440.0);
std::string WriteText(const std::string& path, const std::string& text);

}  // namespace platform::tonvex::testing
