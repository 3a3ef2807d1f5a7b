// Which hint a lesson step teaches.
#include "lessons/engine/Guidance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Exception.h"

namespace StompwellScripts::Tutorial {
namespace {

using Lessons::Feature;
using Sample::PadSample;
using Sample::SampleGroup;

// Everything but the group is the same for each pad, so a different feature can only come from the
// group or the demo flag.
std::unique_ptr<PadSample> Pad(SampleGroup group) {
    return std::make_unique<PadSample>(group, "s0", 0, 0.5f, false);
}

TEST(GuidanceTest, TheStepsSamplesChooseTheFeature) {
    // These pointers own the pads. The table and the steps hold only raw pointers, so the pads
    // must outlive both.
    auto drum = Pad(SampleGroup::Drums), bass = Pad(SampleGroup::Bass), lead = Pad(SampleGroup::Lead);
    const struct {
        std::vector<PadSample*> samples;
        bool demo;
        Feature feature;
    } cases[] = {
        {{drum.get()}, true, Feature::LessonRythmDemo},
        {{drum.get()}, false, Feature::LessonRythmManual},
        {{bass.get()}, true, Feature::LessonMelodyDemo},
        {{bass.get()}, false, Feature::LessonMelodyManual},
        {{drum.get(), lead.get()}, true, Feature::LessonSynchroDemo},
        {{drum.get(), lead.get()}, false, Feature::LessonSynchroManual},
    };
    // Drums alone give rhythm, bass alone gives melody, and drums with lead give synchro, so lead
    // counts as the melody side.
    for (const auto& c : cases) {
        const Lessons::LessonStep step(0.0f, c.samples);
        EXPECT_EQ(GetFeatureForLesson(step, c.demo), c.feature) << Lessons::ToString(c.feature);
    }
    try {
        // A step without samples has no group to choose by. FAIL is reached only when nothing was
        // thrown.
        GetFeatureForLesson(Lessons::LessonStep(0.0f, {}), false);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "samples can't be empty");
    }
}

}  // namespace
}  // namespace StompwellScripts::Tutorial
