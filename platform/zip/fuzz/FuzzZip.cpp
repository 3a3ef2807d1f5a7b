// Any input either extracts inside the fuzzer's own folder or raises ZipError; nothing may be
// written anywhere else, and nothing extracted is a link.
//
// An input starting with '#' describes an archive instead of being one: each following line is
// "<kind><name>\t<data>" with kind 'f' (file), 'd' (folder) or 'l' (symbolic link to data), so
// the fuzzer explores hostile entry names inside well-formed archives.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/fuzz/FuzzScratch.h"
#include "platform/zip/ZipArchive.h"
#include "platform/zip/tests/ZipFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::zip::testing::EntrySpec;

const fs::path& Work() {
    return engine::testing::FuzzScratch("zip");
}

std::vector<EntrySpec> Describe(std::string_view text) {
    std::vector<EntrySpec> entries;
    while (!text.empty() && entries.size() < 16) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.size() < 2) continue;
        EntrySpec e;
        e.kind = line[0] == 'd'   ? EntrySpec::Kind::Directory
                 : line[0] == 'l' ? EntrySpec::Kind::Symlink
                                  : EntrySpec::Kind::File;
        std::string_view rest = line.substr(1);
        std::size_t tab = rest.find('\t');
        e.name = std::string(rest.substr(0, tab));
        if (tab != std::string_view::npos) e.data = std::string(rest.substr(tab + 1));
        if (e.name.find('\0') != std::string::npos || e.name.empty()) continue;
        entries.push_back(std::move(e));
    }
    return entries;
}

void CheckBox(const fs::path& work) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(work, ec)) {
        std::string name = e.path().filename().string();
        if (name != "box" && name != "described.zip") std::abort();
    }
    if (!fs::exists(work / "box")) return;
    for (const auto& e : fs::directory_iterator(work / "box", ec)) {
        if (e.path().filename() != "out") std::abort();
    }
    for (const auto& e : fs::recursive_directory_iterator(work / "box", ec)) {
        if (e.is_symlink() || !(e.is_regular_file() || e.is_directory())) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& work = Work();
    const fs::path dest = work / "box" / "out";
    platform::zip::ExtractLimits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = 1u << 20;
    std::error_code ec;
    if (size > 0 && data[0] == '#') {
        const fs::path archive = work / "described.zip";
        try {
            platform::zip::testing::MakeZip(archive,
                                            Describe({reinterpret_cast<const char*>(data) + 1, size - 1}));
        } catch (const std::runtime_error&) {
            return 0;  // libzip would not write it
        }
        try {
            (void)platform::zip::Extract(archive, dest, limits);
        } catch (const platform::zip::ZipError&) {
        }
        fs::remove(archive, ec);
    } else {
        try {
            (void)platform::zip::ListEntries({data, size});
        } catch (const platform::zip::ZipError&) {
        }
        try {
            (void)platform::zip::Extract({data, size}, dest, limits);
        } catch (const platform::zip::ZipError&) {
        }
    }
    CheckBox(work);
    fs::remove_all(work / "box", ec);
    return 0;
}
