#pragma once
// A scripted back end of the SDK's classes for unit tests of the app's audio code. While a
// ScriptedTonvex lives, the SDK's class names on the bridge are its own: every call is recorded
// (with its arguments and thread), answers come from the script, and the test fires any listener
// callback from the thread of its choosing. It needs no audio device and no audio files.
//
// Only one lives at a time; its destructor puts back the classes registered before it (the real
// SDK's, when they were). It links only the bridge: no audio library.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace platform::tonvex {

class ScriptedTonvex {
public:
    struct Call {
        std::string method;  // "<Class>.<method>" with the class's simple name: "SamplerUnit.playSample"
        std::vector<platform::android::Value> args;
        std::thread::id thread;
    };

    ScriptedTonvex();
    ~ScriptedTonvex();
    ScriptedTonvex(const ScriptedTonvex&) = delete;
    ScriptedTonvex& operator=(const ScriptedTonvex&) = delete;

    // --- what the app asked ---
    std::vector<Call> Calls() const;
    std::vector<Call> Calls(std::string_view method) const;  // only that method, in order
    // The method names in order ("AudioEngine.<init>", "MultiPlayerUnit.seek", ...).
    std::vector<std::string> MethodNames() const;
    void ClearCalls();
    int EnginesCreated() const;
    int DestroyCount() const;

    // --- answers ---
    // The next extract() job reads these status names in turn at each getStatus(), the last one
    // repeating. A name outside "InProgress", "Error" and "Success" is answered as given. Jobs
    // without a script read "Success".
    void ScriptExtraction(std::vector<std::string> statusNames);
    // The next answer of startRecord, stopRecord or encodePendingRecord, by Java name; unscripted
    // calls answer "SUCCESS".
    void ScriptRecorderResult(const std::string& method, const std::string& resultName);
    void SetRecorderState(const std::string& stateName);  // "Idle" at start
    void SetRecordingTime(float seconds);
    void SetEncodingProgress(float fraction);
    void SetPlayerDuration(int player, double seconds);
    void SetPlayerPosition(int player, double seconds);
    void SetPlayerPlaying(int player, bool playing);
    void SetSampleDuration(int index, float seconds);
    // The note files of the instruments created from now on.
    void SetInstrumentNotes(std::vector<std::string> paths);

    // --- listener callbacks, on the calling thread; false when no listener is set ---
    bool FireSampleStarted(int index);
    bool FireSampleStopped(int index);
    bool FireLoadingStateChanged(int player, bool loading);
    bool FirePlayingStateChanged(int player, bool playing);
    bool FireEndOfFileReached(int player);
    bool FireRecorderStateChanged(const std::string& stateName);
    bool FireRecorderEncodingFinished(const std::string& path);
    bool FireRecorderError(const std::string& resultName);

    // Runs `fire` on a new thread and waits for it; returns that thread's id.
    static std::thread::id OnNewThread(const std::function<void()>& fire);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::vector<std::shared_ptr<const platform::android::ClassInfo>> previous_;
};

}  // namespace platform::tonvex
