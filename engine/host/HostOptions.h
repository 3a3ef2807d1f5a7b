#pragma once
// What both hosts are asked on the command line: --headless, --screenshot FILE with --after
// SECONDS (the frame on screen then is written as a PNG and the app quits), --quit-after
// SECONDS, --frames N and --size WIDTHxHEIGHT (window points, or off-screen pixels).
#include <optional>
#include <string>

namespace engine {

struct HostOptions {
    bool headless = false;
    std::optional<double> quitAfterSeconds;
    std::optional<long> maxFrames;
    std::optional<std::string> screenshotPath;
    double screenshotAfterSeconds = 0.0;
    // Phone portrait, 9:16.
    int width = 405;
    int height = 720;
    // Headless only: draw every frame off-screen; a screenshot turns it on.
    bool render = true;
};

// Parses the host's arguments into options. Returns the error text for a bad or unknown
// argument; "help" when help was asked for.
std::optional<std::string> ParseHostArguments(int argc, const char* const* argv, HostOptions& options);
const char* HostUsage();

}  // namespace engine
