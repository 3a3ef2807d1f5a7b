#include "platform/http/testing/HttpTestServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace platform::http::testing {

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers the server library adds to what it received.
bool IsServerAdded(std::string_view name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

int PortOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// The server library does not hand out the connection; find the socket by its two ports
// (every accepted connection when remotePort is -1).
void ShutDownConnection(int serverPort, int remotePort) {
    const long maxFd = std::min(sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 3; fd < maxFd; ++fd) {
        sockaddr_storage local{}, peer{};
        socklen_t size = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) continue;
        if (PortOf(local) != serverPort) continue;
        size = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;
        if (remotePort != -1 && PortOf(peer) != remotePort) continue;
        ::shutdown(fd, SHUT_RDWR);
        if (remotePort != -1) return;
    }
}
}  // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (EqualsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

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
    void WidenBacklog(int backlog) { ::listen(this->svr_sock_, backlog); }
};

struct HttpTestServer::Impl {
    std::function<void(int)> widenBacklog;  // set by Make, so declared before the server
    std::unique_ptr<httplib::Server> owned;
    httplib::Server& server;
    bool tls = false;

    explicit Impl(const Options& options) : owned(Make(options, widenBacklog)), server(*owned) {
        tls = !options.certificateFile.empty();
    }

    static std::unique_ptr<httplib::Server> Make(const Options& options, std::function<void(int)>& widen) {
        if (options.certificateFile.empty()) {
            auto plain = std::make_unique<ListeningServer<httplib::Server>>();
            widen = [s = plain.get()](int n) { s->WidenBacklog(n); };
            return plain;
        }
        auto secure = std::make_unique<ListeningServer<httplib::SSLServer>>(options.certificateFile.c_str(),
                                                                            options.privateKeyFile.c_str());
        if (!secure->is_valid())
            throw std::runtime_error("HttpTestServer: cannot load the certificate or key");
        widen = [s = secure.get()](int n) { s->WidenBacklog(n); };
        return secure;
    }

    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::map<std::pair<std::string, std::string>, RouteFaults> faults;
    std::vector<RecordedRequest> requests;

    // Waits the given time unless the server stops first; false when it stopped.
    bool Pause(double seconds) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record;
        record.method = req.method;
        record.path = req.path;
        record.target = req.target;
        for (const auto& [name, value] : req.headers)
            if (!IsServerAdded(name)) record.headers.emplace_back(name, value);
        record.body = req.body;

        Handler handler;
        RouteFaults fault;
        {
            std::lock_guard lock(mutex);
            requests.push_back(record);
            auto key = std::make_pair(req.method, req.path);
            if (auto it = routes.find(key); it != routes.end()) handler = it->second;
            if (auto it = faults.find(key); it != faults.end()) fault = it->second;
        }

        if (fault.delaySeconds > 0 && !Pause(fault.delaySeconds)) {
            ShutDownConnection(port, req.remote_port);
            return;
        }
        if (fault.dropConnection) {
            ShutDownConnection(port, req.remote_port);
            return;
        }

        Reply reply = handler ? handler(record) : Reply{404, "not found", "text/plain", {}};
        if (fault.status != 0) reply.status = fault.status;
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);

        auto body = std::make_shared<std::string>(std::move(reply.body));
        if (fault.truncateBody) {
            const std::size_t half = body->size() / 2;
            res.set_content_provider(
                body->size(), reply.contentType,
                [body, half](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (offset >= half) return false;
                    sink.write(body->data() + offset, std::min(length, half - offset));
                    return true;
                });
        } else if (fault.trickleInterval > 0) {
            const std::size_t piece = std::max<std::size_t>(1, fault.trickleBytes);
            const double interval = fault.trickleInterval;
            res.set_content_provider(
                body->size(), reply.contentType,
                [this, body, piece, interval](std::size_t offset, std::size_t length,
                                              httplib::DataSink& sink) {
                    if (offset > 0 && !Pause(interval)) return false;
                    sink.write(body->data() + offset, std::min({length, piece, body->size() - offset}));
                    return true;
                });
        } else {
            res.set_content(*body, reply.contentType);
        }
    }
};

HttpTestServer::HttpTestServer() : HttpTestServer(Options{}) {}

HttpTestServer::HttpTestServer(Options options) : impl_(std::make_unique<Impl>(options)) {
    Impl& impl = *impl_;
    const int threads = std::max(1, options.threads);
    impl.server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<std::size_t>(threads));
    };
    impl.server.set_keep_alive_max_count(1000);
    impl.server.set_keep_alive_timeout(2);
    auto serve = [&impl](const httplib::Request& req, httplib::Response& res) { impl.Serve(req, res); };
    impl.server.Get(".*", serve);
    impl.server.Post(".*", serve);
    impl.server.Put(".*", serve);
    impl.server.Patch(".*", serve);
    impl.server.Delete(".*", serve);
    impl.server.Options(".*", serve);
    // Answers go out as headers and body in two writes: without TCP_NODELAY (inherited by the
    // accepted sockets) the second waits for the client's delayed acknowledgement.
    impl.server.set_socket_options([](socket_t sock) {
        int one = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    });
    if (options.port > 0) {
        if (!impl.server.bind_to_port("127.0.0.1", options.port))
            throw std::runtime_error("HttpTestServer: cannot listen on 127.0.0.1:" +
                                     std::to_string(options.port));
        impl.port = options.port;
    } else {
        impl.port = impl.server.bind_to_any_port("127.0.0.1");
    }
    if (impl.port <= 0) throw std::runtime_error("HttpTestServer: no free port on 127.0.0.1");
    port_ = impl.port;
    impl.widenBacklog(256);
    // The server library writes with plain send(): a client that hangs up must not end the
    // process with SIGPIPE.
    if (auto previous = std::signal(SIGPIPE, SIG_IGN); previous != SIG_DFL && previous != SIG_ERR)
        std::signal(SIGPIPE, previous);
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl.server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

HttpTestServer::~HttpTestServer() {
    Stop();
}

void HttpTestServer::Stop() {
    if (!impl_->thread.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server.stop();
    // Idle keep-alive connections would hold their threads until the keep-alive time runs out.
    ShutDownConnection(impl_->port, -1);
    impl_->thread.join();
}

std::string HttpTestServer::BaseUrl() const {
    return (impl_->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string HttpTestServer::Url(std::string_view path) const {
    return BaseUrl() + std::string(path);
}

void HttpTestServer::Route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void HttpTestServer::Route(std::string method, std::string path, Reply reply) {
    Route(std::move(method), std::move(path),
          [reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

void HttpTestServer::SetFaults(const std::string& method, const std::string& path, RouteFaults faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults[{method, path}] = faults;
}

void HttpTestServer::ClearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::size_t HttpTestServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    if (path.empty()) return impl_->requests.size();
    return static_cast<std::size_t>(std::count_if(impl_->requests.begin(), impl_->requests.end(),
                                                  [&](const RecordedRequest& r) { return r.path == path; }));
}

void HttpTestServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

}  // namespace platform::http::testing
