// backend --port N --data DIR [--app-key KEY ...]: the local back end on 127.0.0.1.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "backend/Backend.h"
#include "engine/core/Log.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    backend::BackendOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--data" && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (arg == "--app-key" && i + 1 < argc) {
            options.appKeys.push_back(argv[++i]);
        } else {
            std::cerr << "usage: backend --port N --data DIR [--app-key KEY ...]\n";
            return 2;
        }
    }
    if (options.dataDir.empty() || options.port <= 0) {
        std::cerr << "usage: backend --port N --data DIR [--app-key KEY ...]\n";
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        backend::Backend server(options);
        while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[Backend] ") + e.what());
        return 1;
    }
    return 0;
}
