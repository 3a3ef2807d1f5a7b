#pragma once
// Decoded samples kept in memory, keyed by path plus the file's size and modification time, so an
// updated file is decoded again. Extract() decodes a request's files on worker threads, several
// at once, behind a job whose status the main thread polls. A file already being decoded for one
// request is not decoded again for another: the later one waits for that decode's result.
#include <atomic>
#include <cstdint>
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
    mutable std::mutex mutex_;
    std::string error_;
};

class ExtractionCache {
public:
    // `workers` decode at once per job; 0 picks from the machine's cores.
    explicit ExtractionCache(int workers = 0);
    // Stops running jobs (they end in Error) and waits for their threads.
    ~ExtractionCache();
    ExtractionCache(const ExtractionCache&) = delete;
    ExtractionCache& operator=(const ExtractionCache&) = delete;

    std::shared_ptr<ExtractionJob> Extract(std::vector<std::string> paths);
    // The cached buffer when it still matches the file on disk, else null.
    AudioBufferPtr Find(const std::string& path) const;
    // Find, or decode now and keep; a decode of the same file already running is waited for.
    DecodeResult Load(const std::string& path);
    // Drops cached data for every path not in `keep`. Only this cache is touched: no file on
    // disk is read, moved or deleted.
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
    static bool KeyOf(const std::string& path, Key& key);
    static std::string Normalise(const std::string& path);
    void Run(const std::shared_ptr<ExtractionJob>& job);
    DecodeResult Decode(const std::string& name, const Key* key, std::promise<DecodeResult>& promise);
    void ReapFinished();

    int workers_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, std::shared_future<DecodeResult>> decoding_;
    std::atomic<bool> cancel_{false};
    struct Runner {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex runnersMutex_;
    std::vector<Runner> runners_;
};

}  // namespace platform::audio
