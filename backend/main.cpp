// backend --port N --data DIR [--config DIR] [--app-key KEY ...] [--token-lifetime SECONDS]: the local back
// end on 127.0.0.1.
// --config reads the accepted application keys from the app's configuration folder.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"

namespace {
// The signal handler may run in the middle of other code, so it does nothing but set this flag.
// The type is one the language allows a handler to write, and the loop in main polls it.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// The application tokens of the app's configuration, which the app sends as "X-App-Key".
std::vector<std::string> AppKeysFromConfig(const std::string& folder) {
    // Keys are gathered in a fixed order, worldwide before china and android before ios. A missing
    // region or name is skipped, so a file with none of them gives an empty list.
    std::vector<std::string> keys;
    auto text = engine::io::File::ReadAllText(folder + "/common.json");
    // A missing file throws, as does text that is not JSON; main turns either into exit code 2.
    if (!text) throw std::runtime_error("no " + folder + "/common.json");
    auto doc = nlohmann::json::parse(*text);
    for (const char* region : {"worldwide", "china"})
        for (const char* name : {"app_token_android", "app_token_ios"})
            if (doc.contains(region) && doc[region].contains(name))
                keys.push_back(doc[region][name].get<std::string>());
    return keys;
}
}  // namespace

int main(int argc, char** argv) {
    backend::BackendOptions options;
    int tokenLifetime = backend::AccountRoutes::DefaultAccessTokenLifetimeSeconds;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Each option needs a word after it. With "--port" as the last word, no branch matches and
        // the usage text is printed.
        if (arg == "--port" && i + 1 < argc) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--data" && i + 1 < argc) {
            options.dataDir = argv[++i];
        } else if (arg == "--token-lifetime" && i + 1 < argc) {
            tokenLifetime = std::atoi(argv[++i]);
        } else if (arg == "--app-key" && i + 1 < argc) {
            options.appKeys.push_back(argv[++i]);
        } else if (arg == "--config" && i + 1 < argc) {
            try {
                auto keys = AppKeysFromConfig(argv[++i]);
                options.appKeys.insert(options.appKeys.end(), keys.begin(), keys.end());
            } catch (const std::exception& e) {
                std::cerr << "backend: unreadable configuration: " << e.what() << "\n";
                return 2;
            }
        } else {
            std::cerr << "usage: backend --port N --data DIR [--config DIR] [--app-key KEY ...] "
                         "[--token-lifetime SECONDS]\n";
            return 2;
        }
    }
    // The data folder is required. A port that is not a number has become 0 through atoi and is
    // refused here too.
    if (options.dataDir.empty() || options.port <= 0) {
        std::cerr << "usage: backend --port N --data DIR [--config DIR] [--app-key KEY ...] "
                     "[--token-lifetime SECONDS]\n";
        return 2;
    }
    // The handlers go in before the server is built, so a signal during the start is remembered
    // and the loop below ends at once.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        // The server lives inside the try block: leaving the loop destroys it before main returns
        // 0, and a failure to start is logged and gives exit code 1.
        backend::Backend server(options);
        server.accounts().SetAccessTokenLifetime(tokenLifetime);
        while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("[Backend] ") + e.what());
        return 1;
    }
    return 0;
}
