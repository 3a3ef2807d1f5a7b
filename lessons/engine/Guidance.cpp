/*
 * Turns a tooltip alignment into text and maps a lesson step to the hint feature it teaches, from
 * its pad count, its first pad's group and the mode.
 */
#include "lessons/engine/Guidance.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Tutorial {

std::string ToString(TutorialTipAlignment alignment) {
    switch (alignment) {
        case TutorialTipAlignment::TopLeft:
            return "TopLeft";
        case TutorialTipAlignment::TopRight:
            return "TopRight";
        case TutorialTipAlignment::TopMiddle:
            return "TopMiddle";
        case TutorialTipAlignment::BottomLeft:
            return "BottomLeft";
        case TutorialTipAlignment::BottomRight:
            return "BottomRight";
        case TutorialTipAlignment::RightTop:
            return "RightTop";
        case TutorialTipAlignment::BottomMiddle:
            return "BottomMiddle";
    }
    // A value outside the enum, say 9 from a cast, falls out of the switch and comes back as "9".
    return std::to_string(static_cast<int>(alignment));
}

Lessons::Feature GetFeatureForLesson(const Lessons::LessonStep& step, bool isDemo) {
    const auto& samples = step.Samples();
    if (samples.empty()) throw engine::ArgumentException("samples can't be empty", "step");
    // Count goes before group: two drum pads give a Synchro feature, and only a lone pad reaches
    // the group test.
    if (samples.size() >= 2) return isDemo ? Feature::LessonSynchroDemo : Feature::LessonSynchroManual;
    if (samples.front()->Group == Sample::SampleGroup::Drums)
        return isDemo ? Feature::LessonRythmDemo : Feature::LessonRythmManual;
    return isDemo ? Feature::LessonMelodyDemo : Feature::LessonMelodyManual;
}

}  // namespace StompwellScripts::Tutorial
