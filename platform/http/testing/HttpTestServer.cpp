#include "platform/http/testing/HttpTestServer.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace platform::http::testing {

struct RouteFaultSwitch::Table {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, RouteFaults> faults;

    RouteFaults Find(const std::string& method, const std::string& path) {
        std::lock_guard lock(mutex);
        auto it = faults.find({method, path});
        return it == faults.end() ? RouteFaults{} : it->second;
    }
};

namespace {
Reply Dropped() {
    Reply reply;
    reply.closeWithoutAnswer = true;
    return reply;
}

// Sends half the body and ends the connection.
Reply::Stream Truncated() {
    return [](std::string_view body, std::size_t offset, const Reply::Write& write) {
        const std::size_t half = body.size() / 2;
        if (offset >= half) return false;
        write(body.substr(offset, half - offset));
        return true;
    };
}

// Sends the body `piece` bytes at a time, `interval` apart, ending when the server stops.
Reply::Stream Trickled(const server::HttpServer& server, std::size_t piece, double interval) {
    return [&server, piece, interval](std::string_view body, std::size_t offset, const Reply::Write& write) {
        if (offset > 0 && !server.Pause(interval)) return false;
        write(body.substr(offset, piece));
        return true;
    };
}
}  // namespace

RouteFaultSwitch::RouteFaultSwitch(server::HttpServer& server)
    : server_(server), table_(std::make_shared<Table>()) {
    // The answer holds the table, so one under way when the switch goes keeps its faults.
    server_.SetAround(
        [table = table_, &server](const RecordedRequest& request, const server::HttpServer::Handler& answer) {
            const RouteFaults fault = table->Find(request.method, request.path);
            if (fault.delaySeconds > 0 && !server.Pause(fault.delaySeconds)) return Dropped();
            if (fault.dropConnection) return Dropped();
            Reply reply = answer(request);
            if (fault.status != 0) reply.status = fault.status;
            if (fault.truncateBody)
                reply.stream = Truncated();
            else if (fault.trickleInterval > 0)
                reply.stream =
                    Trickled(server, std::max<std::size_t>(1, fault.trickleBytes), fault.trickleInterval);
            return reply;
        });
}

RouteFaultSwitch::~RouteFaultSwitch() {
    server_.SetAround({});
}

void RouteFaultSwitch::SetFaults(const std::string& method, const std::string& path, RouteFaults faults) {
    std::lock_guard lock(table_->mutex);
    table_->faults[{method, path}] = faults;
}

void RouteFaultSwitch::ClearFaults() {
    std::lock_guard lock(table_->mutex);
    table_->faults.clear();
}

}  // namespace platform::http::testing
