/*
 * Turns Feature and DiscoveryState values into text through two overloads of ToString that share
 * no state. Both use a switch that returns the enumerator's own name, and a value that matches no
 * case comes back as its decimal number instead of raising an error.
 */
#include "lessons/engine/FeatureDiscovery.h"

namespace StompwellScripts::Lessons {

std::string ToString(Feature feature) {
    // There is no default label, so compilers that check switches over enums can warn when a new
    // enumerator has no case here.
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
    // Reached by values without a case, such as an integer cast to the enum: 99 would give "99".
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
    // The same numeric fallback, so the result is not empty for an unknown state.
    return std::to_string(static_cast<int>(state));
}

}  // namespace StompwellScripts::Lessons
