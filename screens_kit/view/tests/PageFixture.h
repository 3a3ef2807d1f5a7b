/*
 * Gives page tests their common ground: a host with preset answers, a fixture that sets up the
 * screen and the page, and a writer for page descriptions. A test fills in the host's fields,
 * Build hands over the text and runs one frame, and whatever the page asks of the host can then be
 * read from the host's lists. Answers come back inside the call itself, except for an e-mail
 * status that a test chooses to hold.
 */
#pragma once
// A page on a fake display service: the host records what the page asks, answers sign-ins as
// told, and the page is built from a description text.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "screens_kit/view/PageController.h"

namespace screens_view_testing {

using namespace Orvix::Kit::DynamicView;

// Public fields serve as both the settings and the record: tests set the answers before the page
// asks and read the lists afterwards. Pages keep a plain pointer to this object, so it has to
// outlive them.
struct FakeHost : PageHost {
    std::optional<std::string> page;
    bool registered = false;
    bool displayLastSlide = true;
    std::optional<std::string> accessToken = "access-1";
    bool appActions = false;
    std::vector<std::pair<std::string, std::string>> events;
    // Calls are noted as text in one list, arguments joined by spaces, so the order between
    // different kinds of call can be checked too.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> alerts;
    // The sign-in answer given at once.
    std::pair<bool, std::string> loginAnswer{true, ""};
    std::vector<std::string> customReports;
    // Holds the consent of the latest onRegister. Empty means either that none was made or that it
    // passed no consent; calls tells the two apart.
    std::optional<bool> lastConsent;
    // The e-mail status answer (registered, validated), given at once unless held.
    std::pair<bool, bool> mailStatus{true, true};
    bool holdMailStatus = false;
    // Set while holdMailStatus is on. The test calls it to give the answer later, and a further
    // held request replaces it.
    std::function<void(bool, bool)> heldMailStatus;
    std::pair<bool, std::string> appActionAnswer{true, ""};
    std::string installationId;

    // The type and name are ignored, so a host serves the same text for whatever page is asked.
    std::optional<std::string> GetPageDescription(DynamicViewType,
                                                  const std::optional<std::string>&) const override {
        return page;
    }
    bool isSubscriptionOnboardingRegistered() const override { return registered; }
    bool shouldDisplayLastSlide() const override { return displayLastSlide; }
    void SendEvent(const std::string& name, const std::string& value) override {
        events.emplace_back(name, value);
    }
    std::optional<std::string> GetAccessToken() const override { return accessToken; }
    // The type is written as its enum number. Empty arguments still leave their spaces, which an
    // expected string has to include.
    void DisplayView(DynamicViewType type, const std::string& source, const std::string& name) override {
        calls.push_back("DisplayView " + std::to_string(static_cast<int>(type)) + " " + source + " " + name);
    }
    // Leaves a trace in both lists, a call and a "view_dismiss" event, whereas onExitStack leaves
    // just the call.
    void onExit() override {
        calls.push_back("onExit");
        events.emplace_back("view_dismiss", "");
    }
    void onExitStack() override { calls.push_back("onExitStack"); }
    void UnloadAllScenes() override { calls.push_back("UnloadAllScenes"); }
    // Uses the same loginAnswer as onRegister, and done runs before this returns, so the page's
    // reaction is over when the call ends.
    void onLogin(const std::string& user, const std::string& password, Done done) override {
        calls.push_back("onLogin " + user + " " + password);
        done(loginAnswer.first, loginAnswer.second);
    }
    void onRegister(const std::string& user, const std::string& password, std::optional<bool> rgpd,
                    Done done) override {
        calls.push_back("onRegister " + user + " " + password);
        lastConsent = rgpd;
        done(loginAnswer.first, loginAnswer.second);
    }
    void onRequestMailStatus(std::function<void(bool, bool)> done) override {
        calls.push_back("onRequestMailStatus");
        // Holding lets a test see the page between the question and its answer.
        if (holdMailStatus)
            heldMailStatus = std::move(done);
        else
            done(mailStatus.first, mailStatus.second);
    }
    void FacebookCompleted(std::function<void(bool)> done) override {
        calls.push_back("FacebookCompleted");
        done(true);
    }
    // A switch of its own: appActionAnswer has no bearing on whether the page finds a handler.
    bool HasAppActionHandler() const override { return appActions; }
    void OnAppAction(std::function<void(bool, const std::string&)> done) override {
        calls.push_back("OnAppAction");
        done(appActionAnswer.first, appActionAnswer.second);
    }
    std::string ApplicationIdentifier() const override { return "com.orvix.pads"; }
    std::string InstallationId() const override { return installationId; }
    void RequestShowLoader() override { calls.push_back("RequestShowLoader"); }
    void RequestHideLoader() override { calls.push_back("RequestHideLoader"); }
    void ShowAlert(const std::string& title, const std::string& message) override {
        alerts.emplace_back(title, message);
    }
    void SendCustomViewInstantiated(CustomView& v) override {
        customReports.push_back("created " + v.GetId());
    }
    void SendCustomViewWillBeDisplayed(CustomView& v) override {
        customReports.push_back("will show " + v.GetId());
    }
    void SendCustomViewDisplayed(CustomView& v) override { customReports.push_back("did show " + v.GetId()); }
    void SendCustomViewHide(CustomView& v) override { customReports.push_back("hide " + v.GetId()); }

    // Keeps order and repeats but drops the values, for tests that care just about which events
    // were sent.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.first);
        return names;
    }
};

class PageTest : public engine::testing::EngineTest {
protected:
    FakeHost host;
    // Null until Build or the test itself creates a page, and not deleted by this fixture.
    DynamicViewManager* page = nullptr;
    int width = 1080, height = 1920;

    void SetUp() override {
        // The size is read once here, before a page exists, so changing width or height later in a
        // test does not resize the screen.
        engine::ui::Screen::SetSize(width, height);
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    }
    void TearDown() override {
        // The override is static and would carry over into the next test.
        InputManager::SetOverride(std::nullopt);
        // This is the base fixture's member; before "::" the same word still means the namespace.
        // It is reset by hand because base members are destroyed after those of this class, so
        // host would otherwise be gone before the engine's objects that point to it.
        engine.reset();
        engine::ui::Screen::Reset();
    }
    // Type and host are set before the frame because the first frame creates the elements from
    // them. A second call makes another page, which pager() then refers to.
    DynamicViewManager& Build(const std::string& text, DynamicViewType type = DynamicViewType::Onboarding) {
        host.page = text;
        page = CreatePage();
        page->type = type;
        page->host = &host;
        Frame();
        return *page;
    }
    // Needs a page that has been created and has its scroll view, as after Build.
    ScrollView& pager() const { return *page->scrollView(); }
};

// A button that closes its page, for a layer: a page needs one to give the user a way on.
inline const std::string kLeaveButton =
    R"({"type":"button","viewParameters":{"size":[0.8,0.08],"position":[0.1,0.85],"alpha":1},)"
    R"("typeParameters":{"action":"leave"}})";

// A page of n slides, each with one label "slide <i>"; transitions[i] is slide i's transition,
// slideViews[i] more elements of slide i (JSON, each starting with ",").
inline std::string Slides(int n, std::vector<std::string> transitions = {},
                          std::vector<std::string> slideViews = {}, const std::string& slideExtras = "",
                          const std::string& foreground = "") {
    // Texts are pasted in without escaping, so arguments must already be valid JSON pieces. Lists
    // shorter than n leave the remaining slides without that part, and entries past n are ignored.
    std::string slides;
    for (int i = 0; i < n; ++i) {
        // The comma goes before each slide but the first. It is made a std::string because two
        // plain literals cannot be added.
        slides += std::string(i ? "," : "") +
                  R"({"views":[{"type":"label","viewParameters":{"size":[0.8,0.1],)" +
                  R"("position":[0.1,0.3],"alpha":1},"typeParameters":{"text":"slide )" + std::to_string(i) +
                  R"(","capitalization":null,"fontSize":20,"fontType":null}})" +
                  (i < static_cast<int>(slideViews.size()) ? slideViews[i] : "") + "]";
        // An empty string also means no transition, so {"", "x"} gives one to slide 1 alone.
        if (i < static_cast<int>(transitions.size()) && !transitions[i].empty())
            slides += R"(,"transition":")" + transitions[i] + "\"";
        // slideExtras is added to each slide inside its object and has to start with a comma,
        // unlike foreground, which opens its array.
        slides += slideExtras + "}";
    }
    // Both orientations get the same content, so a test's result does not hang on which one the
    // page picks.
    const std::string orientation = R"({"slides":[)" + slides +
                                    R"(],"backgroundElements":{"views":[]},"foregroundElements":{"views":[)" +
                                    foreground + "]}}";
    return R"({"portrait":)" + orientation + R"(,"landscape":)" + orientation + "}";
}

}  // namespace screens_view_testing
