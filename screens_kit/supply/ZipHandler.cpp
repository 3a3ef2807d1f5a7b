/*
 * Gives the kit its page texts from a zip package, keeping an unpacked copy on disk so that a
 * later start can skip the work. ExtractDynamicViewZip first tries ReadUnchanged, which accepts
 * the folder on disk if its stamp still fits; otherwise UnpackInto fills a staging folder, asking
 * ChooseVariant for an inner archive when the package holds several. Both return an Unpacked, and
 * Adopt alone moves it into _pages and _patchIndex. The order matters: read the pages, write the
 * stamp, swap the folders, then adopt, so a failure at an earlier step leaves the pages in memory
 * as they were.
 */
#include "screens_kit/supply/ZipHandler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "platform/zip/ZipArchive.h"

namespace Orvix::Kit::DynamicView {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using engine::io::File;

namespace {

const engine::Logger kLog("DynamicView");

// Screen packages hold JSON only: a few files of some kilobytes each.
platform::zip::ExtractLimits PackageLimits() {
    // The limits apply to each Extract call on its own, so the outer package and the chosen inner
    // archive may each reach 512 entries, 64 MiB in total and 16 MiB per entry.
    platform::zip::ExtractLimits limits;
    limits.maxEntries = 512;
    limits.maxTotalBytes = std::uint64_t{64} << 20;
    limits.maxEntryBytes = std::uint64_t{16} << 20;
    return limits;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, so the bytes of non-ASCII text have to pass
    // through unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string LanguagePart(std::string_view locale) {
    // "de_DE" gives "de". Without a '_', find returns npos and the whole text is kept, so "any"
    // stays "any".
    return Lower(locale.substr(0, locale.find('_')));
}

std::optional<json> ReadJsonObject(const fs::path& path, std::string& error) {
    auto text = File::ReadAllText(path.string());
    if (!text) {
        error = path.filename().string() + " cannot be read";
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object either,
    // so the check below catches both cases.
    json value = json::parse(*text, nullptr, false);
    if (!value.is_object()) {
        error = path.filename().string() + " is not a JSON object";
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<PatchCombination>> ReadCombinations(const json& manifest, std::string& error) {
    auto list = manifest.find("patch_combinations");
    if (list == manifest.end() || !list->is_array()) {
        error = "patches_manifest.json has no \"patch_combinations\" list";
        return std::nullopt;
    }
    std::vector<PatchCombination> out;
    for (const json& item : *list) {
        if (!item.is_object()) {
            error = "a patch combination is not an object";
            return std::nullopt;
        }
        // A missing or non-string field becomes an empty text instead of refusing the package. The
        // combination stays in the list but can only match where an empty text fits.
        auto text = [&](const char* key) {
            auto it = item.find(key);
            return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        out.push_back({text("device_family"), text("country"), text("language"), text("file_name")});
    }
    return out;
}

// The pages a patch manifest names, read from its folder; every path must be one plain name.
std::optional<std::vector<std::pair<std::string, std::string>>> ReadPages(const fs::path& folder,
                                                                          std::string& error) {
    auto manifest = ReadJsonObject(folder / "patch_manifest.json", error);
    if (!manifest) return std::nullopt;
    auto files = manifest->find("dynamicFiles");
    if (files == manifest->end() || !files->is_object()) {
        error = "patch_manifest.json has no \"dynamicFiles\" object";
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> pages;
    // The page name is only a map key and may be any text; the file name is joined to a path and
    // so must be plain. One bad or missing file refuses the whole set. The ordered JSON type keeps
    // the manifest's order, on which Digest depends.
    for (const auto& [name, file] : files->items()) {
        if (!file.is_string() || !File::IsPlainName(file.get<std::string>())) {
            error = "the file of page \"" + name + "\" is not a plain file name";
            return std::nullopt;
        }
        auto text = File::ReadAllText((folder / file.get<std::string>()).string());
        if (!text) {
            error = "the file of page \"" + name + "\" is missing";
            return std::nullopt;
        }
        pages.emplace_back(name, std::move(*text));
    }
    return pages;
}

}  // namespace

std::optional<std::size_t> ChooseVariant(const std::vector<PatchCombination>& combinations,
                                         std::string_view family, std::string_view locale,
                                         std::string_view country) {
    const std::string wantedCountry = Lower(country);
    // The family must match exactly, while countries are compared in lower case, so callers pass
    // `c` already lowered.
    auto countrySet = [&](std::string_view c) {
        std::vector<std::size_t> set;
        for (std::size_t i = 0; i < combinations.size(); ++i)
            if (combinations[i].deviceFamily == family && Lower(combinations[i].country) == c)
                set.push_back(i);
        return set;
    };
    std::vector<std::size_t> set = countrySet(wantedCountry);
    // "any" is used only when the country has no combination at all for the family. If "DE" has
    // just a French one and "any" has a German one, a "de_DE" device gets nullopt, as the two sets
    // are never merged.
    if (set.empty()) set = countrySet("any");

    const std::string wholeLocale = Lower(locale), language = LanguagePart(locale);
    // Scans the set in manifest order, so each call below is one rank of preference and the
    // earliest entry wins within it.
    auto first = [&](auto&& matches) -> std::optional<std::size_t> {
        for (std::size_t i : set)
            if (matches(combinations[i])) return i;
        return std::nullopt;
    };
    // With locale "de_DE" and languages "de_AT", "de", "de_DE", this pass picks the third. Without
    // that entry the next pass would pick "de_AT", the first whose language part is "de".
    if (auto i = first([&](const PatchCombination& c) { return Lower(c.language) == wholeLocale; })) return i;
    if (auto i = first([&](const PatchCombination& c) { return LanguagePart(c.language) == language; }))
        return i;
    // "en" and "any" rank equally, so manifest order decides between them, and "en_GB" counts as
    // "en".
    return first([](const PatchCombination& c) {
        const std::string part = LanguagePart(c.language);
        return part == "en" || part == "any";
    });
}

bool ZipHandler::IsNamedPage(std::string_view name) {
    for (const char* page :
         {OnboardingPage, StorePage, SplashPage, PopupPage, AppGalleryPage, SubscriptionOnboardingPage})
        if (name == page) return true;
    return false;
}

ZipHandler::ZipHandler(std::string unpackFolder) : _folder(std::move(unpackFolder)) {}

// Holds the result of reading a package apart from the handler's members, so that a package
// refused halfway has changed none of them.
struct ZipHandler::Unpacked {
    std::vector<std::pair<std::string, std::string>> pages;
    std::optional<int> patchIndex;  // when the package names one
    std::string pagesFolder;        // "" or "subzip", under the unpack folder
};

namespace {

// A path ending in "/" has an empty filename, and parent_path then only drops the slash:
// "/data/DynamicViewTemp/" becomes "/data/DynamicViewTemp". Without this step the staging folder
// would end up inside the folder it is to replace.
fs::path TargetOf(const std::string& folder) {
    fs::path target(folder);
    return target.has_filename() ? target : target.parent_path();
}

// Inside the folder, so it is replaced with it; no page can be read from it, as page files are
// plain names and a plain name never starts with '.'.
fs::path StampOf(const fs::path& folder) {
    return folder / ".stamp";
}

// FNV-1a over the pages' names and texts: enough to notice a page file changed on disk.
std::string Digest(const std::vector<std::pair<std::string, std::string>>& pages) {
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](std::string_view text) {
        // Going through unsigned char keeps the hash the same whether plain char is signed or not.
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        // The length closes each text so that moving bytes between neighbours changes the hash:
        // "ab", "c" is fed as "ab2;c1;", but "a", "bc" as "a1;bc2;".
        const std::string size = std::to_string(text.size()) + ";";
        for (unsigned char c : size) h = (h ^ c) * 1099511628211ull;
    };
    for (const auto& [name, text] : pages) {
        add(name);
        add(text);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

json StampFor(const std::string& locale, const std::string& country, std::string_view family,
              const std::optional<int>& patchIndex, const std::string& pagesFolder,
              const std::string& digest) {
    // Used both to write the stamp and to rebuild the one expected, so a field added here takes
    // part in the check as well. A stamp written before the change then no longer matches, and the
    // package is unpacked again.
    json stamp{{"locale", locale},
               {"country", country},
               {"family", family},
               {"pagesFolder", pagesFolder},
               {"pages", digest}};
    // The key is left out when the package names no index, so reading the stamp back also gives an
    // empty patchIndex.
    if (patchIndex) stamp["patchIndex"] = *patchIndex;
    return stamp;
}

}  // namespace

std::optional<ZipHandler::Unpacked> ZipHandler::ReadUnchanged(std::span<const std::uint8_t> bytes,
                                                              const std::string& locale,
                                                              const std::string& country,
                                                              std::string_view deviceFamily) const {
    // Each nullopt below means "unpack again", not a failure, which is why the error text is
    // dropped.
    const fs::path target = TargetOf(_folder);
    std::string error;
    auto stamp =
        File::Exists(StampOf(target).string()) ? ReadJsonObject(StampOf(target), error) : std::nullopt;
    if (!stamp) return std::nullopt;
    const auto payload = File::ReadAllBytes((target / "payload.zip").string());
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter payload.
    if (!payload || payload->size() != bytes.size() ||
        !std::equal(bytes.begin(), bytes.end(), payload->begin()))
        return std::nullopt;
    const auto folder = stamp->find("pagesFolder");
    // The value is about to be joined to a path, so only the two folders UnpackInto can produce
    // are accepted.
    if (folder == stamp->end() || !folder->is_string() || (*folder != "" && *folder != "subzip"))
        return std::nullopt;
    Unpacked unpacked;
    unpacked.pagesFolder = folder->get<std::string>();
    if (auto index = stamp->find("patchIndex"); index != stamp->end()) {
        if (!index->is_number_integer()) return std::nullopt;
        unpacked.patchIndex = index->get<int>();
    }
    auto pages = ReadPages(target / unpacked.pagesFolder, error);
    if (!pages) return std::nullopt;
    unpacked.pages = std::move(*pages);
    // The patch index and pages folder were taken from this same stamp, so what the comparison
    // really tests is the locale, country, family and the digest of the pages just read from disk.
    if (*stamp != StampFor(locale, country, deviceFamily, unpacked.patchIndex, unpacked.pagesFolder,
                           Digest(unpacked.pages)))
        return std::nullopt;
    return unpacked;
}

std::optional<ZipHandler::Unpacked> ZipHandler::UnpackInto(
    const std::string& staging, std::span<const std::uint8_t> bytes, const std::string& locale,
    const std::string& country, std::string_view deviceFamily, std::string& error) const {
    const fs::path folder(staging);
    Unpacked unpacked;
    std::optional<std::vector<std::pair<std::string, std::string>>> pages;
    // Fails in two ways, both handled by ExtractDynamicViewZip: by exception, or by nullopt with
    // `error` set.
    platform::zip::Extract(bytes, folder, PackageLimits());
    // The stamp, not a sync, tells a later start whether this folder is whole.
    std::ofstream payload(folder / "payload.zip", std::ios::binary);
    // Written after the extraction, so a file of the same name in the package is overwritten.
    // ReadUnchanged needs exactly the bytes that were passed in.
    payload.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Writes are buffered, so a full disk may only show at the flush; a stream that failed to open
    // is caught here too.
    if (!payload.flush()) throw platform::zip::ZipError("payload.zip cannot be written");
    // When a package has both manifests, the one with variants wins.
    if (File::Exists((folder / "patches_manifest.json").string())) {
        auto manifest = ReadJsonObject(folder / "patches_manifest.json", error);
        auto combinations = manifest ? ReadCombinations(*manifest, error) : std::nullopt;
        if (!combinations) return std::nullopt;
        auto index = manifest->find("patch_index");
        if (index != manifest->end() && index->is_number_integer()) unpacked.patchIndex = index->get<int>();
        auto chosen = ChooseVariant(*combinations, deviceFamily, locale, country);
        if (!chosen) {
            error = "no variant for " + std::string(deviceFamily) + ", " + locale + ", " + country;
            return std::nullopt;
        }
        const std::string& file = (*combinations)[*chosen].fileName;
        // The name comes from the package and is joined to a path, so anything but a plain name
        // could point outside the staging folder.
        if (!File::IsPlainName(file)) {
            error = "the variant's file name is not a plain file name";
            return std::nullopt;
        }
        unpacked.pagesFolder = "subzip";
        platform::zip::Extract(folder / file, folder / "subzip", PackageLimits());
        pages = ReadPages(folder / "subzip", error);
    } else if (File::Exists((folder / "patch_manifest.json").string())) {
        // A package with a single set of pages ignores the device and names no patch index.
        pages = ReadPages(folder, error);
    } else {
        error = "the package has no manifest";
    }
    if (!pages) return std::nullopt;
    unpacked.pages = std::move(*pages);
    return unpacked;
}

void ZipHandler::Adopt(Unpacked unpacked) {
    // Without an index in the package, the previous one stays, -2 if there was none.
    if (unpacked.patchIndex) _patchIndex = *unpacked.patchIndex;
    for (auto& [name, text] : unpacked.pages) _pages[name] = std::move(text);
}

bool ZipHandler::ExtractDynamicViewZip(std::span<const std::uint8_t> bytes, std::string locale,
                                       const std::string& country, std::string_view deviceFamily) {
    // LanguagePart splits at '_' only. The stamp also holds the converted form, so this has to
    // come before ReadUnchanged.
    std::replace(locale.begin(), locale.end(), '-', '_');
    if (auto unchanged = ReadUnchanged(bytes, locale, country, deviceFamily)) {
        Adopt(std::move(*unchanged));
        return true;
    }
    const fs::path target = TargetOf(_folder);
    // A sibling of the target, such as "/data/.DynamicViewTemp.next", so the swap is a plain
    // rename within one parent folder.
    const fs::path staging = target.parent_path() / ("." + target.filename().string() + ".next");
    std::error_code ec;
    // Clears what an interrupted run may have left, which would otherwise mix with the new files.
    // A missing folder is no error.
    fs::remove_all(staging, ec);

    std::string error;
    std::optional<Unpacked> unpacked;
    try {
        unpacked = UnpackInto(staging.string(), bytes, locale, country, deviceFamily, error);
    } catch (const std::exception& e) {
        error = std::string("the archive is refused: ") + e.what();
    }
    if (!unpacked) {
        kLog.Error("screen package not unpacked, the pages in use stay: " + error);
        fs::remove_all(staging, ec);
        return false;
    }
    // Written only after every page was read, replacing a file of that name from the package. The
    // temporary stream closes at the end of the statement, so the stamp is on its way to disk
    // before the rename.
    std::ofstream(StampOf(staging), std::ios::binary)
        << StampFor(locale, country, deviceFamily, unpacked->patchIndex, unpacked->pagesFolder,
                    Digest(unpacked->pages))
               .dump();
    // A rename cannot replace a folder that still has content, so the old one goes first. The
    // rename then sets `ec` anew, so the check below judges the rename alone.
    fs::remove_all(target, ec);
    fs::rename(staging, target, ec);
    if (ec) {
        kLog.Error("screen package not unpacked, the unpack folder cannot be replaced: " + ec.message());
        fs::remove_all(staging, ec);
        return false;
    }
    Adopt(std::move(*unpacked));
    return true;
}

std::optional<std::string> ZipHandler::Page(std::string_view name) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = _pages.find(name);
    if (it == _pages.end()) return std::nullopt;
    return it->second;
}

bool ZipHandler::CustomViewExists(std::string_view name) const {
    // A named page such as "store" is never a custom view, even when a package supplied it.
    return !IsNamedPage(name) && _pages.find(name) != _pages.end();
}

}  // namespace Orvix::Kit::DynamicView
