// Any screen package is unpacked whole or refused. Each run first unpacks a known package, then
// the input: refused, the pages, the patch index and every file of the unpack folder stay as the
// known package left them; unpacked, the folder holds the input as its payload and the pages the
// input does not have stay. Nothing is written outside the run's folder and no staging folder is
// left behind.
//
// An input starting with '#' describes a package instead of being one, so the fuzzer explores the
// manifests and inner archives rather than the zip format: each following line is
// "<kind><name>\t<data>" with kind 'f' (a file of the package), 'i' (a file of its inner archive)
// or 'z' (the name of that inner archive, built from the 'i' lines). "\n" in data is a line break.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "platform/zip/tests/ZipFixture.h"
#include "screens_kit/supply/ZipHandler.h"

namespace {

namespace fs = std::filesystem;
using Orvix::Kit::DynamicView::ZipHandler;
using platform::zip::testing::EntrySpec;
using Bytes = std::vector<std::uint8_t>;

const fs::path& Work() {
    return engine::testing::FuzzScratch("screens");
}

Bytes ZipBytes(const std::vector<EntrySpec>& entries) {
    const fs::path path = Work() / "built.zip";
    platform::zip::testing::MakeZip(path, entries);
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(path);
    return bytes;
}

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The package a description gives; throws std::runtime_error when libzip will not write it.
Bytes Build(std::string_view text) {
    std::vector<EntrySpec> outer, inner;
    std::string innerName;
    while (!text.empty() && outer.size() + inner.size() < 32) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.size() < 2) continue;
        const std::string_view rest = line.substr(1);
        const std::size_t tab = rest.find('\t');
        EntrySpec e;
        e.name = std::string(rest.substr(0, tab));
        if (tab != std::string_view::npos) e.data = Unescape(rest.substr(tab + 1));
        if (e.name.empty() || e.name.find('\0') != std::string::npos) continue;
        if (line[0] == 'z')
            innerName = e.name;
        else
            (line[0] == 'i' ? inner : outer).push_back(std::move(e));
    }
    if (!innerName.empty()) {
        const Bytes archive = ZipBytes(inner);
        outer.push_back({innerName, std::string(archive.begin(), archive.end())});
    }
    return ZipBytes(outer);
}

// The package every run starts from: pages "onboarding" and "Kept" of patch index 4.
const Bytes& KnownPackage() {
    static const Bytes bytes = ZipBytes(
        {{"patches_manifest.json",
          R"({"patch_index":4,"patch_combinations":[{"device_family":"android_16_9","country":"any",)"
          R"("language":"en","file_name":"known.zip"}]})"},
         {"known.zip", [] {
              const Bytes inner = ZipBytes(
                  {{"patch_manifest.json", R"({"dynamicFiles":{"onboarding":"a.json","Kept":"b.json"}})"},
                   {"a.json", "known onboarding"},
                   {"b.json", "known custom"}});
              return std::string(inner.begin(), inner.end());
          }()}});
    return bytes;
}

// Every file below `folder` with its bytes, and each folder by its path.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
        const std::string name = fs::relative(e.path(), folder).string();
        ORVIX_FUZZ_CHECK(!e.is_symlink() && (e.is_regular_file() || e.is_directory()),
                         "the unpack folder holds a link or a special file");
        if (e.is_directory()) {
            files[name + "/"] = "";
        } else {
            std::ifstream in(e.path(), std::ios::binary);
            files[name] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

const char* const kPageNames[] = {
    "onboarding", "store", "splash", "popup", "appGallery", "subscriptionOnboarding", "Kept"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb), true);
    (void)quiet;
    const fs::path& work = Work();
    const fs::path dataRoot = work / "data";
    std::error_code ec;
    fs::remove_all(dataRoot, ec);
    fs::create_directories(dataRoot);
    const std::string folder = (dataRoot / "DynamicViewTemp").string() + "/";

    Bytes input(data, data + size);
    if (size > 0 && data[0] == '#') {
        try {
            input = Build({reinterpret_cast<const char*>(data) + 1, size - 1});
        } catch (const std::runtime_error&) {
            return 0;  // libzip would not write it
        }
    }

    ZipHandler handler(folder);
    ORVIX_FUZZ_CHECK(handler.ExtractDynamicViewZip(KnownPackage(), "en-US", "US", "android_16_9"),
                     "the known package is refused");
    const ZipHandler before = handler;
    const auto filesBefore = Snapshot(folder);

    const bool unpacked = handler.ExtractDynamicViewZip(input, "en-US", "US", "android_16_9");

    for (const auto& entry : fs::directory_iterator(dataRoot))
        ORVIX_FUZZ_CHECK(entry.path().filename() == "DynamicViewTemp",
                         "unpacking left something beside the unpack folder");
    if (!unpacked) {
        ORVIX_FUZZ_CHECK(Snapshot(folder) == filesBefore, "a refused package changed the unpack folder");
        ORVIX_FUZZ_CHECK(handler.patchIndex() == before.patchIndex(),
                         "a refused package changed the patch index");
        for (const char* name : kPageNames)
            ORVIX_FUZZ_CHECK(handler.Page(name) == before.Page(name), "a refused package changed a page");
        return 0;
    }
    const auto files = Snapshot(folder);
    const auto payload = files.find("payload.zip");
    ORVIX_FUZZ_CHECK(payload != files.end() && payload->second == std::string(input.begin(), input.end()),
                     "the unpack folder does not hold the package unpacked");
    ORVIX_FUZZ_CHECK(handler.Page("Kept").has_value(), "a page the new package does not replace was lost");
    return 0;
}
