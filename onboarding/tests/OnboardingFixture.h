#pragma once
// The onboarding built from its template over recording services, in a plain rectangle standing
// for the screens kit's custom element.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "onboarding/OnboardingTemplate.h"
#include "screens_kit/view/ICustomView.h"
#include "services/events/testing/SilentAmplitudeSender.h"
#include "services/events/testing/SilentEventManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Onboarding::testing {

using Event::EventEnums;
using Slide = EventEnums::CustomOnboardingSlide;

// The switch has no default, so a compiler can warn when a slide is added to the enum; the
// question mark is for values outside it.
inline std::string Name(Slide slide) {
    switch (slide) {
        case Slide::WelcomeScreen:
            return "welcome";
        case Slide::FavouriteGenreScreen:
            return "genre";
        case Slide::ContentScreen:
            return "content";
        case Slide::GameplayScreen:
            return "gameplay";
    }
    return "?";
}

class FakeCustomView final : public Orvix::Kit::DynamicView::ICustomView {
public:
    // Keeps a reference, so the rectangle has to outlive the view.
    explicit FakeCustomView(engine::ui::RectTransform& root) : _root(root) {}
    const std::string& GetId() const override { return _id; }
    engine::ui::RectTransform& GetRoot() const override { return _root; }
    void GoToNextView() override { ++nextViews; }
    int nextViews = 0;

private:
    // Carries the identifier that the manager itself declares for its view.
    std::string _id = OnboardingManager::VIEW_ID;
    engine::ui::RectTransform& _root;
};

// Both senders write to one journal, so their order shows.
class JournalEvents final : public Event::testing::SilentEventManager {
public:
    explicit JournalEvents(std::vector<std::string>& journal) : _journal(journal) {}
    // Consent answers at once, as on Android, unless the test holds it.
    bool holdConsent = false;
    Event::TrackingCallback heldConsent;

    void EnableTrackingTransparency(bool enabled, Event::TrackingCallback callback) override {
        // Written before the callback runs: the answer moves the onboarding on at once, and the
        // genre slide's lines have to come after this one.
        _journal.push_back(std::string("consent ") + (enabled ? "asked" : "off"));
        using Status = Orvix::Kit::EventKit::AppTrackingTransparency::AuthorizationStatus;
        // A held answer is kept for the test to give later through heldConsent; nothing else calls
        // it.
        if (holdConsent)
            heldConsent = std::move(callback);
        else if (callback)
            callback(Status::NOT_DETERMINED);
    }
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) override {
        _journal.push_back("events " + Name(slide));
    }
    void SendCustomOnboardingSelectedCategory(const std::string& key, bool autoSelected) override {
        // The suffix tells a genre selected for the user from one the user tapped.
        _journal.push_back("events category " + key + (autoSelected ? " auto" : " chosen"));
    }

private:
    std::vector<std::string>& _journal;
};

// Same lines as the event manager's, with another prefix, so a test can see that both senders were
// told and which came first.
class JournalAmplitude final : public Analytics::testing::SilentAmplitudeSender {
public:
    explicit JournalAmplitude(std::vector<std::string>& journal) : _journal(journal) {}
    void SendCustomOnboardingSlideDisplayed(EventEnums::CustomOnboardingSlide slide) override {
        _journal.push_back("amplitude " + Name(slide));
    }
    void SendCustomOnboardingSelectedCategory(const std::string& key, bool autoSelected) override {
        _journal.push_back("amplitude category " + key + (autoSelected ? " auto" : " chosen"));
    }

private:
    std::vector<std::string>& _journal;
};

class JournalPushKit final : public Orvix::Kit::PushKit::IPushKit {
public:
    explicit JournalPushKit(std::vector<std::string>& journal) : _journal(journal) {}
    void Initialize() override { _journal.push_back("push initialised"); }
    void Dispose() override {}

private:
    std::vector<std::string>& _journal;
};

// The reminders' centre: notes the set-up, schedules nothing.
class JournalNotificationCenter final : public LocalNotifications::PlatformNotificationCenter {
public:
    explicit JournalNotificationCenter(std::vector<std::string>& journal) : _journal(journal) {}
    void CheckIfOpenedWithNotif() override {}
    void RequestAuthorization(std::function<void()> callback) override {
        _journal.push_back("reminders initialised");
        // Answers at once, so whatever waits for the permission goes on within the same call.
        if (callback) callback();
    }
    void ScheduleNotification(const std::string&, const std::string&, LocalNotifications::DateTime,
                              const std::string&) override {}
    void CancelScheduledNotification(const std::string&) override {}
    void CancelAllNotifications() override {}

private:
    std::vector<std::string>& _journal;
};

class OnboardingTest : public engine::testing::EngineTest {
protected:
    // Declared ahead of the doubles because their initialisers take a reference to it; it is
    // likewise destroyed after them.
    std::vector<std::string> journal;
    JournalEvents events{journal};
    JournalAmplitude amplitude{journal};
    JournalPushKit push{journal};
    // Has to stand before the reminders and the haptics, which are constructed with its address.
    Screen::testing::FakeDevice device;
    LocalNotifications::LocalNotificationManager reminders{
        &device, std::make_unique<JournalNotificationCenter>(journal)};
    Haptics::HapticsManager haptics{&device};
    // Read through a lambda on each query, so a test may set it at any time before the query is
    // made.
    bool firebase = true;
    std::vector<std::string> genresChosen;

    engine::ui::RectTransform* root = nullptr;
    std::unique_ptr<FakeCustomView> view;
    OnboardingManager* onboarding = nullptr;
    engine::GameObject* container = nullptr;  // moved into the element's rectangle when initialised

    void SetUp() override {
        // Offline output lets clips play on machines without a sound device.
        engine::audio::AudioDevice::SetOutput(platform::audio::OutputKind::Offline);
        engine::audio::AudioDevice::Reset();
        // Button labels are compared as English text, so the language is fixed here.
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
    }
    void TearDown() override {
        // The override points at a member of this fixture and has to be dropped before that member
        // is destroyed.
        OnboardingServices::Override(nullptr);
        // Running tweens are stopped here so that none carries on into the next test.
        engine::anim::Tweens::KillAll();
        i18n::LocalizationManager::Reset();
        engine::audio::AudioDevice::Reset();
    }

    // Kept as a member because Override is given its address, which must stay valid for the whole
    // test.
    OnboardingServices services;
    OnboardingServices Services() {
        OnboardingServices s;
        s.eventManager = &events;
        s.amplitudeSender = &amplitude;
        s.pushKit = &push;
        s.localNotificationManager = &reminders;
        s.hapticsManager = &haptics;
        s.isFirebaseAvailable = [this] { return firebase; };
        s.genreChosen = [this](const std::string& key) { genresChosen.push_back(key); };
        return s;
    }

    // The element's rectangle fills a canvas of the given size; the onboarding is built beside
    // it, as the launch builds it under the composition root.
    void Build(bool tablet = false, int width = 1080, int height = 1920) {
        engine::ui::Screen::SetSize(width, height);
        auto* canvasObject = engine::ui::CreateUIObject("Canvas", nullptr);
        canvasObject->AddComponent<engine::ui::Canvas>();
        auto* scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
        scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        // The tablet canvas is deliberately not the size of the tablet design: 2484 / 1536 and
        // 3312 / 2048 are both about 1.617, so the content has to be scaled up to fill it.
        scaler->SetReferenceResolution(tablet ? engine::ui::Vector2{2484, 3312}
                                              : engine::ui::Vector2{1080, 1920});
        root = &engine::ui::RectTransform::Of(*engine::ui::CreateUIObject("CustomView", canvasObject));
        root->SetAnchors({0, 0}, {1, 1});
        view = std::make_unique<FakeCustomView>(*root);
        // Stands outside the canvas; the onboarding's container gets under the view's rectangle
        // only through Initialize.
        auto* graph = engine::GameObject::Create("Graph");
        services = Services();
        // Comes before the template is built, since building ends by activating the onboarding and
        // waking its manager.
        OnboardingServices::Override(&services);
        onboarding = OnboardingTemplates::Build(graph, tablet, GeneratedCategories());
        // Taken now because Initialize moves the container to the view's rectangle, after which it
        // is no longer a child of the onboarding's object.
        container = onboarding->gameObject().GetChild(0);
    }
    void Start() {
        onboarding->Initialize(*view);
        onboarding->ShowFirstSlide();
        Settle();
    }
    // Long enough for any fade of the onboarding to end.
    void Settle() { Frames(60); }
    // Raises the click event directly, without a pointer or hit test. A tap on a blocked button
    // therefore still reaches its listeners, which have to ignore it themselves.
    void Next() { NextButton()->onClick.Raise(); }

    engine::GameObject& Container() const { return *container; }
    engine::ui::Button* NextButton() const {
        return Container().Find("Content")->Find("NextButton")->GetComponent<engine::ui::Button>();
    }
    std::string ButtonLabel() const {
        return NextButton()->gameObject().GetComponentInChildren<engine::ui::Text>(true)->text();
    }
    std::vector<OnboardingSlide*> Slides() const {
        std::vector<OnboardingSlide*> slides;
        engine::GameObject* area = Container().Find("Content")->Find("Slides");
        // Children come in the order they were built, so an index here equals the manager's slide
        // index.
        for (std::size_t i = 0; i < area->childCount(); ++i)
            slides.push_back(area->GetChild(i)->GetComponent<OnboardingSlide>());
        return slides;
    }
    OnboardingCategorySelection& Genres() const {
        // The true includes inactive objects: the genre slide is hidden for most of a run.
        return *container->GetComponentInChildren<OnboardingCategorySelection>(true);
    }
    // Journal lines from the given one on.
    std::vector<std::string> From(std::size_t at) const {
        // Clamped to the journal's end, so an index past it gives an empty list and not an invalid
        // range.
        return {journal.begin() + static_cast<std::ptrdiff_t>(std::min(at, journal.size())), journal.end()};
    }
};

}  // namespace StompwellScripts::Onboarding::testing
