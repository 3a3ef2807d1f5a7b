#include "platform/audio/ExtractionCache.h"

#include <sys/resource.h>
#include <sys/stat.h>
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

bool Waited(const std::weak_ptr<ExtractionJob>& weak) {
    const auto job = weak.lock();
    return job && job->Status() == ExtractionStatus::InProgress;
}
}  // namespace

std::string ExtractionJob::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

ExtractionCache::ExtractionCache(int workers, DecodeFunction decode) : decode_(std::move(decode)) {
    // Half the cores, up to six: a pack of about a minute of sound is then decoded in the time
    // the launch takes to draw the pad screen; more hardly helps, and leaves the main thread
    // fewer cores on a busy machine.
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    workers_ = workers > 0 ? workers : std::clamp(cores / 2, 1, 6);
    if (!decode_)
        decode_ = [](const std::string& path, const std::atomic<bool>* cancel) {
            return DecodeFile(path, cancel);
        };
}

ExtractionCache::~ExtractionCache() {
    {
        std::lock_guard lock(mutex_);
        cancel_.store(true);
        const DecodeResult cancelled{nullptr, "Extraction was cancelled"};
        const bool waited = std::any_of(queue_.begin(), queue_.end(), [](const Queued& q) {
            return std::any_of(q.jobs.begin(), q.jobs.end(), Waited);
        });
        if (waited) Report(cancelled.error);
        for (const Queued& task : queue_) Settle(task.jobs, cancelled);
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

std::string ExtractionCache::Normalise(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal().string();
}

// One stat call: a load looks up every file of a pack on the main thread.
bool ExtractionCache::KeyOf(const std::string& path, Key& key) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    key.size = static_cast<std::uintmax_t>(st.st_size);
    key.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}

bool ExtractionCache::CachedLocked(const std::string& name, const Key* key) const {
    auto it = entries_.find(name);
    return key && it != entries_.end() && it->second.key == *key;
}

AudioBufferPtr ExtractionCache::Find(const std::string& path) const {
    const std::string name = Normalise(path);
    Key key;
    if (!KeyOf(name, key)) return nullptr;
    std::lock_guard lock(mutex_);
    return CachedLocked(name, &key) ? entries_.at(name).buffer : nullptr;
}

DecodeResult ExtractionCache::Load(const std::string& path) {
    const std::string name = Normalise(path);
    Key key;
    const bool keyed = KeyOf(name, key);
    std::unique_lock lock(mutex_);
    if (CachedLocked(name, keyed ? &key : nullptr)) return DecodeResult{entries_.at(name).buffer, {}};
    if (auto it = running_.find(name); it != running_.end()) {
        std::shared_future<DecodeResult> result = it->second.result;
        lock.unlock();
        return result.get();
    }
    // The caller waits for this one file: it is decoded here and now, ahead of the queue.
    Waiters jobs;
    std::vector<Listener> listeners;
    if (auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.name == name; });
        it != queue_.end()) {
        jobs = std::move(it->jobs);
        listeners = std::move(it->listeners);
        queue_.erase(it);
    }
    std::promise<DecodeResult> promise;
    running_.emplace(name, Running{promise.get_future().share(), std::move(jobs), std::move(listeners)});
    lock.unlock();
    return Decode(name, promise);
}

DecodeResult ExtractionCache::Decode(const std::string& name, std::promise<DecodeResult>& promise) {
    Key key;
    const bool keyed = KeyOf(name, key);
    DecodeResult result;
    try {
        result = decode_(name, &cancel_);
    } catch (const std::exception& e) {
        // Those waiting must hear of it, or they would wait for ever.
        result = DecodeResult{nullptr, name + ": " + e.what()};
    }
    Waiters jobs;
    std::vector<Listener> listeners;
    {
        // Kept and no longer running in one step, so a request never misses both.
        std::lock_guard lock(mutex_);
        if (result.Ok() && keyed) entries_[name] = Entry{key, result.buffer};
        auto it = running_.find(name);
        jobs = std::move(it->second.jobs);
        listeners = std::move(it->second.listeners);
        running_.erase(it);
    }
    promise.set_value(result);
    // Logged before a job reads as failed, so whoever polls it finds the reason written.
    if (!result.Ok() && std::any_of(jobs.begin(), jobs.end(), Waited)) Report(result.error);
    for (const Listener& done : listeners) done(result);
    std::lock_guard lock(mutex_);
    Settle(jobs, result);
    return result;
}

void ExtractionCache::Settle(const Waiters& jobs, const DecodeResult& result) {
    for (const auto& weak : jobs) {
        const auto job = weak.lock();
        if (!job || job->Status() != ExtractionStatus::InProgress) continue;
        if (!result.Ok()) {
            {
                std::lock_guard lock(job->mutex_);
                job->error_ = result.error;
            }
            job->status_.store(ExtractionStatus::Error, std::memory_order_release);
        } else if (--job->waitingFor_ == 0) {
            job->status_.store(ExtractionStatus::Success, std::memory_order_release);
        }
    }
}

void ExtractionCache::Report(const std::string& failure) const {
    // A cache shutting down cancels its decodes: not a fault of the files.
    if (cancel_.load())
        kLog.Info(failure);
    else
        kLog.Error(failure);
}

void ExtractionCache::RemoveUnused(const std::vector<std::string>& keep) {
    std::unordered_set<std::string> wanted;
    for (const auto& p : keep) wanted.insert(Normalise(p));
    std::vector<Listener> dropped;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const auto& item) { return wanted.count(item.first) == 0; });
        // Nobody would take these: a pack left before its decodes ran.
        std::erase_if(queue_, [&](Queued& q) {
            if (wanted.count(q.name) != 0 || std::any_of(q.jobs.begin(), q.jobs.end(), Waited)) return false;
            for (Listener& done : q.listeners) dropped.push_back(std::move(done));
            return true;
        });
    }
    const DecodeResult removed{nullptr, "the decode was dropped: no request wants the file any more"};
    for (const Listener& done : dropped) done(removed);
}

bool ExtractionCache::WhenDecoded(const std::string& path, Listener done) {
    const std::string name = Normalise(path);
    std::lock_guard lock(mutex_);
    if (auto it = running_.find(name); it != running_.end()) {
        it->second.listeners.push_back(std::move(done));
        return true;
    }
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.name == name; });
    if (it == queue_.end()) return false;
    it->listeners.push_back(std::move(done));
    return true;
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

std::shared_ptr<ExtractionJob> ExtractionCache::Extract(std::vector<std::string> paths) {
    std::shared_ptr<ExtractionJob> job(new ExtractionJob(std::move(paths)));
    // Names and keys are read before the lock is taken: no file is touched while it is held.
    struct File {
        std::string name;
        Key key;
        bool keyed = false;
    };
    std::vector<File> files;
    std::unordered_set<std::string> seen;
    for (const auto& path : job->paths_) {
        File file{Normalise(path), {}, false};
        if (!seen.insert(file.name).second) continue;
        file.keyed = KeyOf(file.name, file.key);
        files.push_back(std::move(file));
    }
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t request = ++requests_;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const File& file = files[i];
            if (CachedLocked(file.name, file.keyed ? &file.key : nullptr)) continue;
            ++job->waitingFor_;
            Enqueue(file.name, request, i, job);
        }
        // A request whose files are all decoded already ends at once, so a load waiting on it
        // goes on in the same frame instead of the next one.
        if (job->waitingFor_ == 0) {
            job->status_.store(ExtractionStatus::Success, std::memory_order_release);
            return job;
        }
        StartWorkersLocked();
    }
    wake_.notify_all();
    return job;
}

void ExtractionCache::Enqueue(const std::string& name, std::uint64_t request, std::size_t index,
                              const std::shared_ptr<ExtractionJob>& job) {
    if (auto it = running_.find(name); it != running_.end()) {
        it->second.jobs.push_back(job);
        return;
    }
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.name == name; });
    if (it != queue_.end()) {
        it->jobs.push_back(job);
        return;
    }
    queue_.push_back(Queued{name, request, index, {job}, {}});
}

void ExtractionCache::StartWorkersLocked() {
    while (static_cast<int>(threads_.size()) < workers_ && queue_.size() > available_) {
        ++available_;
        threads_.emplace_back([this] {
            LowerThisThreadsPriority();
            Work();
        });
    }
}

void ExtractionCache::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return cancel_.load() || !queue_.empty(); });
        if (cancel_.load()) return;
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Queued& a, const Queued& b) {
            return a.request != b.request ? a.request < b.request : a.index < b.index;
        });
        const std::string name = next->name;
        std::promise<DecodeResult> promise;
        running_.emplace(
            name, Running{promise.get_future().share(), std::move(next->jobs), std::move(next->listeners)});
        queue_.erase(next);
        --available_;
        lock.unlock();
        Decode(name, promise);
        lock.lock();
        ++available_;
    }
}

}  // namespace platform::audio
