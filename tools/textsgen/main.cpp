// orvix-textsgen <i18n dir> <output file>
//
// Writes the longest-texts table from every language file in <i18n dir> (each "<code>.json",
// in name order) to <output file>, a flat JSON object of key to text.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/textsgen/LongestTexts.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvix-textsgen <i18n dir> <output file>\n");
        return 2;
    }
    try {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(argv[1])) {
            const fs::path& p = entry.path();
            if (entry.is_regular_file() && p.extension() == ".json" && p.stem() != "debug_longest")
                files.push_back(p);
        }
        std::sort(files.begin(), files.end());
        tools::textsgen::LongestTexts longest;
        for (const fs::path& p : files) {
            std::ifstream in(p);
            longest.Add(tools::textsgen::ReadItems(nlohmann::json::parse(in), p.string()));
        }
        const fs::path output(argv[2]);
        fs::create_directories(output.parent_path());
        std::ofstream out(output);
        out << longest.ToJson().dump(2) << '\n';
        if (!out) throw std::runtime_error("could not write " + output.string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvix-textsgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
