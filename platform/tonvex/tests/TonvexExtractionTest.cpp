// Extraction through the bridge: jobs polled to their end, failures for files that cannot be
// decoded, the cache that later loads read, and removeUnusedFiles touching only that cache.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tonvex/Tonvex.h"
#include "platform/tonvex/surface/TonvexNames.h"
#include "platform/tonvex/tests/TonvexTestSupport.h"

namespace platform::tonvex::testing {
namespace {

namespace fs = std::filesystem;

class ExtractionTest : public TonvexTest {
protected:
    jb::JavaClass extraction{names::kExtraction};

    jb::JavaObject Request(const std::vector<std::string>& assetPaths,
                           const std::vector<std::string>& diskPaths, bool sampler = true) {
        auto request = extraction.CallStatic<jb::JavaObject>(sampler ? "createRequestForSamplerFiles"
                                                                     : "createRequestForSamplingSynthFiles");
        for (const auto& p : assetPaths) request.Call("addAssetPath", p);
        for (const auto& p : diskPaths) request.Call("addDiskPath", p);
        return request;
    }

    // Polls the job as the app does each frame, until it leaves InProgress.
    std::string Finish(const jb::JavaObject& request) {
        auto job = extraction.CallStatic<jb::JavaObject>("extract", Context().Ref(), request.Ref());
        std::string status;
        for (int i = 0; i < 30000; ++i) {
            status = job.Call<jb::JavaObject>("getStatus").Call<std::string>("name");
            if (status != "InProgress") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return status;
    }
};

TEST_F(ExtractionTest, APackDecodesIntoTheCacheThatTheSamplerLoadsFrom) {
    std::vector<std::string> pads;
    for (int i = 0; i < 6; ++i)
        pads.push_back(WriteOpusSine(Path("pack/pad" + std::to_string(i) + ".opus"), 0.3, 200.0 + 50 * i));
    WriteOpusSine(assets + "/SamplesOrvix/wrong_pad.opus", 0.2);
    auto request = Request({"SamplesOrvix/wrong_pad.opus"}, pads);
    EXPECT_EQ(Finish(request), "Success");
    EXPECT_EQ(Tonvex::SamplerCache()->Size(), 7u);
    EXPECT_NE(Tonvex::SamplerCache()->Find(assets + "/SamplesOrvix/wrong_pad.opus"), nullptr);
    EXPECT_EQ(Tonvex::SynthCache()->Size(), 0u);

    // The sampler now decodes nothing: the cache answers (a file replaced on disk would not match).
    auto engine = NewEngine(2, 56, -1, true);
    auto sampler = engine.Call<jb::JavaObject>("getSamplerUnit");
    auto holder = jb::JavaObject::New(names::kSamplePathHolder);
    holder.Call("addAssetPath", std::string("SamplesOrvix/wrong_pad.opus"));
    for (const auto& p : pads) holder.Call("addDiskPath", p);
    sampler.Call("load", holder.Ref());
    EXPECT_EQ(Native(engine).RenderOffline(1).size(), 2u);
    EXPECT_NEAR(sampler.Call<float>("getDuration", 6), 0.3f, 0.01f);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ExtractionTest, AFileThatCannotBeDecodedEndsTheJobInError) {
    const std::string good = WriteOpusSine(Path("ok.opus"), 0.2);
    const std::string opus = WriteOpusSine(Path("cut-source.opus"), 0.5);
    fs::resize_file(opus, fs::file_size(opus) / 2);
    const std::vector<std::vector<std::string>> bad = {
        {Path("missing.opus")},
        {WriteText(Path("text.opus"), "not audio")},
        {opus},
        {WriteText(Path("empty.opus"), "")},
    };
    for (const auto& files : bad) {
        SCOPED_TRACE(files.front());
        std::vector<std::string> disk = {good};
        disk.insert(disk.end(), files.begin(), files.end());
        EXPECT_EQ(Finish(Request({}, disk)), "Error");
    }
    // An asset outside the assets folder is refused before anything is read.
    EXPECT_EQ(Finish(Request({"../ok.opus"}, {})), "Error");
    EXPECT_FALSE(log.Errors().empty());
    EXPECT_EQ(Finish(Request({}, {good})), "Success");
}

TEST_F(ExtractionTest, RemoveUnusedFilesDropsOnlyTheSdksOwnDataOfItsKind) {
    const std::string a = WriteOpusSine(Path("pack/a.opus"), 0.2);
    const std::string b = WriteOpusSine(Path("pack/b.opus"), 0.2);
    ASSERT_EQ(Finish(Request({}, {a, b})), "Success");
    ASSERT_EQ(Finish(Request({}, {a}, false)), "Success");

    extraction.CallStatic("removeUnusedFiles", Context().Ref(), Request({}, {b}).Ref());
    EXPECT_EQ(Tonvex::SamplerCache()->Find(a), nullptr);
    EXPECT_NE(Tonvex::SamplerCache()->Find(b), nullptr);
    EXPECT_NE(Tonvex::SynthCache()->Find(a), nullptr);  // a synth file is not the sampler's to drop
    EXPECT_TRUE(fs::exists(a));                         // nor is any file on disk
    EXPECT_TRUE(fs::exists(b));

    // A request naming a file it may not name removes nothing.
    extraction.CallStatic("removeUnusedFiles", Context().Ref(), Request({"../../b.opus"}, {}).Ref());
    EXPECT_NE(Tonvex::SamplerCache()->Find(b), nullptr);
    EXPECT_THROW(extraction.CallStatic("removeUnusedFiles", Context().Ref(), nullptr), jb::JavaException);
}

TEST_F(ExtractionTest, AnEmptyRequestSucceeds) {
    EXPECT_EQ(Finish(Request({}, {})), "Success");
}

}  // namespace
}  // namespace platform::tonvex::testing
