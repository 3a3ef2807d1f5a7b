/*
 * Runs the display service against packages built in memory and checks which screens it stacks,
 * which events and hooks it sends and in what order. The main fixture makes a service from a
 * base64 package, replaces its bundle loader with a stub and writes analytics events and hooks
 * into one log, so their relative order can be compared. A test asks for a display, runs a few
 * frames because displays are routines, then reads the stack and takes the log. Nothing is
 * displayed until the bundle load has finished and the account state is answered, so the fixture
 * answers both unless a test holds one back. Two tests write their own package or cache file, and
 * the last fixture checks the social sign-in without a service.
 */
#include "screens_kit/display/DynamicViewDisplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/io/File.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "foundation/account/AccountKitUtils.h"
#include "platform/sdk/Sdks.h"
#include "screens_kit/supply/tests/PackageFixture.h"
#include "screens_kit/view/tests/PageFixture.h"

namespace {

using namespace Orvix::Kit::DynamicView;
using engine::io::PlayerPrefs;
using screens_testing::EntrySpec;

// A package whose named pages each hold a valid page of two slides with a leave button; "broken"
// holds no JSON and "empty" nothing to act on.
std::string PackageBase64(const std::vector<std::string>& pages) {
    // Text of the manifest's page map, grown with the entries: pages "store" and "broken" give
    // "store":"store.json","broken":"broken.json".
    std::string files;
    std::vector<EntrySpec> entries;
    for (const auto& page : pages) {
        // The comma goes before each page but the first, since the text is empty only then.
        files += (files.empty() ? "" : ",") + ("\"" + page + "\":\"" + page + ".json\"");
        entries.push_back({page + ".json", page == "broken" ? "not a page"
                                           : page == "empty"
                                               ? screens_view_testing::Slides(2)
                                               : screens_view_testing::Slides(
                                                     2, {}, {}, "", screens_view_testing::kLeaveButton)});
    }
    // The manifest can only be written after the loop, when the page map is complete, and is then
    // put ahead of the page files.
    entries.insert(entries.begin(),
                   {"patch_manifest.json", "{\"patch_id\":\"p\",\"dynamicFiles\":{" + files + "}}"});
    // The config takes its default package as text, so the zip bytes are encoded; the cached
    // package further down is written as raw zip bytes instead.
    return Orvix::Kit::AccountKit::AccountKitUtils::EncoreToBase64(
        screens_testing::AsText(screens_testing::ZipBytes(entries)));
}

// Each test calls Start itself, so that it can choose the pages, or write a cached package, before
// the service exists.
class DynamicViewDisplayTest : public engine::testing::EngineTest {
protected:
    // Not owned here: the component belongs to the game object created in Start.
    DynamicViewService* service = nullptr;
    std::vector<std::string> seen;  // events as "name value", hooks as "#Hook"
    // The loader's answer, held back when the bundle is manual; the test calls it with the outcome
    // it wants.
    std::function<void(bool)> pendingBundle;
    int bundleLoads = 0;
    int mailAsks = 0;
    // When false, the mail status request is counted but its callback is dropped, as with a host
    // that never answers.
    bool answerMail = true;

    void SetUp() override { engine::ui::Screen::SetSize(1080, 1920); }
    void TearDown() override {
        engine.reset();
        engine::ui::Screen::Reset();
    }

    // The default pages cover the six built-in kinds, one custom page and one unreadable page.
    // With manualBundle the load stays open until the test calls pendingBundle.
    void Start(const std::vector<std::string>& pages = {"onboarding", "subscriptionOnboarding", "store",
                                                        "splash", "popup", "appGallery", "MyApps", "broken"},
               bool manualBundle = false) {
        DynamicScreenInternalConfig config;
        config.DefaultZip = PackageBase64(pages);
        service = engine::GameObject::Create("DynamicViewSceneManager")
                      ->AddComponent<DynamicViewService>(std::move(config), SupplyDevice{});
        // Both branches keep the loader's contract, which lets the answer come within the call or
        // on a later frame.
        service->bundleLoader = [this, manualBundle](std::function<void(bool)> done) {
            ++bundleLoads;
            if (manualBundle)
                pendingBundle = std::move(done);
            else
                done(true);
        };
        // Name and value are joined by one space, so an event with an empty value is logged with a
        // trailing space, as the onboarding expectations show.
        service->OnRequestSendEvent.Subscribe([this](const std::string& name, const std::string& value) {
            seen.push_back(name + " " + value);
        });
        // The inner lambda runs long after this helper has returned, so it copies the name
        // pointer; that is enough because the names passed are string literals.
        auto hook = [this](engine::Event<>& e, const char* name) {
            e.Subscribe([this, name] { seen.push_back(std::string("#") + name); });
        };
        hook(service->OnDisplayingOnboarding, "DisplayingOnboarding");
        hook(service->OnOnboardingFinished, "OnboardingFinished");
        hook(service->OnDisplayingStore, "DisplayingStore");
        hook(service->OnStoreFinished, "StoreFinished");
        hook(service->OnDisplayingSplash, "DisplayingSplash");
        hook(service->OnSplashFinished, "SplashFinished");
        hook(service->OnDisplayingPopup, "DisplayingPopup");
        hook(service->OnPopupFinished, "PopupFinished");
        hook(service->OnDisplayingAppGallery, "DisplayingAppGallery");
        hook(service->OnAppGalleryFinished, "AppGalleryFinished");
        service->OnDisplayingDynamicCustomView.Subscribe(
            [this](const std::string& n) { seen.push_back("#DisplayingCustom " + n); });
        service->OnCustomDynamicViewFinished.Subscribe(
            [this](const std::string& n) { seen.push_back("#CustomFinished " + n); });
        // The answer means registered but mail not validated, two different values, so a test can
        // tell if they get swapped.
        service->OnRequestMailStatus.Subscribe([this](std::function<void(bool, bool)> done) {
            ++mailAsks;
            if (answerMail) done(true, false);
        });
    }
    // Empties the log as it returns it, so each check sees only what happened since the previous
    // one.
    std::vector<std::string> Take() { return std::exchange(seen, {}); }
    std::size_t Depth() const { return service->ViewStack().size(); }
};

// Also the test that fixes the navigation events, which the per-kind test below strips.
TEST_F(DynamicViewDisplayTest, StackedScreensDrawInOrderAndCloseBackToTheOneBelow) {
    Start();
    service->DisplayView(DynamicViewType::Popup, "settings", "");
    Frames(2);
    service->DisplayView(DynamicViewType::Custom, "POPUP_STORE", "MyApps");
    Frames(2);
    ASSERT_EQ(Depth(), 2u);
    DynamicViewController* first = service->ViewStack()[0];
    DynamicViewController* second = service->ViewStack()[1];
    // The first screen gets depth 100 and the next one 101; the depth must rise with the stack for
    // the newer screen to draw on top.
    EXPECT_EQ(first->cameraDepth(), 100);
    EXPECT_EQ(second->cameraDepth(), 101);
    EXPECT_GT(second->gameObject().GetComponent<engine::ui::Canvas>()->sortingOrder(),
              first->gameObject().GetComponent<engine::ui::Canvas>()->sortingOrder());
    EXPECT_TRUE(first->ViewManager()->scrollView()->inhibitScroll) << "the covered screen was told it hides";
    // Covering a screen counts as leaving it: the second display first sends a view_dismiss for
    // Popup, with the new display's source and next set to MyApps, then its own view_display. In
    // both displays the host hook comes before the kind's own event.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          R"(view_display {"source":"settings","current":"Popup"})",
                          "#DisplayingPopup",
                          R"(popup_store_display {"source":"settings"})",
                          R"(view_dismiss {"source":"POPUP_STORE","current":"Popup","next":"MyApps"})",
                          R"(view_display {"source":"POPUP_STORE","current":"MyApps"})",
                          "#DisplayingCustom MyApps",
                          R"(custom_view_display {"source":"POPUP_STORE","view_name":"MyApps"})",
                      }));

    service->onExit();
    // On a close the source is the closing screen's own name, not the source it was opened with,
    // and next names the screen uncovered. The kind's dismiss event precedes the finished hook,
    // the reverse of a display. The popup sends no new view_display when it shows again.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          R"(view_dismiss {"source":"MyApps","current":"MyApps","next":"Popup"})",
                          R"(custom_view_dismiss {"reason":"RETURN_TO_APP","value":"","view_name":"MyApps"})",
                          "#CustomFinished MyApps",
                      }));
    ASSERT_EQ(Depth(), 1u);
    EXPECT_FALSE(first->ViewManager()->scrollView()->inhibitScroll) << "the screen below shows again";
    EXPECT_TRUE(second->IsDestroyed());
}

TEST_F(DynamicViewDisplayTest, EachKindReportsItsDisplayAndDismiss) {
    // The display and dismiss fields hold the expected log lines joined by "|", without the
    // navigation event that comes first in each.
    struct Case {
        DynamicViewType type;
        std::string viewName, display, dismiss;
    };
    // The kinds differ in small ways: only the store's dismiss repeats the source, and the two
    // onboardings share their hooks, have different display events with an empty value, and send
    // no dismiss event of their own.
    const Case cases[] = {
        {DynamicViewType::Store, "", "#DisplayingStore|store_display {\"source\":\"s\"}",
         "store_dismiss {\"reason\":\"RETURN_TO_APP\",\"source\":\"s\"}|#StoreFinished"},
        {DynamicViewType::Splash, "", "#DisplayingSplash|splash_store_display {\"source\":\"s\"}",
         "splash_store_dismiss {\"reason\":\"RETURN_TO_APP\"}|#SplashFinished"},
        {DynamicViewType::Popup, "", "#DisplayingPopup|popup_store_display {\"source\":\"s\"}",
         "popup_store_dismiss {\"reason\":\"RETURN_TO_APP\"}|#PopupFinished"},
        {DynamicViewType::AppGallery, "", "#DisplayingAppGallery|app_gallery_display {\"source\":\"s\"}",
         "app_gallery_dismiss {\"reason\":\"RETURN_TO_APP\"}|#AppGalleryFinished"},
        {DynamicViewType::Onboarding, "", "#DisplayingOnboarding|000_intro_carousel_display ",
         "#OnboardingFinished"},
        {DynamicViewType::SubscriptionOnboarding, "",
         "#DisplayingOnboarding|000_intro_subscribed_carousel_display ", "#OnboardingFinished"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        service->DisplayView(c.type, "s", c.viewName);
        Frames(2);
        ASSERT_EQ(Depth(), 1u);
        EXPECT_TRUE(service->ContainsViewType(c.type));
        auto shown = Take();
        // Dropping the first line is right only because the stack was empty: over another screen,
        // the first line would be that screen's view_dismiss.
        shown.erase(shown.begin());  // view_display
        std::string joined;
        for (const auto& line : shown)
            if (line.find("_slide") == std::string::npos)  // the page's own carousel events
                joined += (joined.empty() ? "" : "|") + line;
        EXPECT_EQ(joined, c.display);
        service->onExit();
        auto closed = Take();
        closed.erase(closed.begin());  // view_dismiss
        joined.clear();
        for (const auto& line : closed) joined += (joined.empty() ? "" : "|") + line;
        EXPECT_EQ(joined, c.dismiss);
        // Also the precondition of the next case, which counts on starting from an empty stack.
        EXPECT_EQ(Depth(), 0u);
    }
}

// Closing everything sends a single view_dismiss, for the top screen and with an empty next, as no
// screen is uncovered. The screens then report their own end from the bottom up: the onboarding
// first, MyApps second.
TEST_F(DynamicViewDisplayTest, ClosingTheWholeStackClosesBottomFirst) {
    Start();
    service->DisplayOnboarding(false, true);
    Frames(2);
    service->DisplayView(DynamicViewType::Custom, "DYNAMIC_VIEW", "MyApps");
    Frames(2);
    Take();
    service->onExitStack();
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          R"(view_dismiss {"source":"MyApps","current":"MyApps","next":""})",
                          "#OnboardingFinished",
                          R"(custom_view_dismiss {"reason":"RETURN_TO_APP","value":"","view_name":"MyApps"})",
                          "#CustomFinished MyApps",
                      }));
    // Closing the onboarding as part of the stack marks it as displayed, just as closing it alone
    // does.
    EXPECT_EQ(PlayerPrefs::GetInt(DynamicViewService::HasDisplayedOnboardingKey, 0), 1);
}

TEST_F(DynamicViewDisplayTest, OnboardingIsShownUntilOneWasClosed) {
    Start();
    ASSERT_TRUE(service->ShouldDisplayOnboarding());
    // The arguments are not subscribed and no scrolling, so the plain onboarding is chosen.
    service->DisplayOnboarding(false, false);
    Frames(2);
    ASSERT_EQ(Depth(), 1u);
    EXPECT_EQ(service->ViewStack()[0]->ViewType(), DynamicViewType::Onboarding);
    // Here the scroll is inhibited because scrolling was turned off, not because another screen
    // covers this one.
    EXPECT_TRUE(service->ViewStack()[0]->ViewManager()->scrollView()->inhibitScroll) << "no swiping";
    service->onExit();
    EXPECT_FALSE(service->ShouldDisplayOnboarding());
    Take();

    // The subscribed onboarding was never shown, yet closing the plain one is enough to suppress
    // it: one stored flag serves both. The finished hook still fires, so a host waiting for it can
    // go on.
    service->DisplayOnboarding(true, true);
    Frames(2);
    EXPECT_EQ(Depth(), 0u);
    EXPECT_EQ(Take(), std::vector<std::string>{"#OnboardingFinished"});
}

TEST_F(DynamicViewDisplayTest, PagesTheScreenCannotShowShowNothing) {
    Start({"store", "broken"});
    // No onboarding page: the onboarding ends at once and is offered again next time.
    service->DisplayOnboarding(true, true);
    Frames(2);
    EXPECT_EQ(Depth(), 0u);
    EXPECT_EQ(Take(), std::vector<std::string>{"#OnboardingFinished"});
    EXPECT_TRUE(service->ShouldDisplayOnboarding());

    // Three ways to fail: a custom name the package doesn't list, a listed page that holds no
    // JSON, and a built-in kind with no page in this package.
    service->DisplayView(DynamicViewType::Custom, "s", "Nowhere");
    service->DisplayView(DynamicViewType::Custom, "s", "broken");
    service->DisplayView(DynamicViewType::Splash, "s", "");
    Frames(2);
    EXPECT_EQ(Depth(), 0u);
    // The view_display event goes out before the page is examined, so a refused display still
    // leaves one; the kind's hook and event are never reached.
    ASSERT_EQ(seen.size(), 3u) << "only the navigation events";
    for (const auto& line : seen) EXPECT_EQ(line.rfind("view_display", 0), 0u) << line;
    EXPECT_TRUE(log.ContainsError("Unknown custom view Nowhere"));
    EXPECT_TRUE(log.ContainsError("the page of broken is refused"));
    // With nothing on screen, closing throws rather than being ignored, and so does an index
    // beyond the stack.
    EXPECT_THROW(service->onExit(), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(service->UnloadScene(3), engine::ArgumentOutOfRangeException);
}

// A page read whole that still gives the user nothing to act on is refused as a broken one is:
// the onboarding ends at once instead of stranding the user on a blank screen.
TEST_F(DynamicViewDisplayTest, PagesWithNothingToActOnAreRefused) {
    // A leave button in the foreground isn't enough: with no slides at all the page is refused.
    const std::string noSlides =
        R"({"portrait":{"slides":[],"backgroundElements":{"views":[]},"foregroundElements":{"views":[)" +
        screens_view_testing::kLeaveButton + "]}}}";
    // There is a slide here, but its only view is of a type that leaves the user nothing to act
    // on.
    const std::string unknownKinds =
        R"({"portrait":{"slides":[{"views":[{"type":"custom_view","viewParameters":{"size":[1,1],)"
        R"("position":[0,0]}}]}],"backgroundElements":{"views":[]},"foregroundElements":{"views":[]}}})";
    // The third page is two readable slides without a leave button, which differs from the
    // fixture's valid pages only by that button.
    for (const std::string& onboarding : {noSlides, unknownKinds, screens_view_testing::Slides(2)}) {
        SCOPED_TRACE(onboarding);
        DynamicScreenInternalConfig config;
        config.DefaultZip = Orvix::Kit::AccountKit::AccountKitUtils::EncoreToBase64(
            screens_testing::AsText(screens_testing::ZipBytes(
                {{"patch_manifest.json", R"({"dynamicFiles":{"subscriptionOnboarding":"o.json"}})"},
                 {"o.json", onboarding}})));
        // Built by hand rather than with Start, whose helper can't supply these page texts. The
        // manifest lists only subscriptionOnboarding, so the display below must say the user is
        // subscribed to reach the page.
        auto* kit = engine::GameObject::Create("kit")->AddComponent<DynamicViewService>(std::move(config),
                                                                                        SupplyDevice{});
        kit->bundleLoader = [](std::function<void(bool)> done) { done(true); };
        // The onboarding waits for this answer, so without the handler the page would never be
        // examined.
        kit->OnRequestMailStatus.Subscribe([](std::function<void(bool, bool)> done) { done(false, false); });
        int finished = 0;
        kit->OnOnboardingFinished.Subscribe([&finished] { ++finished; });
        kit->DisplayOnboarding(true, true);
        Frames(3);
        EXPECT_TRUE(kit->ViewStack().empty());
        EXPECT_EQ(finished, 1) << "on to the pad screen";
        EXPECT_TRUE(kit->ShouldDisplayOnboarding()) << "offered again at the next start";
        EXPECT_TRUE(
            log.ContainsError("the page of SubscriptionOnboarding is refused, nothing is shown: it gives "
                              "nothing to act on"));
        // The service goes before the finished counter it refers to leaves scope, and the frame
        // lets the removal complete before the next case creates its own service.
        engine::GameObject::Destroy(&kit->gameObject());
        Frame();
    }
}

// The cached package is on trial while its page is built and first drawn, and set aside when a
// page of it is refused.
TEST_F(DynamicViewDisplayTest, CachedPackageIsConfirmedByAShownPageAndSetAsideByARefusedOne) {
    // Must run before Start, since the service already reports the cached package in use right
    // after it. The file holds one page chosen by the caller and one cut off after its opening
    // brace, and the stored id marks the package as fetched.
    auto cache = [this](const std::string& page) {
        engine::io::File::WriteAtomic(
            folders.data() + "/DynamicView.dat",
            screens_testing::ZipBytes(
                {{"patch_manifest.json", R"({"dynamicFiles":{"store":"s.json","broken":"b.json"}})"},
                 {"s.json", page},
                 {"b.json", "{"}}));
        PlayerPrefs::SetString(DynamicViewSceneManager::AbtestIdKey, "ab-1");
    };
    cache(screens_view_testing::Slides(1, {}, {}, "", screens_view_testing::kLeaveButton));
    Start();
    ASSERT_TRUE(service->cachedPackageInUse());
    service->DisplayView(DynamicViewType::Store, "s", "");
    // The trial mark is there only for a few frames, so it is sampled on each and remembered.
    // Eight frames leave room for building the page and for the three trial frames after it.
    bool onTrial = false;
    for (int frame = 0; frame < 8; ++frame) {
        Frame();
        onTrial = onTrial || PlayerPrefs::GetInt(DynamicViewSceneManager::OnTrialKey, 0) == 1;
    }
    EXPECT_EQ(Depth(), 1u);
    EXPECT_TRUE(onTrial) << "on trial while the page is built";
    // Confirming removes the key instead of storing zero, hence the check for its presence.
    EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::OnTrialKey)) << "confirmed once shown";
    EXPECT_TRUE(engine::io::File::Exists(folders.data() + "/DynamicView.dat"));

    // One refused page condemns the whole cached package, even though its store page was
    // confirmed. The store screen already shown stays on the stack, the file is kept under the
    // .refused name, and the id is removed.
    service->DisplayView(DynamicViewType::Custom, "s", "broken");
    Frames(3);
    EXPECT_EQ(Depth(), 1u);
    EXPECT_FALSE(service->cachedPackageInUse());
    EXPECT_FALSE(engine::io::File::Exists(folders.data() + "/DynamicView.dat")) << "set aside";
    EXPECT_TRUE(engine::io::File::Exists(folders.data() + "/DynamicView.dat.refused"));
    EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::AbtestIdKey)) << "fetched again next start";
    EXPECT_FALSE(PlayerPrefs::HasKey(DynamicViewSceneManager::OnTrialKey));
}

TEST_F(DynamicViewDisplayTest, AccountStateIsAskedOnlyWhileUnknown) {
    Start();
    answerMail = false;
    service->DisplayView(DynamicViewType::Store, "s", "");
    Frames(2);
    EXPECT_EQ(mailAsks, 1);
    EXPECT_EQ(Depth(), 0u) << "nothing is shown before the answer";

    answerMail = true;
    // The store asks again because the first request was never answered; the splash finds the
    // state known, so the count is 2. The first store display waits on a dropped callback and
    // never appears, which is why the depth is 2 and not 3.
    service->DisplayView(DynamicViewType::Store, "s", "");
    service->DisplayView(DynamicViewType::Splash, "s", "");
    Frames(2);
    EXPECT_EQ(mailAsks, 2) << "known after the first answer";
    EXPECT_EQ(Depth(), 2u);
    EXPECT_EQ(service->currentlyRegistered(), true);
    // The comparison holds only if the value is set and false, so it also shows that the state is
    // no longer unknown.
    EXPECT_EQ(service->currentlyValidated(), false);

    // The subscribed onboarding asks for itself, whatever is known.
    service->onExitStack();
    // The count goes from 2 to 3 although both values are known, and the answer's registered part
    // is what the onboarding page then reads.
    service->DisplayOnboarding(true, true);
    Frames(2);
    EXPECT_EQ(mailAsks, 3);
    EXPECT_TRUE(service->isSubscriptionOnboardingRegistered());
}

TEST_F(DynamicViewDisplayTest, WithoutAMailStatusHandlerNothingIsShown) {
    Start();
    // With no handler the account state can't become known, so both displays stop before their
    // first event. Unlike a refused page, this sends neither view_display nor the finished hook.
    service->OnRequestMailStatus.Clear();
    service->DisplayView(DynamicViewType::Popup, "s", "");
    service->DisplayOnboarding(false, true);
    Frames(3);
    EXPECT_EQ(Depth(), 0u);
    EXPECT_TRUE(seen.empty());
}

TEST_F(DynamicViewDisplayTest, DisplaysWaitForTheOneBundleLoad) {
    Start({"store", "popup", "MyApps"}, true);
    // Two displays are asked for while the bundle is loading: they must share one load and appear
    // in the order they were asked for, MyApps below and Popup above.
    service->DisplayCustomView("MyApps", "push_notification");
    service->DisplayView(DynamicViewType::Popup, "s", "");
    Frames(3);
    EXPECT_EQ(bundleLoads, 1);
    EXPECT_EQ(Depth(), 0u) << "nothing before the bundle";
    pendingBundle(false);
    Frames(2);
    ASSERT_EQ(Depth(), 2u) << "a failed load still shows the screens";
    EXPECT_EQ(service->ViewStack()[0]->ViewType(), DynamicViewType::Custom);
    EXPECT_EQ(service->ViewStack()[1]->ViewType(), DynamicViewType::Popup);
    EXPECT_FALSE(service->assetBundleLoaded());

    // The failed load was not remembered as done, so this display starts a second one and waits
    // for it, with the stack still at 2.
    service->DisplayView(DynamicViewType::Store, "s", "");
    Frames(2);
    EXPECT_EQ(bundleLoads, 2) << "a failed load is tried again";
    pendingBundle(true);
    Frames(2);
    EXPECT_EQ(Depth(), 3u);
    EXPECT_TRUE(service->assetBundleLoaded());
    // The bundle is now kept, so no third load starts. The same kind may be stacked twice: this
    // second store brings the depth to 4.
    service->DisplayView(DynamicViewType::Store, "s", "");
    Frames(2);
    EXPECT_EQ(bundleLoads, 2) << "kept once loaded";
    EXPECT_EQ(Depth(), 4u);
}

// The bundle generated at build time is a folder under the app's assets, found there by the
// service's own loader, and its pictures are found by name.
TEST_F(DynamicViewDisplayTest, TheGeneratedBundleLoadsWithItsPictures) {
    // Calls the real loader, not the fixture's stub, and needs no service.
    ASSERT_TRUE(LoadAssetBundle());
    const auto picture = AssetsHelper::GetImageByName("onboarding_welcome");
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->width, 0);
    EXPECT_EQ(AssetsHelper::GetImageByName("no_such_picture"), nullptr);
    // The bundle is reached through static calls and isn't tied to this test's objects, so it is
    // released here to keep it from later tests.
    AssetsHelper::UnloadBundle();
}

// Without a handler the callback is not called at all, not even with a failure, so a caller must
// not count on an answer.
TEST_F(DynamicViewDisplayTest, HostRequestsWithoutHandlerAreDropped) {
    Start();
    int answers = 0;
    service->onLogin("a@b.c", "pw", [&](bool, const std::string&) { ++answers; });
    service->OnAppAction([&](bool, const std::string&) { ++answers; });
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(service->HasAppActionHandler());

    service->OnLogin.Subscribe(
        [](const std::string&, const std::string&, PageHost::Done done) { done(true, ""); });
    // Adds 1 only for a successful answer, so a failure passed on would leave the count at 0.
    service->onLogin("a@b.c", "pw", [&](bool ok, const std::string&) { answers += ok; });
    EXPECT_EQ(answers, 1);
    // The service wraps the callback: a successful login marks the user registered before any mail
    // status was asked. It says nothing about validation, so the check below tests that the
    // optional is empty, not that it holds false.
    EXPECT_EQ(service->currentlyRegistered(), true);
    EXPECT_FALSE(service->currentlyValidated()) << "still unknown";
}

}  // namespace

namespace {

class SocialSignInTest : public engine::testing::EngineTest {
protected:
    // The scripted answer lives in an SDK object shared by the process and would otherwise carry
    // over into other tests.
    void TearDown() override { platform::sdk::SocialSdk::Shared().Reset(); }
};

// The SDK answers on its own thread; the page's continuation touches the scene, so it must run
// on the main thread, and only when the engine drains its queue.
TEST_F(SocialSignInTest, TheAnswerReachesThePageOnTheMainThread) {
    using Result = FacebookLogin::Result;
    // The scripts differ in a cancel flag, an error text and a token: the flag gives Cancelled, an
    // error without a token gives Failed, and a token with neither gives LoggedIn.
    const struct {
        const char* what;
        platform::sdk::SocialLoginResult script;
        Result expected;
    } cases[] = {
        {"signed in", {false, "", "fb-token"}, Result::LoggedIn},
        {"cancelled", {true, "", ""}, Result::Cancelled},
        {"refused", {false, "no account", ""}, Result::Failed},
    };
    const auto login = SocialSdkFacebookLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The script must be in place before the login starts, as that call already sets the SDK
        // to work.
        platform::sdk::SocialSdk::Shared().ScriptLogin(c.script);
        // Stays empty until the callback runs, which is what the pump below waits for.
        std::optional<Result> answer;
        std::thread::id answeredOn;
        login->LogInWithReadPermissions({"public_profile"}, [&](Result r) {
            answer = r;
            answeredOn = std::this_thread::get_id();
        });
        // Running the queue from this thread is what delivers the answer. It must also arrive
        // before the loop body ends, since the callback writes to locals by reference.
        ASSERT_TRUE(PumpUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.expected);
        // A callback run directly on the SDK's thread would have recorded another id, so equality
        // proves the hand-over.
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
    }
}

}  // namespace
