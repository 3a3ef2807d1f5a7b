// orvix-screensgen --assets <dir> --backend <dir>
//
// Writes the onboarding screens package: the built-in copy and the asset bundle's pictures under
// <assets>, the package and the screens back end's table under <backend>/screens.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/screensgen/ScreensPackage.h"

int main(int argc, char** argv) {
    std::filesystem::path assets, backend;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--assets") == 0) assets = argv[i + 1];
        if (std::strcmp(argv[i], "--backend") == 0) backend = argv[i + 1];
    }
    if (assets.empty() || backend.empty()) {
        std::fprintf(stderr, "usage: orvix-screensgen --assets <dir> --backend <dir>\n");
        return 2;
    }
    try {
        tools::screensgen::WriteAll(assets, backend);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvix-screensgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
