/*
 * Raises the events a page's buttons would raise and checks what the page then does to the
 * fixture's host, which records calls, events and alerts and also holds the answers to give. A
 * page takes its description and settings from the host and its own fields during the first frame,
 * so tests fill those in before running it. Sign-in tests also check that the loader is hidden and
 * scrolling is free again afterwards, whether the attempt worked or not. Tests that go through
 * several pages destroy each one and run a frame before the next.
 */
#include "screens_kit/view/PageController.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "platform/http/NetworkReachability.h"
#include "platform/http/testing/HttpTestServer.h"
#include "screens_kit/view/tests/PageFixture.h"
#include "shell/i18n/LocalizationManager.h"

namespace screens_view_testing {
namespace {

using platform::http::testing::HttpTestServer;
using platform::http::testing::Reply;

// The close payload several page kinds share. Payloads are compared as exact text, so the order of
// the keys counts too.
const std::string kClose = R"({"reason":"CLOSE_BUTTON","value":""})";

// One text field as a piece of JSON. The leading comma lets it follow a view already in the list,
// so the first piece added to a slide is Views()[1], not [0]. The end closes the style's quote,
// typeParameters and the view: "email" gives "textfield_style":"email"}}.
std::string Field(const std::string& style) {
    return R"(,{"type":"textfield","viewParameters":{"size":[0.8,0.1],"position":[0.1,0.5],"alpha":1},)"
           R"("typeParameters":{"text":"","capitalization":null,"fontSize":14,"fontType":null,"textfield_style":")" +
           style + "\"}}";
}
const std::string kCheckbox =
    R"(,{"type":"checkbox","viewParameters":{"size":[0.1,0.05],"position":[0.1,0.7],"alpha":1},"typeParameters":{"action":"gdpr"}})";

class PageControllerTest : public PageTest {
protected:
    // Frozen and Loading are the two states a sign-in must leave behind cleared; a page stuck in
    // either could not be used any further.
    bool Frozen() const { return pager().inhibitScroll; }
    bool Loading() const { return page->loader->activeSelf(); }
    // The views come in the order of the description, which is what lets the tests address them by
    // number.
    std::vector<View*> Views(int slide = 0) const {
        return pager().slides[slide]->GetComponent<SlideManager>()->views();
    }
    void Type(int index, const std::string& text) {
        // The index must belong to a text field of the first slide, because the result of the cast
        // is used unchecked.
        dynamic_cast<TextFieldView*>(Views()[index])->field().SetText(text);
    }
    // The continuation a sign-in button hands over: on to a page, or nowhere.
    static ActionsManager::ContinuationHandler GoTo(DynamicViewType type, std::string name = "") {
        // Type and name are captured by value, since the handler is used after this function has
        // returned. It proceeds at once, without waiting for a frame.
        return [type, name](ActionsManager::NextViewCallback proceed) { proceed(type, name); };
    }
};

TEST_F(PageControllerTest, SlidesKeptByPageKindAndAccount) {
    // Goes in right after the first slide's views, inside that slide's object, so only that slide
    // is hidden.
    const std::string hidden = R"(,"hideIfRegistered":true)";
    const std::string threeWithFirstHidden =
        R"({"portrait":{"slides":[{"views":[])" + hidden +
        R"(},{"views":[]},{"views":[]}],)"
        R"("backgroundElements":{"views":[]},"foregroundElements":{"views":[]}}})";
    // Both flags are copied to the host. Onboarding drops its last slide when displayLast is
    // false, so three become two. If a registered user already skips the first slide, the last one
    // stays: the count is again two, not one.
    struct Case {
        const char* what;
        std::string page;
        DynamicViewType type;
        bool registered, displayLast;
        std::size_t slides;
    } cases[] = {
        {"onboarding without its last slide", Slides(3), DynamicViewType::Onboarding, false, false, 2},
        {"a skipped slide keeps the last one", threeWithFirstHidden, DynamicViewType::Onboarding, true, false,
         2},
        {"hidden slides stay for the unregistered", threeWithFirstHidden, DynamicViewType::Onboarding, false,
         true, 3},
        {"the subscription onboarding is never shortened", Slides(3), DynamicViewType::SubscriptionOnboarding,
         false, false, 3},
    };
    for (const auto& c : cases) {
        // Set before Build, because the slides to keep are chosen while the page is built.
        host.registered = c.registered;
        host.displayLastSlide = c.displayLast;
        Build(c.page, c.type);
        EXPECT_EQ(pager().SlideCount(), c.slides) << c.what;
        // The frame after Destroy lets the old page go before the next case builds its own.
        engine::GameObject::Destroy(&page->gameObject());
        Frame();
    }
}

TEST_F(PageControllerTest, RefusedOrMissingDescriptionsBuildNothing) {
    // Three ways to have no usable page: no text at all, text that isn't JSON, and valid JSON with
    // no slides in it.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(), std::optional<std::string>("{nope"),
          std::optional<std::string>(R"({"portrait":{}})")}) {
        host.page = text;
        page = CreatePage();
        page->host = &host;
        Frame();
        EXPECT_EQ(pager().SlideCount(), 0u);
        EXPECT_EQ(page->backgroundElement->color().a, 0) << "no white screen over the app";
        engine::GameObject::Destroy(&page->gameObject());
        Frame();
    }
    EXPECT_TRUE(log.ContainsError("page not shown, its description is refused"));
}

TEST_F(PageControllerTest, EveryPageSetsTheTargetFrameRateTo60EvenWithoutADescription) {
    for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional(Slides(2))}) {
        // Put back to 30 in each round, so that a 60 left over from the round before can't pass
        // for this page's work.
        engine::Engine::Current().targetFrameRate = 30;
        host.page = text;
        page = CreatePage();
        page->host = &host;
        Frame();
        EXPECT_EQ(engine::Engine::Current().targetFrameRate, 60) << text.has_value();
        engine::GameObject::Destroy(&page->gameObject());
        Frame();
        EXPECT_EQ(engine::Engine::Current().targetFrameRate, 60) << "not reset when the page goes";
    }
}

TEST_F(PageControllerTest, NextOnTheLastSlideClosesWithItsEventsInOrder) {
    Build(Slides(4));
    // Three steps lead from the first slide to the fourth, with frames in between for each scroll
    // to finish.
    for (int i = 0; i < 3; ++i) {
        page->actionsManager().onNextPage.Raise();
        Frames(40);
    }
    // Only the events are cleared. The calls are not, so the exact comparison below also shows
    // that the three earlier steps asked nothing of the host.
    host.events.clear();
    page->actionsManager().onNextPage.Raise();
    EXPECT_EQ(host.events, (std::vector<std::pair<std::string, std::string>>{
                               {"042_slide_app_launch_dismiss", kClose},
                               {"view_dismiss", ""},
                               {"041_last_carousel_slide_close_to_main_interface", ""}}));
    EXPECT_EQ(host.calls, std::vector<std::string>{"onExit"});
}

TEST_F(PageControllerTest, DismissEventsByPageKind) {
    // returnToApp picks the event to raise and with it the expected call: onExitStack when true,
    // onExit when false. Custom adds the view's name to the payload and Store adds the source; the
    // other two kinds send the plain close payload.
    struct Case {
        DynamicViewType type;
        bool returnToApp;
        std::string event, value, call;
    } cases[] = {
        {DynamicViewType::Custom, false, "custom_view_dismiss",
         R"({"reason":"CLOSE_BUTTON","value":"","view_name":"welcome"})", "onExit"},
        {DynamicViewType::Store, true, "store_dismiss",
         R"({"reason":"CLOSE_BUTTON","value":"","source":"app_launch"})", "onExitStack"},
        {DynamicViewType::Popup, false, "popup_store_dismiss", kClose, "onExit"},
        {DynamicViewType::SubscriptionOnboarding, true, "012_slide_subscribed_onboarding_app_launch_dismiss",
         kClose, "onExitStack"},
    };
    for (const auto& c : cases) {
        host.page = Slides(2);
        page = CreatePage();
        page->type = c.type;
        // Name and source are set for every kind, so the plain payload of Popup also proves that
        // they don't leak into kinds that have no use for them.
        page->customViewName = "welcome";
        page->source = "app_launch";
        page->host = &host;
        Frame();
        // Drops whatever opening the page recorded, so that the first event left is the dismissal.
        host.events.clear();
        host.calls.clear();
        (c.returnToApp ? page->actionsManager().onReturnToAppEvent : page->actionsManager().onExitDynamicView)
            .Raise(true);
        ASSERT_FALSE(host.events.empty()) << c.event;
        // Just the first event is compared; closing a page may send more after it.
        EXPECT_EQ(host.events.front(), (std::pair{c.event, c.value}));
        EXPECT_EQ(host.calls, std::vector<std::string>{c.call});
        engine::GameObject::Destroy(&page->gameObject());
        Frame();
    }
}

TEST_F(PageControllerTest, EmailSignInAndRegistration) {
    // Gives view 1 the e-mail, view 2 the password and view 3 the consent box.
    Build(Slides(1, {}, {Field("email") + Field("password") + kCheckbox}));
    Type(1, "ada@example.org");
    Type(2, "s3cret");
    page->actionsManager().onLoginRequested.Raise(GoTo(DynamicViewType::Custom, "MyApps"));
    // The recorded line holds the page type as a number, the reason and the page name: Custom with
    // "MyApps" reads "7 LOGIN_COMPLETED MyApps".
    EXPECT_EQ(host.calls, (std::vector<std::string>{"onLogin ada@example.org s3cret",
                                                    "DisplayView 7 LOGIN_COMPLETED MyApps"}));
    EXPECT_FALSE(Loading());
    EXPECT_FALSE(Frozen());
    host.calls.clear();
    // With None there is no page to go on to, so a successful sign-in unloads the scenes instead
    // of displaying a view.
    page->actionsManager().onLoginRequested.Raise(GoTo(DynamicViewType::None));
    EXPECT_EQ(host.calls.back(), "UnloadAllScenes");

    // The error has two lines and the alert may show only the first. The count of one alert below
    // also shows that the two successful sign-ins raised none.
    host.loginAnswer = {false, "HttpError 401: unknown user\nserver detail: {\"accessToken\":\"tok-123\"}"};
    page->actionsManager().onLoginRequested.Raise(GoTo(DynamicViewType::None));
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0],
              (std::pair<std::string, std::string>{"Login failed", "HttpError 401: unknown user"}))
        << "no server answer, so no token, on screen";
    EXPECT_FALSE(Loading());
    EXPECT_FALSE(Frozen());

    dynamic_cast<CheckboxView*>(Views()[3])->toggle().SetIsOn(true);
    // Registration gets the same prepared answer as sign-in, so this first attempt still meets the
    // refusal set above. The consent must reach the host even so.
    page->actionsManager().onRegisterRequested.Raise(GoTo(DynamicViewType::None));
    EXPECT_EQ(host.lastConsent, true);
    EXPECT_EQ(host.alerts.back().first, "Registration failed");
    host.loginAnswer = {true, ""};
    page->actionsManager().onRegisterRequested.Raise(GoTo(DynamicViewType::Store));
    // An empty page name leaves the trailing space in the recorded line.
    EXPECT_EQ(host.calls.back(), "DisplayView 2 REGISTER_COMPLETED ");
}

TEST_F(PageControllerTest, SignInOrSignUpWithAnEmptyFieldSaysWhichWithoutAskingTheHost) {
    Build(Slides(1, {}, {Field("email") + Field("password")}));
    // Blanks count as empty: two spaces for the e-mail give the same message as no e-mail at all.
    // When both fields are empty, one message names both.
    const struct {
        std::string email, password, message;
    } cases[] = {
        {"", "", "Enter your e-mail address and your password."},
        {"  ", "s3cret", "Enter your e-mail address."},
        {"ada@example.org", "", "Enter your password."},
    };
    for (const bool signUp : {false, true}) {
        for (const auto& c : cases) {
            Type(1, c.email);
            Type(2, c.password);
            // Alerts are cleared for each run but calls are not, so the check below covers all the
            // runs so far, up to six.
            host.alerts.clear();
            // A reference to the page's own event, so that Raise reaches the handlers the page
            // attached to it.
            auto& request =
                signUp ? page->actionsManager().onRegisterRequested : page->actionsManager().onLoginRequested;
            request.Raise(GoTo(DynamicViewType::None));
            EXPECT_TRUE(host.calls.empty()) << c.email;
            ASSERT_EQ(host.alerts.size(), 1u);
            EXPECT_EQ(host.alerts[0], (std::pair<std::string, std::string>{
                                          signUp ? "Create an account" : "Sign in", c.message}));
            EXPECT_FALSE(Loading());
            EXPECT_FALSE(Frozen());
        }
    }
}

TEST_F(PageControllerTest, SignInOnASlideWithoutEmailFieldFailsWithoutAskingTheHost) {
    // A missing field is a different case from an empty one: the alert is titled "Login failed",
    // not "Sign in".
    Build(Slides(1, {}, {Field("password")}));
    page->actionsManager().onLoginRequested.Raise(GoTo(DynamicViewType::None));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.alerts.at(0).first, "Login failed");
    EXPECT_FALSE(Frozen());
}

TEST_F(PageControllerTest, AppleOnAndroidAndHostActionsWithoutHandler) {
    Build(Slides(1));
    page->actionsManager().onAppleLoginRequested.Raise(GoTo(DynamicViewType::None));
    EXPECT_EQ(host.alerts.at(0), (std::pair<std::string, std::string>{
                                     "Error", "Apple Login is not supported on Android devices."}));
    EXPECT_FALSE(Frozen());
    EXPECT_FALSE(Loading());
    // The host takes no app actions yet, so the callback is never going to be answered and the
    // page has to release scrolling itself.
    page->actionsManager().onAppActionRequested.Raise([](bool, const std::string&) {});
    EXPECT_FALSE(Frozen()) << "no host answer would ever come";
    host.appActions = true;
    bool answered = false;
    // The flag is read right after Raise, so this also requires the host's answer to arrive within
    // the call and not in a later frame.
    page->actionsManager().onAppActionRequested.Raise([&](bool, const std::string&) { answered = true; });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(Frozen());
}

// Answers within the call, with whatever result the test has set. The token doesn't depend on the
// result: it stays "fb-1" even for a cancelled login, so a page that ignored the result would send
// it and be noticed.
struct FakeFacebook : FacebookLogin {
    Result result = Result::LoggedIn;
    std::optional<std::string> token = "fb-1";
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(Result)> done) override {
        EXPECT_EQ(permissions, (std::vector<std::string>{"public_profile", "email"}));
        done(result);
    }
    std::optional<std::string> CurrentAccessToken() const override { return token; }
};

// The alerts' messages are the app's own text: in French once the French file is loaded.
TEST_F(PageControllerTest, ARefusedFacebookSignInSaysSoInTheInterfacesLanguage) {
    using StompwellScripts::i18n::LocalizationManager;
    LocalizationManager::LoadLanguageFile(LocalizationManager::Language::French, false);
    FakeFacebook facebook;
    facebook.result = FacebookLogin::Result::Failed;
    Build(Slides(1));
    page->facebook = &facebook;
    page->actionsManager().onFBLoginRequested.Raise(GoTo(DynamicViewType::None));
    // Reset before the assertions, because a failed ASSERT leaves the test at once and would leave
    // French loaded for the tests after it. The alert already holds its text by now.
    LocalizationManager::Reset();
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0].second, "Une erreur s'est produite, veuillez réessayer plus tard.");
}

TEST_F(PageControllerTest, FacebookSignIn) {
    // Requests must be recorded, as the checks below read their bodies and headers.
    HttpTestServer users({.recordRequests = true});
    platform::http::ScopedReachability reachable(true);
    // The page is given only the "/users" part as its base address and has to add the rest itself.
    const std::string path = "/users/user/me/provider/facebook/add";
    FakeFacebook facebook;
    // Two tokens are in play: accessToken is the app's own, sent as the Authorization header,
    // while "fb-1" from the fake goes into the body. An empty body means that no request may be
    // sent at all. accept_terms is expected only where the page has a consent box, so the failed
    // attach sends the token alone.
    struct Case {
        const char* what;
        FacebookLogin::Result result;
        std::optional<std::string> accessToken;
        int status;
        bool withCheckbox;
        std::optional<std::pair<std::string, std::string>> alert;
        std::string body;
    } cases[] = {
        {"not logged in", FacebookLogin::Result::Cancelled, "a-1", 200, false,
         std::pair<std::string, std::string>{"Login failed", "An error occured, please try again later."},
         ""},
        {"no access token", FacebookLogin::Result::LoggedIn, std::nullopt, 200, false,
         std::pair<std::string, std::string>{"Error",
                                             "An error occured, please check that you are connected to the "
                                             "internet, restart the application, and try again"},
         ""},
        {"attach fails", FacebookLogin::Result::LoggedIn, "a-1", 500, false,
         std::pair<std::string, std::string>{"Login failed", "An error occured, please try again later."},
         R"({"token":"fb-1"})"},
        {"attached, consent given", FacebookLogin::Result::LoggedIn, "a-1", 200, true, std::nullopt,
         R"({"token":"fb-1","accept_terms":"true"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        users.ClearRequests();
        // Routed anew in each round, so that the 500 of the third case gives way to the 200 of the
        // fourth.
        users.Route("POST", path, Reply{c.status, "{}", "text/plain", {}});
        facebook.result = c.result;
        host.accessToken = c.accessToken;
        host.alerts.clear();
        host.calls.clear();
        host.page = Slides(1, {}, {c.withCheckbox ? kCheckbox : ""});
        page = CreatePage();
        page->host = &host;
        page->facebook = &facebook;
        page->usersApiUrl = users.Url("/users");
        Frame();
        if (c.withCheckbox) dynamic_cast<CheckboxView*>(Views()[1])->toggle().SetIsOn(true);
        page->actionsManager().onFBLoginRequested.Raise(GoTo(DynamicViewType::Onboarding));
        // The request goes over a real connection, so unlike the other sign-ins the result isn't
        // there when Raise returns. The hidden loader marks the end, for success and failure
        // alike.
        EXPECT_TRUE(PumpUntil([&] { return !Loading(); }, 10));
        EXPECT_FALSE(Frozen());
        if (c.alert) {
            ASSERT_EQ(host.alerts.size(), 1u);
            EXPECT_EQ(host.alerts[0], *c.alert);
        } else {
            EXPECT_TRUE(host.alerts.empty());
            // The order matters: the host's loader is hidden again before the next view is
            // displayed.
            EXPECT_EQ(host.calls, (std::vector<std::string>{"RequestShowLoader", "FacebookCompleted",
                                                            "onRequestMailStatus", "RequestHideLoader",
                                                            "DisplayView 1 FACEBOOK_LOGIN_COMPLETED "}));
        }
        const auto requests = users.Requests();
        // Stops on a wrong count, before the first request is looked at.
        ASSERT_EQ(requests.size(), c.body.empty() ? 0u : 1u);
        if (!requests.empty()) {
            EXPECT_EQ(requests[0].body, c.body);
            EXPECT_EQ(requests[0].Header("Authorization"), "a-1") << "the raw token, no scheme word";
            EXPECT_EQ(requests[0].Header("content-type"), "application/json");
        }
        engine::GameObject::Destroy(&page->gameObject());
        Frame();
    }
}

}  // namespace
}  // namespace screens_view_testing
