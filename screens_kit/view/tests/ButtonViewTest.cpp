/*
 * Checks what a page's buttons read from their description, look like, and do when clicked, and
 * that ActionsManager passes requests to its listeners. Pages are written as JSON text, opened
 * through a fake host that records events, calls and alerts, and clicked directly; links go to a
 * list instead of a browser. A test prepares the host, calls Open, clicks, runs frames if the
 * pager has to move, and compares the records. Loops over cases replace the host before each Open
 * and call Close after it, so nothing carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "platform/os/Browser.h"
#include "screens_kit/view/tests/PageFixture.h"

namespace screens_view_testing {
namespace {

namespace fs = std::filesystem;
namespace ui = engine::ui;
using Type = DynamicViewType;

// The text starts with a comma so that several views can be strung together; where a button comes
// first in a list written by hand, the caller drops it with substr(1). The view argument is extra
// JSON for viewParameters and must start with its own comma, while parameters is the inside of
// typeParameters without braces.
std::string Button(const std::string& parameters, const std::string& view = "",
                   const std::string& place = R"("size":[0.8,0.1],"position":[0.1,0.8])") {
    return R"(,{"type":"button","viewParameters":{)" + place + R"(,"alpha":1)" + view +
           R"(},"typeParameters":{)" + parameters + "}}";
}
// Starts with a comma like the result of Button, so it can stand before one. Its text is empty
// until TypeEmail fills it.
const std::string kEmailField =
    R"(,{"type":"textfield","viewParameters":{"size":[0.8,0.1],"position":[0.1,0.5],"alpha":1},)"
    R"("typeParameters":{"text":"","capitalization":null,"fontSize":14,"fontType":null,"textfield_style":"email"}})";
const std::string kClose = R"({"reason":"CLOSE_BUTTON","value":""})";

// The "button_pressed" entry of the event log.
std::string Pressed(const std::string& kind, const std::string& content,
                    const std::string& current = "welcome", const std::string& source = "DYNAMIC_VIEW") {
    // Entries are compared as strings, so key order matters: ordered_json keeps the order of
    // insertion, where the plain type would sort the keys. The content is itself JSON text held as
    // a string, so its quotes come out escaped in the dump.
    nlohmann::ordered_json value;
    value["source"] = source;
    value["current"] = current;
    value["button_kind"] = kind;
    value["button_content"] = content;
    return "button_pressed " + value.dump();
}

class ButtonViewTest : public PageTest {
protected:
    std::vector<std::string> opened;

    void SetUp() override {
        PageTest::SetUp();
        // The opener captures this test object, so TearDown has to remove it before the object
        // goes away.
        platform::os::Browser::SetOpenerForTests([this](const std::string& url) { opened.push_back(url); });
    }
    void TearDown() override {
        platform::os::Browser::SetOpenerForTests(nullptr);
        PageTest::TearDown();
    }
    // A page of its kind, name and source; its own events are forgotten once it is built.
    DynamicViewManager& Open(const std::string& text, Type type = Type::Custom,
                             const std::string& name = "welcome",
                             const std::string& source = "DYNAMIC_VIEW") {
        host.page = text;
        page = CreatePage();
        page->type = type;
        page->customViewName = name;
        page->source = source;
        page->host = &host;
        // The page is built in this frame from the fields set above, so type, name, source and
        // host must all be in place before it.
        Frame();
        host.events.clear();
        return *page;
    }
    // The frame after Destroy lets the removal finish, and the pointer is cleared because its page
    // is gone.
    void Close() {
        engine::GameObject::Destroy(&page->gameObject());
        Frame();
        page = nullptr;
    }
    // Counts only the buttons of the first slide, in the order of its views; those on the fixed
    // layers are not found here. An index past the last button makes at() throw, which fails the
    // test instead of reading beyond the list.
    ButtonView& TheButton(int index = 0) const {
        std::vector<ButtonView*> buttons;
        for (View* v : pager().slides[0]->GetComponent<SlideManager>()->views())
            if (auto* b = dynamic_cast<ButtonView*>(v)) buttons.push_back(b);
        return *buttons.at(static_cast<std::size_t>(index));
    }
    // One string per event: the name, then a space and the value if there is one, which is the
    // form Pressed produces.
    std::vector<std::string> Events() const {
        std::vector<std::string> all;
        for (const auto& [name, value] : host.events)
            all.push_back(value.empty() ? name : name + " " + value);
        return all;
    }
    // Types the address into every text field of the first slide (a sign-in checks it first).
    void TypeEmail(const std::string& address) const {
        for (View* v : pager().slides[0]->GetComponent<SlideManager>()->views())
            if (auto* field = dynamic_cast<TextFieldView*>(v)) field->field().SetText(address);
    }
    std::vector<std::string> Alerts() const {
        std::vector<std::string> all;
        for (const auto& [title, message] : host.alerts) all.push_back(title + ": " + message);
        return all;
    }
};

TEST_F(ButtonViewTest, ReadsItsActionAndTargets) {
    Open(Slides(
        1, {},
        {Button(R"("action":"continue")") + Button(R"("action":"foo")") + Button("") +
         Button(R"("action":7)") + Button(R"("action":"leave")") + Button(R"("action":"register")") +
         Button(R"("action":"apple_sign_in")") +
         Button(R"("action":"login","next_action":"MyApps","next_action_registered":"",)"
                R"("next_action_registered_subscribed":"store","next_action_registered_unvalidated":7)") +
         Button(R"("action":"open_view","next_action":"Other","view_to_open":"appGallery",)"
                R"("view_registered_subscribed_to_open":"Onboarding")")}));
    using A = ButtonView::ActionType;
    // The second, third and fourth buttons have an unknown, an absent and a non-text action, and
    // all of them must act as next.
    const A expected[] = {A::next,  A::next,      A::next,        A::next,
                          A::close, A::register_, A::appleSignIn, A::login};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(TheButton(i).action(), expected[i]) << "button " << i;

    const ButtonView& login = TheButton(7);
    // The fourth entry belongs to next_action_registered_subscribed, the only variant here with
    // usable text. "store" is a built-in page, whereas "MyApps" matches none and becomes a custom
    // page of that name.
    EXPECT_EQ(login.nextActions(),
              (ButtonView::Kinds{Type::Custom, Type::Custom, Type::Custom, Type::Store, Type::Custom}))
        << "empty and non-text variants fall back to next_action";
    // A built-in page has no custom name, so the fourth entry is empty.
    EXPECT_EQ(login.customViewNames(),
              (ButtonView::Names{"MyApps", "MyApps", "MyApps", std::nullopt, "MyApps"}));
    EXPECT_EQ(login.viewsToOpen()[0], Type::None) << "only open_view buttons read view_to_open";

    // This button has both next_action and view_to_open. The names first come from next_action,
    // and only an entry whose view_to_open is a custom page replaces its own.
    const ButtonView& open = TheButton(8);
    EXPECT_EQ(open.viewsToOpen(), (ButtonView::Kinds{Type::AppGallery, Type::AppGallery, Type::AppGallery,
                                                     Type::Custom, Type::AppGallery}))
        << "page names are case-sensitive: \"Onboarding\" is a custom page";
    EXPECT_EQ(open.customViewNames()[3], "Onboarding");
    EXPECT_EQ(open.customViewNames()[0], "Other") << "a non-custom view_to_open keeps the name it had";
}

TEST_F(ButtonViewTest, EachActionSendsItsEventsAndRequests) {
    // Positions are logged as text and count from 0: the move from the first of two slides to the
    // second.
    const std::string next = R"({"step_position":"0","next_position":"1"})";
    // Each field has an empty default, so a case names only what it expects to see.
    struct Case {
        const char* what = "";
        std::string parameters = {};
        std::string moreViews = {};
        // Changes the fresh host before the page opens, for instance to make it refuse a login.
        std::function<void(FakeHost&)> prepare = {};
        std::vector<std::string> events = {}, calls = {}, opened = {}, alerts = {};
        // Where the pager must stand at the end; only the cases that act as next expect 1.
        int slide = 0;
    } cases[] = {
        {.what = "continue",
         .parameters = R"("action":"continue")",
         .events = {Pressed("next", next)},
         .slide = 1},
        {.what = "an unknown action",
         .parameters = R"("action":"foo")",
         .events = {Pressed("next", next)},
         .slide = 1},
        {.what = "no action", .parameters = "", .events = {Pressed("next", next)}, .slide = 1},
        {.what = "leave",
         .parameters = R"("action":"leave")",
         .events =
             {R"(button_pressed {"source":"DYNAMIC_VIEW","current":"welcome","button_kind":"close","button_content":""})",
              R"(custom_view_dismiss {"reason":"CLOSE_BUTTON","value":"","view_name":"welcome"})",
              "view_dismiss"},
         .calls = {"onExit"}},
        {.what = "return_app",
         .parameters = R"("action":"return_app")",
         .events = {Pressed("return_app", ""),
                    R"(custom_view_dismiss {"reason":"CLOSE_BUTTON","value":"","view_name":"welcome"})"},
         .calls = {"onExitStack"}},
        {.what = "open_store",
         .parameters = R"("action":"open_store")",
         .events = {Pressed("openStore", "")},
         .calls = {"DisplayView 2 POPUP_STORE "}},
        {.what = "an app action done",
         .parameters = R"("action":"app_action")",
         .prepare = [](FakeHost& h) { h.appActions = true; },
         .events = {Pressed("appAction", ""),
                    R"(popup_store_dismiss {"reason":"USER_ACTION_COMPLETED","value":""})", "view_dismiss"},
         .calls = {"OnAppAction", "onExit"}},
        {.what = "an app action failed",
         .parameters = R"("action":"app_action")",
         .prepare =
             [](FakeHost& h) {
                 // The host has a handler that answers with a failure, so the message must appear
                 // as an alert and the page must stay: neither onExit nor a dismiss event is
                 // expected.
                 h.appActions = true;
                 h.appActionAnswer = {false, "Nothing to restore"};
             },
         .events = {Pressed("appAction", "")},
         .calls = {"OnAppAction"},
         .alerts = {"Error: Nothing to restore"}},
        {.what = "open_view of a custom page without variants",
         .parameters = R"("action":"open_view","view_to_open":"MyApps")",
         .events = {Pressed("open_view", R"({"next":"Custom"})")},
         .calls = {"DisplayView 7 DYNAMIC_VIEW MyApps"}},
        {.what = "open_url",
         .parameters = R"("action":"open_url","actionParameter":"https://orvix.example/tos")",
         .events = {R"(open_url_button_clicked {"url":"https://orvix.example/tos"})",
                    Pressed("open_url", R"({"url":"https://orvix.example/tos"})")},
         .opened = {"https://orvix.example/tos"}},
        {.what = "open_url of another scheme",
         .parameters = R"("action":"open_url","actionParameter":"file:///etc/passwd")",
         .events = {R"(open_url_button_clicked {"url":"file:///etc/passwd"})",
                    Pressed("open_url", R"({"url":"file:///etc/passwd"})")}},
        {.what = "open_url without a link",
         .parameters = R"("action":"open_url")",
         .events = {R"(open_url_button_clicked {"url":""})", Pressed("open_url", R"({"url":""})")}},
        {.what = "login",
         .parameters = R"("action":"login","next_action":"MyApps")",
         .moreViews = kEmailField,
         .events = {Pressed("login", "")},
         .calls = {"onLogin ada@example.org ", "DisplayView 7 LOGIN_COMPLETED MyApps"}},
        {.what = "register without a next page",
         .parameters = R"("action":"register")",
         .moreViews = kEmailField,
         .events = {Pressed("register", "")},
         .calls = {"onRegister ada@example.org ", "onExitStack"}},
        {.what = "a failed login sends nothing",
         .parameters = R"("action":"login","next_action":"MyApps")",
         .moreViews = kEmailField,
         .prepare =
             [](FakeHost& h) {
                 // A refused login leaves only the request and an alert: no button_pressed entry,
                 // and no next page.
                 h.loginAnswer = {false, "wrong password"};
             },
         .calls = {"onLogin ada@example.org "},
         .alerts = {"Login failed: wrong password"}},
        {.what = "facebook_sign_in without the SDK",
         .parameters = R"("action":"facebook_sign_in")",
         .calls = {"RequestShowLoader", "RequestHideLoader"},
         .alerts = {"Login failed: An error occured, please try again later."}},
        {.what = "apple_sign_in on Android",
         .parameters = R"("action":"apple_sign_in")",
         .calls = {"RequestShowLoader", "RequestHideLoader"},
         .alerts = {"Error: Apple Login is not supported on Android devices."}},
    };
    for (const Case& c : cases) {
        // Assigning a new value drops the records and answers of the last case while the object
        // keeps its address.
        host = FakeHost{};
        if (c.prepare) c.prepare(host);
        opened.clear();
        // Two slides give the next action somewhere to go; with one, it would close the page.
        Open(Slides(2, {}, {c.moreViews + Button(c.parameters)}));
        // Cases without a text field are unaffected, as there is nothing to type into.
        TypeEmail("ada@example.org");
        TheButton().OnButtonClick();
        // The pager changes its current index only when its move has ended, so frames must pass
        // before the slide is checked.
        Frames(40);
        EXPECT_EQ(Events(), c.events) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(Alerts(), c.alerts) << c.what;
        EXPECT_EQ(pager().CurrentSlideIdx(), c.slide) << c.what;
        Close();
    }
}

TEST_F(ButtonViewTest, AccountStateChoosesTheSubscribedVariants) {
    // Every variant names a different page, so the page that opens shows which one was read.
    // "splash" and "popup" belong to the variants without a subscription, and no case expects
    // them.
    const std::string openView =
        R"("action":"open_view","view_to_open":"onboarding","view_registered_to_open":"splash",)"
        R"("view_registered_unvalidated_to_open":"popup","view_registered_subscribed_to_open":"Welcome",)"
        R"("view_registered_unvalidated_subscribed_to_open":"appGallery")";
    // Here the base page is a custom one, so the log carries the name of the chosen page. With
    // openView, whose base is built in, opening the same "Welcome" is logged as "Custom".
    const std::string openCustom =
        R"("action":"open_view","view_to_open":"MyApps","view_registered_subscribed_to_open":"Welcome")";
    // There is no variant for a registered but not validated account with a subscription, so that
    // state must open "store". The plain registered variant, "splash", must not be taken in its
    // place.
    const std::string login = R"("action":"login","next_action":"store","next_action_registered":"splash",)"
                              R"("next_action_registered_subscribed":"MyApps")";
    // Opening another page from an onboarding page also logs that the onboarding was left, ahead
    // of the button's own entry.
    const std::string skip = "012_subscription_slide_app_launch_dismiss " + kClose;
    // A built-in page is logged under the name of its kind, and the source is the one given to
    // Open.
    auto fromOnboarding = [](const std::string& content) {
        return Pressed("open_view", content, "Onboarding", "app_launch");
    };
    struct Case {
        const char* what;
        Type page;
        std::string parameters;
        // The answer the fake host gives to onRequestMailStatus.
        bool registered, validated;
        std::vector<std::string> events, calls;
    } cases[] = {
        {"registered and validated",
         Type::Onboarding,
         openView,
         true,
         true,
         {skip, fromOnboarding(R"({"next":"Custom"})")},
         {"onRequestMailStatus", "DisplayView 7 DYNAMIC_VIEW Welcome"}},
        {"registered, not validated",
         Type::Onboarding,
         openView,
         true,
         false,
         {skip, fromOnboarding(R"({"next":"AppGallery"})")},
         {"onRequestMailStatus", "DisplayView 5 DYNAMIC_VIEW "}},
        {"not registered",
         Type::Onboarding,
         openView,
         false,
         false,
         {skip, fromOnboarding(R"({"next":"Onboarding"})")},
         {"onRequestMailStatus", "DisplayView 1 DYNAMIC_VIEW "}},
        {"a custom base reports the chosen page's name",
         Type::Custom,
         openCustom,
         true,
         true,
         {Pressed("open_view", R"({"next":"Welcome"})")},
         {"onRequestMailStatus", "DisplayView 7 DYNAMIC_VIEW Welcome"}},
        {"a custom base, not registered",
         Type::Custom,
         openCustom,
         false,
         true,
         {Pressed("open_view", R"({"next":"MyApps"})")},
         {"onRequestMailStatus", "DisplayView 7 DYNAMIC_VIEW MyApps"}},
        {"sign-in, registered and validated",
         Type::Custom,
         login,
         true,
         true,
         {Pressed("login", "")},
         {"onLogin ada@example.org ", "onRequestMailStatus", "DisplayView 7 LOGIN_COMPLETED MyApps"}},
        {"sign-in, an absent variant falls back to next_action",
         Type::Custom,
         login,
         true,
         false,
         {Pressed("login", "")},
         {"onLogin ada@example.org ", "onRequestMailStatus", "DisplayView 2 LOGIN_COMPLETED "}},
    };
    for (const Case& c : cases) {
        host = FakeHost{};
        host.mailStatus = {c.registered, c.validated};
        // Only custom pages get a name; the onboarding page is opened without one, as if from the
        // app's launch.
        Open(Slides(1, {}, {kEmailField + Button(c.parameters)}), c.page,
             c.page == Type::Custom ? "welcome" : "", c.page == Type::Custom ? "DYNAMIC_VIEW" : "app_launch");
        TypeEmail("ada@example.org");
        TheButton().OnButtonClick();
        // No frame is run after the click: the fake host answers at once, so the whole chain up to
        // DisplayView must be finished when OnButtonClick returns.
        EXPECT_EQ(Events(), c.events) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
        Close();
    }
}

TEST_F(ButtonViewTest, AnAnswerAfterThePageClosedStillOpensTheView) {
    // The host keeps the callback instead of answering, which lets the test choose when the reply
    // comes.
    host.holdMailStatus = true;
    Open(
        Slides(
            1, {},
            {Button(
                R"("action":"open_view","view_to_open":"onboarding","view_registered_subscribed_to_open":"Welcome")")}),
        Type::Onboarding, "", "app_launch");
    TheButton().OnButtonClick();
    // Calling an empty std::function would throw, so the test stops here if the request never
    // reached the host.
    ASSERT_TRUE(host.heldMailStatus);
    Close();
    // The button and its page are gone by now, so the callback has to work from what it kept
    // itself and from the host, which still exists. The log entry must still name the page the
    // click came from.
    host.heldMailStatus(true, true);
    EXPECT_EQ(Events(), std::vector<std::string>{Pressed("open_view", R"({"next":"Custom"})", "Onboarding",
                                                         "app_launch")})
        << "the closed page sends no skip event of its own";
    EXPECT_EQ(host.calls.back(), "DisplayView 7 DYNAMIC_VIEW Welcome");
}

TEST_F(ButtonViewTest, NextReportsItsSlideAndWaitsForThePager) {
    // On the foreground layer, the button is there on every slide.
    Open(Slides(3, {}, {}, "", Button(R"("action":"continue")").substr(1)));
    // at() and the reference cast both throw if the layer's first view is absent or not a button,
    // so the test cannot go on with a wrong element.
    auto& button = dynamic_cast<ButtonView&>(*page->foregroundElements->views().at(0));
    button.OnButtonClick();
    // Comes before any frame has passed, so the move started by the first click is still under
    // way.
    button.OnButtonClick();
    EXPECT_EQ(Events(),
              std::vector<std::string>{Pressed("next", R"({"step_position":"0","next_position":"1"})")})
        << "a click while the pager moves is ignored";
    // The first wait completes the move to slide 1, and the click and wait after it reach slide 2,
    // the last of three. The events are then cleared so that only the final click is compared.
    Frames(40);
    button.OnButtonClick();
    Frames(40);
    host.events.clear();
    button.OnButtonClick();
    // A next_position of "-1" says there is no slide after this one.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{
                  Pressed("next", R"({"step_position":"2","next_position":"-1"})"),
                  R"(custom_view_dismiss {"reason":"CLOSE_BUTTON","value":"","view_name":"welcome"})",
                  "view_dismiss"}))
        << "the last slide's button closes the page";
}

TEST_F(ButtonViewTest, LinksCarryTheAttributionParameters) {
    // The part shared by every tracked link. It ends right after "af_sub1=", where each case adds
    // its encoded installation id and the page's name.
    const std::string tail =
        "pid=cross_promo&af_adset=dynamic_view&af_adset_id=dynamic_view"
        "&af_c_id=com.orvix.pads&c=com.orvix.pads&af_sub1=";
    // The parameters follow a "?" or, if the link already has a query, an "&", and they go before
    // any fragment. The id is percent-encoded, so "a b&c" becomes "a%20b%26c" and its "&" does not
    // split the query. Without an id, or with tracking off, the link must stay exactly as written.
    struct Case {
        const char* what;
        Type page;
        std::string name, link, installation;
        bool tracking;
        std::string expected;
    } cases[] = {
        {"a custom page", Type::Custom, "MyApps", "https://orvix.example/app", "inst-1", true,
         "https://orvix.example/app?" + tail + "inst-1&af_ad=MyApps"},
        {"a link with a query and a fragment", Type::SubscriptionOnboarding, "",
         "https://orvix.example/app?ref=1#top", "a b&c", true,
         "https://orvix.example/app?ref=1&" + tail + "a%20b%26c&af_ad=subscription_onboarding#top"},
        {"no installation id yet", Type::Custom, "MyApps", "https://orvix.example/app", "", true,
         "https://orvix.example/app"},
        {"tracking off", Type::Custom, "MyApps", "https://orvix.example/app", "inst-1", false,
         "https://orvix.example/app"},
    };
    for (const Case& c : cases) {
        host = FakeHost{};
        host.installationId = c.installation;
        opened.clear();
        // insert_tracking is written without quotes, as a JSON boolean.
        Open(Slides(1, {},
                    {Button(R"("action":"open_url","actionParameter":")" + c.link +
                            R"(","insert_tracking":)" + (c.tracking ? "true" : "false"))}),
             c.page, c.name);
        TheButton().OnButtonClick();
        EXPECT_EQ(opened, std::vector<std::string>{c.expected}) << c.what;
        ASSERT_FALSE(host.events.empty());
        // The event must report the link that was opened, added parameters included, not the one
        // in the description.
        EXPECT_EQ(host.events[0].second, nlohmann::json({{"url", c.expected}}).dump()) << c.what;
        Close();
    }
}

TEST_F(ButtonViewTest, SignInButtonsWearTheirIcons) {
    Open(Slides(1, {},
                {Button(R"("action":"apple_sign_in","actionParameter":"black")", R"(,"cornerRadius":0.5)") +
                 Button(R"("action":"apple_sign_in","actionParameter":"white")") +
                 Button(R"("action":"apple_sign_in","actionParameter":"white_outline")") +
                 Button(R"("action":"apple_sign_in","actionParameter":"pink")") +
                 Button(R"("action":"apple_sign_in")", R"(,"backgroundColor":"#FF0000")") +
                 Button(R"("action":"facebook_sign_in")") +
                 Button(R"("action":"facebook_sign_in","actionParameter":"custom")")}));
    const ViewElementsAsset& assets = page->viewElements;
    // The icons must really be loaded: if both sides were null, the comparisons with them below
    // would pass without showing anything.
    ASSERT_TRUE(assets.appleSignInTexture() && assets.FBSignInTexture());
    // The black style has a black button with its icon tinted white, and the white style is the
    // reverse. The corner radius from the description must survive the styling.
    auto& black = TheButton(0);
    EXPECT_EQ(black.material().mainTex, assets.appleSignInTexture());
    EXPECT_EQ(black.material().fit, ImageMaterialFit::Fit);
    EXPECT_NEAR(black.material().cornerRadius, 0.5f, 1e-6);
    EXPECT_EQ(black.image().color(), ui::Color::black());
    EXPECT_EQ(black.material().tint, ui::Color::white());
    auto& white = TheButton(1);
    EXPECT_EQ(white.image().color(), ui::Color::white());
    EXPECT_EQ(white.material().tint, ui::Color::black());
    EXPECT_EQ(white.material().borderWidth, 0);
    // The outline style differs from the white one by its border. The test asks only that the
    // border has some width, not how much.
    auto& outline = TheButton(2);
    EXPECT_GT(outline.material().borderWidth, 0);
    EXPECT_EQ(outline.material().borderColor, ui::Color::black());
    // "pink" is not a known style: the button gets the fitted material, but no icon.
    auto& other = TheButton(3);
    EXPECT_EQ(other.material().fit, ImageMaterialFit::Fit) << "another style gets the material only";
    EXPECT_FALSE(other.material().mainTex);
    // Without a style the button keeps its stretched material and the colour of its description,
    // so #FF0000 is read as 1, 0, 0 with full opacity.
    auto& plain = TheButton(4);
    EXPECT_EQ(plain.material().fit, ImageMaterialFit::Stretch) << "no style, no icon";
    EXPECT_EQ(plain.image().color(), (ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(TheButton(5).material().mainTex, assets.FBSignInTexture());
    EXPECT_NE(TheButton(6).material().mainTex, assets.FBSignInTexture())
        << "\"custom\" keeps the page's picture";
}

// Off-screen pictures of the sign-in buttons at phone and 4:3 sizes, kept where SCREENS_PNG_DIR
// points for a look by eye; the logos are checked where they must show.
class SignInRenderTest : public ButtonViewTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        // Taken from the parameter ahead of the base SetUp, so whatever that builds can already
        // use the size.
        width = GetParam().first;
        height = GetParam().second;
        ButtonViewTest::SetUp();
        engine::render::UiRenderer::InstallFontMetrics();
    }
    void TearDown() override {
        // The metrics are installed globally, so they are taken out again before other tests run.
        ui::FontMetrics::Install(nullptr);
        ButtonViewTest::TearDown();
    }
};

TEST_P(SignInRenderTest, LogosShowOnTheirButtons) {
    // std::to_string writes 0.3 as 0.300000, which is still a valid JSON number. The button covers
    // 0.1 to 0.9 of the width, and its height of 0.08 is what the pixel helper below relies on.
    auto at = [](double top) { return R"("size":[0.8,0.08],"position":[0.1,)" + std::to_string(top) + "]"; };
    const std::string rounded = R"(,"cornerRadius":0.5)";
    // The slide's background is a middle grey whose channels add up to 381, between the limits 60
    // and 600 used below. A sample that missed its button would therefore fail every check.
    const std::string text =
        R"({"portrait":{"slides":[{"views":[)" +
        Button(R"("action":"apple_sign_in","actionParameter":"black")", rounded, at(0.3)).substr(1) +
        Button(R"("action":"apple_sign_in","actionParameter":"white_outline")", rounded, at(0.45)) +
        Button(R"("action":"facebook_sign_in")", rounded + R"(,"backgroundColor":"#1877F2")", at(0.6)) +
        R"(],"backgroundColor":"#7F7F7FFF"}],"backgroundElements":{"views":[]},"foregroundElements":{"views":[]}}})";
    Open(text);
    engine::render::testing::UiShot shot(width, height);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    const std::string file =
        "sign_in_buttons_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
    ASSERT_TRUE(shot.Save((fs::path(folders.root()) / file).string()));
    if (const char* dir = std::getenv("SCREENS_PNG_DIR")) {
        ASSERT_TRUE(shot.Save((fs::path(dir) / file).string()));
    }
    // A point of a button, by its top, from the left edge, as a fraction of the screen.
    auto pixel = [&](double top, double x) {
        // Tops are measured downwards, but the picture's y runs up from the bottom, hence the
        // flip. The 0.04 is half of a button's height and leads to its middle line: for top 0.3 at
        // 1920 pixels, y is about 1267.
        return shot.Pixel({static_cast<float>(x * width), static_cast<float>((1 - top - 0.04) * height)});
    };
    auto brightness = [](auto p) { return p.r + p.g + p.b; };
    // Half of the width falls on the logo in the middle of the button, and 0.2 on the bare button
    // beside it. Checking both shows that the logo stands out from its button.
    EXPECT_GT(brightness(pixel(0.3, 0.5)), 600) << "the white apple on the black button";
    EXPECT_LT(brightness(pixel(0.3, 0.2)), 60);
    EXPECT_LT(brightness(pixel(0.45, 0.5)), 60) << "the black apple on the white button";
    EXPECT_GT(brightness(pixel(0.45, 0.2)), 600);
    // The blue of this button adds up to only 385, so passing 600 needs the white of the logo.
    EXPECT_GT(brightness(pixel(0.6, 0.5)), 600) << "the white f";
    EXPECT_TRUE(log.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SignInRenderTest,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{768, 1024}), [](const auto& p) {
                             // Names each run after its size, such as 1080x1920, with the letters
                             // and digits GoogleTest accepts in a name.
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });

TEST(ActionsManagerTest, RequestsReachTheirListenersOnly) {
    ActionsManager hub;
    engine::LogCapture log;
    // Nobody listens yet: nothing happens.
    hub.onNext();
    // With no listener a request is dropped: the callbacks handed over below fail the test if
    // anything calls them.
    hub.onExit(true);
    hub.onMailStatus([](bool, bool) { FAIL(); });
    hub.onLogin([](ActionsManager::NextViewCallback) { FAIL(); });
    hub.onCustomViewShow("genres");
    EXPECT_TRUE(log.ContainsError("genres")) << "an element notice without a listener is logged";

    // Every listener writes to this one list, so it shows both which of them ran and in what
    // order.
    std::vector<std::string> heard;
    hub.onExitDynamicView.Subscribe(
        [&](bool send) { heard.push_back(send ? "exit sending" : "exit quiet"); });
    hub.onReturnToAppEvent.Subscribe(
        [&](bool send) { heard.push_back(send ? "return sending" : "return quiet"); });
    hub.onOnboardingSkipRequested.Subscribe([&] { heard.push_back("skip"); });
    hub.OnCustomViewWillShow.Subscribe([&](const std::string& id) { heard.push_back("will show " + id); });
    hub.OnCustomViewHide.Subscribe([&](const std::string& id) { heard.push_back("hide " + id); });
    // Answers at once with a failure, which has to travel back to the callback given to
    // onAppAction and appear as "failed no".
    hub.onAppActionRequested.Subscribe([&](ActionsManager::AppActionCallback done) { done(false, "no"); });
    hub.onExit(false);
    hub.onReturnToApp(true);
    hub.onOnboardingSkipped();
    hub.onCustomViewWillShow("genres");
    hub.onCustomViewHide("genres");
    hub.onAppAction(
        [&](bool ok, const std::string& error) { heard.push_back((ok ? "done " : "failed ") + error); });
    // Six requests leave exactly six entries in the order they were made, so none reached a
    // listener meant for another.
    EXPECT_EQ(heard, (std::vector<std::string>{"exit quiet", "return sending", "skip", "will show genres",
                                               "hide genres", "failed no"}));

    auto& texts = LocalizationsManager::Localizations();
    // Each of these words must be present and stand for itself; at() throws if one is absent.
    for (const char* word : {"week", "month", "year"}) EXPECT_EQ(texts.at(word), word);
}

}  // namespace
}  // namespace screens_view_testing
