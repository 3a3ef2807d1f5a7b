/*
 * Keeps which features a player has discovered, as a list that is stored and a table of states
 * derived from it. The constructor reads the list once and fills the table; after that, lookups
 * use the table alone and the file is not read again. A new discovery goes into both, is written
 * out as the whole list, and is then announced through DiscoveryStateChangeEvent. Other state
 * changes touch the table and the event but not the storage. The per-pack suggestion marks go
 * straight to their own storage.
 */
#include "lessons/services/FeatureDiscoveryManager.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "foundation/base/Precondition.h"
#include "platform/nrbf/Collections.h"

namespace StompwellScripts::Lessons {

namespace nrbf = platform::nrbf;
using Orvix::Kit::BaseKit::Utils::Precondition;

namespace {
const engine::Logger kLog("FeatureDiscovery");
}

FeatureDiscoveryStorageFile::FeatureDiscoveryStorageFile()
    : _path(engine::io::Paths::persistentDataPath() + FileName) {}

std::vector<Feature> FeatureDiscoveryStorageFile::ReadFeaturesDiscovered() {
    // A missing file is the normal first run, so it gives an empty list without an error line.
    if (!engine::io::File::Exists(_path)) return {};
    std::vector<std::int32_t> values;
    try {
        auto bytes = engine::io::File::ReadAllBytes(_path);
        // Thrown inside the try so that a failed read is handled below like bytes that do not
        // parse.
        if (!bytes) throw nrbf::FormatError("the file cannot be read");
        values = nrbf::ReadEnumList(nrbf::Read(*bytes), EnumName);
    } catch (const std::exception& e) {
        // The next write replaces whatever is at _path, so the damaged file is set aside before
        // the empty list is returned.
        const std::string aside = engine::io::File::SetAside(_path);
        kLog.Error("unreadable discovery file " + _path + " (" + e.what() + "), read as empty" +
                   (aside.empty() ? std::string() : ", kept as " + aside));
        return {};
    }
    std::vector<Feature> features;
    for (std::int32_t value : values) {
        const auto feature = static_cast<Feature>(value);
        // The manager's constructor passes each value to Index, which throws outside 0 to
        // kFeatureCount - 1; a bad number dropped here costs one entry and not the whole start.
        if (value < 0 || value >= kFeatureCount) {
            kLog.Error("stored feature " + std::to_string(value) + " is no feature; dropped");
            continue;
        }
        // The first occurrence wins and order is kept: stored 2, 0, 2 gives 2, 0.
        if (std::find(features.begin(), features.end(), feature) == features.end())
            features.push_back(feature);
    }
    return features;
}

bool FeatureDiscoveryStorageFile::WriteFeaturesDiscovered(const std::vector<Feature>& featuresDiscovered) {
    std::vector<std::int32_t> values;
    values.reserve(featuresDiscovered.size());
    for (Feature f : featuresDiscovered) values.push_back(static_cast<std::int32_t>(f));
    try {
        // A false result and an exception both end in a log line and false, so callers have one
        // kind of failure to handle.
        if (engine::io::File::WriteAtomic(_path, nrbf::Write(nrbf::MakeEnumList(EnumName, Library, values))))
            return true;
        kLog.Error("could not write " + _path);
    } catch (const std::exception& e) {
        kLog.Error("could not write " + _path + ": " + e.what());
    }
    return false;
}

void DiscoveryLessonSuggestionPerTrackStoragePlayerPrefs::MarkLessonSuggestionShownForPack(
    const std::string& packId) {
    engine::io::PlayerPrefs::SetInt(BaseKey + packId, 1);
}

bool DiscoveryLessonSuggestionPerTrackStoragePlayerPrefs::GetLessonSuggestionHasBeenShownForPack(
    const std::string& packId) const {
    // The default of 0 makes a pack that was never marked read as not shown.
    return engine::io::PlayerPrefs::GetInt(BaseKey + packId, 0) > 0;
}

std::size_t FeatureDiscoveryManagerPersistent::Index(Feature feature) {
    const int value = static_cast<int>(feature);
    // Guards the state table, which has exactly kFeatureCount entries.
    if (value < 0 || value >= kFeatureCount)
        throw engine::ArgumentOutOfRangeException("unknown feature " + std::to_string(value), "feature");
    return static_cast<std::size_t>(value);
}

FeatureDiscoveryManagerPersistent::FeatureDiscoveryManagerPersistent(
    FeatureDiscoveryStorage* storage, DiscoveryLessonSuggestionPerTrackStorage* suggestionStorage)
    : _storage(storage), _discoveryLessonSuggestionPerTrackStorage(suggestionStorage) {
    // Both checks come before the first use of _storage just below.
    Precondition::CheckNotNull(_storage);
    Precondition::CheckNotNull(_discoveryLessonSuggestionPerTrackStorage);
    _featuresDiscovered = _storage->ReadFeaturesDiscovered();
    _discoveryStates.fill(DiscoveryState::ToDiscover);
    auto discovered = [this](Feature f) {
        return std::find(_featuresDiscovered.begin(), _featuresDiscovered.end(), f) !=
               _featuresDiscovered.end();
    };
    for (Feature f : _featuresDiscovered) _discoveryStates[Index(f)] = DiscoveryState::Discovered;
    // Unlike the other features, this one starts out as not to be discovered until
    // SetDiscoveryState changes it.
    if (!discovered(Feature::ManualLessonStep))
        _discoveryStates[Index(Feature::ManualLessonStep)] = DiscoveryState::NotToDiscover;
    // Someone who found the lessons needs no invitation to them.
    if (discovered(Feature::OpenLesson))
        _discoveryStates[Index(Feature::IncentivePopupClosed)] = DiscoveryState::Discovered;
}

DiscoveryState FeatureDiscoveryManagerPersistent::GetDiscoveryState(Feature feature) const {
    return _discoveryStates[Index(feature)];
}

void FeatureDiscoveryManagerPersistent::SetDiscoveryState(Feature feature, DiscoveryState state) {
    // Refused because this path never reaches the storage, so the discovery would be lost at the
    // next start.
    if (state == DiscoveryState::Discovered)
        throw engine::Exception(
            "[FeatureDiscovery] To set a feature as discovered use MarkFeatureAsDiscovered instead");
    // Stored before the event, so a listener that asks for the state gets the new one.
    _discoveryStates[Index(feature)] = state;
    DiscoveryStateChangeEvent.Raise(feature, state);
}

void FeatureDiscoveryManagerPersistent::MarkFeatureAsDiscovered(Feature feature) {
    // Taken first so that an unknown feature throws before the list or the storage is changed.
    const std::size_t index = Index(feature);
    // The list decides what counts as a repeat, and a repeat causes neither a write nor an event.
    if (std::find(_featuresDiscovered.begin(), _featuresDiscovered.end(), feature) !=
        _featuresDiscovered.end())
        return;
    _featuresDiscovered.push_back(feature);
    _discoveryStates[index] = DiscoveryState::Discovered;
    // A failed write must not end the tap or press that made the discovery.
    if (!_storage->WriteFeaturesDiscovered(_featuresDiscovered))
        kLog.Error("the discovery of " + ToString(feature) + " holds for this run only");
    DiscoveryStateChangeEvent.Raise(feature, DiscoveryState::Discovered);
}

void FeatureDiscoveryManagerPersistent::MarkLessonSuggestionShownForPack(const std::string& packId) {
    _discoveryLessonSuggestionPerTrackStorage->MarkLessonSuggestionShownForPack(packId);
}

bool FeatureDiscoveryManagerPersistent::GetLessonSuggestionHasBeenShownForPack(
    const std::string& packId) const {
    return _discoveryLessonSuggestionPerTrackStorage->GetLessonSuggestionHasBeenShownForPack(packId);
}

}  // namespace StompwellScripts::Lessons
