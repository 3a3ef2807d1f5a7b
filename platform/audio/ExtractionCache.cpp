#include "platform/audio/ExtractionCache.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "engine/core/Log.h"

namespace platform::audio {

namespace {
namespace fs = std::filesystem;
const engine::Logger kLog("AudioExtraction");

// Decoding yields to the main thread: a pack decoded while the first frames are drawn must not
// hold them back on a busy machine. Left as it is where the system refuses.
void LowerThisThreadsPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
}
}  // namespace

std::string ExtractionJob::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

ExtractionCache::ExtractionCache(int workers) {
    // Past a few decoders a pack is hardly faster, and more of them take the cores (and the
    // process's memory map) from the main thread while it draws the first frames.
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    workers_ = workers > 0 ? workers : std::clamp(cores / 2, 1, 4);
}

ExtractionCache::~ExtractionCache() {
    cancel_.store(true);
    std::lock_guard lock(runnersMutex_);
    for (Runner& r : runners_) r.thread.join();
}

std::string ExtractionCache::Normalise(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal().string();
}

bool ExtractionCache::KeyOf(const std::string& path, Key& key) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    key.size = fs::file_size(path, ec);
    if (ec) return false;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return false;
    key.modified = time.time_since_epoch().count();
    return true;
}

AudioBufferPtr ExtractionCache::Find(const std::string& path) const {
    const std::string name = Normalise(path);
    Key key;
    if (!KeyOf(name, key)) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.key == key ? it->second.buffer : nullptr;
}

DecodeResult ExtractionCache::Load(const std::string& path) {
    const std::string name = Normalise(path);
    Key key;
    const bool keyed = KeyOf(name, key);
    std::promise<DecodeResult> promise;
    std::unique_lock lock(mutex_);
    if (auto it = entries_.find(name); keyed && it != entries_.end() && it->second.key == key)
        return DecodeResult{it->second.buffer, {}};
    if (auto it = decoding_.find(name); it != decoding_.end()) {
        std::shared_future<DecodeResult> running = it->second;
        lock.unlock();
        return running.get();
    }
    decoding_.emplace(name, promise.get_future().share());
    lock.unlock();
    return Decode(name, keyed ? &key : nullptr, promise);
}

// The one decode of `name` while it runs; its result goes to every request that waited for it.
DecodeResult ExtractionCache::Decode(const std::string& name, const Key* key,
                                     std::promise<DecodeResult>& promise) {
    DecodeResult result;
    try {
        result = DecodeFile(name, &cancel_);
    } catch (const std::exception& e) {
        // Those waiting must hear of it, or they would wait for ever.
        result = DecodeResult{nullptr, name + ": " + e.what()};
    }
    {
        // Kept and no longer running in one step, so a request never misses both.
        std::lock_guard lock(mutex_);
        if (result.Ok() && key) entries_[name] = Entry{*key, result.buffer};
        decoding_.erase(name);
    }
    promise.set_value(result);
    return result;
}

void ExtractionCache::RemoveUnused(const std::vector<std::string>& keep) {
    std::unordered_set<std::string> wanted;
    for (const auto& p : keep) wanted.insert(Normalise(p));
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& item) { return wanted.count(item.first) == 0; });
}

std::size_t ExtractionCache::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t ExtractionCache::Bytes() const {
    std::lock_guard lock(mutex_);
    std::size_t bytes = 0;
    for (const auto& [_, e] : entries_) bytes += e.buffer->samples.size() * sizeof(float);
    return bytes;
}

void ExtractionCache::ReapFinished() {
    std::lock_guard lock(runnersMutex_);
    std::erase_if(runners_, [](Runner& r) {
        if (!r.done->load(std::memory_order_acquire)) return false;
        r.thread.join();
        return true;
    });
}

std::shared_ptr<ExtractionJob> ExtractionCache::Extract(std::vector<std::string> paths) {
    ReapFinished();
    std::shared_ptr<ExtractionJob> job(new ExtractionJob(std::move(paths)));
    // A request whose files are all decoded already ends at once, so a load waiting on it goes on
    // in the same frame instead of the next one.
    const auto& wanted = job->paths_;
    if (std::all_of(wanted.begin(), wanted.end(),
                    [this](const std::string& p) { return Find(p) != nullptr; })) {
        job->status_.store(ExtractionStatus::Success, std::memory_order_release);
        return job;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(runnersMutex_);
    runners_.push_back(Runner{std::thread([this, job, done] {
                                  LowerThisThreadsPriority();
                                  Run(job);
                                  done->store(true, std::memory_order_release);
                              }),
                              done});
    return job;
}

void ExtractionCache::Run(const std::shared_ptr<ExtractionJob>& job) {
    const auto& paths = job->paths_;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (;;) {
            if (failed.load() || cancel_.load()) return;
            const std::size_t i = next.fetch_add(1);
            if (i >= paths.size()) return;
            DecodeResult result = Load(paths[i]);
            if (!result.Ok()) {
                std::lock_guard lock(job->mutex_);
                if (job->error_.empty()) job->error_ = result.error;
                failed.store(true);
            }
        }
    };
    const int count = std::min<int>(workers_, static_cast<int>(paths.size()));
    std::vector<std::thread> threads;
    for (int t = 1; t < count; ++t)
        threads.emplace_back([&work] {
            LowerThisThreadsPriority();
            work();
        });
    work();
    for (auto& t : threads) t.join();

    if (!failed.load() && cancel_.load()) {
        std::lock_guard lock(job->mutex_);
        job->error_ = "Extraction was cancelled";
        failed.store(true);
    }
    if (failed.load()) {
        // A cache shutting down cancels its decodes: not a fault of the files.
        if (cancel_.load())
            kLog.Info(job->Error());
        else
            kLog.Error(job->Error());
        job->status_.store(ExtractionStatus::Error, std::memory_order_release);
    } else {
        job->status_.store(ExtractionStatus::Success, std::memory_order_release);
    }
}

}  // namespace platform::audio
