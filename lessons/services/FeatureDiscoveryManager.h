#pragma once
// The feature-discovery service and its storages.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "lessons/engine/FeatureDiscovery.h"

namespace StompwellScripts::Lessons {

// The discovered features, in the order they were discovered.
class FeatureDiscoveryStorage {
public:
    virtual ~FeatureDiscoveryStorage() = default;
    // Empty when nothing was stored or what was stored cannot be read.
    virtual std::vector<Feature> ReadFeaturesDiscovered() = 0;
    // Replaces what is stored; false when it could not be written.
    virtual bool WriteFeaturesDiscovered(const std::vector<Feature>& featuresDiscovered) = 0;
};

// The persistent data folder's "/features-discovered": the list as the platform's binary
// serialiser writes a List<Feature>. A damaged file is logged, set aside and read as empty;
// stored values that are no feature are dropped with a log line.
class FeatureDiscoveryStorageFile final : public FeatureDiscoveryStorage {
public:
    static constexpr const char* FileName = "/features-discovered";
    static constexpr const char* EnumName = "StompwellScripts.Lessons.Feature";
    static constexpr const char* Library =
        "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    // The path is taken from the persistent data folder when the storage is made.
    FeatureDiscoveryStorageFile();
    std::vector<Feature> ReadFeaturesDiscovered() override;
    bool WriteFeaturesDiscovered(const std::vector<Feature>& featuresDiscovered) override;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// Whether the lesson suggestion was shown for a pack.
class DiscoveryLessonSuggestionPerTrackStorage {
public:
    virtual ~DiscoveryLessonSuggestionPerTrackStorage() = default;
    virtual void MarkLessonSuggestionShownForPack(const std::string& packId) = 0;
    virtual bool GetLessonSuggestionHasBeenShownForPack(const std::string& packId) const = 0;
};

// One integer setting per pack, 1 once shown.
class DiscoveryLessonSuggestionPerTrackStoragePlayerPrefs final
    : public DiscoveryLessonSuggestionPerTrackStorage {
public:
    static constexpr const char* BaseKey = "lesson_suggestion_shown_for_pack_";
    void MarkLessonSuggestionShownForPack(const std::string& packId) override;
    bool GetLessonSuggestionHasBeenShownForPack(const std::string& packId) const override;
};

// Discoveries survive restarts through the storage; states set with SetDiscoveryState last for
// this run only. A discovery that cannot be written is logged and kept for the run.
class FeatureDiscoveryManagerPersistent : public FeatureDiscoveryManager {
public:
    // Both storages must be given and outlive the service.
    FeatureDiscoveryManagerPersistent(FeatureDiscoveryStorage* storage,
                                      DiscoveryLessonSuggestionPerTrackStorage* suggestionStorage);

    DiscoveryState GetDiscoveryState(Feature feature) const override;
    void SetDiscoveryState(Feature feature, DiscoveryState state) override;
    void MarkFeatureAsDiscovered(Feature feature) override;
    void MarkLessonSuggestionShownForPack(const std::string& packId) override;
    bool GetLessonSuggestionHasBeenShownForPack(const std::string& packId) const override;

    const std::vector<Feature>& featuresDiscovered() const { return _featuresDiscovered; }

private:
    static std::size_t Index(Feature feature);

    FeatureDiscoveryStorage* _storage;
    DiscoveryLessonSuggestionPerTrackStorage* _discoveryLessonSuggestionPerTrackStorage;
    std::vector<Feature> _featuresDiscovered;
    std::array<DiscoveryState, kFeatureCount> _discoveryStates{};
};

// Storages that keep everything in memory, for tests.
class FeatureDiscoveryStorageInMemory final : public FeatureDiscoveryStorage {
public:
    explicit FeatureDiscoveryStorageInMemory(std::vector<Feature> initial = {})
        : stored(std::move(initial)) {}
    std::vector<Feature> ReadFeaturesDiscovered() override { return stored; }
    bool WriteFeaturesDiscovered(const std::vector<Feature>& featuresDiscovered) override {
        ++writes;
        if (failWrites) return false;
        stored = featuresDiscovered;
        return true;
    }
    std::vector<Feature> stored;
    int writes = 0;
    bool failWrites = false;
};

class DiscoveryLessonSuggestionPerTrackStorageInMemory final
    : public DiscoveryLessonSuggestionPerTrackStorage {
public:
    void MarkLessonSuggestionShownForPack(const std::string& packId) override { shown.insert(packId); }
    bool GetLessonSuggestionHasBeenShownForPack(const std::string& packId) const override {
        return shown.contains(packId);
    }
    std::set<std::string> shown;
};

namespace detail {
struct InMemoryDiscoveryStorages {
    explicit InMemoryDiscoveryStorages(std::vector<Feature> discovered) : storage(std::move(discovered)) {}
    FeatureDiscoveryStorageInMemory storage;
    DiscoveryLessonSuggestionPerTrackStorageInMemory suggestions;
};
}  // namespace detail

// The service over its own storages in memory, starting from the given discoveries.
class FeatureDiscoveryManagerInMemory final : private detail::InMemoryDiscoveryStorages,
                                              public FeatureDiscoveryManagerPersistent {
public:
    explicit FeatureDiscoveryManagerInMemory(std::vector<Feature> discovered = {})
        : detail::InMemoryDiscoveryStorages(std::move(discovered)),
          FeatureDiscoveryManagerPersistent(&storage, &suggestions) {}
};

}  // namespace StompwellScripts::Lessons
