#pragma once
// Holds the server's connections on one poll() thread until a whole request head has
// arrived, then hands each to a bounded pool of workers. A client that sends its head slowly (or
// not at all) costs a file descriptor, never a worker, and is cut off at a deadline.
//
// Requests the caller calls heavy (long on the CPU) go to a few workers of their own, so a flood
// of them never holds the workers the others need.
//
//   RequestGate gate({32, 4}, {}, [](RequestGate::Connection& c) { /* answer one request */ return true; });
//   gate.Admit(acceptedSocket);
//
// Thread-safe: Admit() may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::http::server {

class RequestGate {
public:
    struct Limits {
        double headSeconds = 5.0;  // a request head must be complete this long after it began
        double idleSeconds = 2.0;  // a kept-alive connection may wait this long for its next request
        std::size_t maxHeadBytes = 64 * 1024;
        std::size_t maxWaiting = 512;  // connections held at once; beyond, the oldest is closed
        int maxRequestsPerConnection = 1000;
    };

    struct Connection {
        int fd = -1;
        std::string pending;  // bytes received and not yet consumed, a complete head first
        int served = 0;
        bool lastRequest = false;  // the connection closes after this answer
    };

    // Answers the request at the front of `pending`, leaving unconsumed bytes there; false closes
    // the connection. Runs on a worker.
    using Serve = std::function<bool(Connection&)>;
    // Whether the request whose head starts `pending` is heavy.
    using IsHeavy = std::function<bool(const std::string& pending)>;

    struct Workers {
        int ordinary = 32;
        int heavy = 4;
    };

    RequestGate(Workers workers, Limits limits, Serve serve, IsHeavy isHeavy = {});
    ~RequestGate();
    RequestGate(const RequestGate&) = delete;
    RequestGate& operator=(const RequestGate&) = delete;

    // Takes ownership of an accepted socket.
    void Admit(int fd);
    // Closes the connections waiting for a head and waits for the workers to finish.
    void Stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        Connection connection;
        Clock::time_point deadline;
        bool headStarted = false;
    };
    enum class Outcome { Wait, Ready, Close };

    void Enter(Connection connection);
    void Run();
    void EvictOldest();
    Outcome Receive(Waiting& waiting);
    void Expire(const Waiting& waiting) const;
    void Dispatch(Connection connection);
    void Work(int lane);
    void Wake() const;

    const Limits limits_;
    const Serve serve_;
    const IsHeavy isHeavy_;
    int wakeFd_ = -1;

    std::mutex mutex_;
    std::condition_variable jobsReady_[2];  // per lane: ordinary, heavy
    bool stopping_ = false;
    std::vector<Waiting> arriving_;
    std::deque<Connection> jobs_[2];

    std::vector<Waiting> waiting_;  // the poll thread's own
    std::thread poller_;
    std::vector<std::thread> workers_;
};

}  // namespace platform::http::server
