#pragma once
// Rhythm samples are the drum pads' (group Drums); every other group is melody.
#include <vector>

#include "pad/samples/PadSample.h"

namespace StompwellScripts::LessonWidgets {

using Sample::PadSample;

inline bool IsRhythm(const PadSample* sample) {
    return sample && sample->Group == Sample::SampleGroup::Drums;
}

// New lists, in input order.
inline std::vector<PadSample*> GetRhythmSamples(const std::vector<PadSample*>& samples) {
    std::vector<PadSample*> out;
    for (PadSample* s : samples)
        if (IsRhythm(s)) out.push_back(s);
    return out;
}
inline std::vector<PadSample*> GetMelodySamples(const std::vector<PadSample*>& samples) {
    std::vector<PadSample*> out;
    for (PadSample* s : samples)
        if (s && !IsRhythm(s)) out.push_back(s);
    return out;
}

}  // namespace StompwellScripts::LessonWidgets
