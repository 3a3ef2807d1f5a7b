// Feature discovery: starting states, discoveries kept across a restart in the discovery file,
// run-only states, the per-pack suggestion settings, and damaged or unwritable storage.
#include "lessons/services/FeatureDiscoveryManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/io/File.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "platform/nrbf/Collections.h"

namespace StompwellScripts::Lessons {
namespace {

namespace nrbf = platform::nrbf;
using engine::io::File;

// Builds the service as often as a test needs. Launches share the discovery file and the player
// preferences, so a second one plays the part of an application restart.
class FeatureDiscoveryManagerTest : public engine::testing::EngineTest {
protected:
    // A service as the pad scene builds it at each launch.
    struct Launch {
        // The storages come before the manager because it takes their addresses, and this order
        // also destroys the manager first.
        FeatureDiscoveryStorageFile storage;
        DiscoveryLessonSuggestionPerTrackStoragePlayerPrefs suggestions;
        FeatureDiscoveryManagerPersistent manager{&storage, &suggestions};
    };

    std::vector<std::string> events;
    // Call it before the actions to be checked. Events become text such as
    // "OpenLesson=ToDiscover", so one vector comparison covers content, order and count.
    void Record(FeatureDiscoveryManager& manager) {
        manager.DiscoveryStateChangeEvent.Subscribe(
            [this](Feature f, DiscoveryState s) { events.push_back(ToString(f) + "=" + ToString(s)); });
    }
};

TEST_F(FeatureDiscoveryManagerTest, DiscoveriesSurviveARestartAndRunStatesDoNot) {
    {
        // The inner scope ends this launch before the second is built, so the second can know only
        // what was stored.
        Launch first;
        // Casting each index to a Feature relies on the enum running from 0 without gaps.
        for (int i = 0; i < kFeatureCount; ++i) {
            const auto f = static_cast<Feature>(i);
            EXPECT_EQ(first.manager.GetDiscoveryState(f), f == Feature::ManualLessonStep
                                                              ? DiscoveryState::NotToDiscover
                                                              : DiscoveryState::ToDiscover)
                << ToString(f);
        }
        EXPECT_FALSE(File::Exists(first.storage.path())) << "reading creates nothing";
        // Goes straight from NotToDiscover to Discovered: marking does not require the feature to
        // be up for discovery first.
        first.manager.MarkFeatureAsDiscovered(Feature::ManualLessonStep);
        first.manager.MarkFeatureAsDiscovered(Feature::OpenLesson);
        // Hides the discovery for this run without removing it from the file, which is why the
        // second launch sees OpenLesson as Discovered again.
        first.manager.SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
        // Never marked, so nothing of this is stored and the next launch is back at ToDiscover.
        first.manager.SetDiscoveryState(Feature::StartLesson, DiscoveryState::NotToDiscover);
        EXPECT_EQ(first.manager.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::ToDiscover);
        first.manager.MarkLessonSuggestionShownForPack("Devevuz");
    }
    Launch second;
    // The list keeps the order in which the features were marked.
    EXPECT_EQ(second.manager.featuresDiscovered(),
              (std::vector<Feature>{Feature::ManualLessonStep, Feature::OpenLesson}));
    EXPECT_EQ(second.manager.GetDiscoveryState(Feature::ManualLessonStep), DiscoveryState::Discovered);
    EXPECT_EQ(second.manager.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);
    EXPECT_EQ(second.manager.GetDiscoveryState(Feature::StartLesson), DiscoveryState::ToDiscover);
    // Found lessons imply the invitation was answered, though it was never marked.
    EXPECT_EQ(second.manager.GetDiscoveryState(Feature::IncentivePopupClosed), DiscoveryState::Discovered);
    // Asked again after the IncentivePopupClosed query: the implied discovery is an answer only
    // and is not added to the list.
    EXPECT_EQ(second.manager.featuresDiscovered().size(), 2u);
    EXPECT_TRUE(second.manager.GetLessonSuggestionHasBeenShownForPack("Devevuz"));
    EXPECT_FALSE(second.manager.GetLessonSuggestionHasBeenShownForPack("Other"));
    // Reads the raw key to pin its form, prefix plus pack id; under another key, settings already
    // stored would no longer be found.
    EXPECT_EQ(engine::io::PlayerPrefs::GetInt("lesson_suggestion_shown_for_pack_Devevuz"), 1);
}

TEST_F(FeatureDiscoveryManagerTest, MarkingTwiceWritesAndRaisesOnceAndDiscoveredCannotBeSet) {
    FeatureDiscoveryManagerInMemory manager;
    Record(manager);
    manager.MarkFeatureAsDiscovered(Feature::OpenCatalog);
    // The repeat raises nothing, whereas setting the same state twice below raises twice, so four
    // calls give three events.
    manager.MarkFeatureAsDiscovered(Feature::OpenCatalog);
    manager.SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
    manager.SetDiscoveryState(Feature::OpenLesson, DiscoveryState::ToDiscover);
    EXPECT_EQ(events, (std::vector<std::string>{"OpenCatalog=Discovered", "OpenLesson=ToDiscover",
                                                "OpenLesson=ToDiscover"}));
    // EXPECT_THROW would check the type alone; the catch block also compares the message. FAIL
    // ends the test if nothing is thrown.
    try {
        manager.SetDiscoveryState(Feature::StartLesson, DiscoveryState::Discovered);
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "[FeatureDiscovery] To set a feature as discovered use MarkFeatureAsDiscovered instead");
    }
    // The refused call has left the state as it was.
    EXPECT_EQ(manager.GetDiscoveryState(Feature::StartLesson), DiscoveryState::ToDiscover);
    EXPECT_THROW(manager.GetDiscoveryState(static_cast<Feature>(16)), engine::ArgumentOutOfRangeException);

    FeatureDiscoveryStorageInMemory storage;
    DiscoveryLessonSuggestionPerTrackStorageInMemory suggestions;
    FeatureDiscoveryManagerPersistent counted(&storage, &suggestions);
    counted.MarkFeatureAsDiscovered(Feature::PlayVideo);
    counted.MarkFeatureAsDiscovered(Feature::PlayVideo);
    // Counted in the storage, because a single event would not rule out a second write.
    EXPECT_EQ(storage.writes, 1);
    EXPECT_THROW(FeatureDiscoveryManagerPersistent(nullptr, &suggestions), engine::Exception);
}

TEST_F(FeatureDiscoveryManagerTest, DamagedFilesAndForeignValuesReadAsDefaults) {
    // The path is the same for every storage object, so a throwaway one is enough to find where to
    // plant files before a launch.
    const std::string path = FeatureDiscoveryStorageFile().path();
    auto list = [](std::vector<std::int32_t> values) {
        return nrbf::Write(nrbf::MakeEnumList(FeatureDiscoveryStorageFile::EnumName,
                                              FeatureDiscoveryStorageFile::Library, values));
    };
    // A valid two-entry list, used for the truncated case: its first 40 bytes reach past the
    // 17-byte NRBF header, so the stream starts well and breaks off later.
    const auto good = list({2, 9});
    // Damage to the format costs the whole list, while bad values cost only themselves: {-1, 2,
    // 16, 99} keeps 2, OpenLesson, and {4, 4} shrinks to one StartLesson.
    const struct {
        const char* name;
        engine::io::Bytes bytes;
        std::vector<Feature> read;
        // Null skips the log check for that case; it does not demand an empty log.
        const char* logged;
    } cases[] = {
        {"truncated", engine::io::Bytes(good.begin(), good.begin() + 40), {}, "unreadable discovery file"},
        {"garbage", {1, 2, 3}, {}, "unreadable discovery file"},
        {"a list of strings",
         nrbf::Write(nrbf::MakeStringList({"OpenLesson"})),
         {},
         "unreadable discovery file"},
        {"values out of range",
         list({-1, 2, 16, 99}),
         {Feature::OpenLesson},
         "stored feature 16 is no feature"},
        {"a repeat", list({4, 4}), {Feature::StartLesson}, nullptr},
    };
    for (const auto& c : cases) {
        // Removes what an earlier case may have set aside, so each one starts without a leftover
        // copy.
        File::Delete(path + ".damaged");
        ASSERT_TRUE(File::WriteAtomic(path, c.bytes));
        // Cleared before the launch, so a matching error can only come from this case.
        log.Clear();
        Launch launch;
        EXPECT_EQ(launch.manager.featuresDiscovered(), c.read) << c.name;
        if (c.logged) {
            EXPECT_TRUE(log.ContainsError(c.logged)) << c.name;
        }
        // The next discovery writes a sound file again.
        launch.manager.MarkFeatureAsDiscovered(Feature::OpenCatalog);
        // A fresh launch has to read the file, so this proves the write and not just the state in
        // memory.
        EXPECT_EQ(Launch().manager.GetDiscoveryState(Feature::OpenCatalog), DiscoveryState::Discovered)
            << c.name;
    }
}

TEST_F(FeatureDiscoveryManagerTest, AFailedWriteKeepsTheDiscoveryForTheRun) {
    FeatureDiscoveryStorageInMemory storage;
    storage.failWrites = true;
    DiscoveryLessonSuggestionPerTrackStorageInMemory suggestions;
    FeatureDiscoveryManagerPersistent manager(&storage, &suggestions);
    Record(manager);
    // A failed write does not reach the caller: the state changes and the event is raised as after
    // a successful one.
    EXPECT_NO_THROW(manager.MarkFeatureAsDiscovered(Feature::ManualLessonStep));
    EXPECT_EQ(manager.GetDiscoveryState(Feature::ManualLessonStep), DiscoveryState::Discovered);
    EXPECT_EQ(events, std::vector<std::string>{"ManualLessonStep=Discovered"});
    EXPECT_TRUE(log.ContainsError("holds for this run only"));

    // The file form: a folder stands where the file goes, so it cannot be replaced.
    Launch blocked;
    std::filesystem::create_directories(blocked.storage.path());
    // Drops the errors of the in-memory half, so the last check is met only by the file storage.
    log.Clear();
    blocked.manager.MarkFeatureAsDiscovered(Feature::OpenLesson);
    EXPECT_EQ(blocked.manager.GetDiscoveryState(Feature::OpenLesson), DiscoveryState::Discovered);
    EXPECT_TRUE(log.ContainsError("could not write"));
}

}  // namespace
}  // namespace StompwellScripts::Lessons
