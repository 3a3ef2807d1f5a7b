/*
 * Runs file writes on one lazily started thread, fed by a queue that holds at most one waiting job
 * per path. Queue stores the job in waiting_ and its path in order_; Run moves the front path to
 * writing_, writes without the lock, then clears it. wake_ tells the thread there is work or
 * closing, and done_ tells waiters that a write has ended. mutex_ guards this state and must be
 * free during a write, because File calls back into WaitFor.
 */
#include "engine/io/BackgroundWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/io/File.h"

namespace engine::io {

namespace {

class Writer {
public:
    void Queue(BackgroundWriter::Job job) {
        std::unique_lock lock(mutex_);
        if (closed_) {
            // The process is ending: nothing would make a queued write any more.
            done_.wait(lock, [&] { return Idle(); });
            lock.unlock();
            Write(job);
            return;
        }
        Start();
        job.path = Key(job.path);
        // A waiting job is replaced whole, its failed callback included, but keeps its turn:
        // asking for A, B, A writes the second A, then B. A job already being written has left
        // waiting_, so a new request for its path queues again.
        const auto waiting = waiting_.find(job.path);
        if (waiting != waiting_.end()) {
            waiting->second = std::move(job);
            return;
        }
        order_.push_back(job.path);
        std::string path = job.path;
        waiting_.emplace(std::move(path), std::move(job));
        wake_.notify_all();
    }

    void WaitFor(const std::string& path) {
        std::unique_lock lock(mutex_);
        // File's write functions call this on the writer's thread for the very path in writing_;
        // without the early return the thread would wait for itself forever.
        if (Idle() || std::this_thread::get_id() == writerId_) return;
        const std::string key = Key(path);
        done_.wait(lock, [&] { return !waiting_.contains(key) && writing_ != key; });
    }

    void WaitForUnder(const std::string& folder) {
        std::unique_lock lock(mutex_);
        if (Idle() || std::this_thread::get_id() == writerId_) return;
        std::string prefix = Key(folder);
        // The closing slash keeps siblings apart: "a/b/" matches "a/b/c" but not "a/bc".
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
        auto under = [&](const std::string& path) { return path.starts_with(prefix); };
        done_.wait(lock,
                   [&] { return !under(writing_) && std::none_of(order_.begin(), order_.end(), under); });
    }

    void WaitForAll() {
        std::unique_lock lock(mutex_);
        if (std::this_thread::get_id() == writerId_) return;
        done_.wait(lock, [&] { return Idle(); });
    }

    // At exit: what is queued is written, and later writes are made at once.
    void Close() {
        std::unique_lock lock(mutex_);
        closed_ = true;
        wake_.notify_all();
        done_.wait(lock, [&] { return Idle(); });
        // Run needs the mutex to see the empty queue and return, so joining with it held would
        // never end.
        lock.unlock();
        if (thread_.joinable()) thread_.join();
    }

private:
    // The same file named two ways ("a//b", "a/./b") is one queue entry.
    static std::string Key(const std::string& path) {
        return std::filesystem::path(path).lexically_normal().string();
    }

    bool Idle() const { return order_.empty() && writing_.empty(); }

    void Start() {
        if (thread_.joinable()) return;
        static const bool registered = std::atexit([] { Shared().Close(); }) == 0;
        (void)registered;
        thread_ = std::thread([this] { Run(); });
        // Set while Queue still holds the mutex, which Run takes first, so the thread cannot start
        // a write before its id is known.
        writerId_ = thread_.get_id();
    }

    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return closed_ || !order_.empty(); });
            if (order_.empty()) return;  // closed, and all written
            writing_ = std::move(order_.front());
            order_.pop_front();
            // Each path in order_ has its job in waiting_, so the extracted node is never empty.
            // It owns the job, which stays valid once the lock is released.
            auto entry = waiting_.extract(writing_);
            lock.unlock();
            Write(entry.mapped());
            lock.lock();
            // Cleared only after Write has returned, so waiters also wait for the failed callback
            // to finish.
            writing_.clear();
            done_.notify_all();
        }
    }

    static void Write(const BackgroundWriter::Job& job) {
        const bool written = job.onlyIfChanged ? File::WriteAtomicIfChanged(job.path, job.bytes)
                                               : File::WriteAtomic(job.path, job.bytes);
        if (!written && job.failed) job.failed();
    }

public:
    static Writer& Shared() {
        static Writer* writer = new Writer();  // never destroyed: stores may write during exit
        return *writer;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::string> order_;
    std::map<std::string, BackgroundWriter::Job> waiting_;
    std::string writing_;  // the path being written, or empty
    bool closed_ = false;
    std::thread thread_;
    std::thread::id writerId_;  // read under the lock, as thread_ is joined without it
};

}  // namespace

void BackgroundWriter::Queue(Job job) {
    Writer::Shared().Queue(std::move(job));
}

void BackgroundWriter::WaitFor(const std::string& path) {
    Writer::Shared().WaitFor(path);
}

void BackgroundWriter::WaitForUnder(const std::string& folder) {
    Writer::Shared().WaitForUnder(folder);
}

void BackgroundWriter::WaitForAll() {
    Writer::Shared().WaitForAll();
}

}  // namespace engine::io
