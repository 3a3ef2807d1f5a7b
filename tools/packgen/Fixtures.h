#pragma once
// Small packs and catalogues for tests, good ones and one fault each, laid out like the local
// back end's data folder: files/<id>, remote-config.json, and fixtures.json describing each file.
#include <filesystem>

namespace tools::packgen {

void WriteFixtures(const std::filesystem::path& dir);

}  // namespace tools::packgen
