/*
 * Exercises the ads kit from its main-thread executor up to whole placements, against a scripted
 * SDK that answers from its own thread. Most tests script the SDK, start a facade, pump frames
 * until an expected state appears and then compare callbacks, SDK calls, log entries or stored
 * preferences. Where something must not happen, or must happen only once, they let extra frames
 * pass before checking. The script has to be set before the step it should influence, since loads
 * and answers follow it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>

#include "engine/core/GameObject.h"
#include "foundation/ads/Debugger.h"
#include "foundation/ads/OrvixConsentDialog.h"
#include "foundation/ads/tests/AdsKitTestSupport.h"
#include "platform/os/Browser.h"

namespace OrvixKits::testing {
namespace {

using engine::io::PlayerPrefs;
using platform::sdk::ConsentDialogState;

class AdsKitTest : public AdsKitFixture {};

TEST_F(AdsKitTest, ExecutorRunsActionsFromEveryThreadOnceInOrderAndLaterPostsOnTheNextFrame) {
    EventExecutor::Initialize();
    // The second call must find the first executor; two of them would show up in the count below.
    EventExecutor::Initialize();
    int executors = 0;
    for (auto* object : engine::Engine::Current().scenes().dontDestroyOnLoadScene().GetRootGameObjects())
        executors += object->name() == "AdsKitMainThreadExecutor" ? 1 : 0;
    EXPECT_EQ(executors, 1);

    std::vector<std::string> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&ran, t] {
            // These threads only queue work. The actions run later on the main thread, after the
            // join, so they can append to ran without a lock.
            for (int i = 0; i < 50; ++i)
                EventExecutor::ExecuteInUpdate(
                    [&ran, t, i] { ran.push_back(std::to_string(t) + ":" + std::to_string(i)); });
        });
    for (auto& thread : threads) thread.join();
    // Queues an action that itself queues another, to show that work added during a run is held
    // back for the next frame.
    EventExecutor::ExecuteInUpdate(
        [&ran] { EventExecutor::ExecuteInUpdate([&ran] { ran.push_back("nested"); }); });
    Frame();
    // 3 threads times 50 actions gives 150. The outer action has run as well but adds no entry,
    // and "nested" is still waiting.
    ASSERT_EQ(ran.size(), 150u);
    for (int t = 0; t < 3; ++t) {
        int last = -1;
        // Entries look like "1:42": the first character is the thread and the text from index 2 is
        // its counter. Threads may interleave freely, so each one is followed separately, starting
        // from -1 so that its first entry must be 0.
        for (const auto& entry : ran)
            if (entry[0] == static_cast<char>('0' + t)) {
                const int i = std::stoi(entry.substr(2));
                EXPECT_EQ(i, last + 1) << "each thread's actions in the order posted";
                last = i;
            }
    }
    Frame();
    EXPECT_EQ(ran.back(), "nested");
    EXPECT_EQ(ran.size(), 151u);
}

// As the SDK answers a call a routine made: queued after the executor's update, the action runs
// at that frame's end rather than a frame later; what it queues still waits for the next frame.
TEST_F(AdsKitTest, AnActionQueuedAfterTheExecutorsUpdateRunsAtThatFramesEnd) {
    // Exists only because a routine needs a behaviour to run on.
    struct Host : engine::Behaviour {};
    EventExecutor::Initialize();
    Frame();  // the executor starts
    std::vector<std::string> ran;
    auto answer = [&ran]() -> engine::Routine {
        // Resumes in the next frame after the updates, so the action below is queued when the
        // executor's own update has already passed.
        co_await engine::WaitForNextFrame{};
        EventExecutor::ExecuteInUpdate([&ran] {
            ran.push_back("answer");
            EventExecutor::ExecuteInUpdate([&ran] { ran.push_back("follow-up"); });
        });
    };
    engine::GameObject::Create("host")->AddComponent<Host>()->StartRoutine(answer());
    Frame();
    EXPECT_EQ(ran, std::vector<std::string>{"answer"});
    Frame();
    EXPECT_EQ(ran, (std::vector<std::string>{"answer", "follow-up"}));
}

TEST_F(AdsKitTest, DebuggerAtNoneWritesOnlyErrors) {
    Debugger::SetLogLevel(LogLevel::NONE);
    Debugger::Log("quiet");
    Debugger::Info("quiet too");
    Debugger::LogError("loud");
    // "quiet" is also part of "quiet too", so this one check covers both the Log and the Info
    // call.
    EXPECT_FALSE(log.Contains("quiet"));
    EXPECT_TRUE(log.ContainsError("[Ads-kit Log] loud"));
    // INFO lets Info through but still holds back Log, so Log is the more talkative of the two.
    Debugger::SetLogLevel(LogLevel::INFO);
    Debugger::Info("seen");
    Debugger::Log("hidden");
    EXPECT_TRUE(log.Contains("[Ads-kit Info] seen"));
    EXPECT_FALSE(log.Contains("hidden"));
}

TEST_F(AdsKitTest, InitialisationAnswersOnTheMainThreadOnceWhateverTheSdkSaid) {
    // Failure, a doubled answer and the handler's thread.
    sdk.Configure({0.0, true, false});
    Script([](auto& s) { s.answerTwice = true; });
    Build();
    std::vector<bool> raised;
    std::thread::id raisedOn;
    facade->AdsKitInitialized.Subscribe([&](bool ok) {
        raised.push_back(ok);
        raisedOn = std::this_thread::get_id();
    });
    facade->Initialize(TestSetting());
    // Even an SDK that answers without delay is not heard inside Initialize: the answer waits in
    // the executor's queue for a frame.
    EXPECT_FALSE(facade->IsKitInitialized);
    // IsKitInitialized turns true although the SDK failed. It says that an answer has come, while
    // the event's argument says whether it was a success.
    ASSERT_TRUE(PumpUntil([&] { return facade->IsKitInitialized; }));
    // Gives the second answer time to arrive, so that the single entry below proves it was
    // ignored.
    Settle();
    EXPECT_EQ(raised, std::vector<bool>{false});
    EXPECT_EQ(raisedOn, mainThread);
    EXPECT_EQ(sdk.Calls().front(), "SetSdkKey") << "the key itself is never recorded";
    EXPECT_TRUE(sdk.WasAsked("SetUserId install-1"));
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find("test-sdk-key"), std::string::npos);
    // One facade can be initialised once only, even after a failed start.
    EXPECT_THROW(facade->Initialize(TestSetting()), engine::InvalidOperationException);
}

TEST_F(AdsKitTest, ASilentSdkLeavesTheKitUninitialised) {
    sdk.Configure({0.0, false, true});
    Build();
    facade->Initialize(TestSetting());
    // There is no state to wait for here, so a fixed number of frames stands in for PumpUntil.
    Settle();
    EXPECT_FALSE(facade->IsKitInitialized);
}

// One start of the app: what was stored, what the SDK says, what is stored and told after.
TEST_F(AdsKitTest, ConsentFollowsTheStoredAnswerAndTheSdksRegion) {
    // An empty storedInt with a null storedText means nothing was stored. An empty toldSdk means
    // the SDK must not have been given any consent value. In the stored numbers 1 is granted, 0
    // refused, -2 not concerned and -1 still to be asked. For example, a stored 0 with
    // DoesNotApply becomes -2 and the SDK is told nothing, while a stored -2 with Applies becomes
    // -1 and the dialog is due.
    struct Row {
        const char* name;
        std::optional<int> storedInt;
        const char* storedText;
        ConsentDialogState state;
        int expectStored;
        bool shouldDisplay;
        std::optional<bool> toldSdk;
    };
    const Row rows[] = {
        {"first start, consent applies", std::nullopt, nullptr, ConsentDialogState::Applies, -1, true,
         std::nullopt},
        {"first start, outside the region", std::nullopt, nullptr, ConsentDialogState::DoesNotApply, -2,
         false, std::nullopt},
        {"granted earlier", 1, nullptr, ConsentDialogState::Applies, 1, false, true},
        {"refused earlier", 0, nullptr, ConsentDialogState::Applies, 0, false, false},
        {"refused, now outside", 0, nullptr, ConsentDialogState::DoesNotApply, -2, false, std::nullopt},
        {"outside before, now inside", -2, nullptr, ConsentDialogState::Applies, -1, true, std::nullopt},
        {"unknown region", std::nullopt, nullptr, ConsentDialogState::Unknown, -2, false, std::nullopt},
        {"not an integer", std::nullopt, "granted", ConsentDialogState::Applies, -1, true, std::nullopt},
        {"no such status", 7, nullptr, ConsentDialogState::Applies, -1, true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row's facade uses the SDK, so it goes before the SDK is reset under it.
        facade.reset();
        sdk.Reset();
        Script([&](auto& s) {
            s.loadDelaySeconds = 0.0;
            s.consent = row.state;
        });
        // Clears what the previous row left; otherwise a "first start" row would begin with an
        // answer. The row's own value is written before Start so that the new facade finds it.
        PlayerPrefs::DeleteAll();
        if (row.storedInt) PlayerPrefs::SetInt(MaxConsent::kStorageKey, *row.storedInt);
        if (row.storedText) PlayerPrefs::SetString(MaxConsent::kStorageKey, row.storedText);
        Start();
        // INT_MIN is none of the expected values, so a missing entry, or one that is not an
        // integer, cannot pass for a stored status.
        EXPECT_EQ(PlayerPrefs::GetInt(MaxConsent::kStorageKey, INT_MIN), row.expectStored);
        EXPECT_EQ(facade->ShouldDisplayConsent(), row.shouldDisplay);
        EXPECT_EQ(sdk.HasUserConsent(), row.toldSdk);
    }
}

TEST_F(AdsKitTest, AnswersCountOnlyForConcernedUsersAndAreStoredAtOnce) {
    Script([](auto& s) { s.consent = ConsentDialogState::DoesNotApply; });
    Start();
    // Outside the region a grant changes neither the status nor what the SDK has been told.
    facade->GrantConsentGdpr();
    EXPECT_EQ(facade->GetGdprStatus(), GdprStatus::NOTCONCERNED);
    EXPECT_FALSE(sdk.HasUserConsent().has_value());

    facade.reset();
    ResetSdk();
    // The preferences are not cleared in between, so this start begins from the -2 stored above.
    // With Applies scripted again it returns to -1, and the refusal below counts.
    Start();
    facade->RevokeConsentGdpr();
    EXPECT_EQ(facade->GetGdprStatus(), GdprStatus::REVOKED);
    EXPECT_EQ(sdk.HasUserConsent(), false);
    PlayerPrefs::Unload();  // what the next run reads from the file
    EXPECT_EQ(PlayerPrefs::GetInt(MaxConsent::kStorageKey, INT_MIN), 0);
}

TEST_F(AdsKitTest, TheConsentDialogFollowsOnlyItsLinksAndCompletesOncePerShowing) {
    const std::pair<const char*, const char*> links[] = {
        {"consent_applovin_url_link", "https://www.applovin.com/"},
        {"consent_applovin_partner_link", "https://www.applovin.com/partners/"},
        {"consent_applovin_privacy_link", "https://www.applovin.com/privacy/"},
        {"consent_other_link", ""},
    };
    for (const auto& [id, url] : links) EXPECT_EQ(OrvixConsentDialog::UrlForLink(id), url) << id;

    Start();
    engine::GameObject* object = engine::GameObject::Create("Dialog");
    auto* dialog = object->AddComponent<OrvixConsentDialog>();
    // Begins hidden, as the dialog would before its first showing, so that Show has to activate
    // it.
    object->SetActive(false);
    // The null check comes before anything is stored or activated, so the failed call leaves the
    // dialog hidden.
    EXPECT_THROW(dialog->Show(nullptr, [] {}), engine::Exception);
    int completions = 0;
    dialog->Show(facade.get(), [&] { ++completions; });
    EXPECT_TRUE(dialog->IsDisplayed());
    std::vector<std::string> opened;
    platform::os::Browser::SetOpenerForTests([&](const std::string& url) { opened.push_back(url); });
    engine::ui::PointerEventData click;
    dialog->OnPointerClick(click);  // no description: nothing to follow
    EXPECT_TRUE(opened.empty());
    // The opener refers to the local vector opened, so it must not stay installed beyond this
    // test.
    platform::os::Browser::SetOpenerForTests(nullptr);
    dialog->OnValidateClicked();
    // The second click meets a hidden dialog. Without that guard consent would be granted again.
    dialog->OnValidateClicked();
    EXPECT_FALSE(dialog->IsDisplayed());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(facade->GetGdprStatus(), GdprStatus::GRANTED);
}

// ---- placements ----------------------------------------------------------------------------

TEST_F(AdsKitTest, AnInterstitialWithoutPreloadIsRefusedAtOnceAndAShownOneClosesTrueOnce) {
    Start();
    std::vector<bool> closed;
    // With nothing loaded the callback gets false within the call itself, with no frame pumped.
    // The attempt is still reported as an event.
    facade->TryToDisplayInterstitial(kFullscreen, [&](bool ok) { closed.push_back(ok); });
    EXPECT_EQ(closed, std::vector<bool>{false});
    ASSERT_EQ(EventTypes(), std::vector<std::string>{"admediation_try_to_display_v2"});
    EXPECT_EQ(
        events[0].second,
        R"({"orvix_placement":"SWL_fullscreen","type":"interstitial","med_id":"max","med_placement":"3e9d1c07b5a28f64"})");

    closed.clear();
    // The SDK now repeats its answers, so the kit has to cope with a doubled callback without
    // closing or loading twice.
    Script([](auto& s) { s.answerTwice = true; });
    facade->PreLoadInterstitial(kFullscreen);
    facade->PreLoadInterstitial(kFullscreen);  // still loading: only its event
    ASSERT_TRUE(PumpUntil([&] { return facade->IsInterstitialLoaded(kFullscreen); }));
    std::thread::id calledOn;
    facade->TryToDisplayInterstitial(kFullscreen, [&](bool ok) {
        closed.push_back(ok);
        calledOn = std::this_thread::get_id();
    });
    // The first request has claimed the ad, so this one is refused at once. That makes closed
    // {false} now and {false, true} after the real close.
    facade->TryToDisplayInterstitial(kFullscreen, [&](bool ok) { closed.push_back(ok); });  // already up
    EXPECT_EQ(closed, std::vector<bool>{false});
    ASSERT_TRUE(PumpUntil([&] { return sdk.IsFullscreenAdShowing(); }));
    sdk.CloseAd(false);
    ASSERT_TRUE(PumpUntil([&] { return closed.size() == 2; }));
    // Leaves time for the repeated close; a kit that passed it on would add a third entry.
    Settle();
    EXPECT_EQ(closed, (std::vector<bool>{false, true}));
    EXPECT_EQ(calledOn, mainThread);
    // A shown ad is used up, and another showing needs a new preload.
    EXPECT_FALSE(facade->IsInterstitialLoaded(kFullscreen));
    int loads = 0, shows = 0;
    for (const auto& call : sdk.Calls()) {
        // Each comparison adds 1 or 0. The second preload came while the first was loading, so the
        // total stays at 1.
        loads += call == std::string("LoadInterstitial ") + kFullscreenUnit;
        shows += call == std::string("ShowInterstitial ") + kFullscreenUnit;
    }
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shows, 1);
}

TEST_F(AdsKitTest, ALoadFailureForgetsTheAdSoTheNextPreloadLoadsAgain) {
    Start();
    Script([](auto& s) { s.failEveryLoad = true; });
    facade->PreLoadInterstitial(kFullscreen);
    // A failed load changes no state that could be polled, so the log line is the signal that it
    // has been handled.
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("failed to load with error code: NoFill"); }));
    EXPECT_FALSE(facade->IsInterstitialLoaded(kFullscreen));
    Script([](auto& s) { s.failEveryLoad = false; });
    // Had the failed ad still counted as loading, this preload would be ignored, as a repeated one
    // is, and the wait below would time out.
    facade->PreLoadInterstitial(kFullscreen);
    EXPECT_TRUE(PumpUntil([&] { return facade->IsInterstitialLoaded(kFullscreen); }));
}

TEST_F(AdsKitTest, ARewardedVideoAskedWhileLoadingShowsOnLoadAndPaysOnlyARewardBeforeTheClose) {
    Start();
    // Both orders run on the same facade, so the second round also shows that the first left
    // nothing behind, neither its ad nor its reward.
    for (const bool rewardFirst : {true, false}) {
        SCOPED_TRACE(rewardFirst ? "reward, then close" : "close, then reward");
        Script([&](auto& s) {
            s.rewardBeforeClose = rewardFirst;
            s.loadDelaySeconds = 0.05;
        });
        facade->PreLoadRewardedVideo(kRewarded);
        std::vector<bool> closed;
        // Asked while the 0.05 s load is still running. The request is kept and the ad appears by
        // itself once loaded.
        facade->DisplayRewardedVideo(kRewarded, [&](bool ok) { closed.push_back(ok); });
        ASSERT_TRUE(PumpUntil([&] { return sdk.IsFullscreenAdShowing(); }));
        sdk.CloseAd(true);
        ASSERT_TRUE(PumpUntil([&] { return !closed.empty(); }));
        // In the second round the reward comes after the close. These frames let it arrive and
        // show that it neither changes the false already given nor calls back again.
        Settle();
        EXPECT_EQ(closed, std::vector<bool>{rewardFirst});
    }
}

TEST_F(AdsKitTest, TheBannerIsWishedAtOnceAndShownByTheSdkWhenLoaded) {
    Script([](auto& s) { s.loadDelaySeconds = 0.05; });
    Start();
    facade->HideBanner(kBanner);
    facade->DestroyBanner(kBanner);
    // The latest SDK call must still be one from start-up, which proves that hiding and destroying
    // an unknown banner never reached the SDK.
    EXPECT_TRUE(sdk.Calls().back().starts_with("Set") || sdk.Calls().back() == "InitializeSdk")
        << "nothing asked of the SDK for a banner never shown";
    int loaded = 0;
    facade->DisplayBanner(kBanner, {BannerPosition::Bottom, {0, 0, 0, 0}}, [&] { ++loaded; });
    // True before the load has finished: this reports what the game asked for, while
    // sdk.IsBannerVisible reports what is on screen.
    EXPECT_TRUE(facade->IsBannerDisplayed(kBanner));
    facade->DestroyBanner(kBanner);  // still loading: stays
    EXPECT_TRUE(sdk.WasAsked(std::string("CreateBanner ") + kBannerUnit + " BottomCenter"));
    EXPECT_TRUE(
        sdk.WasAsked(std::string("SetBannerExtraParameter ") + kBannerUnit + " adaptive_banner false"));
    ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
    EXPECT_TRUE(sdk.IsBannerVisible());
    facade->HideBanner(kBanner);
    EXPECT_FALSE(facade->IsBannerDisplayed(kBanner));
    EXPECT_FALSE(sdk.IsBannerVisible());
    // The banner is already loaded, so showing it again takes effect within the call and needs no
    // frame.
    facade->DisplayBanner(kBanner);
    EXPECT_TRUE(sdk.IsBannerVisible());
}

TEST_F(AdsKitTest, SetupTwiceUnknownNamesAndUnsupportedPlatformsFail) {
    {
        // Each object uses those declared before it, so their reverse destruction at the end of
        // the block keeps every reference valid.
        MaxConsent consent(&device, sdk);
        MaxWrapper wrapper(&consent, &device, TestSetting().PublisherSetting, sdk);
        MaxInterstitial placement(&device, wrapper, [](const std::string&, const std::string&) {});
        placement.Setup(TestSetting());
        try {
            placement.Setup(TestSetting());
            // Reached only when no exception was thrown; the same pattern guards the unsupported
            // platform below.
            ADD_FAILURE() << "a second setup must fail";
        } catch (const engine::Exception& e) {
            EXPECT_STREQ(e.what(), "[Ads-kit] Setup method from AdmobRewardedVideo called multiple times");
        }
        device.target = Orvix::Kit::BaseKit::Devices::DeviceTarget::NotSupported;
        try {
            placement.GetPlacementId(kFullscreen);
            ADD_FAILURE() << "no ad unit id off Android and iOS";
        } catch (const engine::ArgumentOutOfRangeException& e) {
            EXPECT_STREQ(e.what(), "Unsupported plateform NotSupported");
        }
        // The target changes after Setup, so getting the iOS id shows that the platform is looked
        // up on each call and not fixed at setup.
        device.target = Orvix::Kit::BaseKit::Devices::DeviceTarget::Ios;
        EXPECT_EQ(placement.GetPlacementId(kFullscreen), "8c27f05e19d3ab46");
        // The facade started below shares this device, so it must be back on a supported platform.
        device.target = Orvix::Kit::BaseKit::Devices::DeviceTarget::Android;
    }
    Start();
    EXPECT_THROW(facade->PreLoadInterstitial("SWL_unknown"), std::out_of_range);
    EXPECT_TRUE(log.ContainsError("[Ads-kit Log] The given key 'SWL_unknown'"));
    EXPECT_TRUE(events.empty()) << "the failed report sends nothing";
}

TEST_F(AdsKitTest, CallbacksAfterTheKitIsGoneAreDropped) {
    Script([](auto& s) { s.loadDelaySeconds = 0.05; });
    Start();
    facade->PreLoadInterstitial(kFullscreen);
    facade->DisplayBanner(kBanner, {}, nullptr);
    // Both the interstitial and the banner are still loading, so their callbacks arrive with the
    // facade already destroyed.
    facade.reset();
    // 20 frames with 3 ms pauses last at least 60 ms, longer than the 50 ms load delay, so the
    // late answers fall inside this wait. The default 10 frames could end too early.
    Settle(20);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace OrvixKits::testing
