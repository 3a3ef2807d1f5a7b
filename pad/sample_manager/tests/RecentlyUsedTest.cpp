// The recently used packs over the sample manager's pack changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/testing/EngineTest.h"
#include "pad/sample_manager/RecentlyUsedSamplePackManager.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"

namespace StompwellScripts::RecentlyUsed {
namespace {

using namespace Sample::testing;
using Strings = std::vector<std::string>;

// Keeps the list in memory and counts the writes, so a test can tell a rewrite of the same list
// from no write at all.
class FakeRecentStorage final : public RecentlyUsedSamplePackStorage {
public:
    Strings stored;
    int writes = 0;
    Strings ReadRecentlyUsedSamplePackIds() const override { return stored; }
    void WriteRecentlyUsedSamplePackIds(const Strings& ids) override {
        stored = ids;
        ++writes;
    }
};

class RecentlyUsedTest : public engine::testing::EngineTest, protected SampleManagerFakes {
protected:
    FakeNativeAudioManager audio;
    RecentlyUsedTest() : SampleManagerFakes({RawPack("Devevuz"), RawPack("P"), RawPack("Q"), RawPack("R")}) {}
    // Built before SetUp fills the pads, which works because they are looked up only when a pack
    // is made current.
    Sample::SampleManager manager{&audio,  &packs,     raws,    &configs,  &lastUsed,
                                  &played, &amplitude, &events, &switches, "Devevuz"};
    FakeRecentStorage storage;

    void SetUp() override {
        // Each pack needs an entry, since the fake loader throws for an id without one.
        for (const char* id : {"Devevuz", "P", "Q", "R"})
            packs.packs[id] = {Pad(id, std::string(id) + "0", Sample::SampleGroup::Drums, 0)};
    }
    void Current(const std::string& id) {
        // The result is dropped, so a refused change shows only in the expectations that follow.
        manager.SetCurrentSamplePackId(id, Common::ScreenNavigationEnum::CatalogueScreen, false,
                                       Event::EventEnums::PadScreenArrivedFromDetail::Unspecified);
    }
};

TEST_F(RecentlyUsedTest, ThePackMadeCurrentMovesToTheFrontOnce) {
    // Filled before the manager under test is built, since it takes its list from the storage at
    // that point.
    storage.stored = {"Q", "P", "R"};
    RecentlyUsedSamplePackManagerImpl recent(&manager, &storage);
    int changes = 0;
    recent.OnRecentlyUsedSamplePackIdsChangedEvent.Subscribe([&] { ++changes; });
    Current("P");
    // P moves from second place to the front and isn't repeated: Q, P, R becomes P, Q, R.
    EXPECT_EQ(recent.GetRecentlyUsedSamplePackIds(), (Strings{"P", "Q", "R"}));
    EXPECT_EQ(storage.stored, (Strings{"P", "Q", "R"}));
    EXPECT_EQ(changes, 1);
    Current("Devevuz");
    Current("P");
    EXPECT_EQ(recent.GetRecentlyUsedSamplePackIds(), (Strings{"P", "Devevuz", "Q", "R"}));
    // One write and one event for each of the three changes.
    EXPECT_EQ(storage.writes, 3);
    EXPECT_EQ(changes, 3);
}

TEST_F(RecentlyUsedTest, IdsNoLongerInTheCatalogueAreDroppedAtStart) {
    storage.stored = {"Gone", "Q", "Gone2", "P"};
    RecentlyUsedSamplePackManagerImpl recent(&manager, &storage);
    EXPECT_EQ(recent.GetRecentlyUsedSamplePackIds(), (Strings{"Q", "P"}));
    EXPECT_EQ(storage.writes, 0);  // the file keeps them until the next write
    // Q is already at the front of the cleaned list, so nothing changes and the storage keeps its
    // two unknown ids.
    Current("Q");
    EXPECT_EQ(storage.writes, 0);
}

TEST_F(RecentlyUsedTest, FirstLaunchHoldsTheDefaultPackAndMakingItCurrentWritesNothing) {
    // The module brings its own file storage here instead of the fake.
    RecentlyUsedModule module(&manager, "Devevuz");
    auto recent = module.CreateRecentlyUsedSamplePackManager();
    int changes = 0;
    recent->OnRecentlyUsedSamplePackIdsChangedEvent.Subscribe([&] { ++changes; });
    EXPECT_EQ(recent->GetRecentlyUsedSamplePackIds(), (Strings{"Devevuz"}));
    Current("Devevuz");
    EXPECT_EQ(changes, 0);
    // A second storage object over the same file, used to look at what the module's own one has
    // written.
    RecentlyUsedSamplePackStorageImpl file("Devevuz");
    EXPECT_FALSE(std::filesystem::exists(file.FilePath()));
    Current("R");
    // The default pack was held only in memory until now; the first real change writes it along
    // with R.
    EXPECT_EQ(file.ReadRecentlyUsedSamplePackIds(), (Strings{"R", "Devevuz"}));
}

TEST_F(RecentlyUsedTest, BothCollaboratorsAreRequired) {
    // Either null is refused in the constructor, before a pack change could reach it.
    EXPECT_THROW(RecentlyUsedSamplePackManagerImpl(&manager, nullptr), engine::Exception);
    EXPECT_THROW(RecentlyUsedSamplePackManagerImpl(nullptr, &storage), engine::Exception);
    EXPECT_THROW(RecentlyUsedModule(nullptr, "Devevuz"), engine::Exception);
}

}  // namespace
}  // namespace StompwellScripts::RecentlyUsed
