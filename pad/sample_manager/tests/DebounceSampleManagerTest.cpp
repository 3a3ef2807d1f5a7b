// The per-frame front over the sample manager, on the engine's manual clock: the same-frame
// drop within a group, the end-of-frame state batch, relays and the frame order they rely on.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "pad/sample_manager/SampleModule.h"
#include "pad/sample_manager/tests/SampleFakes.h"

namespace StompwellScripts::Sample::testing {
namespace {

using Detail = EventEnums::PadScreenArrivedFromDetail;
using Strings = std::vector<std::string>;

// Presses the given samples from its Update, once, in the frame after it is armed.
class Presser final : public engine::Behaviour {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

// Runs a real SampleManager behind a real front, with fakes for what lies below and beside them.
// What reaches the audio is read from audio.calls, and what the front announces from the journal.
class DebounceSampleManagerTest : public engine::testing::EngineTest, protected SampleManagerFakes {
protected:
    FakeNativeAudioManager audio;
    engine::GameObject* root = engine::GameObject::Create("PadScene");
    DebounceSampleManager* front = root->AddComponent<DebounceSampleManager>();

    // The last argument of Pad marks an interrupting sample. Two of these share the Lead group and
    // so compete within a frame, while bassCut shows that another group is unaffected.
    std::shared_ptr<PadSample> lead = Pad("P", "lead", SampleGroup::Lead, 0);
    std::shared_ptr<PadSample> leadCut = Pad("P", "leadCut", SampleGroup::Lead, 1, true);
    std::shared_ptr<PadSample> leadCut2 = Pad("P", "leadCut2", SampleGroup::Lead, 2, true);
    std::shared_ptr<PadSample> bassCut = Pad("P", "bassCut", SampleGroup::Bass, 3, true);

    void SetUp() override {
        packs.packs["Devevuz"] = {Pad("Devevuz", "dev0", SampleGroup::Drums, 0)};
        packs.packs["P"] = {lead, leadCut, leadCut2, bassCut};
        SampleModule::SetupDebounceSampleManager(front, &audio, &packs, &raws, &configs, &lastUsed, &played,
                                                 &amplitude, &events, &switches, "Devevuz");
        ASSERT_TRUE(front->SetCurrentSamplePackId("P", ScreenNavigationEnum::LaunchScreen, false,
                                                  Detail::Unspecified));
        front->PadSamplePlayingEvent.Subscribe(
            [this](PadSample* p) { journal.push_back("playing:" + p->FileName()); });
        front->SampleStateChangedEvent.Subscribe([this](PadSample* p, SampleState s) {
            journal.push_back("state:" + p->FileName() + "=" + std::to_string(static_cast<int>(s)));
        });
        // Lets anything queued by the pack change be delivered now, so that the clearing below
        // leaves each test with empty records.
        Frame();
        audio.calls.clear();
        journal.clear();
    }

    // The front and the manager it keeps go before the fakes they use.
    void TearDown() override {
        // Null when a test has already destroyed the root itself. The frame afterwards carries the
        // destruction out while the fakes still exist.
        if (root != nullptr) engine::GameObject::Destroy(root);
        Frame();
    }

    Strings Plays() const {
        Strings out;
        for (const auto& c : audio.calls)
            if (c.rfind("play:", 0) == 0) out.push_back(c.substr(5));
        return out;
    }
};

TEST_F(DebounceSampleManagerTest, SameFrameRuleWithinAGroup) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<PadSample>> frame1, frame2;
        Strings played;
    };
    // An interrupting press closes its group until the frame is over, and a closed group drops
    // plain and interrupting presses alike. A plain press leaves the group open, which is why
    // "plain then interrupting" plays both while the reverse order plays one.
    const std::vector<Case> cases = {
        {"two interrupting presses of one group", {leadCut, leadCut2}, {}, {"leadCut"}},
        {"plain then interrupting", {lead, leadCut}, {}, {"lead", "leadCut"}},
        {"interrupting then plain", {leadCut, lead}, {}, {"leadCut"}},
        {"the same pad twice in a frame", {leadCut, leadCut}, {}, {"leadCut"}},
        {"the same pad in two frames", {leadCut}, {leadCut}, {"leadCut", "leadCut"}},
        {"two groups", {leadCut, bassCut}, {}, {"leadCut", "bassCut"}},
        {"plain samples never close", {lead, lead, lead}, {}, {"lead", "lead", "lead"}},
    };
    std::size_t asked = 0;
    const engine::Subscription counting =
        front->PadSampleAskedToPlayEvent.Scoped([&](PadSample*) { ++asked; });
    for (const auto& c : cases) {
        audio.calls.clear();
        journal.clear();
        asked = 0;
        for (const auto& s : c.frame1) front->PlaySample(*s);
        // Ends the frame, and with it the closing of groups, so the presses of frame2 meet open
        // groups.
        Frame();
        for (const auto& s : c.frame2) front->PlaySample(*s);
        Frame();
        EXPECT_EQ(Plays(), c.played) << c.name;
        // A dropped press raises nothing either, but that it was asked for.
        EXPECT_EQ(journal.size(), c.played.size()) << c.name;
        // The asking event counts dropped presses too: two interrupting presses of one group give
        // two askings and one play.
        EXPECT_EQ(asked, c.frame1.size() + c.frame2.size()) << c.name;
    }
}

// The built-in sound is played once as a sample object and once by its id, both while leadCut
// holds its group closed in the same frame.
TEST_F(DebounceSampleManagerTest, BuiltInSoundsPassAClosedGroup) {
    front->PlaySample(*leadCut);
    front->PlaySample(*front->GetApplicationSample(ApplicationSoundIngame::WrongPad));
    front->PlaySample(ApplicationSoundIngame::WrongPad);
    EXPECT_EQ(Plays(), (Strings{"leadCut", "WrongPad", "WrongPad"}));
}

TEST_F(DebounceSampleManagerTest, GroupsCloseForTheUpdatePhaseAndOpenBeforeTheNextFramesInput) {
    auto* presser = root->AddComponent<Presser>();
    // Starts as true, so the later check also fails if the input hook never ran.
    bool closedAtInput = true;
    const int hook =
        engine->AddHook(engine::FrameHook::Input, [&] { closedAtInput = !front->ClosedGroups().empty(); });
    // Pressed from an update, then again from a routine resumed in the same frame's update phase.
    presser->onUpdate = [&] {
        front->PlaySample(*leadCut);
        // The lambda captures nothing and takes what it needs as parameters, because those are
        // copied into the coroutine. Captures would live in the temporary lambda, which is gone by
        // the time the routine resumes.
        presser->StartRoutine([](DebounceSampleManager* f, PadSample* s) -> engine::Routine {
            co_await engine::WaitForNextFrame{};
            f->PlaySample(*s);
        }(front, leadCut2.get()));
    };
    Frame();  // the routine waits for the next frame
    EXPECT_EQ(Plays(), (Strings{"leadCut"}));
    // The groups were opened again before this frame's input, so leadCut2 plays although leadCut
    // closed the group one frame earlier.
    Frame();
    EXPECT_FALSE(closedAtInput);
    EXPECT_EQ(Plays(), (Strings{"leadCut", "leadCut2"}));

    audio.calls.clear();
    // The same two presses without the wait: both fall into one update phase, so the second is
    // dropped.
    presser->onUpdate = [&] {
        front->PlaySample(*leadCut);
        presser->StartRoutine([](DebounceSampleManager* f, PadSample* s) -> engine::Routine {
            f->PlaySample(*s);  // same frame, in the update phase
            co_return;
        }(front, leadCut2.get()));
    };
    Frame();
    EXPECT_EQ(Plays(), (Strings{"leadCut"}));
    engine->RemoveHook(hook);
}

TEST_F(DebounceSampleManagerTest, StatesAreAnnouncedOncePerPadAtTheEndOfTheFrame) {
    bool duringRender = false;
    const int hook = engine->AddHook(engine::FrameHook::Render, [&] { duringRender = !journal.empty(); });
    // These calls set some pads several times, bassCut three times, yet each pad gets one
    // announcement with its last state: lead and leadCut2 end as Deactivated (2), bassCut as
    // Highlight (3).
    front->EnableAllPads();
    front->DisableUnusedPads({leadCut.get()});
    front->SetSampleState(bassCut.get(), SampleState::Highlight);
    EXPECT_TRUE(journal.empty());
    Frame();
    EXPECT_TRUE(duringRender);  // delivered before the frame is drawn
    EXPECT_EQ(journal, (Strings{"state:lead=2", "state:leadCut=1", "state:leadCut2=2", "state:bassCut=3"}));
    EXPECT_EQ(front->GetSampleState(*lead), SampleState::Deactivated);

    // The last state is announced even when it equals the state before the frame.
    journal.clear();
    // The pad was Deactivated before these two calls and is so again after them, so a batch that
    // compared old and new states would stay silent here.
    front->SetSampleState(lead.get(), SampleState::Activated);
    front->SetSampleState(lead.get(), SampleState::Deactivated);
    Frame();
    EXPECT_EQ(journal, (Strings{"state:lead=2"}));
    journal.clear();
    // Delivery empties the batch, so a frame without changes announces nothing.
    Frame();
    EXPECT_TRUE(journal.empty());
    engine->RemoveHook(hook);
}

TEST_F(DebounceSampleManagerTest, WithoutSubscribersTheBatchIsDropped) {
    DebounceSampleManager* bare = root->AddComponent<DebounceSampleManager>();
    bare->SetSampleManager(front->GetInnerSampleManager());
    int announced = 0;
    bare->SetSampleState(lead.get(), SampleState::Highlight);
    // The frame ends with nobody listening. The change is thrown away, not kept for the subscriber
    // that arrives next.
    Frame();
    bare->SampleStateChangedEvent.Subscribe([&](PadSample*, SampleState) { ++announced; });
    Frame();
    EXPECT_EQ(announced, 0);
    // The manager belongs to the first front, so the second one lets go of it before the fixture
    // tears both down.
    bare->SetSampleManager(nullptr);
}

TEST_F(DebounceSampleManagerTest, InnerEventsAreRelayedAtOnceAndFollowTheManager) {
    Strings relayed;
    front->CurrentSamplePackIdChangedEvent.Subscribe(
        [&](const std::string& id) { relayed.push_back("changed:" + id); });
    front->OnNewSamplePackStateChangedEvent.Subscribe(
        [&](const std::string& id) { relayed.push_back("new:" + id); });
    front->PadSampleStoppedEvent.Subscribe(
        [&](PadSample* p) { relayed.push_back("stopped:" + p->FileName()); });
    // Makes lead count as playing, so that the pack change has a sample to stop and "stopped:lead"
    // comes first in the list.
    audio.Started(lead);
    ASSERT_TRUE(front->SetCurrentSamplePackId("Devevuz", ScreenNavigationEnum::CatalogueScreen, true,
                                              Detail::Unspecified));
    EXPECT_EQ(relayed, (Strings{"stopped:lead", "new:Devevuz", "changed:Devevuz"}));

    // Setting the same manager again subscribes nothing twice; another manager takes over.
    front->SetSampleManager(front->GetInnerSampleManager());
    // A second manager over the same fakes, and so over the same record of played packs.
    SampleManager other(&audio, &packs, raws, &configs, &lastUsed, &played, &amplitude, &events, &switches,
                        "Devevuz");
    ISampleManager* first = front->GetInnerSampleManager();
    front->SetSampleManager(&other);
    relayed.clear();
    // The front now listens to the other manager, so a change made on the first one must not come
    // through.
    first->SetCurrentSamplePackId("P", ScreenNavigationEnum::CatalogueScreen, true, Detail::Unspecified);
    EXPECT_TRUE(relayed.empty());
    other.SetCurrentSamplePackId("P", ScreenNavigationEnum::CatalogueScreen, true, Detail::Unspecified);
    // No "new:P" is expected, as P was already recorded as played when the fixture loaded it.
    EXPECT_EQ(relayed, (Strings{"changed:P"}));
    // The other manager is a local of this test, so the front must be off it before it goes out of
    // scope.
    front->SetSampleManager(first);
}

TEST_F(DebounceSampleManagerTest, ADestroyedFrontAnnouncesNothingMore) {
    front->SetSampleState(lead.get(), SampleState::Highlight);
    // Nulling root keeps TearDown from destroying the object a second time. The state set above is
    // still waiting for the end of the frame when its front goes.
    engine::GameObject::Destroy(std::exchange(root, nullptr));
    Frame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(DebounceSampleManagerTest, SetupChecksItsArguments) {
    auto* another = root->AddComponent<DebounceSampleManager>();
    try {
        // The front given here is valid, so it is the null pack list that trips the check, before
        // any manager is built.
        SampleModule::SetupDebounceSampleManager(another, &audio, &packs, nullptr, &configs, &lastUsed,
                                                 &played, &amplitude, &events, &switches, "Devevuz");
        FAIL();
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "Object is null");
    }
}

}  // namespace
}  // namespace StompwellScripts::Sample::testing
