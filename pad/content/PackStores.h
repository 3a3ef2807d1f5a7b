#pragma once
// Small stores of pack ids, each one MS-NRBF file under the persistent data folder. A file that
// cannot be read is logged and read as absent (the default below); writes are atomic, and a
// failed write is logged.
#include <set>
#include <string>
#include <vector>

#include "pad/content/CatalogFormats.h"

namespace StompwellScripts::Sample {

class ILastUsedSamplePackStorage {
public:
    virtual ~ILastUsedSamplePackStorage() = default;
    virtual std::string ReadLastUsedSamplePackId() const = 0;
    virtual void WriteLastUsedSamplePackId(const std::string& id) = 0;
};

// "/last-used_sample_pack_id": one string; "no-sample-pack-id" when absent.
class LastUsedSamplePackStorage final : public ILastUsedSamplePackStorage {
public:
    static constexpr const char* NoSamplePackId = "no-sample-pack-id";
    std::string ReadLastUsedSamplePackId() const override;
    void WriteLastUsedSamplePackId(const std::string& id) override;
    static std::string FilePath();
};

class ISamplePacksIdsPlayedStorage {
public:
    virtual ~ISamplePacksIdsPlayedStorage() = default;
    virtual std::set<std::string> ReadSamplePacksIdsPlayed() const = 0;
    virtual void WriteSamplePacksIdsPlayed(const std::set<std::string>& ids) = 0;
};

// "/sample-packs-ids_played": a list of strings; empty when absent.
class SamplePacksIdsPlayedStore final : public ISamplePacksIdsPlayedStorage {
public:
    std::set<std::string> ReadSamplePacksIdsPlayed() const override;
    void WriteSamplePacksIdsPlayed(const std::set<std::string>& ids) override;
    static std::string FilePath();
};

}  // namespace StompwellScripts::Sample

namespace StompwellScripts::RecentlyUsed {

class RecentlyUsedSamplePackStorage {
public:
    virtual ~RecentlyUsedSamplePackStorage() = default;
    virtual std::vector<std::string> ReadRecentlyUsedSamplePackIds() const = 0;
    virtual void WriteRecentlyUsedSamplePackIds(const std::vector<std::string>& ids) = 0;
};

// "v1/recently-used-sample-packs-ids": a list of strings, most recent first; the default pack
// alone when absent.
class RecentlyUsedSamplePackStorageImpl final : public RecentlyUsedSamplePackStorage {
public:
    RecentlyUsedSamplePackStorageImpl(std::string defaultPackId, std::string storageVersion = "v1");
    std::vector<std::string> ReadRecentlyUsedSamplePackIds() const override;
    void WriteRecentlyUsedSamplePackIds(const std::vector<std::string>& ids) override;
    std::string FilePath() const;

private:
    std::string _defaultPackId;
    std::string _storageVersion;
};

}  // namespace StompwellScripts::RecentlyUsed

namespace StompwellScripts::Genre {

class ICategoryManager {
public:
    virtual ~ICategoryManager() = default;
    virtual std::vector<std::string> GetCategories() const = 0;
    // A copy; throws engine::Exception for an unknown category.
    virtual std::vector<std::string> GetSamplePackIds(const std::string& categoryId) const = 0;
    virtual std::string GetName(const std::string& genreId) const = 0;
};

}  // namespace StompwellScripts::Genre

namespace StompwellScripts::Content {

// The catalogue's categories, then "catalog_category_all": every pack sorted by title the way
// people read titles (letters before case, accents after letters), equal titles in catalogue
// order. A category of the catalogue under that id is left out (logged).
class CategoryManager final : public Genre::ICategoryManager {
public:
    static constexpr const char* AllCategoryId = "catalog_category_all";
    explicit CategoryManager(const Data::Raw::CatalogConfigRaw& configRaw);

    std::vector<std::string> GetCategories() const override;
    std::vector<std::string> GetSamplePackIds(const std::string& categoryId) const override;
    std::string GetName(const std::string& genreId) const override;

    // Orders two titles as the catalogue's "all" list does.
    static bool TitleLess(const std::string& a, const std::string& b);

private:
    std::vector<Data::Category> _categories;
};

}  // namespace StompwellScripts::Content
