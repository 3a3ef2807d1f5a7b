// 1,000 GETs of 4 KiB from the loopback test server, 16 in flight, through the per-frame request
// object, against the same requests made by curl's command line in the same run.
// Prints "http.ratio_vs_curl: <ours / curl> x" (lower is better).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/http/WebRequest.h"
#include "platform/http/testing/HttpTestServer.h"

namespace {

using platform::http::HttpClient;
using platform::http::WebRequest;
using platform::http::WebRequestResult;
using Clock = std::chrono::steady_clock;

// Both sides share these two numbers: RunOurs uses them to drive its loop, RunCurl to write its
// list and set --parallel-max. Change them here, or the ratio compares different work.
constexpr int kRequests = 1000;
constexpr int kInFlight = 16;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Frames run back to back; between them the loop waits on the sockets instead of spinning.
double RunOurs(const std::string& url, int& failures) {
    engine::Engine engine(std::make_unique<engine::SteadyClock>());
    std::vector<std::unique_ptr<WebRequest>> inFlight;
    int started = 0;
    int finished = 0;
    failures = 0;
    const auto begin = Clock::now();
    while (finished < kRequests) {
        // Tops up to 16 before each wait. Once 1000 have started, the outer loop keeps running
        // until the last ones drain.
        while (started < kRequests && static_cast<int>(inFlight.size()) < kInFlight) {
            inFlight.push_back(WebRequest::Get(url));
            inFlight.back()->Send();
            ++started;
        }
        // The wait is bounded at 5 ms, so a frame runs even when no socket stirs.
        HttpClient::Instance().WaitForActivity(std::chrono::milliseconds(5));
        engine.RunFrame();
        // Erasing yields the next element, so the iterator is advanced by hand only for a request
        // still under way.
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (!(*it)->isDone()) {
                ++it;
                continue;
            }
            // The result is tested first, so the text is looked at only after a success. A failure
            // also counts as finished; otherwise the loop would never reach 1000.
            if ((*it)->result() != WebRequestResult::Success || (*it)->text()->size() != 4096) ++failures;
            ++finished;
            it = inFlight.erase(it);
        }
    }
    return Seconds(begin);
}

// Returns the seconds curl took, its process start included, or -1 if it failed. Writing the list
// falls outside the timing.
double RunCurl(const std::string& url, const std::filesystem::path& config) {
    {
        // The inner scope closes the file, so the whole list is on disk before curl reads it.
        std::ofstream out(config);
        for (int i = 0; i < kRequests; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    // With --fail an HTTP error gives a non-zero exit status, so error replies are not timed as
    // good ones.
    const std::string command = "curl --parallel --parallel-max " + std::to_string(kInFlight) +
                                " --no-progress-meter --fail -K '" + config.string() + "'";
    const auto begin = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = Seconds(begin);
    if (status != 0) {
        std::cerr << "curl failed with status " << status << "\n";
        return -1;
    }
    return elapsed;
}

}  // namespace

int main() {
    platform::http::testing::HttpTestServer server;
    server.Route("GET", "/4k",
                 platform::http::testing::Reply{200, std::string(4096, 'b'), "application/octet-stream", {}});
    const std::string url = server.Url("/4k");
    // The port in the name keeps benches running at the same time from sharing a list.
    const auto config =
        std::filesystem::temp_directory_path() / ("bench_http_" + std::to_string(server.port()) + ".curl");

    // Best of three for each side, interleaved so both see the same machine load.
    double ours = 1e9;
    double curl = 1e9;
    int failures = 0;
    for (int round = 0; round < 3; ++round) {
        int roundFailures = 0;
        ours = std::min(ours, RunOurs(url, roundFailures));
        // Failures add up over all three rounds, so one bad request fails the bench even in a
        // round that was not the best.
        failures += roundFailures;
        const double c = RunCurl(url, config);
        if (c < 0) return 1;
        curl = std::min(curl, c);
    }
    std::filesystem::remove(config);
    if (failures != 0) {
        std::cerr << "http: " << failures << " requests failed\n";
        return 1;
    }
    std::fprintf(stderr, "http.ours_seconds: %.4f s\n", ours);
    std::fprintf(stderr, "http.curl_seconds: %.4f s\n", curl);
    // For example, 0.05 s against curl's 0.10 s prints 0.500 x.
    std::fprintf(stderr, "http.ratio_vs_curl: %.3f x\n", ours / curl);
    return 0;
}
