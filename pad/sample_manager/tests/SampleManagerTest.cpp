// The sample manager over a recording native audio manager: making a pack current, play and
// stop routing, interrupts by group, pad states and the error texts.
#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "pad/sample_manager/SampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"

namespace StompwellScripts::Sample::testing {
namespace {

using Detail = EventEnums::PadScreenArrivedFromDetail;
using Nav = ScreenNavigationEnum;
using Strings = std::vector<std::string>;

// Sets up the manager over recording fakes and turns its events into journal lines, next to those
// of the analytics senders. Requests to the audio go to audio.calls instead, so order can be
// checked within each list but not between the two.
class SampleManagerTest : public engine::testing::EngineTest, protected SampleManagerFakes {
protected:
    FakeNativeAudioManager audio;
    SampleManagerTest()
        : SampleManagerFakes({RawPack("Devevuz"), RawPack("P"), RawPack("Q"), RawPack("Bad")}) {
        // Only two groups are listed, both with a null image. That separates a group without an
        // image from a group that isn't there, such as Fx6.
        configs = SampleConfigs{{{SampleGroup::Drums, nullptr}, {SampleGroup::Lead, nullptr}}};
    }
    // Held by pointer so that a test can change a store and then build a new manager over it.
    std::unique_ptr<SampleManager> manager;

    // P: three plain Lead pads, an interrupting Lead, a drum.
    std::shared_ptr<PadSample> lead0 = Pad("P", "lead0", SampleGroup::Lead, 0);
    std::shared_ptr<PadSample> lead1 = Pad("P", "lead1", SampleGroup::Lead, 1);
    std::shared_ptr<PadSample> lead2 = Pad("P", "lead2", SampleGroup::Lead, 2);
    // The last argument makes this the one pad of the pack that interrupts its group.
    std::shared_ptr<PadSample> leadCut = Pad("P", "leadCut", SampleGroup::Lead, 3, true);
    std::shared_ptr<PadSample> kick = Pad("P", "kick", SampleGroup::Drums, 4);

    void SetUp() override {
        packs.packs["Devevuz"] = {Pad("Devevuz", "dev0", SampleGroup::Drums, 0),
                                  Pad("Devevuz", "dev1", SampleGroup::Lead, 1)};
        packs.packs["P"] = {lead0, lead1, lead2, leadCut, kick};
        packs.packs["Q"] = {Pad("Q", "q0", SampleGroup::Bass, 0)};
        // "Bad" is in the catalogue but its data is refused, which is a different failure from an
        // id the catalogue lacks.
        packs.refused = {"Bad"};
        manager = std::make_unique<SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played,
                                                  &amplitude, &events, &switches, "Devevuz");
        // Adds the last id written to the store at the moment of the event. "changed:P
        // after:Devevuz" therefore means that listeners hear of P before P is written as last
        // used.
        manager->CurrentSamplePackIdChangedEvent.Subscribe([this](const std::string& id) {
            journal.push_back("changed:" + id +
                              (lastUsed.writes.empty() ? "" : " after:" + lastUsed.writes.back()));
        });
        // The write count is taken during the event: "new:P writes:1" after an earlier pack means
        // P is announced before the played set is written again.
        manager->OnNewSamplePackStateChangedEvent.Subscribe([this](const std::string& id) {
            journal.push_back("new:" + id + " writes:" + std::to_string(played.writeCount));
        });
        manager->PadSampleStoppedEvent.Subscribe(
            [this](PadSample* p) { journal.push_back("stopped:" + p->FileName()); });
        manager->PadSamplePlayingEvent.Subscribe(
            [this](PadSample* p) { journal.push_back("playing:" + p->FileName()); });
        // States show as numbers in the journal: 1 is Activated, 3 is Highlight, and 2 is what
        // DisableUnusedPads sets.
        manager->SampleStateChangedEvent.Subscribe([this](PadSample* p, SampleState s) {
            journal.push_back("state:" + p->FileName() + "=" + std::to_string(static_cast<int>(s)));
        });
    }

    // Gives the manager's own object for a built-in sound, so the test can report it as started or
    // stopped.
    SamplePtr Sound(ApplicationSoundIngame id) { return manager->GetApplicationSample(id); }
    void Current(const std::string& id, Nav origin = Nav::CatalogueScreen,
                 Detail detail = Detail::Unspecified) {
        ASSERT_TRUE(manager->SetCurrentSamplePackId(id, origin, true, detail));
    }
    // Leaves the loads, the last-used writes and the played count alone, so those keep adding up
    // over a whole test.
    void Clear() {
        journal.clear();
        audio.calls.clear();
    }
};

TEST_F(SampleManagerTest, MakingAPackCurrentStopsLoadsMarksReportsAndWrites) {
    EXPECT_EQ(manager->GetCurrentSamplePackId(), "invalid-sample-pack-id");
    EXPECT_TRUE(audio.loads.empty());  // nothing is loaded before the first pack
    // The launch origin sends no analytics, which keeps the first pack out of the way of the
    // switch checked below.
    Current("Devevuz", Nav::LaunchScreen);
    auto& dev = packs.packs["Devevuz"];
    audio.Started(dev[0]);
    // A built-in sound between two pads, to show that it is stopped in its turn but raises no
    // stopped event.
    audio.Started(Sound(ApplicationSoundIngame::WrongPad));
    audio.Started(dev[1]);
    Clear();

    // The origin and detail chosen here give the pack-load source "catalog".
    Current("P", Nav::CatalogueScreen, Detail::Catalog);
    // The stopped events come at once, without a report from the engine, and before anything is
    // said about the new pack.
    EXPECT_EQ(journal, (Strings{"stopped:dev0", "stopped:dev1", "new:P writes:1",
                                "amplitude:CatalogueScreen:P:catalog", "packload:P:catalog",
                                "changed:P after:Devevuz"}));
    // 33 is the 5 pads of P plus the 28 built-in sounds. The stops come before the load.
    EXPECT_EQ(audio.calls, (Strings{"stop:dev0", "stop:WrongPad", "stop:dev1", "load:33"}));
    EXPECT_TRUE(audio.loadScreens.back());
    // The pads in pack data order, then all 28 built-in sounds in table order.
    const auto& load = audio.loads.back();
    EXPECT_EQ(load[0], lead0);
    EXPECT_EQ(load[4], kick);
    EXPECT_EQ(load[5]->FileName(), "WrongPad");
    // The last of the 33, at index 5 + 28 - 1 = 32.
    EXPECT_EQ(load[32]->FileName(), "RewardBarProgress");
    EXPECT_EQ(played.stored, (std::set<std::string>{"Devevuz", "P"}));
    EXPECT_EQ(played.writeCount, 2);
    EXPECT_EQ(lastUsed.writes, (Strings{"Devevuz", "P"}));
    // Every pad of a pack just made current starts out Activated.
    for (const auto& pad : packs.packs["P"]) EXPECT_EQ(manager->GetSampleState(*pad), SampleState::Activated);
    EXPECT_TRUE(manager->PlayingSamples().empty());
    // The pads of the old pack are no longer the manager's.
    EXPECT_THROW(manager->GetSampleState(*dev[0]), engine::ArgumentException);

    // The engine's later reports of those stops raise nothing.
    Clear();
    // The switch has already taken these off the playing list, so a late report finds nothing and
    // listeners don't hear the same stop twice.
    audio.Stopped(dev[0]);
    audio.Stopped(dev[1]);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SampleManagerTest, TheCurrentPackAgainChangesNothingAndASecondVisitOnlyAnnounces) {
    Current("P");
    audio.Started(lead0);
    Clear();
    // Comparing this count shows that the second request ends before the pack data is even asked
    // for.
    const int loadsBefore = packs.loadCalls;
    Current("P");
    EXPECT_TRUE(journal.empty());
    // With lead0 still sounding, an empty call list also means that choosing the current pack
    // again doesn't cut it off.
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(packs.loadCalls, loadsBefore);
    EXPECT_EQ(lastUsed.writes, (Strings{"P"}));

    Current("Q");
    Clear();
    Current("P", Nav::SuggestionPack);
    // No "new:" line this time, since P was played before; the rest of the announcement is sent as
    // on a first visit.
    EXPECT_EQ(journal, (Strings{"amplitude:SuggestionPack:P:unspecified", "packload:P:sample_pack_suggestion",
                                "changed:P after:Q"}));
    EXPECT_EQ(played.writeCount, 2);  // P and Q once each
}

TEST_F(SampleManagerTest, PlayedPacksComeFromTheStoreSoAKnownPackIsNotNew) {
    // Filled before the new manager is built, because the one from SetUp started with an empty
    // set.
    played.stored = {"Q"};
    manager = std::make_unique<SampleManager>(&audio, &packs, raws, &configs, &lastUsed, &played, &amplitude,
                                              &events, &switches, "Devevuz");
    // The SetUp handlers belong to the old manager. Only this event is heard from the new one,
    // which is why no "changed:" line appears below.
    manager->OnNewSamplePackStateChangedEvent.Subscribe(
        [this](const std::string& id) { journal.push_back("new:" + id); });
    ASSERT_TRUE(manager->SetCurrentSamplePackId("Q", Nav::RecordScreen, false, Detail::Unspecified));
    EXPECT_EQ(played.writeCount, 0);
    EXPECT_EQ(journal, (Strings{"amplitude:RecordScreen:Q:unspecified", "packload:Q:recently_played"}));
    // Shows that the false passed for the loading screen reaches the audio.
    EXPECT_FALSE(audio.loadScreens.back());
}

TEST_F(SampleManagerTest, PackLoadSourcesByOrigin) {
    // The detail matters for the catalogue origin only: with NewContent the catalogue gives
    // "new_content", while the suggestion origin still gives its own source.
    struct Case {
        Nav origin;
        Detail detail;
        const char* expected;  // the pack-load source, "" for none
    } cases[] = {
        {Nav::CatalogueScreen, Detail::NewContent, "new_content"},
        {Nav::CatalogueScreen, Detail::Catalog, "catalog"},
        {Nav::SuggestionPack, Detail::NewContent, "sample_pack_suggestion"},
        {Nav::RecordScreen, Detail::Unspecified, "recently_played"},
        {Nav::TutorialResultScreen, Detail::Unspecified, "tutorial_end"},
        {Nav::TutorialSkipScreen, Detail::Unspecified, "skip_tutorial"},
        {Nav::PendingPerformanceScreen, Detail::Unspecified, ""},
        {Nav::FreePad, Detail::Unspecified, ""},
    };
    for (const auto& c : cases) {
        const auto source = SampleManager::SourceOf(c.origin, c.detail);
        // No source becomes an empty text, so both kinds of case fit one comparison.
        EXPECT_EQ(source ? EventEnums::StringValue(*source) : "", c.expected) << Common::ToString(c.origin);
    }
}

TEST_F(SampleManagerTest, AnOriginWithoutSourceLogsAndStillMakesThePackCurrent) {
    // Uses up the first played write, so the count of 1 seen at P's event comes from Q.
    Current("Q");
    Clear();
    // A recorded take's pack made current again from the pending-performance screen.
    Current("P", Nav::PendingPerformanceScreen);
    EXPECT_TRUE(
        log.ContainsError("[SampleManager] If you want to load a sample pack from the screen "
                          "PendingPerformanceScreen please modify the code"));
    // The missing source drops the "packload:" line alone; the amplitude line is still sent.
    EXPECT_EQ(journal, (Strings{"new:P writes:1", "amplitude:PendingPerformanceScreen:P:unspecified",
                                "changed:P after:Q"}));
    EXPECT_EQ(lastUsed.writes.back(), "P");
    EXPECT_EQ(manager->GetCurrentSamplePackId(), "P");
}

TEST_F(SampleManagerTest, NoPackLoadReportAtLaunchOrForTheDefaultPack) {
    // Each call meets one of the two exemptions by itself: an ordinary pack at launch, then the
    // default pack from the catalogue. A check that needed both together would fail here.
    Current("P", Nav::LaunchScreen);
    Current("Devevuz", Nav::CatalogueScreen);
    // Goes through the lines one by one because other events, such as "changed:", are expected in
    // the journal.
    for (const auto& line : journal) {
        EXPECT_EQ(line.find("amplitude:"), std::string::npos) << line;
        EXPECT_EQ(line.find("packload:"), std::string::npos) << line;
    }
    EXPECT_EQ(lastUsed.writes, (Strings{"P", "Devevuz"}));
}

TEST_F(SampleManagerTest, AnUnknownPackOrRefusedDataChangesNothing) {
    Current("P");
    // Something has to be sounding, or the test couldn't show that a failed change leaves it
    // playing.
    audio.Started(lead0);
    Clear();
    // "Ghost" fails at the catalogue and "Bad" at the loader. Both must fail before the current
    // pack is stopped.
    for (const char* id : {"Ghost", "Bad"}) {
        EXPECT_FALSE(manager->SetCurrentSamplePackId(id, Nav::CatalogueScreen, true, Detail::Unspecified));
    }
    EXPECT_TRUE(log.ContainsError("[SampleManager] Unknown pack id Ghost"));
    EXPECT_TRUE(log.ContainsError("Bad"));
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(manager->GetCurrentSamplePackId(), "P");
    EXPECT_EQ(manager->PlayingSamples().size(), 1u);
    EXPECT_EQ(lastUsed.writes, (Strings{"P"}));
}

TEST_F(SampleManagerTest, PackLookups) {
    EXPECT_EQ(manager->GetSamplePack("Q")->Id, "Q");
    try {
        manager->GetSamplePack("Ghost");
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Unknown pack id Ghost");
    }
    // Available means listed in the catalogue; whether the data loads plays no part.
    EXPECT_TRUE(manager->IsSamplePackAvailable("Bad"));
    // Ids are matched with regard to case, though no "Ghost" is listed here either.
    EXPECT_FALSE(manager->IsSamplePackAvailable("ghost"));
    EXPECT_FALSE(manager->IsSamplePackAvailable(""));
    auto all = manager->GetAllSamplePacks();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1]->Id, "P");
    // Emptying the list held here leaves the manager's catalogue whole.
    all.clear();
    EXPECT_EQ(manager->GetAllSamplePacks().size(), 4u);
}

TEST_F(SampleManagerTest, PlayRoutesToTheEngineAndOnlyPadSamplesRaise) {
    Current("P");
    Clear();
    // A pad, then one built-in sound of each kind; all four reach the engine while the switches
    // are on.
    manager->PlaySample(*lead0);
    manager->PlaySample(ApplicationSoundIngame::WrongPad);
    manager->PlaySample(ApplicationSoundUI::TapBarClick);
    manager->PlaySample(ApplicationSoundOther::ResultStar1);
    manager->StopSample(*lead0);
    manager->StopSample(ApplicationSoundUI::TapBarClick);
    EXPECT_EQ(audio.calls, (Strings{"play:lead0", "play:WrongPad", "play:TapBarClick", "play:ResultStar1",
                                    "stop:lead0", "stop:TapBarClick"}));
    // Raised by the request itself, without waiting for the engine, and for the pad alone.
    EXPECT_EQ(journal, (Strings{"playing:lead0"}));
    // Playing adds nothing to the playing list: only the engine's report does.
    EXPECT_TRUE(manager->PlayingSamples().empty());

    // The switches gate UI and other sounds, never the in-game one nor the stops.
    switches.ui = switches.other = false;
    Clear();
    manager->PlaySample(ApplicationSoundUI::TapBarClick);
    manager->PlaySample(ApplicationSoundOther::ResultStar1);
    // With the switch on, this sound makes PlaySample throw. Coming through quietly shows that the
    // switch is checked before the lookup.
    manager->PlaySample(ApplicationSoundOther::TutorialMelodyEndCard);  // not even looked up
    manager->PlaySample(ApplicationSoundIngame::WrongPad);
    // A stop goes through with the switch off, so a sound started earlier can still be ended.
    manager->StopSample(ApplicationSoundOther::ResultStar1);
    EXPECT_EQ(audio.calls, (Strings{"play:WrongPad", "stop:ResultStar1"}));
    EXPECT_TRUE(journal.empty());
}

TEST_F(SampleManagerTest, ABuiltInSoundTheListLacks) {
    // Play, stop and plain lookup all have to fail with the same text.
    for (auto action : std::vector<std::function<void()>>{
             [&] { manager->PlaySample(ApplicationSoundOther::TutorialMelodyEndCard); },
             [&] { manager->StopSample(ApplicationSoundOther::TutorialMelodyEndCard); },
             [&] { manager->GetApplicationSample(ApplicationSoundOther::TutorialMelodyEndCard); }}) {
        try {
            action();
            FAIL();
        } catch (const engine::ArgumentException& e) {
            EXPECT_STREQ(e.what(), "Could not find application sample TutorialMelodyEndCard");
        }
    }
    // The lookup comes before the engine is called, so a failure leaves no half-made request.
    EXPECT_TRUE(audio.calls.empty());
}

TEST_F(SampleManagerTest, AnInterruptingStartStopsTheOtherPlayingSamplesOfItsGroup) {
    Current("P");
    // Started in this order, with the drum between the Lead pads, so the stops below can be
    // checked for order and group.
    for (const auto& s : {lead0, lead1, kick, lead2}) audio.Started(s);
    audio.Started(Sound(ApplicationSoundIngame::WrongPad));
    Clear();

    audio.Started(leadCut);
    // The stops follow the order of starting. The drum and the built-in sound are left alone, and
    // so is leadCut itself.
    EXPECT_EQ(audio.calls, (Strings{"stop:lead0", "stop:lead1", "stop:lead2"}));
    // They stay playing until the engine reports them stopped.
    EXPECT_EQ(manager->PlayingSamples().size(), 6u);
    audio.Stopped(lead0);
    audio.Stopped(lead1);
    audio.Stopped(lead2);
    EXPECT_EQ(journal, (Strings{"stopped:lead0", "stopped:lead1", "stopped:lead2"}));

    // A re-trigger of the still-playing interrupting sample interrupts nothing, even when other
    // samples of its group started after it.
    audio.Started(lead0);
    Clear();
    // leadCut never stopped, so this counts as a re-trigger and lead0, started after it, plays on.
    audio.Started(leadCut);
    EXPECT_TRUE(audio.calls.empty());
}

TEST_F(SampleManagerTest, APlainStartStopsNothing) {
    Current("P");
    audio.Started(lead0);
    audio.Started(lead1);
    // This asks lead0 and lead1 to stop, but no report follows, so both are still on the playing
    // list.
    audio.Started(leadCut);
    audio.Stopped(leadCut);
    Clear();
    // Two pads of the same group are still listed, so there would be something to stop; a plain
    // pad doesn't do it.
    audio.Started(lead2);
    EXPECT_TRUE(audio.calls.empty());
}

TEST_F(SampleManagerTest, StopAllAnnouncesThePadSamplesAtOnceAndTheLaterReportsRaiseNothing) {
    Current("P");
    audio.Started(lead0);
    audio.Started(Sound(ApplicationSoundIngame::WrongPad));
    audio.Started(kick);
    Clear();
    manager->StopAllSamples();
    // Raised without a report from the engine, and for the two pads only.
    EXPECT_EQ(journal, (Strings{"stopped:lead0", "stopped:kick"}));
    // The built-in sound is stopped as well, in its place in the starting order.
    EXPECT_EQ(audio.calls, (Strings{"stop:lead0", "stop:WrongPad", "stop:kick"}));
    Clear();
    // The list is already empty, so the reports change nothing and no stop is announced twice.
    audio.Stopped(lead0);
    audio.Stopped(Sound(ApplicationSoundIngame::WrongPad));
    audio.Stopped(kick);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SampleManagerTest, PadStatesAnnounceEverySetAndFollowTheLessonPads) {
    Current("P");
    Clear();
    // lead0 is Activated already, yet the event is raised again: a set is announced even when the
    // state stays the same.
    manager->SetSampleState(lead0.get(), SampleState::Activated);
    manager->SetSampleState(lead0.get(), SampleState::Highlight);
    EXPECT_EQ(journal, (Strings{"state:lead0=1", "state:lead0=3"}));
    EXPECT_EQ(manager->GetSampleState(*lead0), SampleState::Highlight);

    Clear();
    manager->DisableUnusedPads({lead0.get(), kick.get()});
    // The pads in use get no event and keep their state, so lead0 stays highlighted as the next
    // line checks.
    EXPECT_EQ(journal, (Strings{"state:lead1=2", "state:lead2=2", "state:leadCut=2"}));
    EXPECT_EQ(manager->GetSampleState(*lead0), SampleState::Highlight);

    Clear();
    manager->DisableUnusedPads({});
    // An empty list means no pad is in use. All five are announced, including the three that were
    // disabled already.
    EXPECT_EQ(journal.size(), 5u);
    Clear();
    // Sets every pad to Activated whatever it was before, in pack order.
    manager->EnableAllPads();
    EXPECT_EQ(journal, (Strings{"state:lead0=1", "state:lead1=1", "state:lead2=1", "state:leadCut=1",
                                "state:kick=1"}));

    // Belongs to no loaded pack, so the manager has no state for it.
    auto stranger = Pad("Q", "stranger", SampleGroup::Bass, 0);
    EXPECT_THROW(manager->GetSampleState(*stranger), engine::ArgumentException);
}

TEST_F(SampleManagerTest, PadOperationsBeforeAnyPackAndMissingImages) {
    // The pads belong to the current pack, and before the first one there are none to work on.
    EXPECT_THROW(manager->EnableAllPads(), engine::Exception);
    EXPECT_THROW(manager->DisableUnusedPads({}), engine::Exception);
    // Needs no current pack: the image is found by the sample's group. Lead is listed with a null
    // image, so null is the answer and not an error.
    EXPECT_EQ(manager->GetDefaultSprite(*lead0), nullptr);
    // Fx6 is absent from the configs set in the constructor, and that does throw, naming the
    // group.
    auto fx = Pad("P", "fx", SampleGroup::Fx6, 5);
    try {
        manager->GetDefaultSprite(*fx);
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Group not found: Fx6");
    }
}

TEST_F(SampleManagerTest, EveryCollaboratorIsRequired) {
    try {
        // The switches are the null one here; the others are given, so the exception can only come
        // from that argument.
        SampleManager m(&audio, &packs, raws, &configs, &lastUsed, &played, &amplitude, &events, nullptr,
                        "Devevuz");
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
}

}  // namespace
}  // namespace StompwellScripts::Sample::testing
