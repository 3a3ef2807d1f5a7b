#include "platform/http/server/RequestGate.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace platform::http::server {

namespace {
bool HeadComplete(const std::string& pending) {
    return pending.find("\r\n\r\n") != std::string::npos;
}

// Best effort: the client is about to be cut off anyway.
void Tell(int fd, std::string_view answer) {
    (void)::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}
}  // namespace

RequestGate::RequestGate(Workers workers, Limits limits, Serve serve, IsHeavy isHeavy)
    : limits_(limits), serve_(std::move(serve)), isHeavy_(std::move(isHeavy)) {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::runtime_error("RequestGate: no eventfd");
    poller_ = std::thread([this] { Run(); });
    for (int i = 0; i < std::max(1, workers.ordinary); ++i) workers_.emplace_back([this] { Work(0); });
    for (int i = 0; i < std::max(1, workers.heavy); ++i) workers_.emplace_back([this] { Work(1); });
}

RequestGate::~RequestGate() {
    Stop();
    ::close(wakeFd_);
}

void RequestGate::Admit(int fd) {
    Enter(Connection{fd, {}, 0, false});
}

void RequestGate::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    Wake();
    for (auto& ready : jobsReady_) ready.notify_all();
    poller_.join();
    for (auto& worker : workers_) worker.join();
}

void RequestGate::Wake() const {
    const std::uint64_t one = 1;
    (void)::write(wakeFd_, &one, sizeof one);
}

// A new connection has its head deadline from the start; a kept-alive one first waits idle.
void RequestGate::Enter(Connection connection) {
    if (HeadComplete(connection.pending)) {
        Dispatch(std::move(connection));
        return;
    }
    const bool headStarted = connection.served == 0 || !connection.pending.empty();
    Waiting waiting{std::move(connection),
                    Clock::now() + Seconds(headStarted ? limits_.headSeconds : limits_.idleSeconds),
                    headStarted};
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(waiting.connection.fd);
            return;
        }
        arriving_.push_back(std::move(waiting));
    }
    Wake();
}

void RequestGate::Run() {
    std::vector<pollfd> fds;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            for (auto& w : arriving_) waiting_.push_back(std::move(w));
            arriving_.clear();
        }
        while (waiting_.size() > limits_.maxWaiting) EvictOldest();
        auto now = Clock::now();
        auto next = now + std::chrono::seconds(1);
        fds.assign(1, pollfd{wakeFd_, POLLIN, 0});
        for (const auto& w : waiting_) {
            fds.push_back(pollfd{w.connection.fd, POLLIN, 0});
            next = std::min(next, w.deadline);
        }
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(next - now, Clock::duration{}));
        ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            (void)::read(wakeFd_, &count, sizeof count);
        }
        now = Clock::now();
        std::vector<Waiting> still;
        still.reserve(waiting_.size());
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            Waiting& w = waiting_[i];
            Outcome outcome = Outcome::Wait;
            if (fds[i + 1].revents != 0) outcome = Receive(w);
            if (outcome == Outcome::Wait && now >= w.deadline) {
                Expire(w);
                outcome = Outcome::Close;
            }
            if (outcome == Outcome::Wait) {
                still.push_back(std::move(w));
                continue;
            }
            if (outcome == Outcome::Ready)
                Dispatch(std::move(w.connection));
            else if (outcome == Outcome::Close)
                ::close(w.connection.fd);
        }
        waiting_ = std::move(still);
    }
    std::lock_guard lock(mutex_);
    for (auto& w : waiting_) ::close(w.connection.fd);
    for (auto& w : arriving_) ::close(w.connection.fd);
    waiting_.clear();
    arriving_.clear();
}

// A flood of clients that never finish their heads pushes out the one nearest its deadline, so
// that a newcomer, which most likely sends its head at once, always gets its turn.
void RequestGate::EvictOldest() {
    auto oldest = std::min_element(waiting_.begin(), waiting_.end(), [](const Waiting& a, const Waiting& b) {
        return a.deadline < b.deadline;
    });
    Expire(*oldest);
    ::close(oldest->connection.fd);
    waiting_.erase(oldest);
}

RequestGate::Outcome RequestGate::Receive(Waiting& waiting) {
    char buffer[16 * 1024];
    const ssize_t n = ::recv(waiting.connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return Outcome::Close;
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Outcome::Wait : Outcome::Close;
    if (!waiting.headStarted) {
        waiting.headStarted = true;
        waiting.deadline = Clock::now() + Seconds(limits_.headSeconds);
    }
    std::string& pending = waiting.connection.pending;
    pending.append(buffer, static_cast<std::size_t>(n));
    if (HeadComplete(pending)) return Outcome::Ready;
    if (pending.size() > limits_.maxHeadBytes) {
        Tell(
            waiting.connection.fd,
            "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
        return Outcome::Close;
    }
    return Outcome::Wait;
}

// A client that began a head hears why it is cut off; an idle one is just closed.
void RequestGate::Expire(const Waiting& waiting) const {
    if (waiting.connection.pending.empty()) return;
    Tell(waiting.connection.fd,
         "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

void RequestGate::Dispatch(Connection connection) {
    const int lane = isHeavy_ && isHeavy_(connection.pending) ? 1 : 0;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_[lane].push_back(std::move(connection));
            jobsReady_[lane].notify_one();
            return;
        }
    }
    ::close(connection.fd);
}

void RequestGate::Work(int lane) {
    auto& jobs = jobs_[lane];
    for (;;) {
        Connection connection;
        {
            std::unique_lock lock(mutex_);
            jobsReady_[lane].wait(lock, [&] { return stopping_ || !jobs.empty(); });
            if (jobs.empty()) return;
            connection = std::move(jobs.front());
            jobs.pop_front();
        }
        connection.lastRequest = connection.served + 1 >= limits_.maxRequestsPerConnection;
        const bool keep = serve_(connection);
        ++connection.served;
        if (keep && !connection.lastRequest)
            Enter(std::move(connection));
        else
            ::close(connection.fd);
    }
}

}  // namespace platform::http::server
