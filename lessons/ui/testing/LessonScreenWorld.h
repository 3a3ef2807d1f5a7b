/*
 * Gives tests a fixture whose fakes write into one shared list of strings, so that a test can
 * check the order of calls across services and not just within one. SetUpWorld must run before a
 * lesson screen is built: it fills the pads, then the lessons made from them, then the service
 * table, and installs that table last. The test then drives a screen and collects the entries with
 * Take, releasing a held trophy callback or turning on the A/B flag where needed. TearDown
 * withdraws the table before it destroys the scene.
 */
#pragma once
// The lesson screens over recording stand-ins, on the manual clock: one pack "Lumora" of 12 pads
// and its lessons, a journal of every call that crosses to another service.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/tests/CatalogueFakes.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "lessons/engine/testing/FakeLessonManager.h"
#include "lessons/services/FeatureDiscoveryManager.h"
#include "lessons/ui/LessonScreenServices.h"
#include "pad/content/CoverPlaceholder.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "pad/scene/tests/SceneFakes.h"
#include "services/events/testing/SilentEventManager.h"
#include "shell/admin/testing/SwitchableAdminPanel.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Lessons::testing {

using Journal = std::vector<std::string>;

// Records the lesson screens' analytics in the journal.
class ScreenEvents final : public Event::testing::SilentEventManager {
public:
    explicit ScreenEvents(Journal& journal) : _journal(journal) {}
    // An entry is "event:" and a short name, followed by the arguments with spaces between them,
    // so a click on "play" reads "event:click play". Tests compare these strings literally, so a
    // changed format breaks them.
    void SendUiClickEvent(const std::string& id) override { _journal.push_back("event:click " + id); }
    void SendLessonResultScreenDisplayed(const std::string& pack, const std::string& lesson) override {
        _journal.push_back("event:result_displayed " + pack + " " + lesson);
    }
    void SendLessonResultScreenDismissed(const std::string& pack, const std::string& lesson,
                                         Event::EventEnums::ResultScreenDismissReason reason) override {
        _journal.push_back("event:result_dismissed " + pack + " " + lesson + " " +
                           Event::EventEnums::StringValue(reason));
    }
    // The first argument, which tells how the user arrived, is not recorded; only the pack id
    // reaches the journal.
    void SendSamplePackDetailDisplayed(Event::EventEnums::PadScreenArrivedFromDetail,
                                       const std::string& id) override {
        _journal.push_back("event:detail_displayed " + id);
    }
    void SendSamplePackDetailDismiss(Common::ScreenNavigationEnum to, const std::string& id) override {
        _journal.push_back("event:detail_dismiss " + id + " " + Common::ToString(to));
    }
    void SendSamplePackSuggestionDisplayed(const Content::Data::SamplePack& pack) override {
        _journal.push_back("event:suggestion_displayed " + pack.Id);
    }
    void SendSuggestionScroll(const Content::Data::SamplePack& pack) override {
        _journal.push_back("event:suggestion_scroll " + pack.Id);
    }

private:
    // Held by reference, so the journal has to outlive this object.
    Journal& _journal;
};

// Holds the end of the trophy popups until the test closes the last one.
struct HeldTrophies final : TrophyManager {
    std::function<void()> pending;
    bool isTrophyUnlocked(const Trophy&) const override { return false; }
    std::optional<Trophy> GetBestUnlockedTrophy(TrophyTypeEnum) const override { return std::nullopt; }
    bool HasUserSeenChange() const override { return true; }
    void NotifyThatUserSeenChange() override {}
    // Keeps one callback only: a second call before CloseLastPopup replaces the first, which then
    // never runs.
    void DisplayPopupIsNecessary(std::function<void()> done) override { pending = std::move(done); }
    void AdminChangedTrophiesUnlockConditions() override {}
    void CloseLastPopup() {
        // The callback is taken out and the member emptied before the call. If the callback asks
        // for another popup, the new one lands in pending and stays there for the next close;
        // clearing after the call would lose it. With nothing pending this does nothing.
        auto done = std::move(pending);
        pending = nullptr;
        if (done) done();
    }
};

// The advert-before-the-result flag of the lesson A/B test, off unless the test turns it on.
struct SwitchableAbTest final : ABTest::IAbTestManager {
    bool interstitialBeforeResult = false;
    std::string label = "not_set_yet";
    bool AmplitudeTracking() const override { return false; }
    bool NewFtue() const override { return false; }
    bool InterstitialBeforeResult() const override { return interstitialBeforeResult; }
    const std::string& LessonOptiEvent() const override { return label; }
    // Reports completion inside the call itself, so no frame has to pass before the caller goes
    // on.
    void ResolveAbTests(std::function<void()> onFinished) override {
        if (onFinished) onFinished();
    }
};

class LessonScreenWorld : public engine::testing::EngineTest {
protected:
    // Declared ahead of the fakes that receive it in their initialisers: members are built in this
    // order and destroyed in reverse, so the journal exists for as long as they do.
    Journal journal;
    Catalogue::testing::FakeSampleManager samples{journal};
    Catalogue::testing::FakePreview preview{journal};
    Catalogue::testing::FakeInterstitial interstitial{journal};
    Catalogue::testing::FakeBanner banner{journal};
    PadScene::testing::RecordingScreenManager screens;
    FakeLessonManager lessons;
    FeatureDiscoveryManagerInMemory discovery;
    Sample::testing::FakePackManager packs;
    ScreenEvents events{journal};
    Sample::testing::RecordingAmplitude amplitude{journal};
    Admin::testing::SwitchableAdminPanel switches;
    SwitchableAbTest abTests;
    HeldTrophies trophies;
    PadScene::testing::RecordingRatingManager rating;
    PadScene::testing::FakeStatistics statistics;
    LessonScreenServices services;
    // Null until SetUpWorld has run, which TearDown checks for.
    engine::GameObject* root = nullptr;
    GlobalInput::GlobalInputManagerImpl* input = nullptr;
    PadSampleList pads;

    void SetUpWorld(int lessonCount, int padCount = 12) {
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        engine::ui::Screen::SetSize(540, 960);
        root = engine::GameObject::Create("Scene");
        input = root->AddComponent<GlobalInput::GlobalInputManagerImpl>();
        for (const std::string id : {"Lumora", "Devevuz", "Kassiva"}) samples.Add(id);
        samples.current = "Lumora";
        // Every third pad is a drum: with the default 12 pads these are p0, p3, p6 and p9, and the
        // other eight are leads.
        for (int i = 0; i < padCount; ++i)
            pads.push_back(
                Sample::testing::Pad("Lumora", "p" + std::to_string(i),
                                     i % 3 == 0 ? Sample::SampleGroup::Drums : Sample::SampleGroup::Lead, i));
        packs.loaded["Lumora"] = pads;
        // Runs after the pads are filled, because MakeLesson looks them up by position. Each
        // lesson uses two pads, four apart and wrapping round: with 12 pads, lesson index 9 uses
        // pads 9 and 1. padCount must be above zero whenever there are lessons, since it is the
        // divisor.
        for (int i = 0; i < lessonCount; ++i)
            packs.lessons.push_back(MakeLesson(i, {i % padCount, (i + 4) % padCount}));
        samples.packs["Lumora"]->LessonCount = lessonCount;
        lessons.journal = &journal;
        // The first lesson is open from the start; a later one opens once the best score of the
        // lesson before it is above 0.51. The scores are read at each call, so a score changed
        // during a test takes effect at once.
        lessons.unlocked = [this](const Lesson& lesson) {
            return lesson.LessonIndex == 0 ||
                   lessons.GetBestScore(packs.lessons[lesson.LessonIndex - 1]->Id) > 0.51f;
        };
        services.sampleManager = &samples;
        services.lessonManager = &lessons;
        services.screenManager = &screens;
        services.eventManager = &events;
        services.amplitudeSender = &amplitude;
        services.globalInputManager = input;
        services.featureDiscoveryManager = &discovery;
        services.interstitialManager = &interstitial;
        services.bannerManager = &banner;
        services.previewManager = &preview;
        services.samplePackManager = &packs;
        services.ratingManager = &rating;
        services.statistics = &statistics;
        services.adminPanel = &switches;
        services.abTestManager = &abTests;
        services.trophyManager = &trophies;
        services.coverPlaceholder = Content::Data::CoverPlaceholder();
        // Hands out the address of a member, so the override must be withdrawn before the fixture
        // dies. It comes last, when the table is complete.
        LessonScreenServices::Override(&services);
    }

    // Positions are not range-checked and must be below pads.size(). The lesson receives raw
    // pointers, so pads must keep its entries while lessons are in use. The index counts from zero
    // and the title from one: index 0 is "Lesson 1".
    std::shared_ptr<Lesson> MakeLesson(int index, std::vector<int> used) {
        std::vector<PadSample*> active;
        for (int position : used) active.push_back(pads[static_cast<std::size_t>(position)].get());
        return std::make_shared<Lesson>("Lesson " + std::to_string(index + 1), 8.0f,
                                        std::vector<std::shared_ptr<LessonStep>>{}, active, "Lumora", index);
    }

    // A derived fixture with its own TearDown has to call this one, or the override keeps pointing
    // at a dead table. The frame after the destruction runs while the fakes are still alive, so
    // work left over in it can still reach them.
    void TearDown() override {
        LessonScreenServices::Override(nullptr);
        if (root) engine::GameObject::Destroy(root);
        Frame();
    }

    // The journal since the last take.
    Journal Take() {
        // Swapping empties the journal in place, so the fakes' references to it stay valid. The
        // screen manager's calls are cleared too and are not returned: read them before taking.
        Journal taken;
        taken.swap(journal);
        screens.calls.clear();
        return taken;
    }
};

}  // namespace StompwellScripts::Lessons::testing
