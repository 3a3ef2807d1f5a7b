/*
 * Builds screen packages in memory for the tests: page names and a tag become a manifest and page
 * files, which are zipped and returned as bytes. The zip writer needs a file, so each package
 * passes through the temp folder.
 */
#pragma once
// Small screen packages for the tests: single and variant packages as zip bytes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/zip/tests/ZipFixture.h"

namespace screens_testing {

using platform::zip::testing::EntrySpec;
using Bytes = std::vector<std::uint8_t>;

// The process id keeps test programs running side by side apart. Within one process the name is
// fixed, so calls must not overlap; nested ones are fine, since the inner package is finished
// first.
inline Bytes ZipBytes(const std::vector<EntrySpec>& entries) {
    const auto path =
        std::filesystem::temp_directory_path() / ("screens-fixture-" + std::to_string(::getpid()) + ".zip");
    platform::zip::testing::MakeZip(path, entries);
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

inline std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A patch manifest naming each page's file "<name>.json".
inline std::string PatchManifest(const std::vector<std::string>& pages) {
    // Names go in unescaped, so they must not contain quotes or backslashes.
    std::string files;
    for (const auto& page : pages)
        files += (files.empty() ? "" : ",") + ("\"" + page + "\":\"" + page + ".json\"");
    return "{\"patch_id\":\"p\",\"dynamicFiles\":{" + files + "}}";
}

// One set of pages whose texts are "<tag>:<name>".
inline std::vector<EntrySpec> PageEntries(const std::vector<std::string>& pages, const std::string& tag) {
    std::vector<EntrySpec> entries{{"patch_manifest.json", PatchManifest(pages)}};
    for (const auto& page : pages) entries.push_back({page + ".json", tag + ":" + page});
    return entries;
}

inline Bytes SinglePackage(const std::vector<std::string>& pages, const std::string& tag) {
    return ZipBytes(PageEntries(pages, tag));
}

}  // namespace screens_testing
