/*
 * Starts the application's root object on a test engine and checks what it serves before, during
 * and after initialisation. Each graph test sets how the shared SDK doubles behave, builds a root
 * with MakeRoot, runs frames until it is initialised, then reads the getters, the log and the
 * calls the doubles recorded. The doubles are shared by the whole process, so they must be
 * configured before the root is made and reset between tests. The constants and the quality choice
 * need no root and are tested as plain functions.
 */
#include "app/composition/ApplicationGraph.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "platform/android/DeviceFacts.h"
#include "platform/sdk/Sdks.h"

namespace {

using namespace StompwellScripts;
using ApplicationPackage::ApplicationGraph;
using ApplicationPackage::QualityManagerStatic;
using ApplicationPackage::QualityOption;

class ApplicationGraphTest : public engine::testing::EngineTest {
protected:
    // Clears calls and settings left by an earlier test, which WasAsked would otherwise count as
    // this test's own.
    void SetUp() override { platform::sdk::ResetAll(); }
    // The statistics instance outlives a test as well. Left in place, it could spoil the launch
    // test, which expects a count of exactly 1.
    void TearDown() override {
        platform::sdk::ResetAll();
        platform::android::DeviceFacts::Reset();
        ::Rating::StatisticsImpl::ResetInstance();
    }

    // Builds a root whose startup has begun but not finished; the caller runs the frames that
    // complete it.
    ApplicationGraph* MakeRoot(const char* name = "root") {
        auto* object = engine::GameObject::Create(name);
        auto* executor = object->AddComponent<Orvix::Kit::BaseKit::Async::AsyncJobExecutorBehaviour>();
        auto* market =
            object->AddComponent<Orvix::Kit::BaseKit::MarketDistributions::MarketDistributionBehaviour>();
        // The object is switched off while the graph is added and its fields are set, and switched
        // on last. Startup therefore finds the executor, the market component and the fake device
        // manager in place.
        object->SetActive(false);
        auto* graph = object->AddComponent<ApplicationGraph>();
        graph->_asyncJobExecutor = executor;
        graph->_marketDistributionBehaviour = market;
        graph->deviceManagerProvider = [] {
            return std::make_unique<Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager>();
        };
        object->SetActive(true);
        return graph;
    }
};

TEST_F(ApplicationGraphTest, GettersThrowUntilInitialisedThenServeOneInstance) {
    // There are two refusals with different messages: here no root exists at all, and further down
    // one exists but is not ready.
    try {
        ApplicationGraph::GetEventManager();
        FAIL() << "no instance yet";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(),
                     "ApplicationGraph not instantiated. The ApplicationGraph must be attached to a game "
                     "object of the "
                     "very first scene of the app.");
    }
    // With this setting the dependency check stays unanswered, which holds the root between
    // created and initialised so that the second refusal can be seen.
    platform::sdk::CrashReporting::Shared().Configure({0.0, false, true});
    ApplicationGraph* graph = MakeRoot();
    Frames(2);
    EXPECT_FALSE(ApplicationGraph::Initialized());
    // The default pack can be read before initialisation, unlike the getters below.
    EXPECT_EQ(ApplicationGraph::DefaultSamplePackId(), "Devevuz");
    // The unary plus turns each lambda into a plain function pointer, which gives the list a
    // single element type.
    for (auto getter :
         {+[] { ApplicationGraph::GetAdsManager(); }, +[] { ApplicationGraph::GetAbTestManager(); },
          +[] { ApplicationGraph::GetDSAccountManager(); },
          +[] { ApplicationGraph::IsCustomOnboarding(); }}) {
        try {
            getter();
            // ADD_FAILURE lets the loop go on to the remaining getters, where FAIL would leave the
            // test.
            ADD_FAILURE() << "a getter answered before initialisation";
        } catch (const engine::Exception& e) {
            EXPECT_STREQ(e.what(), "ApplicationGraph not initialized. You should not Get it now.");
        }
    }

    // The dependency check never answers: its deadline lets the root go on without the SDK.
    Frames(40, 1.0);
    // An assertion and not an expectation, since the getters below would throw on an uninitialised
    // root.
    ASSERT_TRUE(ApplicationGraph::Initialized());
    EXPECT_FALSE(ApplicationGraph::IsFirebaseAvailable());
    EXPECT_TRUE(log.ContainsError("dependency check did not answer in time"));
    EXPECT_NE(ApplicationGraph::GetCatalogConfigManager(), nullptr);
    EXPECT_NE(ApplicationGraph::GetOrvixFileManager(), nullptr);
    EXPECT_TRUE(ApplicationGraph::IsCustomOnboarding())
        << "a first start, the built-in onboarding holds the app's";
    EXPECT_EQ(&ApplicationGraph::Get(), graph);

    // A second root destroys itself; the first keeps serving.
    ApplicationGraph* second = MakeRoot("second");
    // Checked before another frame runs: the second root has already removed itself while MakeRoot
    // was switching it on.
    EXPECT_TRUE(second->gameObject().IsDestroyed());
    Frames(2);
    EXPECT_EQ(&ApplicationGraph::Get(), graph);
    // Both SDKs are started even though the dependency check never answered, so they do not wait
    // on its result.
    EXPECT_TRUE(platform::sdk::SocialSdk::Shared().WasAsked("Init"));
    EXPECT_TRUE(platform::sdk::Attribution::Shared().WasAsked("StartSdk"));
}

TEST_F(ApplicationGraphTest, TheDependencyCheckDecidesWhetherCrashReportingIsUsed) {
    auto& crash = platform::sdk::CrashReporting::Shared();
    // A check that answers with a failure does not stop startup either. The root initialises, logs
    // the status by name and asks crash reporting for no analytics id.
    crash.failureStatus = platform::sdk::DependencyStatus::UnavailableUpdating;
    crash.Configure({0.0, true, false});
    MakeRoot();
    ASSERT_TRUE(PumpUntil([] { return ApplicationGraph::Initialized(); }));
    EXPECT_FALSE(ApplicationGraph::IsFirebaseAvailable());
    EXPECT_TRUE(log.ContainsError("Could not resolve all Firebase dependencies: UnavailableUpdating"));
    EXPECT_FALSE(crash.WasAsked("GetAnalyticsInstanceIdAsync"));
}

TEST_F(ApplicationGraphTest, AnAvailableCheckSetsTheUserAndResumeActivatesTheSocialSdk) {
    auto& crash = platform::sdk::CrashReporting::Shared();
    MakeRoot();
    ASSERT_TRUE(PumpUntil([] { return ApplicationGraph::Initialized(); }));
    EXPECT_TRUE(ApplicationGraph::IsFirebaseAvailable());
    EXPECT_TRUE(crash.WasAsked("GetAnalyticsInstanceIdAsync"));
    // A fresh provider must return the id the root used, so the id has to be the same for every
    // provider of one installation.
    const auto id = Orvix::Kit::BaseKit::InstallationIdProvider().GetInstallationId();
    EXPECT_TRUE(crash.WasAsked("Log User id : " + id));
    EXPECT_TRUE(crash.WasAsked("SetUserId " + id));

    auto& social = platform::sdk::SocialSdk::Shared();
    // The social SDK may finish after the root does. Waiting for its first ActivateApp keeps that
    // call out of the count taken next.
    ASSERT_TRUE(PumpUntil([&] { return social.IsInitialized() && social.WasAsked("ActivateApp"); }));
    const auto before = social.Calls().size();
    engine->SetApplicationPause(true);
    engine->SetApplicationPause(false);
    // Pause and resume together add exactly one call: with 3 recorded before, there must be 4
    // after, the last being ActivateApp.
    EXPECT_EQ(social.Calls().size(), before + 1);
    EXPECT_EQ(social.Calls().back(), "ActivateApp");
}

TEST_F(ApplicationGraphTest, TheRootCountsALaunchAndServesTheRatingPromptAndTheAdminSwitches) {
    MakeRoot();
    ASSERT_TRUE(PumpUntil([] { return ApplicationGraph::Initialized(); }));
    ASSERT_NE(ApplicationGraph::GetRatingManager(), nullptr);
    ASSERT_NE(ApplicationGraph::GetAdminPanel(), nullptr);
    // Two getters, one object: a switch changed through either is seen through both.
    EXPECT_EQ(ApplicationGraph::GetAdminPanel(), ApplicationGraph::GetAdminPanelManager());
    EXPECT_FALSE(ApplicationGraph::GetAdminPanel()->IsGreenScreenVisible());
    EXPECT_EQ(::Rating::StatisticsImpl::Instance().GetNumberAppLaunches(), 1);
    // Counted on disk: a fresh reading of the files agrees.
    EXPECT_EQ(::Rating::StatisticsImpl(engine::Application::version()).GetNumberAppLaunches(), 1);
    EXPECT_EQ(::Rating::StatisticsImpl::Instance().stats().LastLaunchAppVersion,
              engine::Application::version());
}

TEST(ApplicationConstantsTest, IdsAndTokensFollowTheDistributionAndPlatform) {
    using ApplicationPackage::ApplicationConstants;
    // The project id is written with a hyphen and the app id below with an underscore, so the two
    // cannot stand in for each other.
    EXPECT_EQ(ApplicationConstants::ChooseGcpId(true), "stompwell");
    EXPECT_EQ(ApplicationConstants::ChooseGcpId(false), "stompwell-china");
    EXPECT_EQ(ApplicationConstants::ChooseAppId(true), "stompwell");
    EXPECT_EQ(ApplicationConstants::ChooseAppId(false), "stompwell_china");
    // A set drops duplicates, so 4 entries from the 2 by 2 combinations prove that no two tokens
    // are equal.
    std::set<std::string> tokens;
    for (bool ww : {true, false}) {
        for (bool android : {true, false}) {
            const std::string token = ApplicationConstants::ChooseAppToken(ww, android);
            EXPECT_EQ(token.size(), 64u);
            tokens.insert(token);
        }
    }
    EXPECT_EQ(tokens.size(), 4u) << "one token per distribution and platform";
    // In the pairs compared here the second argument changes the key and the first does not. The
    // app token differs in this, as it changes with both of its arguments.
    EXPECT_NE(ApplicationConstants::ChooseAmplitudeApiKey(true, true),
              ApplicationConstants::ChooseAmplitudeApiKey(true, false));
    EXPECT_EQ(ApplicationConstants::ChooseAmplitudeApiKey(true, true),
              ApplicationConstants::ChooseAmplitudeApiKey(false, true))
        << "the platform does not change the project";
    EXPECT_EQ(ApplicationConstants::ChooseAmplitudeApiKey(true, true).size(), 32u);
}

TEST_F(ApplicationGraphTest, PushRequestsGoToThePushScreenQueueOnceInitialised) {
    platform::sdk::CrashReporting::Shared().Configure({0.0, false, true});
    ApplicationGraph* graph = MakeRoot();
    Frames(2);
    // A request made this early is dropped and not kept for later: the queue is still empty once
    // the root is initialised.
    graph->PushOpenAppScreen("Early");
    EXPECT_TRUE(log.Contains("push asks for the app screen Early before the app is ready; dropped"));
    Frames(40, 1.0);
    ASSERT_TRUE(ApplicationGraph::Initialized());

    auto* queue = ApplicationGraph::GetDistantScreenDisplayManager();
    ASSERT_NE(queue, nullptr);
    EXPECT_FALSE(queue->HasAScreenWaitingToBeDisplayed());
    // Raised on the push kit's event and not called on the root, which shows that the root has
    // connected the two by now.
    ApplicationGraph::GetPushKitManager()->PushOpenAppScreen.Raise("Settings");
    EXPECT_TRUE(queue->HasAScreenWaitingToBeDisplayed());
    // The screens helper of this build has no custom page: the name is reported and dropped.
    ApplicationGraph::GetPushKitManager()->PushOpenDynamicScreen.Raise("offer");
    EXPECT_TRUE(platform::sdk::CrashReporting::Shared().WasAsked(
        "LogException Tried to open custom dynamic screen offer, this screen doesn't exist in the currently "
        "loaded zip"));
    // The request waits until display is allowed. Allowing it shows the waiting screen at once,
    // with no frame in between, and empties the queue.
    queue->SetPushScreenDisplayAvailable(true);
    EXPECT_TRUE(log.Contains("[DistantScreenDisplay] trying to display Settings"));
    EXPECT_FALSE(queue->HasAScreenWaitingToBeDisplayed());
    // Destroying the root here and running one more frame lets its removal finish before TearDown
    // resets the doubles.
    engine::GameObject::Destroy(&graph->gameObject());
    Frame();
}

TEST(QualityManagerStaticTest, MemoryChoosesTheFrameRate) {
    struct Case {
        int system, graphics, fps;
    };
    // The cases sit on both limits. 1000 with 257 gives 60, while lowering either value by one, to
    // 256 or to 999, gives 50, so both conditions must hold for the higher rate.
    for (const Case& c : {Case{1000, 257, 60}, Case{1000, 256, 50}, Case{999, 257, 50}}) {
        EXPECT_EQ(QualityManagerStatic::TargetFrameRate(
                      QualityManagerStatic(c.system, c.graphics).GetQualityOption()),
                  c.fps)
            << c.system << " " << c.graphics;
    }
}

}  // namespace
