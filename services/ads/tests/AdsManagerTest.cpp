/*
 * Runs the real manager and strategy against the test kit's SDK and checks what the app gets to
 * see: callbacks, events, banner state and the requests that reach the SDK. Launch builds and
 * initialises the manager, EndConsentPhase opens the way for adverts, and Interstitial plays one
 * request through to its answer. Time for the strategy is the field now, set by hand, while the
 * SDK's answers arrive through PumpUntil, so the interval is tested without waiting for it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/GameObject.h"
#include "foundation/ads/tests/AdsKitTestSupport.h"
#include "foundation/ui/SafeAreaContainer.h"
#include "services/ads/AdsBannerUiResizer.h"
#include "services/ads/AdsManagerImpl.h"
#include "services/ads/GdprDisplayer.h"
#include "services/ads/SwlConsentDialog.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Ads {
namespace {

using OrvixKits::testing::kBannerUnit;
using OrvixKits::testing::kFullscreenUnit;
using platform::sdk::ConsentDialogState;

class FlowHelper final : public DynamicScreens::DynamicScreenHelper {
public:
    bool flowStarted = false;
    bool IsReady() const override { return true; }
    bool CustomViewExists(const std::string&) const override { return false; }
    bool IsFlowStarted() const override { return flowStarted; }
    // The flag changes before the event is raised, because the manager asks IsFlowStarted, by way
    // of the strategy, while the event is running. The other order would give it the old answer.
    void SetFlow(bool started) {
        flowStarted = started;
        FlowChanged.Raise(started);
    }
};

class AdsManagerTest : public OrvixKits::testing::AdsKitFixture {
protected:
    // Declared before ads, so it outlives the strategy that points to it.
    FlowHelper flows;
    double now = 0;  // real seconds since start-up, as the strategy reads them
    std::unique_ptr<AdsManagerImpl> ads;
    // The pad scene's switch: off while an advert is up.
    bool audioOn = true;
    // The order of the two advert events, for checking that they come in pairs.
    std::vector<std::string> journal;

    void SetUp() override {
        AdsKitFixture::SetUp();
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        // The template keeps this pointer until it builds a dialog, so each test registers it
        // again with its own fixture's device.
        SwlConsentDialog::RegisterTemplate(&device);
    }
    void TearDown() override {
        // The manager holds the kit facade and goes first, while the fixture beneath it still
        // stands.
        ads.reset();
        AdsKitFixture::TearDown();
    }

    void Launch(ConsentDialogState consent = ConsentDialogState::DoesNotApply) {
        Script([&](auto& s) { s.consent = consent; });
        Build();
        // The facade is moved into the manager, so each launch needs a Build of its own. The
        // strategy starts its 20 second wait at the current value of now.
        ads = std::make_unique<AdsManagerImpl>(
            std::move(facade), OrvixKits::testing::TestSetting(),
            std::make_unique<AdsStrategy>(&flows, 20.0f, [this] { return now; }), &device);
        ads->AdsDisplaying.Subscribe([this] {
            audioOn = false;
            journal.push_back("displaying");
        });
        ads->AdsClosing.Subscribe([this] {
            audioOn = true;
            journal.push_back("closing");
        });
        bool initialised = false;
        ads->OnInitializationComplete.Subscribe([&] { initialised = true; });
        ads->Initialize();
        ASSERT_TRUE(PumpUntil([&] { return initialised; }));
    }
    // The consent phase with no dialog to show, then the preloads' answers.
    void EndConsentPhase() {
        // A null displayer will do only where the kit asks for no consent dialog.
        ads->DisplayGdprIfNeeded(nullptr, nullptr);
        ASSERT_TRUE(
            PumpUntil([&] { return ads->facade().IsInterstitialLoaded(AdsManagerImpl::kFullscreen); }));
    }
    // Asks for an interstitial at the given time and closes it if it is shown.
    std::optional<bool> Interstitial(double at, bool forced = false) {
        // The clock stands still from here on, so an advert that is closed later in this call
        // still counts from the time given.
        now = at;
        std::optional<bool> shown;
        auto done = [&](bool ok) { shown = ok; };
        forced ? ads->ForceDisplayInterstitial(done) : ads->TryToDisplayInterstitial(done);
        // A refusal sets the answer; an advert on screen leaves it empty until it is closed.
        // Either one ends the wait.
        EXPECT_TRUE(PumpUntil([&] { return shown.has_value() || sdk.IsFullscreenAdShowing(); }));
        if (!shown) {
            sdk.CloseAd(false);
            EXPECT_TRUE(PumpUntil([&] { return shown.has_value(); }));
        }
        // Gives the next advert time to load, so a later refusal comes from the rule under test
        // and not from an empty stock. The result is ignored.
        PumpUntil([&] { return ads->facade().IsInterstitialLoaded(AdsManagerImpl::kFullscreen); }, 2.0);
        return shown;
    }
    // Tells the strategy's refusals from the kit's: a request turned down by the interval leaves
    // this count unchanged.
    int KitRequests() const {
        int n = 0;
        for (const auto& [type, value] : events) n += type == "admediation_try_to_display_v2";
        return n;
    }
};

TEST_F(AdsManagerTest, InterstitialsKeepTwentySecondsApartAndOnlyShownAdvertsRestartTheWait) {
    Launch();
    EndConsentPhase();
    EXPECT_EQ(Interstitial(15), false) << "too soon after start-up";
    EXPECT_EQ(KitRequests(), 0);
    // The wait began at 0, so 15 was too soon and 21 is past the 20 seconds. This advert moves the
    // reference to 21, which makes 36 too soon (15) and 42 late enough (21).
    EXPECT_EQ(Interstitial(21), true);
    EXPECT_EQ(journal, (std::vector<std::string>{"displaying", "closing"}));
    EXPECT_TRUE(audioOn);

    EXPECT_EQ(Interstitial(36), false);
    EXPECT_EQ(KitRequests(), 1) << "refused without asking the kit";
    EXPECT_EQ(Interstitial(42), true);

    // A failed show leaves the last shown advert as the reference.
    Script([](auto& s) { s.failDisplay = true; });
    // 63 is 21 after the advert at 42, so the interval allows it and the refusal comes from the
    // failed display. Had the failure counted as shown, 64 would be refused as well.
    EXPECT_EQ(Interstitial(63), false);
    Script([](auto& s) { s.failDisplay = false; });
    PumpUntil([&] { return ads->facade().IsInterstitialLoaded(AdsManagerImpl::kFullscreen); });
    EXPECT_EQ(Interstitial(64), true) << "one preloaded again after the failure";

    // Forced ones and rewarded videos ignore the wait but restart it.
    EXPECT_EQ(Interstitial(65, true), true);
    // Measured from the forced advert at 65, only 15 seconds ago; from the one at 64 it would be
    // refused too.
    EXPECT_EQ(Interstitial(80), false);
    now = 90;
    std::optional<bool> rewarded;
    ads->DisplayRewardedVideo([&](bool ok) { rewarded = ok; });
    ASSERT_TRUE(PumpUntil([&] { return sdk.IsFullscreenAdShowing(); }));
    sdk.CloseAd(true);
    ASSERT_TRUE(PumpUntil([&] { return rewarded.has_value(); }));
    EXPECT_TRUE(*rewarded);
    // 19 seconds after the rewarded video at 90; the next line, at 21 seconds, passes.
    EXPECT_EQ(Interstitial(109), false);
    EXPECT_EQ(Interstitial(111), true);
    EXPECT_TRUE(audioOn);
}

TEST_F(AdsManagerTest, BeforeTheConsentPhaseNothingIsShownAndTheAudioEndsOn) {
    Launch();
    std::vector<bool> answers;
    // Both of these stop at Ready(), before AdsDisplaying is raised.
    ads->ForceDisplayInterstitial([&](bool ok) { answers.push_back(ok); });
    ads->DisplayRewardedVideo([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(journal.empty()) << "neither displaying nor closing";
    // Past the 20 seconds, so the timed request gets by the strategy and reaches the kit, which
    // has nothing loaded.
    now = 30;
    ads->TryToDisplayInterstitial([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(journal, (std::vector<std::string>{"displaying", "closing"}))
        << "the kit said no in the same call";
    EXPECT_TRUE(audioOn);
    // The failed request must not start a preload while the consent phase is still open.
    EXPECT_FALSE(sdk.WasAsked(std::string("LoadInterstitial ") + kFullscreenUnit));
}

TEST_F(AdsManagerTest, ASilentSdkRefusesEveryAdvertAndTheBannerWaits) {
    sdk.Configure({0.0, false, true});
    Build();
    ads = std::make_unique<AdsManagerImpl>(
        std::move(facade), OrvixKits::testing::TestSetting(),
        std::make_unique<AdsStrategy>(&flows, 20.0f, [this] { return now; }), &device);
    // Launch is not used here, since it insists on hearing that the initialisation is complete.
    ads->Initialize();
    int phases = 0;
    ads->DisplayGdprIfNeeded(nullptr, [&] { ++phases; });
    EXPECT_EQ(phases, 1) << "the launch goes on";
    ads->DisplayBanner();
    // Far beyond the interval, so the refusals below come from the missing initialisation and not
    // from the wait.
    now = 100;
    std::vector<bool> answers;
    ads->TryToDisplayInterstitial([&](bool ok) { answers.push_back(ok); });
    ads->ForceDisplayInterstitial([&](bool ok) { answers.push_back(ok); });
    ads->DisplayRewardedVideo([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(ads->IsBannerDisplayed());
}

TEST_F(AdsManagerTest, TheConsentDialogIsAskedOnceAndEitherAnswerEndsThePhase) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        // Removes the answer stored by the previous pass; with it in place no dialog would be
        // shown.
        engine::io::PlayerPrefs::DeleteAll();
        ads.reset();
        ResetSdk();
        Launch(ConsentDialogState::Applies);
        auto* displayer = engine::GameObject::Create("Scene")->AddComponent<GdprDisplayer>();
        int completions = 0;
        ads->DisplayGdprIfNeeded(displayer, [&] { ++completions; });
        EXPECT_TRUE(ads->IsGdprWindowOpen());
        EXPECT_FALSE(sdk.WasAsked(std::string("LoadInterstitial ") + kFullscreenUnit))
            << "nothing preloaded yet";
        SwlConsentDialog* dialog = nullptr;
        // The dialog is built without a parent, so it is among the scene's roots. One left from
        // the first pass may be there too, hence the check that it is displayed.
        for (auto* root : engine::Engine::Current().scenes().GetActiveScene().GetRootGameObjects())
            if (auto* found = root->GetComponent<SwlConsentDialog>(); found && found->IsDisplayed())
                dialog = found;
        ASSERT_NE(dialog, nullptr);
        (accept ? dialog->acceptButton() : dialog->declineButton())->onClick.Raise();
        EXPECT_FALSE(ads->IsGdprWindowOpen());
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(sdk.WasAsked(std::string("LoadInterstitial ") + kFullscreenUnit));
        // The default differs from both 0 and 1, so an answer that was not stored fails the check
        // for a refusal as well.
        EXPECT_EQ(engine::io::PlayerPrefs::GetInt(OrvixKits::MaxConsent::kStorageKey, INT_MIN),
                  accept ? 1 : 0);
        EXPECT_EQ(sdk.HasUserConsent(), accept);

        // The next run remembers the answer: no dialog, and the SDK hears it again.
        ads.reset();
        ResetSdk();
        Launch(ConsentDialogState::Applies);
        ads->DisplayGdprIfNeeded(displayer, [&] { ++completions; });
        EXPECT_FALSE(ads->IsGdprWindowOpen());
        // Without a dialog the completion runs within the call itself.
        EXPECT_EQ(completions, 2);
        // The SDK was reset in between, so this value comes from the stored answer.
        EXPECT_EQ(sdk.HasUserConsent(), accept);
    }
}

TEST_F(AdsManagerTest, TheBannerFollowsTheWishTheConsentPhaseAndTheScreenFlows) {
    Launch();
    std::vector<bool> states;
    ads->BannerDisplayStateChanged.Subscribe([&](bool open) { states.push_back(open); });
    // Only the wish is recorded: the phase is open, so neither the SDK nor the listener above
    // hears of it.
    ads->DisplayBanner();
    EXPECT_FALSE(sdk.WasAsked(std::string("CreateBanner ") + kBannerUnit + " BottomCenter"))
        << "waits for consent";
    EndConsentPhase();
    EXPECT_TRUE(ads->IsBannerDisplayed());
    ASSERT_TRUE(PumpUntil([&] { return sdk.IsBannerVisible(); }));
    // The network shows and hides its strip on its own thread.
    flows.SetFlow(true);
    EXPECT_TRUE(PumpUntil([&] { return !sdk.IsBannerVisible(); }));
    flows.SetFlow(false);
    EXPECT_TRUE(PumpUntil([&] { return sdk.IsBannerVisible(); }));
    ads->HideBanner();
    EXPECT_TRUE(PumpUntil([&] { return !sdk.IsBannerVisible(); }));
    // In order: the end of the consent phase shows the banner, the flow hides it, the flow's end
    // brings it back, and HideBanner takes it away. The early DisplayBanner adds no entry.
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AdsManagerTest, TheResizerKeepsTheBannersRoomBelowThePanel) {
    Launch();
    EndConsentPhase();
    for (const auto ratio :
         {Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9, Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3}) {
        const bool tablet = ratio == Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
        SCOPED_TRACE(tablet ? "4:3" : "16:9");
        device.ratio = ratio;
        // Given before the resizer is created, with the ratio already set for this pass.
        AdsBannerUiResizer::Provide(ads.get(), &device);
        engine::GameObject* panel = engine::ui::CreateUIObject("Panel", nullptr);
        auto* safeArea = panel->AddComponent<Orvix::Kit::UIKit::SafeArea::SafeAreaContainer>();
        auto* resizer = panel->AddComponent<AdsBannerUiResizer>();
        Frame();
        ASSERT_NE(resizer->bannerContainer(), nullptr);
        EXPECT_EQ(resizer->bannerContainer()->offsetMin().y, 0);
        ads->DisplayBanner();
        // The two offsets mirror each other: on 16:9 the panel's lower edge rises by 200 and the
        // container's drops by 200; on 4:3 both move by 280.
        const float reserved = tablet ? 280 : 200;
        EXPECT_EQ(resizer->bannerContainer()->offsetMin().y, -reserved);
        EXPECT_EQ(engine::ui::RectTransform::Of(*panel).offsetMin().y, reserved) << "the content moves up";
        ads->HideBanner();
        EXPECT_EQ(resizer->bannerContainer()->offsetMin().y, 0);
        EXPECT_EQ(engine::ui::RectTransform::Of(*panel).offsetMin().y, 0);
        (void)safeArea;
        engine::GameObject::Destroy(panel);
    }
    // Takes back the pointers handed out above, since the manager and the device end with this
    // test.
    AdsBannerUiResizer::Provide(nullptr, nullptr);
}

}  // namespace
}  // namespace StompwellScripts::Ads
