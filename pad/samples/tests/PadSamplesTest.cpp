/*
 * Checks group name parsing, the deck and path arithmetic of pad samples, and the contents and
 * order of the built-in sound table.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Exception.h"
#include "engine/testing/EngineTest.h"
#include "pad/samples/NativeSamplesList.h"
#include "pad/samples/PadSample.h"

namespace {

using namespace StompwellScripts::Sample;
using StompwellScripts::Audio::NativeSamplesList;

TEST(SampleGroupUtils, OnlyExactNamesAreGroups) {
    EXPECT_EQ(SampleGroupUtils::GetSampleGroupForGroupName("Drums"), SampleGroup::Drums);
    EXPECT_EQ(static_cast<int>(SampleGroupUtils::GetSampleGroupForGroupName("Fx6")), 14);
    // Near misses: wrong case, empty text, a number past Fx6 and a trailing space.
    for (const char* bad : {"drums", "", "Fx7", "Bass "}) {
        try {
            SampleGroupUtils::GetSampleGroupForGroupName(bad);
            // Runs only if the call returned without throwing; it records the failure and lets the
            // loop go on to the next name.
            ADD_FAILURE() << bad;
        } catch (const engine::ArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Unknown group id ") + bad);
        }
    }
}

class PadSampleTest : public engine::testing::EngineTest {};

TEST_F(PadSampleTest, DecksPathsAndIdentity) {
    struct Case {
        int position;
        bool deckB;
        int pad;
    };
    // These are the first and last pads of each deck; position 23, for example, gives 23 % 12 = 11
    // on deck B.
    for (auto c : {Case{0, false, 0}, Case{11, false, 11}, Case{12, true, 0}, Case{23, true, 11}}) {
        PadSample s(SampleGroup::Bass, "bass", c.position, 1.0f, false);
        EXPECT_EQ(s.IsDeckB(), c.deckB) << c.position;
        EXPECT_EQ(s.PadIndexInDeck(), c.pad) << c.position;
    }
    PadSample a(SampleGroup::Drums, "kick", 0, 0.5f, true);
    PadSample b(SampleGroup::Drums, "kick", 0, 0.5f, true);
    a.SetFullPath("PackOne");
    b.SetFullPath("PackTwo");
    // The fixture's data folder is expected to be the persistent data path that the pack paths
    // start from.
    EXPECT_EQ(a.FullPath(), folders.data() + "/sample_packs/PackOne/Samples/kick.opus");
    EXPECT_NE(a.FullPath(), b.FullPath());
    EXPECT_NE(&a, &b);  // same record, two samples: identity is the object
}

TEST(NativeSamplesList, TwentyEightSoundsInTableOrder) {
    auto samples = NativeSamplesList::GetAllApplicationSamples();
    // An ASSERT, because the lines below read front(), [1] and back(), which a shorter list might
    // not have.
    ASSERT_EQ(samples.size(), 28u);
    EXPECT_EQ(samples.front().first, "WrongPad");
    EXPECT_EQ(samples[1].first, "PlayLesson");
    EXPECT_EQ(samples.back().first, "RewardBarProgress");
    EXPECT_EQ(samples.front().second->FullPath(), "wrong_pad");
    std::set<std::string> ids;
    for (const auto& [id, s] : samples) {
        EXPECT_EQ(id, s->FileName());
        EXPECT_NE(id, "TutorialMelodyEndCard");
        EXPECT_NE(id, "TutorialRhythmEndCard");
        ids.insert(id);
    }
    // The set drops repeated ids, so a size of 28 shows that every id is different.
    EXPECT_EQ(ids.size(), 28u) << "no two sounds share an id";
    EXPECT_EQ(NativeSamplesList::AssetPath("wrong_pad"), "SamplesOrvix/wrong_pad.opus");
}

}  // namespace
