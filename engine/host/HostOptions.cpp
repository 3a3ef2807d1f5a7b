/*
 * Turns the command line into HostOptions in one pass from left to right, a later option
 * overwriting an earlier one. A number must fill its whole argument, so trailing characters are
 * refused. The first bad argument ends the pass with its message and leaves in the options what
 * was already parsed, so the caller looks at the result before using them.
 */
#include "engine/host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Zero passes. strtod also reads inf and nan, which the finite check refuses; out is written only
// on success.
bool ParseSeconds(const char* text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

// Both halves must be consumed whole: 300x600 gives 300 and 600, while 5x5 parses but falls under
// the minimum of 16. w and h may be overwritten even when the answer is false.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const char* b = text.data();
    const auto r1 = std::from_chars(b, b + x, w);
    const auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    return r1.ec == std::errc() && r1.ptr == b + x && r2.ec == std::errc() && r2.ptr == b + text.size() &&
           w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

}  // namespace

const char* HostUsage() {
    return "usage: orvix-pads [--headless] [--screenshot FILE [--after SECONDS]] [--quit-after SECONDS]\n"
           "                  [--frames N] [--size WIDTHxHEIGHT]\n";
}

std::optional<std::string> ParseHostArguments(int argc, const char* const* argv, HostOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last without its value matches no branch that wants one and ends as
        // an unknown argument.
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            return std::string("help");
        } else if (arg == "--screenshot" && hasValue) {
            o.screenshotPath = argv[++i];
            if (o.screenshotPath->empty()) return std::string("--screenshot needs a file name");
        } else if ((arg == "--after" || arg == "--quit-after") && hasValue) {
            double v = 0;
            if (!ParseSeconds(argv[++i], v)) return arg + " needs a number of seconds, not " + argv[i];
            if (arg == "--after")
                o.screenshotAfterSeconds = v;
            else
                o.quitAfterSeconds = v;
        } else if (arg == "--frames" && hasValue) {
            long n = 0;
            const std::string v = argv[++i];
            const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n <= 0)
                return "--frames needs a positive count, not " + v;
            o.maxFrames = n;
        } else if (arg == "--size" && hasValue) {
            if (!ParseSize(argv[++i], o.width, o.height))
                return std::string("--size needs WIDTHxHEIGHT, not ") + argv[i];
        } else {
            return "unknown argument: " + arg;
        }
    }
    return std::nullopt;
}

}  // namespace engine
