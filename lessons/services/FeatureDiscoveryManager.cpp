#include "lessons/services/FeatureDiscoveryManager.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Lessons {

std::string ToString(Feature feature) {
    switch (feature) {
        case Feature::OpenCatalog:
            return "OpenCatalog";
        case Feature::IncentivePopupClosed:
            return "IncentivePopupClosed";
        case Feature::OpenLesson:
            return "OpenLesson";
        case Feature::PlayVideo:
            return "PlayVideo";
        case Feature::StartLesson:
            return "StartLesson";
        case Feature::LessonDemoFirstTime:
            return "LessonDemoFirstTime";
        case Feature::LessonRythmDemo:
            return "LessonRythmDemo";
        case Feature::LessonMelodyDemo:
            return "LessonMelodyDemo";
        case Feature::LessonSynchroDemo:
            return "LessonSynchroDemo";
        case Feature::ManualLessonStep:
            return "ManualLessonStep";
        case Feature::LessonRythmManual:
            return "LessonRythmManual";
        case Feature::LessonMelodyManual:
            return "LessonMelodyManual";
        case Feature::LessonSynchroManual:
            return "LessonSynchroManual";
        case Feature::PopupHandPlacementBeat:
            return "PopupHandPlacementBeat";
        case Feature::PopupHandPlacementMelody:
            return "PopupHandPlacementMelody";
        case Feature::PopupHandPlacementBeatAndMelody:
            return "PopupHandPlacementBeatAndMelody";
    }
    return std::to_string(static_cast<int>(feature));
}

std::string ToString(DiscoveryState state) {
    switch (state) {
        case DiscoveryState::NotToDiscover:
            return "NotToDiscover";
        case DiscoveryState::ToDiscover:
            return "ToDiscover";
        case DiscoveryState::Discovered:
            return "Discovered";
    }
    return std::to_string(static_cast<int>(state));
}

std::size_t FeatureDiscoveryManagerInMemory::Index(Feature feature) {
    const int value = static_cast<int>(feature);
    if (value < 0 || value >= kFeatureCount)
        throw engine::ArgumentOutOfRangeException("unknown feature " + std::to_string(value), "feature");
    return static_cast<std::size_t>(value);
}

FeatureDiscoveryManagerInMemory::FeatureDiscoveryManagerInMemory(
    const std::map<Feature, DiscoveryState>& initial) {
    _states.fill(DiscoveryState::ToDiscover);
    _states[Index(Feature::ManualLessonStep)] = DiscoveryState::NotToDiscover;
    for (const auto& [feature, state] : initial) {
        _states[Index(feature)] = state;
        if (state == DiscoveryState::Discovered) _discovered.insert(feature);
    }
}

std::map<Feature, DiscoveryState> FeatureDiscoveryManagerInMemory::RunningAppStates() {
    std::map<Feature, DiscoveryState> states;
    for (int i = 0; i < kFeatureCount; ++i) states[static_cast<Feature>(i)] = DiscoveryState::Discovered;
    states[Feature::IncentivePopupClosed] = DiscoveryState::ToDiscover;
    return states;
}

DiscoveryState FeatureDiscoveryManagerInMemory::GetDiscoveryState(Feature feature) const {
    return _states[Index(feature)];
}

void FeatureDiscoveryManagerInMemory::SetDiscoveryState(Feature feature, DiscoveryState state) {
    if (state == DiscoveryState::Discovered)
        throw engine::Exception(
            "[FeatureDiscovery] To set a feature as discovered use MarkFeatureAsDiscovered instead");
    _states[Index(feature)] = state;
    DiscoveryStateChangeEvent.Raise(feature, state);
}

void FeatureDiscoveryManagerInMemory::MarkFeatureAsDiscovered(Feature feature) {
    const std::size_t index = Index(feature);
    if (!_discovered.insert(feature).second) return;
    _states[index] = DiscoveryState::Discovered;
    DiscoveryStateChangeEvent.Raise(feature, DiscoveryState::Discovered);
}

void FeatureDiscoveryManagerInMemory::MarkLessonSuggestionShownForPack(const std::string& packId) {
    _suggestionShown.insert(packId);
}

bool FeatureDiscoveryManagerInMemory::GetLessonSuggestionHasBeenShownForPack(
    const std::string& packId) const {
    return _suggestionShown.contains(packId);
}

}  // namespace StompwellScripts::Lessons
