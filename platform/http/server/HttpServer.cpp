#include "platform/http/server/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http/server/RequestGate.h"

namespace platform::http::server {

namespace {
// The size test comes first because std::equal takes b's length on trust. The casts matter too:
// tolower is undefined for a negative char.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers the server library adds to what it received.
bool IsServerAdded(std::string_view name) {
    // Serve drops these from the record, so that it holds what the client sent.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Gives the port in host byte order, or -1 for another address family, which matches no server
// port.
int PortOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// The server library does not hand out the connection; find the socket by its two ports
// (every accepted connection when remotePort is -1).
void ShutDownConnection(int serverPort, int remotePort) {
    // Tries each descriptor from 3, past the standard streams, up to at most 65536. Connections
    // are shut down but not closed, so the descriptor stays with its owner, whose blocked reads
    // and writes then return.
    const long maxFd = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 3; fd < maxFd; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t size = sizeof(local);
        // Fails for descriptors that are closed or are no sockets, which skips them.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) continue;
        if (PortOf(local) != serverPort) continue;
        size = sizeof(peer);
        // The listening socket has the server's port but no peer, so it is passed over here.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
        if (remotePort != -1 && PortOf(peer) != remotePort) continue;
        ::shutdown(fd, SHUT_RDWR);
        // The two ports name one connection, so the search can end; with -1 it goes on through the
        // rest.
        if (remotePort != -1) return;
    }
}

using Clock = std::chrono::steady_clock;
constexpr int kWaitMillis = 5000;      // one read or write may wait this long
constexpr double kBodySeconds = 10.0;  // a body must have arrived this long after its head

// Set by the handlers of a request whose connection must not carry another (a refused body
// leaves bytes that are no request).
thread_local bool t_closeAfterReply = false;

void AddressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t size = sizeof(address);
    const int ok = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // On failure the caller's ip and port stay as they were.
    if (ok != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(address).sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    ip = text;
    port = PortOf(address);
}

// One request of a gated connection: the bytes the gate received (the head first), then the
// socket, read until the body's deadline.
class PendingStream final : public httplib::Stream {
public:
    // The body's deadline starts here, so a stream must be built when its request is about to be
    // served, not earlier.
    PendingStream(int fd, std::string pending)
        : fd_(fd),
          pending_(std::move(pending)),
          deadline_(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(kBodySeconds))) {}

    // Bytes already in hand count as readable without asking the socket, which may have nothing
    // more to give.
    bool is_readable() const override { return offset_ < pending_.size() || Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT) && PeerOpen(); }

    ssize_t read(char* ptr, size_t size) override {
        // Pending bytes go out first and are not mixed with socket bytes in one call. With 300
        // pending and room for 4096, this read returns 300 and the next one turns to the socket.
        if (offset_ < pending_.size()) {
            const std::size_t n = std::min(size, pending_.size() - offset_);
            std::memcpy(ptr, pending_.data() + offset_, n);
            offset_ += n;
            return static_cast<ssize_t>(n);
        }
        if (!Wait(POLLIN)) return -1;
        // MSG_DONTWAIT keeps the time limit in Wait: if the socket has nothing after all, the read
        // fails instead of blocking. A result of 0 means the peer closed its side.
        const ssize_t n = ::recv(fd_, ptr, size, MSG_DONTWAIT);
        return n < 0 ? -1 : n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT)) return -1;
        // May send less than size; the count tells the caller where to go on. MSG_NOSIGNAL turns a
        // vanished peer into an error instead of SIGPIPE.
        const ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        return n < 0 ? -1 : n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

    // What the request did not consume, such as the start of the next one sent along with it.
    // ServeConnection puts it back on the connection.
    std::string Unread() const { return pending_.substr(offset_); }

private:
    bool Wait(short events) const {
        int millis = kWaitMillis;
        if (events == POLLIN) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
            // A read waits for the shorter of 5 s and the time left. Eight seconds in, that is
            // 2000 ms; past the deadline it is 0, so poll only checks what is already there.
            // Writes get the full 5 s each time.
            millis = static_cast<int>(std::clamp<long long>(left.count(), 0, kWaitMillis));
        }
        pollfd p{fd_, events, 0};
        // poll also returns a positive count for an error or hang-up alone, hence the test for the
        // event asked for.
        return ::poll(&p, 1, millis) > 0 && (p.revents & events) != 0;
    }

    // A peer that hung up reads as end of file (what it sent before still counts as open).
    bool PeerOpen() const {
        pollfd p{fd_, POLLIN, 0};
        // Nothing to read means the peer is merely quiet, which counts as open.
        if (::poll(&p, 1, 0) <= 0) return true;
        char byte;
        // MSG_PEEK leaves the byte in place for the next read. At end of file recv returns 0,
        // which counts as closed.
        return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    int fd_;
    std::string pending_;
    std::size_t offset_ = 0;
    Clock::time_point deadline_;
};

// The header tells the client, and the flag tells ServeConnection, that the connection ends here.
// The flag is per thread, so this must run on the thread that is serving the request.
void RefuseBody(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content(why, "text/plain");
    t_closeAfterReply = true;
}
}  // namespace

// When a header is repeated, the first one recorded wins.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (EqualsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

// Parses the query from the raw target on each call: "/a?x=1" gives the text "x=1". The name must
// match in case, unlike a header's.
std::optional<std::string> RecordedRequest::Query(std::string_view name) const {
    const auto q = target.find('?');
    if (q == std::string::npos) return std::nullopt;
    httplib::Params params;
    httplib::detail::parse_query_text(target.substr(q + 1), params);
    auto it = params.find(std::string(name));
    if (it == params.end()) return std::nullopt;
    return it->second;
}

// The library listens with a backlog of 5; more clients connecting at once would see their
// connection attempts dropped and retried a second later.
template <class Base>
class ListeningServer : public Base {
public:
    using Base::Base;
    // Calls listen again on a socket already bound, which replaces the backlog. Call it after
    // binding.
    void WidenBacklog(int backlog) { ::listen(this->svr_sock_, backlog); }
};

// The plain server hands each accepted socket to the gate instead of giving it a thread, and
// answers one request at a time when the gate passes the connection on.
class GatedServer final : public ListeningServer<httplib::Server> {
public:
    // Not owned. Must be set before the accept loop runs, since each accepted socket goes straight
    // to it.
    RequestGate* gate = nullptr;

    // Opens the library's protected process_request to Impl. The library sets closed when the
    // connection should end after this answer.
    bool ServeOne(httplib::Stream& stream, bool lastRequest, bool& closed) {
        return process_request(stream, lastRequest, closed, {});
    }

private:
    // Returns as soon as the gate has the socket and does not close it, as the gate still needs it
    // open.
    bool process_and_close_socket(socket_t sock) override {
        gate->Admit(sock);
        return true;
    }
};

// Runs each task on the accepting thread: the gated server's task only hands a socket over.
class InlineQueue final : public httplib::TaskQueue {
public:
    // Running the task in place holds up accepting, so it must stay as short as handing over a
    // socket.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

struct HttpServer::Impl {
    // Stays null for a TLS server; the constructor and ServeConnection rely on that difference.
    GatedServer* gated = nullptr;           // the plain server, set by Make
    std::function<void(int)> widenBacklog;  // set by Make, so declared before the server
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    bool tls = false;
    const bool keepsRecord;
    const std::size_t maxBodyBytes;

    explicit Impl(const Options& options)
        : owned(Make(options, gated, widenBacklog)),
          server(*owned),
          keepsRecord(options.recordRequests),
          maxBodyBytes(options.maxBodyBytes) {
        tls = !options.certificateFile.empty();
    }

    // Fills gated and widen through references while Impl is still being built. Both members must
    // be declared before owned, or their own initialisation would come later and wipe what was set
    // here.
    static std::unique_ptr<httplib::Server> Make(const Options& options, GatedServer*& gated,
                                                 std::function<void(int)>& widen) {
        if (options.certificateFile.empty()) {
            auto plain = std::make_unique<GatedServer>();
            gated = plain.get();
            widen = [s = plain.get()](int n) { s->WidenBacklog(n); };
            return plain;
        }
        auto secure = std::make_unique<ListeningServer<httplib::SSLServer>>(options.certificateFile.c_str(),
                                                                            options.privateKeyFile.c_str());
        // The library reports a bad certificate or key only through is_valid, so it is checked
        // before anything tries to listen.
        if (!secure->is_valid()) throw std::runtime_error("HttpServer: cannot load the certificate or key");
        widen = [s = secure.get()](int n) { s->WidenBacklog(n); };
        return secure;
    }

    std::unique_ptr<RequestGate> gate;  // plain server only
    std::thread thread;
    int port = 0;

    // Guards stopping, routes, heavy, around and requests. Handlers run without it.
    mutable std::mutex mutex;
    mutable std::condition_variable wake;
    bool stopping = false;
    // Keyed by method and exact path, without the query; there are no patterns.
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::set<std::pair<std::string, std::string>> heavy;
    Around around;
    // Grows with each request served until ClearRequests is called.
    std::vector<RecordedRequest> requests;

    // By the request line: "<method> <path>[?query] HTTP/1.1".
    bool IsHeavy(const std::string& head) const {
        // For "GET /slow?x=1 HTTP/1.1" the first space is at 3 and the '?' at 9, so the key is
        // "GET" and "/slow". A head that does not parse counts as not heavy.
        const auto space = head.find(' ');
        if (space == std::string::npos) return false;
        const auto end = head.find_first_of(" ?\r", space + 1);
        if (end == std::string::npos) return false;
        std::lock_guard lock(mutex);
        return heavy.contains({head.substr(0, space), head.substr(space + 1, end - space - 1)});
    }

    // Serves one request and returns whether the connection may carry another. The received bytes
    // move into the stream, and those left over move back, so a request that arrived early is not
    // lost.
    bool ServeConnection(RequestGate::Connection& connection) {
        PendingStream stream(connection.fd, std::move(connection.pending));
        // Worker threads are reused, so a refusal on an earlier connection must not close this
        // one.
        t_closeAfterReply = false;
        bool closed = false;
        const bool answered = gated->ServeOne(stream, connection.lastRequest, closed);
        connection.pending = stream.Unread();
        return answered && !closed && !t_closeAfterReply;
    }

    // A declared length above the bound is refused before a byte of the body is read.
    httplib::Server::HandlerResponse RefuseLongDeclaredBody(const httplib::Request& req,
                                                            httplib::Response& res) const {
        // A body without a declared length passes here and is counted as it arrives in
        // ServeWithBody.
        if (!req.has_header("Content-Length")) return httplib::Server::HandlerResponse::Unhandled;
        const std::string declared = req.get_header_value("Content-Length");
        char* end = nullptr;
        // A number too big for the type comes back as the largest value and so is refused, as is
        // "-1", which wraps round to it. Text that does not start with a number is let through to
        // the library.
        const unsigned long long length = std::strtoull(declared.c_str(), &end, 10);
        if (end == declared.c_str() || length <= maxBodyBytes)
            return httplib::Server::HandlerResponse::Unhandled;
        RefuseBody(res, 413, TooLarge());
        return httplib::Server::HandlerResponse::Handled;
    }

    std::string TooLarge() const {
        return "the body is larger than " + std::to_string(maxBodyBytes) + " bytes";
    }

    // Reads the body up to the bound; the rest, if any, is never read.
    void ServeWithBody(const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) {
        if (req.is_multipart_form_data()) return RefuseBody(res, 415, "multipart bodies are not served");
        std::string body;
        bool tooLarge = false;
        const bool read = reader([&](const char* data, std::size_t size) {
            // A body of exactly the bound is accepted. With a bound of 1000 and 900 bytes held, a
            // piece of 200 makes 1100, and returning false stops the reader.
            if (body.size() + size > maxBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, size);
            return true;
        });
        // Tested before read, because stopping the reader makes read false as well and the client
        // would get 400 instead of 413.
        if (tooLarge) return RefuseBody(res, 413, TooLarge());
        if (!read) return RefuseBody(res, 400, "the body did not arrive whole");
        Serve(req, std::move(body), res);
    }

    void Serve(const httplib::Request& req, std::string received, httplib::Response& res) {
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        record.target = req.target;
        for (const auto& [name, value] : req.headers)
            if (!IsServerAdded(name)) record.headers.emplace_back(name, value);
        record.body = std::move(received);

        Handler handler;
        Around wrap;
        {
            // The handler and the wrapper are copied under the lock and called after it is
            // released. A slow handler then holds up no other request, and it may call Route,
            // Requests or Pause, which take the same mutex.
            std::lock_guard lock(mutex);
            // Recorded before the handler runs, so requests that are left unanswered count too.
            if (keepsRecord) requests.push_back(record);
            if (auto it = routes.find({req.method, req.path}); it != routes.end()) handler = it->second;
            wrap = around;
        }
        // A missing route becomes an ordinary handler, so the wrapper sees those requests as well.
        if (!handler)
            handler = [](const RecordedRequest&) { return Reply{404, "not found", "text/plain", {}}; };
        Reply reply = wrap ? wrap(record, handler) : handler(record);
        // Cuts the connection under the library, whose attempt to write the response then fails,
        // so the client sees a close and no status line.
        if (reply.closeWithoutAnswer) {
            ShutDownConnection(port, req.remote_port);
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (!reply.stream) {
            res.set_content(reply.body, reply.contentType);
            return;
        }
        // The library asks for the content after this function has returned, so the body must
        // outlive it. Sharing it also keeps the provider cheap to copy, as std::function requires.
        auto body = std::make_shared<std::string>(std::move(reply.body));
        // The declared length is the full body size, whatever pieces the reply's stream function
        // chooses to write. It gets the offset reached so far, and returning false breaks off the
        // answer.
        res.set_content_provider(body->size(), reply.contentType,
                                 [body, stream = std::move(reply.stream)](std::size_t offset, std::size_t,
                                                                          httplib::DataSink& sink) {
                                     return stream(*body, offset, [&sink](std::string_view piece) {
                                         return sink.write(piece.data(), piece.size());
                                     });
                                 });
    }
};

HttpServer::HttpServer() : HttpServer(Options{}) {}

HttpServer::HttpServer(Options options) : impl_(std::make_unique<Impl>(options)) {
    // The callbacks below capture this heap object, whose address stays the same for the server's
    // life.
    Impl& impl = *impl_;
    // Zero or a negative count still gives one worker.
    const int threads = std::max(1, options.threads);
    if (impl.gated) {
        impl.gate = std::make_unique<RequestGate>(
            RequestGate::Workers{threads, std::max(1, options.heavyThreads)}, RequestGate::Limits{},
            [&impl](RequestGate::Connection& connection) { return impl.ServeConnection(connection); },
            [&impl](const std::string& head) { return impl.IsHeavy(head); });
        impl.gated->gate = impl.gate.get();
        impl.server.new_task_queue = [] { return new InlineQueue; };
    } else {
        impl.server.new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
    }
    // These bound httplib's own connection loop, where an idle client holds a pool thread for up
    // to 2 s. The gated server takes its sockets away before that loop.
    impl.server.set_keep_alive_max_count(1000);
    impl.server.set_keep_alive_timeout(2);
    // A client that asks before sending a long body hears the refusal before it sends a byte.
    impl.server.set_expect_100_continue_handler([&impl](const httplib::Request& req, httplib::Response& res) {
        return impl.RefuseLongDeclaredBody(req, res) == httplib::Server::HandlerResponse::Handled ? 413 : 100;
    });
    // Covers clients that send the body without asking first; it runs before the body is read.
    impl.server.set_pre_routing_handler([&impl](const httplib::Request& req, httplib::Response& res) {
        return impl.RefuseLongDeclaredBody(req, res);
    });
    auto serve = [&impl](const httplib::Request& req, httplib::Response& res) {
        impl.Serve(req, req.body, res);
    };
    auto serveWithBody = [&impl](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
        impl.ServeWithBody(req, res, reader);
    };
    // One catch-all per method leaves the choice to the routes table, so Route works while the
    // server runs. The library sends HEAD through the Get handlers too, and Serve then looks it up
    // as "HEAD".
    impl.server.Get(".*", serve);
    // Methods that may carry a body take the reader form, so the bound applies while bytes arrive
    // and not after the library has stored them all.
    impl.server.Post(".*", serveWithBody);
    impl.server.Put(".*", serveWithBody);
    impl.server.Patch(".*", serveWithBody);
    impl.server.Delete(".*", serveWithBody);
    impl.server.Options(".*", serve);
    // Answers go out as headers and body in two writes: without TCP_NODELAY (inherited by the
    // accepted sockets) the second waits for the client's delayed acknowledgement.
    impl.server.set_socket_options([](socket_t sock) {
        int one = 1;
        // Lets a new server bind a fixed port while old connections on it are still in TIME_WAIT.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    });
    // A port of 0 or less asks the system for a free one.
    if (options.port > 0) {
        if (!impl.server.bind_to_port("127.0.0.1", options.port))
            throw std::runtime_error("HttpServer: cannot listen on 127.0.0.1:" +
                                     std::to_string(options.port));
        impl.port = options.port;
    } else {
        impl.port = impl.server.bind_to_any_port("127.0.0.1");
    }
    if (impl.port <= 0) throw std::runtime_error("HttpServer: no free port on 127.0.0.1");
    port_ = impl.port;
    // Binding has already made the socket listen, so the wider backlog is in place before the
    // first accept.
    impl.widenBacklog(256);
    // The server library writes with plain send(): a client that hangs up must not end the
    // process with SIGPIPE.
    if (auto previous = std::signal(SIGPIPE, SIG_IGN); previous != SIG_DFL && previous != SIG_ERR)
        std::signal(SIGPIPE, previous);
    // Started last, because from here on other threads read the port, the gate and the handlers
    // set above.
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl.server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

HttpServer::~HttpServer() {
    Stop();
}

// After the first call the thread is no longer joinable, so a second call, or the destructor after
// an explicit Stop, does nothing.
void HttpServer::Stop() {
    if (!impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        // Set under the mutex, so a Pause that has just tested the flag and is about to sleep
        // cannot miss the wake-up. Paused handlers go first because the joins below wait for them.
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server.stop();
    // Connections being served, and idle keep-alive ones of the TLS server, would hold their
    // threads until their time-outs run out.
    ShutDownConnection(impl_->port, -1);
    // Waits for the accept loop and, with TLS, for the pool's threads.
    impl_->thread.join();
    if (impl_->gate) {
        ShutDownConnection(impl_->port, -1);  // any accepted while the listener stopped
        // Comes after the join, so the accepting thread can no longer hand sockets to the gate.
        impl_->gate->Stop();
    }
}

std::string HttpServer::BaseUrl() const {
    return (impl_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

// Joins the two as they are, so path needs its leading slash.
std::string HttpServer::Url(std::string_view path) const {
    return BaseUrl() + std::string(path);
}

// Replaces an earlier handler for the same method and path. A request already being served keeps
// the copy it took.
void HttpServer::Route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

// The lambda returns a fresh copy each time, so Serve can move the body and stream out of it
// without emptying the stored reply.
void HttpServer::Route(std::string method, std::string path, Reply reply) {
    Route(std::move(method), std::move(path),
          [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

// Takes effect from the next request; an empty function turns wrapping off.
void HttpServer::SetAround(Around around) {
    std::lock_guard lock(impl_->mutex);
    impl_->around = std::move(around);
}

void HttpServer::SetHeavy(std::string method, std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->heavy.emplace(std::move(method), std::move(path));
}

// Returns true after the full time and false if Stop cut it short, at once if the server is
// already stopping. A handler can use that to give up early.
bool HttpServer::Pause(double seconds) const {
    std::unique_lock lock(impl_->mutex);
    return !impl_->wake.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return impl_->stopping; });
}

namespace {
// Throwing keeps a test from mistaking an absent record for a server nobody called.
void RequireRecord(bool record) {
    if (!record)
        throw std::logic_error("HttpServer: this server records no requests (Options::recordRequests)");
}
}  // namespace

// Returns a copy, so the caller can read it while more requests arrive.
std::vector<RecordedRequest> HttpServer::Requests() const {
    RequireRecord(impl_->keepsRecord);
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t HttpServer::RequestCount(std::string_view path) const {
    RequireRecord(impl_->keepsRecord);
    std::lock_guard lock(impl_->mutex);
    // An empty path counts all requests; any other must equal the recorded path, which has no
    // query.
    if (path.empty()) return impl_->requests.size();
    return static_cast<std::size_t>(std::count_if(impl_->requests.begin(), impl_->requests.end(),
                                                  [&](const RecordedRequest& r) { return r.path == path; }));
}

void HttpServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

}  // namespace platform::http::server
