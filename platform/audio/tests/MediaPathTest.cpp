/*
 * Runs a table of addresses through ResolveMediaPath with /assets as the asset root and checks
 * each for its exact resolved path or for a refusal.
 */
#include <gtest/gtest.h>

#include "platform/audio/MediaPath.h"

namespace platform::audio {
namespace {

TEST(MediaPath, ResolvesFileAndAssetAddressesAndRefusesEscapes) {
    struct Case {
        const char* address;
        const char* path;  // null: refused
    };
    const Case cases[] = {
        {"file:///data/packs/a_preview.mp3", "/data/packs/a_preview.mp3"},
        {"file:////data/packs/a_preview.mp3", "/data/packs/a_preview.mp3"},
        {"asset:///SamplesOrvix/wrong_pad.opus", "/assets/SamplesOrvix/wrong_pad.opus"},
        {"asset:///music/./x.mp3", "/assets/music/x.mp3"},
        {"/plain/path.aac", "/plain/path.aac"},
        {"asset:///../secret", nullptr},
        {"asset:///a/../../b", nullptr},
        {"asset:///", nullptr},
        {"file:///", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const ResolvedPath r = ResolveMediaPath(c.address, "/assets");
        if (c.path == nullptr) {
            EXPECT_FALSE(r.Ok()) << c.address << " gave " << r.path;
        } else {
            EXPECT_TRUE(r.Ok()) << c.address << ": " << r.error;
            EXPECT_EQ(r.path, c.path) << c.address;
        }
    }
}

}  // namespace
}  // namespace platform::audio
