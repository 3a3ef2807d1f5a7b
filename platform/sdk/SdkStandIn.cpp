#include "platform/sdk/SdkStandIn.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace platform::sdk {

// thread_ is the last member declared, so the mutex, queue and flag exist before Run uses them.
SdkThread::SdkThread() : thread_([this] { Run(); }) {}

SdkThread::~SdkThread() {
    Stop();
}

void SdkThread::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// A negative delay counts as zero. Entries due at the same instant run in the order posted, as a
// multimap keeps equal keys in insertion order.
void SdkThread::Post(double delaySeconds, std::function<void()> action) {
    const auto at =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(std::max(0.0, delaySeconds)));
    {
        std::lock_guard lock(mutex_);
        due_.emplace(at, std::move(action));
    }
    // Needed even while the thread sleeps towards a later entry: if it waits for one due in 5 s
    // and this is due in 1 s, it must wake and wait anew.
    wake_.notify_all();
}

void SdkThread::Clear() {
    std::lock_guard lock(mutex_);
    due_.clear();
}

void SdkThread::Run() {
    std::unique_lock lock(mutex_);
    // Actions still queued at Stop are not run.
    while (!stop_) {
        if (due_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = due_.begin();
        // A copy: the entry may be cleared while this thread waits without the lock.
        const auto when = first->first;
        if (when > std::chrono::steady_clock::now()) {
            wake_.wait_until(lock, when);
            continue;
        }
        auto action = std::move(first->second);
        due_.erase(first);
        // The action is out of the queue and the lock is free, so it may itself call Post or
        // Clear.
        lock.unlock();
        // An exception leaving a thread's function would end the process.
        try {
            action();
        } catch (...) {
            engine::Log::Exception(std::current_exception(), "SDK answer");
        }
        lock.lock();
    }
}

void SdkStandIn::Configure(AnswerSettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

AnswerSettings SdkStandIn::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<std::string> SdkStandIn::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool SdkStandIn::WasAsked(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return std::find(calls_.begin(), calls_.end(), call) != calls_.end();
}

void SdkStandIn::Reset() {
    thread_.Clear();
    std::lock_guard lock(mutex_);
    calls_.clear();
    settings_ = {};
}

void SdkStandIn::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void SdkStandIn::Answer(std::function<void(bool failed)> answer) {
    // The settings are those at the time of the call: a later Configure does not change the delay
    // or outcome of an answer already posted.
    const AnswerSettings settings = Settings();
    if (settings.neverAnswer) return;
    thread_.Post(settings.delaySeconds,
                 [answer = std::move(answer), failed = settings.fail] { answer(failed); });
}

void SdkStandIn::RunOnThread(std::function<void()> work) {
    thread_.Post(0.0, std::move(work));
}

void SdkStandIn::PostOnThread(double delaySeconds, std::function<void()> work) {
    thread_.Post(delaySeconds, std::move(work));
}

}  // namespace platform::sdk
