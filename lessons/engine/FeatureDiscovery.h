#pragma once
// The one-time hints of the app: for each feature, whether its hint is still due. Main thread
// only; the change event is raised synchronously.
#include <string>

#include "engine/core/Event.h"

namespace StompwellScripts::Lessons {

// The stored value of each feature is its number.
enum class Feature {
    OpenCatalog = 0,
    IncentivePopupClosed = 1,
    OpenLesson = 2,
    PlayVideo = 3,
    StartLesson = 4,
    LessonDemoFirstTime = 5,
    LessonRythmDemo = 6,
    LessonMelodyDemo = 7,
    LessonSynchroDemo = 8,
    ManualLessonStep = 9,
    LessonRythmManual = 10,
    LessonMelodyManual = 11,
    LessonSynchroManual = 12,
    PopupHandPlacementBeat = 13,
    PopupHandPlacementMelody = 14,
    PopupHandPlacementBeatAndMelody = 15,
};

inline constexpr int kFeatureCount = 16;

enum class DiscoveryState { NotToDiscover = 0, ToDiscover = 1, Discovered = 2 };

std::string ToString(Feature feature);
std::string ToString(DiscoveryState state);

class FeatureDiscoveryManager {
public:
    virtual ~FeatureDiscoveryManager() = default;

    // The feature and its new state, at each change.
    engine::Event<Feature, DiscoveryState> DiscoveryStateChangeEvent;

    virtual DiscoveryState GetDiscoveryState(Feature feature) const = 0;
    // Sets a state for this run only and raises the change event, even when the state stays.
    // Discovered is refused: discoveries go through MarkFeatureAsDiscovered.
    virtual void SetDiscoveryState(Feature feature, DiscoveryState state) = 0;
    // The first call for a feature records it and raises the event; later calls do nothing.
    virtual void MarkFeatureAsDiscovered(Feature feature) = 0;
    virtual void MarkLessonSuggestionShownForPack(const std::string& packId) = 0;
    virtual bool GetLessonSuggestionHasBeenShownForPack(const std::string& packId) const = 0;
};

}  // namespace StompwellScripts::Lessons
