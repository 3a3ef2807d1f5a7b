/*
 * Runs DynamicScreenHelperImpl on a view kit component, with recording fakes for the account, the
 * event sender and the app's onboarding. Start packs pages into a zip in memory, gives it to the
 * kit as the default package and connects the helper; loader and flow changes then land in one
 * list, whose order the tests compare. Pages are opened through the helper and closed through the
 * kit's exit callbacks, with frames stepped in between. The test of the column's ids works without
 * the helper and lets a local back end serve a second package.
 */
#include "screens_kit/bridge/DynamicScreenHelperImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/Backend.h"
#include "engine/core/GameObject.h"

#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "foundation/account/AccountKitUtils.h"
#include "platform/http/NetworkReachability.h"
#include "platform/sdk/Sdks.h"
#include "screens_kit/bridge/PushScreenDisplayManager.h"
#include "screens_kit/supply/tests/PackageFixture.h"
#include "screens_kit/view/tests/PageFixture.h"

namespace StompwellScripts::DynamicScreens {
namespace {

using namespace Orvix::Kit::DynamicView;
using GlobalOffer::AuthType;
using GlobalOffer::UserInfos;

// Begins with a comma because it is spliced in behind another element of a slide's JSON.
constexpr const char* kCustomOnboardingSlide =
    R"(,{"type":"customView","viewParameters":{"size":[1,1],"position":[0,0],"alpha":1},)"
    R"("typeParameters":{"id":"custom_onboarding"}})";

// Turns pairs of page name and page text into a base64 zip. For the page MyApps the manifest gets
// "MyApps":"MyApps.json", and the entry MyApps.json holds the text.
std::string Package(const std::vector<std::pair<std::string, std::string>>& pages) {
    std::string files;
    std::vector<screens_testing::EntrySpec> entries;
    for (const auto& [name, text] : pages) {
        files += (files.empty() ? "" : ",") + ("\"" + name + "\":\"" + name + ".json\"");
        entries.push_back({name + ".json", text});
    }
    // The manifest lists all pages, so it can only be written after the loop. It is then inserted
    // as the first entry.
    entries.insert(entries.begin(),
                   {"patch_manifest.json", "{\"patch_id\":\"p\",\"dynamicFiles\":{" + files + "}}"});
    return Orvix::Kit::AccountKit::AccountKitUtils::EncoreToBase64(
        screens_testing::AsText(screens_testing::ZipBytes(entries)));
}

// Sign-in and sign-up keep their callback until the test calls Answer, which leaves time to look
// at the loader in between. The state request answers at once.
struct FakeAccount final : IAccountManager {
    std::vector<std::string> calls;
    // (success, e-mail, needs confirming)
    std::tuple<bool, std::string, bool> state{true, "", false};
    // Success and error text for the next Answer.
    std::pair<bool, std::string> answer{true, ""};
    AuthType authType = AuthType::Anonymous;
    Callback pending;

    engine::Routine Initialize() override { co_return; }
    UserInfos GetUserInfos() override { return {authType}; }
    void AttachEmailAndOrPasswordToAnonymousUser(const std::string&, const std::string&, std::optional<bool>,
                                                 Callback) override {}
    void SignUpEmailUser(const std::string& email, const std::string&, std::optional<bool> consent,
                         Callback callback) override {
        // Consent has three outcomes, and each gets its own word: true " yes", false " no", not
        // given " none".
        calls.push_back("SignUp " + email + (consent ? (*consent ? " yes" : " no") : " none"));
        // There is room for one callback, so a second request before Answer replaces the first.
        pending = std::move(callback);
    }
    void SignInEmailUser(const std::string& email, const std::string&, Callback callback) override {
        calls.push_back("SignIn " + email);
        pending = std::move(callback);
    }
    void GetMyCredentialAccountState(StateCallback callback) override {
        calls.push_back("State");
        callback(std::get<0>(state), std::get<1>(state), std::get<2>(state),
                 std::get<0>(state) ? "" : "offline");
    }
    std::optional<std::string> GetAccessToken() override { return "token-1"; }
    void SignInAppleUser(std::optional<bool>, Callback) override {}
    // The member is emptied before the callback runs, so a request made from inside the callback
    // is kept. There must be a pending request, since calling an empty std::function throws.
    void Answer() { std::exchange(pending, nullptr)(answer.first, answer.second); }
};

// Keeps events in a list instead of sending them, and keeps the interceptors so that a test can
// run them by hand.
struct RecordingSender final : Orvix::Kit::EventKit::EventSender {
    RecordingSender() : EventSender(nullptr, nullptr) {}
    std::vector<Orvix::Kit::EventKit::EventInterceptor*> interceptors;
    std::vector<std::pair<std::string, std::string>> sent;
    void AddInterceptor(Orvix::Kit::EventKit::EventInterceptor* i) override { interceptors.push_back(i); }
    void SendEvent(const std::string& type, const std::string& value) override {
        sent.emplace_back(type, value);
    }
    // Lets the registered interceptors add to a throwaway event and looks for the column there.
    // Nothing is added to the sent list.
    bool HasColumn(const std::string& name) {
        Orvix::Kit::EventKit::Event::Builder builder("t", "v");
        for (auto* i : interceptors) i->Intercept(builder);
        return builder.Has(name);
    }
    bool Sent(const std::string& type) const {
        return std::any_of(sent.begin(), sent.end(), [&](const auto& e) { return e.first == type; });
    }
};

// Writes into the list it is given. With the fixture's own list, its calls appear in order among
// the loader and flow lines.
struct RecordingOnboarding final : Onboarding::IOnboardingManager {
    std::vector<std::string>* log;
    ICustomView* element = nullptr;
    explicit RecordingOnboarding(std::vector<std::string>* l) : log(l) {}
    void Initialize(ICustomView& view) override {
        // Kept so that the test can move the page on through the element, as the app's onboarding
        // would.
        element = &view;
        log->push_back("Initialize " + view.GetId());
    }
    void ShowFirstSlide() override { log->push_back("ShowFirstSlide"); }
    void OnOnboardingFinished() override { log->push_back("OnOnboardingFinished"); }
};

class DynamicScreenHelperImplTest : public engine::testing::EngineTest {
protected:
    // Reports no network for the whole test. The test with a back end overrides this with a scoped
    // object of its own.
    platform::http::ScopedReachability offline{false};
    FakeAccount account;
    RecordingSender sender;
    // A plain pointer: the component belongs to the game object created in Start.
    DynamicViewService* kit = nullptr;
    std::unique_ptr<DynamicScreenHelperImpl> helper;
    std::vector<std::string> seen;

    void SetUp() override { engine::ui::Screen::SetSize(1080, 1920); }
    void TearDown() override {
        // The helper was given pointers to the kit, so it is destroyed before the engine that
        // holds the kit's component.
        helper.reset();
        engine.reset();
        engine::ui::Screen::Reset();
        // Crash reporting, like the screen size, is shared by the process, so what one test
        // reported must not reach the next.
        platform::sdk::CrashReporting::Shared().Reset();
    }
    void Start(const std::string& onboardingExtra = "") {
        using screens_view_testing::kLeaveButton;
        // Two slides, with the extra JSON given for the first one only. The second is there to
        // show that the page moved on.
        const std::string onboarding =
            screens_view_testing::Slides(2, {}, {onboardingExtra}, "", kLeaveButton);
        const std::string myApps = screens_view_testing::Slides(1, {}, {}, "", kLeaveButton);
        DynamicScreenInternalConfig config;
        // Both onboarding names share one text, and so do both gallery names, so tests tell pages
        // apart by name and not by content.
        config.DefaultZip = Package({{"onboarding", onboarding},
                                     {"subscriptionOnboarding", onboarding},
                                     {"MyApps", myApps},
                                     {"MyAppsRegistered", myApps}});
        kit = engine::GameObject::Create("DynamicViewSceneManager")
                  ->AddComponent<DynamicViewService>(std::move(config), SupplyDevice{});
        // Reports success at once, so no page has to wait for a bundle to load.
        kit->bundleLoader = [](std::function<void(bool)> done) { done(true); };
        helper = std::make_unique<DynamicScreenHelperImpl>(kit, &account, &sender);
        helper->SetCustomLoaderDisplayAction(
            [this](bool show) { seen.push_back(show ? "loader on" : "loader off"); });
        helper->FlowChanged.Subscribe(
            [this](bool started) { seen.push_back(started ? "flow on" : "flow off"); });
    }
    // Hands out the lines gathered since the last call and empties the list, so each check covers
    // only what is new.
    std::vector<std::string> Take() { return std::exchange(seen, {}); }
    void DisplayOnboarding() {
        helper->DisplayOnBoarding([this] { seen.push_back("completion"); });
        Frames(3);
    }
};

TEST_F(DynamicScreenHelperImplTest, NestedScreensKeepOneFlowOpenUntilTheLastCloses) {
    Start();
    EXPECT_FALSE(helper->IsFlowStarted());
    DisplayOnboarding();
    helper->DisplayCustomScreen("MyApps", "DYNAMIC_VIEW");
    Frames(2);
    helper->DisplayCustomScreen("MyApps", "DYNAMIC_VIEW");
    Frames(2);
    // Three screens, one "flow on": it comes with the first page, while "loader off" comes once
    // for each page.
    EXPECT_EQ(Take(), (std::vector<std::string>{"loader off", "flow on", "loader off", "loader off"}));
    // The list keeps duplicates, so MyApps opened twice has two entries and needs two closes.
    EXPECT_EQ(helper->screenNames(), (std::vector<std::string>{"on_boarding_internal", "MyApps", "MyApps"}));

    // These two exits close both MyApps pages. The flow must stay open and nothing may be reported
    // while the onboarding is left.
    kit->onExit();
    kit->onExit();
    EXPECT_TRUE(helper->IsFlowStarted()) << "the onboarding is still up";
    EXPECT_TRUE(Take().empty());
    // Closes the last screen. The flow ends first and the completion follows, and the onboarding
    // then counts as shown.
    kit->onExit();
    EXPECT_EQ(Take(), (std::vector<std::string>{"flow off", "completion"}));
    EXPECT_FALSE(helper->IsFlowStarted());
    EXPECT_FALSE(helper->ShouldDisplayOnBoarding());
    EXPECT_TRUE(sender.Sent("000_intro_subscribed_carousel_display"))
        << "kit events go out through the event kit";
}

TEST_F(DynamicScreenHelperImplTest, TheAppsOnboardingFillsTheCustomElement) {
    Start(kCustomOnboardingSlide);
    RecordingOnboarding onboarding(&seen);
    // Has to be set before the onboarding is displayed. The next test shows what happens to the
    // slide when it is not.
    helper->SetOnboardingManager(&onboarding);
    // The package has no page called "anything", yet the answer is true while the onboarding
    // carries the custom element.
    EXPECT_TRUE(helper->OnboardingContainsCustomView("anything"));
    DisplayOnboarding();
    ASSERT_EQ(kit->ViewStack().size(), 1u);
    EXPECT_TRUE(kit->ViewStack()[0]->ViewManager()->scrollView()->inhibitScroll)
        << "the element, not swipes, drives the page";
    ASSERT_NE(onboarding.element, nullptr);
    // Scrolling is blocked for the user, so the element does the moving. The 60 frames give the
    // scroll time to come to rest on slide 1.
    onboarding.element->GoToNextView();
    Frames(60);
    EXPECT_EQ(kit->ViewStack()[0]->ViewManager()->scrollView()->CurrentSlideIdx(), 1);
    kit->onExitStack();
    // Shows the full order: the element is initialized before the first slide is asked for, and at
    // the end the app's onboarding hears of it before the flow closes and the completion runs.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"loader off", "flow on", "Initialize custom_onboarding",
                                        "ShowFirstSlide", "OnOnboardingFinished", "flow off", "completion"}));
}

TEST_F(DynamicScreenHelperImplTest, WithoutTheAppsOnboardingItsSlideIsPassed) {
    Start(kCustomOnboardingSlide);
    DisplayOnboarding();
    Frames(60);
    ASSERT_EQ(kit->ViewStack().size(), 1u);
    // No onboarding manager was set, so the page must leave slide 0 by itself and log an error.
    // Otherwise the user would be held on a slide that nothing fills.
    EXPECT_EQ(kit->ViewStack()[0]->ViewManager()->scrollView()->CurrentSlideIdx(), 1);
    EXPECT_TRUE(log.ContainsError("the app gave none"));
}

TEST_F(DynamicScreenHelperImplTest, SignInAndRegistrationGoThroughTheAccountBehindTheLoader) {
    Start();
    std::vector<std::string> answers;
    // The fake holds the answer back, so the loader is seen going on with the request and off only
    // once Answer is called.
    kit->onLogin("a@b.c", "pw",
                 [&](bool ok, const std::string& text) { answers.push_back(std::to_string(ok) + text); });
    EXPECT_EQ(Take(), std::vector<std::string>{"loader on"});
    account.answer = {false, "401 wrong password"};
    account.Answer();
    EXPECT_EQ(Take(), std::vector<std::string>{"loader off"});
    kit->onRegister("d@e.f", "pw", true,
                    [&](bool ok, const std::string& text) { answers.push_back(std::to_string(ok) + text); });
    account.answer = {true, ""};
    account.Answer();
    EXPECT_EQ(Take(), (std::vector<std::string>{"loader on", "loader off"}));
    // std::to_string turns the flag into 0 or 1. A failed sign-in thus reads "0" followed by "401
    // wrong password", and a success with no text reads "1".
    EXPECT_EQ(answers, (std::vector<std::string>{"0401 wrong password", "1"}));
    EXPECT_EQ(account.calls, (std::vector<std::string>{"SignIn a@b.c", "SignUp d@e.f yes"}));
    EXPECT_EQ(kit->currentlyRegistered(), true) << "a successful registration registers the user";
    EXPECT_EQ(kit->GetAccessToken(), "token-1");
}

TEST_F(DynamicScreenHelperImplTest, AccountStateReachesThePages) {
    struct Case {
        bool success;
        std::string email;
        bool needToConfirm, registered, validated;
    };
    const Case cases[] = {
        {true, "", false, false, false},        // anonymous
        {true, "a@b.c", true, true, false},     // awaiting confirmation
        {true, "a@b.c", false, true, true},     // confirmed
        {false, "a@b.c", false, false, false},  // the request failed
    };
    Start();
    for (const Case& c : cases) {
        account.state = {c.success, c.email, c.needToConfirm};
        // Starts with the opposite of the expected pair, so a callback that never runs fails the
        // check instead of passing by chance.
        std::pair<bool, bool> got{!c.registered, !c.validated};
        kit->onRequestMailStatus([&](bool r, bool v) { got = {r, v}; });
        EXPECT_EQ(got, std::make_pair(c.registered, c.validated)) << c.email << c.needToConfirm;
        // The kit has to keep the state it reported, not just pass it to the callback.
        EXPECT_EQ(kit->accountStates().registered, c.registered);
        EXPECT_EQ(kit->accountStates().validated, c.validated);
    }
}

TEST_F(DynamicScreenHelperImplTest, EventsCarryTheScreensColumnOnceTheKitStarted) {
    Start();
    EXPECT_FALSE(helper->IsReady());
    // The same probe runs before and after Initialize, so the column can only have come from
    // starting the kit.
    EXPECT_FALSE(sender.HasColumn("dynamic_screens"));
    bool done = false;
    helper->Initialize("stompwell", "stompwell", "token", [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }, 15));
    EXPECT_TRUE(helper->IsReady());
    EXPECT_TRUE(sender.HasColumn("dynamic_screens"));
}

// The column is the kit's, also once its ids change.
TEST_F(DynamicScreenHelperImplTest, TheScreensColumnFollowsTheKitsIds) {
    const auto data = folders.root() / "backend";
    std::filesystem::create_directories(data / "screens");
    // One project and one variation, so the served choice is certain: variation B with patch-b
    // from b.zip. The stream is a temporary that closes at the end of the statement, so the file
    // is complete before the server starts.
    std::ofstream(data / "screens" / "screens.json")
        << R"({"projects":["stompwell"],"abtest_id":"ab-2",)"
           R"("variations":[{"abtest_variation":"B","patch_id":"patch-b"}],"patches":{"patch-b":"b.zip"}})";
    // Binary mode keeps the zip bytes as they are, where text mode could change line ends on some
    // platforms.
    std::ofstream(data / "screens" / "b.zip", std::ios::binary)
        << screens_testing::AsText(screens_testing::SinglePackage({"onboarding"}, "served"));
    backend::Backend server(backend::BackendOptions{data.string(), 0, {}, true},
                            (folders.root() / "backend.sqlite3").string());
    // Fixed values for version, language, country and the rest keep the outcome independent of the
    // machine that runs the test.
    SupplyDevice device;
    device.baseUrlTemplate = server.BaseUrl() + "/screens/{0}/";
    device.appVersion = "1.4.0";
    device.sdkInt = 33;
    device.locale = [] { return std::optional<std::string>("fr-FR"); };
    device.country = [] { return std::optional<std::string>("FR"); };
    device.advertisingId = [] { return std::string("ad-1"); };
    device.screenRatio = [] { return Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9; };
    DynamicScreenInternalConfig config;
    config.DefaultZip = Orvix::Kit::AccountKit::AccountKitUtils::EncoreToBase64(
        screens_testing::AsText(screens_testing::SinglePackage({"onboarding"}, "builtin")));
    auto* service = engine::GameObject::Create("DynamicViewSceneManager")
                        ->AddComponent<DynamicViewSceneManager>(std::move(config), std::move(device));
    DynamicScreenHelperImpl::DynamicViewEventInterceptor interceptor(service);
    auto column = [&] {
        Orvix::Kit::EventKit::Event::Builder builder("t", "v");
        interceptor.Intercept(builder);
        // The event is a temporary that ends with this statement, so the lambda returns the text
        // by value. std::get throws if the column holds another type.
        return std::get<Orvix::Kit::EventKit::SharedText>(*std::move(builder).Build().Find("dynamic_screens"))
            .str();
    };
    // Before the start the ids are empty, but the column already has its full shape, including the
    // version.
    EXPECT_EQ(column(), R"([{"patch_id":"","abtest_id":"","abtest_variation":"","version":"3"}])");
    // Replaces the fixture's offline setting, so that the kit can reach the local back end.
    platform::http::ScopedReachability online{true};
    bool done = false;
    service->InitDynamicView("stompwell", "stompwell", "app-token", "install-1", [&] { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }, 30.0, 0.002));
    EXPECT_EQ(column(),
              R"([{"patch_id":"patch-b","abtest_id":"ab-2","abtest_variation":"B","version":"3"}])");
    // The interceptor must pass on the kit's own text. Its constructor ran before the ids changed,
    // so a copy taken there would be out of date.
    EXPECT_EQ(column(), service->BuildEventColumn());
}

TEST_F(DynamicScreenHelperImplTest, PushedScreensOpenWhenAllowedAndUnknownOnesAreDropped) {
    Start();
    PushScreenDisplayManagerImpl pushes(helper.get());
    // Dropped at once, although screens are not allowed yet: the package is checked before
    // anything is stored. MyApps is known and therefore waits.
    pushes.PushDisplayDynamicScreen("Nowhere");
    pushes.PushDisplayDynamicScreen("MyApps");
    Frames(2);
    EXPECT_TRUE(kit->ViewStack().empty()) << "held until the pad scene allows it";
    // The change from false to true opens the waiting page without another push.
    pushes.SetPushScreenDisplayAvailable(true);
    Frames(2);
    ASSERT_EQ(kit->ViewStack().size(), 1u);
    EXPECT_EQ(kit->ViewStack()[0]->customViewName(), "MyApps");
    EXPECT_EQ(kit->ViewStack()[0]->source(), "push_notification");
    // The name is cleared when it is handled, so allowing screens again would not open the page
    // twice.
    EXPECT_FALSE(pushes.HasAScreenWaitingToBeDisplayed());
    EXPECT_TRUE(log.Contains("Tried to open custom dynamic screen Nowhere"));
}

TEST_F(DynamicScreenHelperImplTest, AppGalleryByAccountKind) {
    Start();
    // Set before the gallery is opened, because the kind of account decides the page: a registered
    // user gets MyAppsRegistered instead of MyApps.
    account.authType = AuthType::Registered;
    bool closed = false;
    helper->DisplayMyAppGallery("settings", [&] { closed = true; });
    Frames(2);
    ASSERT_EQ(kit->ViewStack().size(), 1u);
    EXPECT_EQ(kit->ViewStack()[0]->customViewName(), "MyAppsRegistered");
    // The gallery turns the loader on itself before its page appears, while DisplayCustomScreen in
    // the first test reported only "loader off".
    EXPECT_EQ(Take(), (std::vector<std::string>{"loader on", "loader off", "flow on"}));
    kit->onExit();
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace StompwellScripts::DynamicScreens
