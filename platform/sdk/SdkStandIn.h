#pragma once
// What every third-party SDK stand-in shares: a thread of its own that delivers answers the way
// the real SDK does, a record of what it was asked, and settings that delay an answer, make it
// a failure or hold it back for ever.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::sdk {

struct AnswerSettings {
    double delaySeconds = 0.0;
    bool fail = false;
    bool neverAnswer = false;
};

// Runs posted actions on its own thread, each once its delay is over, in due order.
class SdkThread {
public:
    SdkThread();
    ~SdkThread();
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    void Post(double delaySeconds, std::function<void()> action);
    // Drops every action not yet run.
    void Clear();
    // Ends the thread once the action running now is done; later posts never run.
    void Stop();
    std::thread::id id() const { return thread_.get_id(); }

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due_;
    bool stop_ = false;
    std::thread thread_;
};

class SdkStandIn {
public:
    explicit SdkStandIn(std::string name) : name_(std::move(name)) {}
    virtual ~SdkStandIn() = default;

    void Configure(AnswerSettings settings);
    AnswerSettings Settings() const;
    // The calls received, one text each ("Initialize", "SetUserId 1234"), oldest first.
    std::vector<std::string> Calls() const;
    bool WasAsked(const std::string& call) const;
    // Forgets the calls, the settings and any answer not yet delivered.
    virtual void Reset();
    std::thread::id ThreadId() const { return thread_.id(); }
    const std::string& name() const { return name_; }

protected:
    void Record(std::string call);
    // Delivers the answer on the stand-in's thread, honouring the settings; the argument says
    // whether the answer is a failure.
    void Answer(std::function<void(bool failed)> answer);
    // Runs work on the stand-in's thread, whatever the settings.
    void RunOnThread(std::function<void()> work);
    // Runs work on the stand-in's thread once the delay is over, whatever the settings.
    void PostOnThread(double delaySeconds, std::function<void()> work);
    // For the destructor of a stand-in whose thread work touches its own members: called first,
    // it ends the thread before those members go.
    void StopThread() { thread_.Stop(); }

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    AnswerSettings settings_;
    SdkThread thread_;
};

}  // namespace platform::sdk
