/*
 * Keeps pack ids on disk between runs and builds the catalogue's category lists in memory. A store
 * turns its value into NRBF bytes for the file write; a read goes back to disk, since nothing is
 * cached, and falls back to a default when there are no bytes or they do not parse. The category
 * manager does its work in the constructor: it converts the catalogue's categories, sorts the
 * packs by folded title and appends the full list. Its methods then look things up in what was
 * built.
 */
#include "pad/content/PackStores.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "platform/nrbf/Collections.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts {

using engine::io::File;
namespace nrbf = platform::nrbf;

namespace {

const engine::Logger kLog("PackStores");

// Nullopt covers both no file and one that does not parse. A stored empty list comes back as an
// empty list, so callers can tell it from an absent one.
std::optional<std::vector<std::string>> ReadList(const std::string& path) {
    auto bytes = File::ReadAllBytes(path);
    if (!bytes) return std::nullopt;
    try {
        return nrbf::ReadStringList(nrbf::Read(*bytes));
    } catch (const std::exception& e) {
        kLog.Error("unreadable " + path + " (" + e.what() + "), read as absent");
        return std::nullopt;
    }
}

void WriteList(const std::string& path, const std::vector<std::string>& items) {
    try {
        // The bytes are complete before the file is touched: an exception while building them
        // leaves the old file as it was.
        File::WriteAtomic(path, nrbf::Write(nrbf::MakeStringList(items)));
    } catch (const std::exception& e) {
        kLog.Error("cannot write " + path + ": " + e.what());
    }
}

}  // namespace

namespace Sample {

std::string LastUsedSamplePackStorage::FilePath() {
    return engine::io::Paths::persistentDataPath() + "/last-used_sample_pack_id";
}

std::string LastUsedSamplePackStorage::ReadLastUsedSamplePackId() const {
    auto bytes = File::ReadAllBytes(FilePath());
    if (!bytes) return NoSamplePackId;
    try {
        return nrbf::ReadStringRoot(*bytes);
    } catch (const std::exception& e) {
        kLog.Error("unreadable " + FilePath() + " (" + e.what() + "), read as absent");
        return NoSamplePackId;
    }
}

void LastUsedSamplePackStorage::WriteLastUsedSamplePackId(const std::string& id) {
    try {
        File::WriteAtomicIfChanged(FilePath(), nrbf::WriteStringRoot(id));
    } catch (const std::exception& e) {
        kLog.Error("cannot write " + FilePath() + ": " + e.what());
    }
}

std::string SamplePacksIdsPlayedStore::FilePath() {
    return engine::io::Paths::persistentDataPath() + "/sample-packs-ids_played";
}

std::set<std::string> SamplePacksIdsPlayedStore::ReadSamplePacksIdsPlayed() const {
    auto list = ReadList(FilePath());
    // Duplicate ids in the file collapse into one, and the file's order is not kept.
    return list ? std::set<std::string>(list->begin(), list->end()) : std::set<std::string>();
}

void SamplePacksIdsPlayedStore::WriteSamplePacksIdsPlayed(const std::set<std::string>& ids) {
    WriteList(FilePath(), std::vector<std::string>(ids.begin(), ids.end()));
}

}  // namespace Sample

namespace RecentlyUsed {

// The version is a folder in the path, so two versions read and write separate files.
RecentlyUsedSamplePackStorageImpl::RecentlyUsedSamplePackStorageImpl(std::string defaultPackId,
                                                                     std::string storageVersion)
    : _defaultPackId(std::move(defaultPackId)), _storageVersion(std::move(storageVersion)) {}

std::string RecentlyUsedSamplePackStorageImpl::FilePath() const {
    return engine::io::Paths::persistentDataPath() + "/" + _storageVersion +
           "/recently-used-sample-packs-ids";
}

std::vector<std::string> RecentlyUsedSamplePackStorageImpl::ReadRecentlyUsedSamplePackIds() const {
    auto list = ReadList(FilePath());
    // The default pack stands in for an absent list; a list stored empty is returned empty.
    return list ? *list : std::vector<std::string>{_defaultPackId};
}

void RecentlyUsedSamplePackStorageImpl::WriteRecentlyUsedSamplePackIds(const std::vector<std::string>& ids) {
    WriteList(FilePath(), ids);  // the folder is made by the atomic write
}

}  // namespace RecentlyUsed

namespace Content {

namespace {
// Primary key: letters folded to lower case without accents (Latin-1 range of UTF-8).
std::string Fold(const std::string& s, bool keepCase) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // In UTF-8 the lead byte C3 covers U+00C0 to U+00FF, and the second byte picks the letter.
        // For "é", C3 A9, the index is A9 - 80 = 41, which holds 'e'. Both bytes are consumed for
        // one output character.
        if (c == 0xC3 && i + 1 < s.size()) {
            auto d = static_cast<unsigned char>(s[++i]);
            static const char* map = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
            char base = (d >= 0x80 && d <= 0xBF) ? map[d - 0x80] : '?';
            out += keepCase ? base : static_cast<char>(std::tolower(static_cast<unsigned char>(base)));
            continue;
        }
        // Other bytes, those of longer UTF-8 sequences included, are carried over one by one. The
        // unsigned type matters, as tolower is undefined for negative values.
        out += keepCase ? static_cast<char>(c) : static_cast<char>(std::tolower(c));
    }
    return out;
}
}  // namespace

// Compares by folded letters, then length, then case, then raw bytes. Two titles tie only when
// they are identical, which gives the sort a consistent order.
bool CategoryManager::TitleLess(const std::string& a, const std::string& b) {
    const std::string fa = Fold(a, false), fb = Fold(b, false);
    if (fa != fb) return fa < fb;
    // Same letters: unaccented before accented, then lower case before upper case.
    const std::string ca = Fold(a, true), cb = Fold(b, true);
    // With equal folded letters, a longer string holds more two-byte accented letters: "Cafe" has
    // 4 bytes and goes before "Café" with 5.
    if (a.size() != b.size()) return a.size() < b.size();
    // The folded texts match, so a difference here is one of case: "beat" goes before "Beat".
    for (std::size_t i = 0; i < ca.size() && i < cb.size(); ++i)
        if (ca[i] != cb[i]) return std::islower(static_cast<unsigned char>(ca[i])) != 0;
    // What is left differs in the accents themselves, as "è" and "é" do; byte order settles it.
    return a < b;
}

CategoryManager::CategoryManager(const Data::Raw::CatalogConfigRaw& configRaw) {
    for (const auto& raw : configRaw.Categories) {
        // The list of every pack is built below; a category of its id would stand in its place.
        if (raw.Id == AllCategoryId) {
            kLog.Error(std::string("the catalogue's own category ") + AllCategoryId + " is left out");
            continue;
        }
        _categories.push_back(raw.ToCategory());
    }
    // Sorting pointers leaves the catalogue in its own order. They point into configRaw and are
    // not kept after the constructor; the ids are copied out.
    std::vector<const Data::Raw::SamplePackRaw*> packs;
    for (const auto& p : configRaw.SamplePacks) packs.push_back(&p);
    std::stable_sort(packs.begin(), packs.end(),
                     [](auto* x, auto* y) { return TitleLess(x->Title, y->Title); });
    auto all = std::make_shared<std::vector<std::string>>();
    for (auto* p : packs) all->push_back(p->Id);
    // Appended even for a catalogue without packs, so looking up this id gives an empty list then,
    // not an exception.
    _categories.push_back({AllCategoryId, all});
}

std::vector<std::string> CategoryManager::GetCategories() const {
    std::vector<std::string> ids;
    for (const auto& c : _categories) ids.push_back(c.Id);
    return ids;
}

std::vector<std::string> CategoryManager::GetSamplePackIds(const std::string& categoryId) const {
    // The first match wins if the catalogue repeats a category id.
    for (const auto& c : _categories)
        if (c.Id == categoryId) return *c.OrderedPackIds;
    throw engine::Exception("Could not find " + categoryId + " in the config.");
}

std::string CategoryManager::GetName(const std::string& genreId) const {
    // The id itself is the localization key; it is not checked against the categories.
    return i18n::LocalizationManager::GetLocalizedValue(genreId);
}

}  // namespace Content
}  // namespace StompwellScripts
