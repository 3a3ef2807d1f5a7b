#pragma once
// Runs the engine's frame loop without a window, paced at the engine's target frame rate on the
// real clock, until the engine is asked to quit, a signal arrives or an optional deadline passes.
#include <optional>

namespace engine {

class Engine;

class HeadlessHost {
public:
    struct Options {
        std::optional<double> quitAfterSeconds;
    };

    explicit HeadlessHost(Engine& engine) : engine_(engine) {}
    // Returns the number of frames run.
    long Run(const Options& options);

    // Makes SIGINT and SIGTERM end Run cleanly (the engine's quitting event is raised).
    static void InstallSignalHandlers();

private:
    Engine& engine_;
};

}  // namespace engine
