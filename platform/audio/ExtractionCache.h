#pragma once
// Decoded samples kept in memory, keyed by path plus the file's size and modification time, so an
// updated file is decoded again. Extract() queues a request's files for a small pool of worker
// threads shared by every request of the cache, behind a job whose status the main thread polls.
// A file is decoded once however many requests want it: a file already queued or being decoded
// is waited for, not decoded again.
//
// Order: requests are decoded in the order they came, each in its own order, so what is asked for
// first (a pack's pads before the built-in sounds) is ready first; a file already queued keeps its
// place. The sampler's load, which waits for a file there and then, takes it ahead of the queue.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/Decoder.h"

namespace platform::audio {

enum class ExtractionStatus : std::uint8_t { InProgress, Error, Success };

class ExtractionJob {
public:
    ExtractionStatus Status() const { return status_.load(std::memory_order_acquire); }  // any thread
    // The first failure's text once the status is Error.
    std::string Error() const;
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    friend class ExtractionCache;
    explicit ExtractionJob(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    std::vector<std::string> paths_;
    std::atomic<ExtractionStatus> status_{ExtractionStatus::InProgress};
    std::size_t waitingFor_ = 0;  // files not decoded yet; under the cache's lock
    mutable std::mutex mutex_;
    std::string error_;
};

class ExtractionCache {
public:
    // Decodes a whole file, as DecodeFile does; `cancel` ends it early with an error.
    using DecodeFunction =
        std::function<DecodeResult(const std::string& path, const std::atomic<bool>* cancel)>;

    // `workers` decoder threads at most, started when there is work; 0 picks from the machine's
    // cores. `decode` stands in for DecodeFile in tests.
    explicit ExtractionCache(int workers = 0, DecodeFunction decode = {});
    // Stops: queued decodes are dropped and running ones cancelled, their jobs end in Error, and
    // the workers are waited for.
    ~ExtractionCache();
    ExtractionCache(const ExtractionCache&) = delete;
    ExtractionCache& operator=(const ExtractionCache&) = delete;

    std::shared_ptr<ExtractionJob> Extract(std::vector<std::string> paths);
    using Listener = std::function<void(const DecodeResult&)>;
    // When the file is queued or being decoded: true, and `done` runs with its result on the
    // thread that decodes it, once the result is kept and outside the cache's lock (with a failure
    // when a RemoveUnused drops it from the queue). Otherwise false, and `done` never runs.
    bool WhenDecoded(const std::string& path, Listener done);
    // The cached buffer when it still matches the file on disk, else null.
    AudioBufferPtr Find(const std::string& path) const;
    // Find, or decode now on the calling thread and keep; a file still queued is taken out of
    // the queue for it, and a decode of it already running is waited for.
    DecodeResult Load(const std::string& path);
    // Drops cached data for every path not in `keep`, and the queued decodes of such paths that
    // no job still waits for. Only this cache is touched: no file on disk is read, moved or
    // deleted.
    void RemoveUnused(const std::vector<std::string>& keep);
    std::size_t Size() const;
    std::size_t Bytes() const;
    int Workers() const { return workers_; }

private:
    struct Key {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        AudioBufferPtr buffer;
    };
    using Waiters = std::vector<std::weak_ptr<ExtractionJob>>;
    struct Queued {
        std::string name;
        std::uint64_t request = 0;  // the older request first
        std::size_t index = 0;      // then the request's order
        Waiters jobs;
        std::vector<Listener> listeners;
    };
    struct Running {
        std::shared_future<DecodeResult> result;
        Waiters jobs;
        std::vector<Listener> listeners;
    };

    static bool KeyOf(const std::string& path, Key& key);
    static std::string Normalise(const std::string& path);
    bool CachedLocked(const std::string& name, const Key* key) const;
    void Enqueue(const std::string& name, std::uint64_t request, std::size_t index,
                 const std::shared_ptr<ExtractionJob>& job);
    void StartWorkersLocked();
    void Work();
    // Runs the decode of `name`, which the caller has just moved into running_, and hands its
    // result to every job and caller that waits for it.
    DecodeResult Decode(const std::string& name, std::promise<DecodeResult>& promise);
    // Under the lock: the result reaches every job still waiting for it.
    void Settle(const Waiters& jobs, const DecodeResult& result);
    void Report(const std::string& failure) const;

    int workers_;
    DecodeFunction decode_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::unordered_map<std::string, Entry> entries_;
    std::vector<Queued> queue_;
    std::unordered_map<std::string, Running> running_;
    std::uint64_t requests_ = 0;
    std::size_t available_ = 0;  // workers not decoding
    std::atomic<bool> cancel_{false};
    std::vector<std::thread> threads_;
};

}  // namespace platform::audio
