#pragma once
// The app's onboarding screens package: page descriptions for phones (16:9 and 18:9) and 4:3
// tablets in English and French, the pictures of the kit's asset bundle, and the package zip
// the local back end serves and the app carries built in.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/Encode.h"

namespace tools::screensgen {

// The onboarding page of one device shape and language.
nlohmann::ordered_json OnboardingPage(bool tablet, const std::string& language);

// The variant package: "patches_manifest.json" and one inner archive per family and language.
synth::Bytes BuildPackage();

// The bundle's pictures by name.
std::vector<std::pair<std::string, synth::Bytes>> BundlePictures();

std::string Base64(const synth::Bytes& bytes);

// Writes <assets>/screens/default_package.txt, the bundle under
// <assets>/DynamicViewAssetBundles/dynamicviewbundle/ and <backend>/screens/.
void WriteAll(const std::filesystem::path& assets, const std::filesystem::path& backend);

}  // namespace tools::screensgen
