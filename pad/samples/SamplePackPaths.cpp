/*
 * Builds pack paths by joining text, each method extending the previous one's result; nothing here
 * creates a folder or checks that it exists.
 */
#include "pad/samples/SamplePackPaths.h"

#include "engine/io/Paths.h"

namespace StompwellScripts::AdditionalContent {

std::string SamplePackPaths::Root() {
    return engine::io::Paths::persistentDataPath() + "/sample_packs";
}
std::string SamplePackPaths::PackFolder(const std::string& packId) {
    return Root() + "/" + packId;
}
std::string SamplePackPaths::SamplesFolder(const std::string& packId) {
    return PackFolder(packId) + "/" + SAMPLES_FOLDER;
}

}  // namespace StompwellScripts::AdditionalContent
