/*
 * Replaces the services the catalogue reaches through CatalogueServices with small in-memory ones,
 * so a test can drive a screen and read what it asked for. CatalogueFakes owns them, installs them
 * when constructed and removes them when destroyed. The journal is the screen manager's own list
 * of calls, and the recording fakes write into it by reference. Answers that take time, such as a
 * download, wait in a pending function until the test runs it. A test fills the public fields,
 * acts on the screen, then reads and empties the journal with Take.
 */
#pragma once
// Recording stand-ins for everything the catalogue's screens work with. Every call lands in one
// journal, so the order across services shows: "preview:start P catalog", "HidePadScreen ...".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/CatalogueServices.h"
#include "engine/core/Exception.h"
#include "engine/ui/Graphic.h"
#include "lessons/engine/testing/SilentLessonManager.h"
#include "pad/content/CoverPlaceholder.h"
#include "pad/sample_manager/testing/SilentSampleManager.h"
#include "pad/sample_manager/tests/SampleFakes.h"
#include "pad/scene/tests/RecordingScreenManager.h"
#include "shell/rating/testing/CountingStatistics.h"
#include "shell/screens/testing/JournalToasts.h"

namespace StompwellScripts::Catalogue::testing {

using Journal = std::vector<std::string>;
using Content::Data::SamplePack;

// Derives every file id from the pack id, so a picture can be traced to its pack and size:
// "Lumora" gives "Lumora-cover-small". The three densities of a size share one id, so tests need
// not care which is picked, while the phone and tablet banners differ.
inline std::shared_ptr<SamplePack> MakePack(const std::string& id, const std::string& artist = "Artist") {
    auto images = std::make_shared<Content::Data::SamplePackImages>();
    images->BannerPhoneId = id + "-banner-phone";
    images->BannerTabletId = id + "-banner-tablet";
    images->Small1x = images->Small2x = images->Small3x = id + "-cover-small";
    images->Medium1x = images->Medium2x = images->Medium3x = id + "-cover-medium";
    images->Large1x = images->Large2x = images->Large3x = id + "-cover-large";
    return std::make_shared<SamplePack>(id, id, artist, Content::Data::SamplePackDifficulty::Easy,
                                        id + "-preview", 10.0f, 3, true, images, id + "-data",
                                        id + "-samples");
}

class FakeSampleManager final : public Sample::testing::PackShelfSampleManager {
public:
    explicit FakeSampleManager(Journal& journal) : _journal(journal) {}
    // The order of adding, kept apart from the packs themselves, so that GetAllSamplePacks returns
    // them as the test listed them.
    std::vector<std::string> order;
    // Packs that cannot be made current, to exercise the failing path.
    std::set<std::string> refused;

    // Keeps the packs and their order in step, which GetAllSamplePacks relies on. Adding an id
    // twice replaces the pack but lists it twice.
    void Add(const std::string& id) {
        packs[id] = MakePack(id);
        order.push_back(id);
    }
    void PlaySample(Audio::ApplicationSoundUI id) override {
        _journal.push_back("sound:ui " + std::to_string(static_cast<int>(id)));
    }
    void PlaySample(Audio::ApplicationSoundOther id) override {
        _journal.push_back("sound:other " + Audio::NameOf(id));
    }
    void StopAllSamples() override { _journal.push_back("samples:stop_all"); }
    // The attempt is logged before the refusal is checked, so a refused pack still shows in the
    // journal. A refusal leaves the current pack as it was and raises no event; otherwise the new
    // id is stored before listeners hear of it.
    bool SetCurrentSamplePackId(const std::string& id, Common::ScreenNavigationEnum origin, bool loading,
                                Event::EventEnums::PadScreenArrivedFromDetail detail) override {
        _journal.push_back("samples:current " + id + " " + Common::ToString(origin) +
                           (loading ? " loading " : " ") + Event::EventEnums::StringValue(detail));
        if (refused.count(id)) return false;
        current = id;
        CurrentSamplePackIdChangedEvent.Raise(id);
        return true;
    }
    std::vector<Sample::SamplePackPtr> GetAllSamplePacks() const override {
        std::vector<Sample::SamplePackPtr> all;
        for (const auto& id : order) all.push_back(packs.at(id));
        return all;
    }

private:
    Journal& _journal;
};

// Previews one pack at a time; a start of the pack already previewed does nothing.
class FakePreview final : public Audio::Preview::IPreviewManager {
public:
    explicit FakePreview(Journal& journal) : _journal(journal) {}
    // Null while nothing is previewed.
    std::shared_ptr<const SamplePack> previewed;
    Audio::Preview::PreviewStatus status = Audio::Preview::PreviewStatus::Stopped;

    // When another pack is playing, its listeners hear Stopped first, and the new pack is then
    // announced as Loading. Such a switch writes no "preview:stop", since nobody called
    // StopPreview. The status stays at Loading until the test moves it on with Set.
    void StartPreview(Audio::Preview::SamplePackRef pack, const std::string& source) override {
        if (previewed && previewed->Id == pack->Id) return;
        _journal.push_back("preview:start " + pack->Id + " " + source);
        if (previewed) PreviewStatusChanged.Raise(*previewed, Audio::Preview::PreviewStatus::Stopped);
        previewed = std::move(pack);
        Set(Audio::Preview::PreviewStatus::Loading);
    }
    // Logs the call even when nothing is playing, which is why "preview:stop" appears in journals
    // where no preview had started.
    void StopPreview() override {
        _journal.push_back("preview:stop");
        if (!previewed) return;
        // The copy keeps the pack alive for the event. The state is cleared before the event is
        // raised, so a listener that asks for the status already gets Stopped.
        auto pack = previewed;
        previewed = nullptr;
        status = Audio::Preview::PreviewStatus::Stopped;
        PreviewStatusChanged.Raise(*pack, status);
    }
    // Packs are matched by id, so a different object for the same pack gets the same answer. Any
    // pack other than the previewed one counts as stopped.
    Audio::Preview::PreviewStatus GetPreviewStatus(const SamplePack& pack) const override {
        return previewed && previewed->Id == pack.Id ? status : Audio::Preview::PreviewStatus::Stopped;
    }
    // Lets a test play the loader or the player, for example by moving from Loading to a later
    // status. Without a previewed pack the status changes silently.
    void Set(Audio::Preview::PreviewStatus s) {
        status = s;
        if (previewed) PreviewStatusChanged.Raise(*previewed, s);
    }
    // The preview ends by itself.
    void End() {
        // Does the same as StopPreview but writes no journal entry, as no caller asked for the
        // stop.
        auto pack = previewed;
        previewed = nullptr;
        status = Audio::Preview::PreviewStatus::Stopped;
        if (pack) PreviewStatusChanged.Raise(*pack, status);
    }

private:
    Journal& _journal;
};

class FakeCategories final : public Genre::ICategoryManager {
public:
    // A list of pairs and not a map, because the order of the categories decides what screens show
    // and which category is found first.
    std::vector<std::pair<std::string, std::vector<std::string>>> categories;
    std::vector<std::string> GetCategories() const override {
        std::vector<std::string> ids;
        for (const auto& c : categories) ids.push_back(c.first);
        return ids;
    }
    // An unknown id throws instead of giving an empty list, so callers meet a missing category as
    // an error. If an id is listed twice, the first entry wins.
    std::vector<std::string> GetSamplePackIds(const std::string& id) const override {
        for (const auto& c : categories)
            if (c.first == id) return c.second;
        throw engine::Exception("Could not find " + id + " in the config.");
    }
    std::string GetName(const std::string& id) const override { return "Name of " + id; }
};

// Completion is whatever the test puts in the set below, lessons are never locked, and calls not
// overridden here fall to the silent base.
class FakeLessons final : public Lessons::testing::SilentLessonManager {
public:
    explicit FakeLessons(Journal& journal) : _journal(journal) {}
    // The packs whose lessons are all completed.
    std::set<std::string> complete;
    // A missing lesson is logged as "?" instead of crashing, so the journal shows that a start
    // without a lesson was asked for. The lesson mode is not recorded.
    void StartLesson(std::shared_ptr<const Lessons::Lesson> lesson, Common::ScreenNavigationEnum origin,
                     std::optional<Lessons::LessonMode>) override {
        _journal.push_back("lessons:start " + (lesson ? lesson->Id : "?") + " " + Common::ToString(origin));
    }
    void ClearCurrentLesson() override { _journal.push_back("lessons:clear"); }
    bool IsSamplePackComplete(const SamplePack& pack) const override { return complete.count(pack.Id) > 0; }
    bool IsSamplePackComplete(const std::string& id) const override { return complete.count(id) > 0; }
    bool IsLessonUnlocked(const Lessons::Lesson&) const override { return true; }
    bool NoMoreLessonFeedback() const override { return true; }

private:
    Journal& _journal;
};

struct JournalStatistics final : ::Rating::testing::CountingStatistics {
    explicit JournalStatistics(Journal& journal) : _journal(journal) {}
    // Keeps the base's count as well, so a test can check either the number or the place in the
    // journal.
    void IncrementNbSamplePackLoaded() override {
        CountingStatistics::IncrementNbSamplePackLoaded();
        _journal.push_back("statistics:pack_loaded");
    }

private:
    Journal& _journal;
};

// Holds the advert's completion until the test lets it run (or runs it at once).
class FakeInterstitial final : public Ads::IInterstitialManager {
public:
    explicit FakeInterstitial(Journal& journal) : _journal(journal) {}
    // When true the completion runs before the show call returns, so everything after the advert
    // is already in the journal. Set it to false to look at the state while the advert is up.
    bool immediate = true;
    std::function<void(bool)> pending;
    void ShowInterstitialIfAppropriate(Common::ButtonNavigationEnum source,
                                       std::function<void(bool)> done) override {
        // The source is written as its enum number, so adding a value in the middle of that enum
        // changes the expected journals.
        _journal.push_back("interstitial " + std::to_string(static_cast<int>(source)));
        Answer(std::move(done));
    }
    void ShowForcedInterstitial(Common::ButtonNavigationEnum source,
                                std::function<void(bool)> done) override {
        _journal.push_back("forced interstitial " + std::to_string(static_cast<int>(source)));
        Answer(std::move(done));
    }

private:
    // Reports false when it answers at once; a test using pending chooses the value itself. A
    // second advert replaces a completion still waiting.
    void Answer(std::function<void(bool)> done) {
        if (immediate)
            done(false);
        else
            pending = std::move(done);
    }
    Journal& _journal;
};

class FakeBanner final : public Ads::IBannerManager {
public:
    explicit FakeBanner(Journal& journal) : _journal(journal) {}
    void Show() override { _journal.push_back("banner:show"); }
    void Hide() override { _journal.push_back("banner:hide"); }

private:
    Journal& _journal;
};

// A download runs until the test finishes it.
class FakeUnlock final : public Sample::IUnlockSamplePackFlowHelper {
public:
    explicit FakeUnlock(Journal& journal) : _journal(journal) {}
    // Empty while no download is running; IsDownloadingSamplePack answers from this alone.
    std::function<void(bool)> pending;
    // The callback is moved out and cleared before it runs, so that it may start another unlock
    // without losing it. An unlock must be pending, since calling an empty function throws.
    void Finish(bool success) {
        auto done = std::move(pending);
        pending = nullptr;
        done(success);
    }
    void HelpMeUnlockASamplePack(const SamplePack& pack, Common::ScreenNavigationEnum origin,
                                 Sample::UnlockSamplePackProcessCallback callback,
                                 Event::EventEnums::PadScreenArrivedFromDetail detail) override {
        _journal.push_back("unlock " + pack.Id + " " + Common::ToString(origin) + " " +
                           Event::EventEnums::StringValue(detail));
        // The caller's pack is a plain reference that may be gone by the time the test finishes
        // the download, so the callback gets a copy it keeps alive itself.
        auto copy = std::make_shared<SamplePack>(pack);
        pending = [copy, callback](bool success) { callback(success, *copy); };
    }
    bool IsDownloadingSamplePack() const override { return static_cast<bool>(pending); }

private:
    Journal& _journal;
};

class FakePerformancePlayer final : public PerformancePlayer {
public:
    explicit FakePerformancePlayer(Journal& journal) : _journal(journal) {}
    void Stop() override { _journal.push_back("performance:stop"); }

private:
    Journal& _journal;
};

class FakeTrophies final : public TrophyBadgeSource {
public:
    // Starts as already seen; a test sets it to false to have a change waiting.
    bool seen = true;
    bool HasUserSeenChange() const override { return seen; }
};

// Keeps the listeners in the order they were added and ignores the priority. Nothing goes into the
// journal; a test reads the list to see who is registered.
class FakeBackKeys final : public GlobalInput::GlobalInputManager {
public:
    std::vector<GlobalInput::OnBackPressedListener*> listeners;
    bool AddOnBackPressedListeners(GlobalInput::OnBackPressedListener* l, Priority) override {
        listeners.push_back(l);
        return true;
    }
    // Returns false for a listener that is not registered. One that was added twice has to be
    // removed twice.
    bool RemoveOnBackPressedListeners(GlobalInput::OnBackPressedListener* l) override {
        auto it = std::find(listeners.begin(), listeners.end(), l);
        if (it == listeners.end()) return false;
        listeners.erase(it);
        return true;
    }
};

// Shows a coloured sprite per file id at once, records cancels; an id in `broken` fails.
class FakeDisplayer final : public Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer {
public:
    explicit FakeDisplayer(Journal& journal) : _journal(journal) {}
    std::set<std::string> broken;
    std::function<Sprite(const std::string&)> picture;
    // Counts every request by file id, including those for broken ids, as displays are not written
    // to the journal.
    int displays = 0;

    void DisplayTexture(const std::string&, engine::ui::Image*, const Sprite&,
                        Orvix::Kit::UIKit::DistantTexture::FailCallback) override {}
    // The placeholder goes in first and is replaced within the same call, so no frame is needed
    // before the picture shows. For a broken id, or with no picture function set, the placeholder
    // stays. The fail callback is not called.
    void DisplayOrvixFileTexture(const std::string& id, engine::ui::Image* image, const Sprite& placeholder,
                                 Orvix::Kit::UIKit::DistantTexture::FailCallback) override {
        ++displays;
        image->SetSprite(placeholder);
        if (!broken.count(id) && picture) image->SetSprite(picture(id));
    }
    void DisplayTexture(const std::string&, Orvix::Kit::UIKit::DistantTexture::DistantSpriteDisplay,
                        const Sprite&, Orvix::Kit::UIKit::DistantTexture::FailCallback) override {}
    void DisplayOrvixFileTexture(const std::string&, Orvix::Kit::UIKit::DistantTexture::DistantSpriteDisplay,
                                 const Sprite&, Orvix::Kit::UIKit::DistantTexture::FailCallback) override {}
    void CancelDisplay(const std::string& url) override { _journal.push_back("cancel " + url); }
    // Goes through CancelDisplay, so both kinds of cancel read the same in the journal.
    void CancelOrvixFileDisplay(const std::string& id) override { CancelDisplay(id); }

private:
    Journal& _journal;
};

// Every service above, installed for the catalogue's components while it lives.
struct CatalogueFakes {
    // The screen manager writes its calls ("HidePadScreen CatalogueScreen Bottom") into the journal.
    PadScene::testing::RecordingScreenManager screens;
    // Refers to the list inside the screen manager, which must therefore stay declared above it,
    // and both must stay above the fakes that take the journal. Members are constructed in the
    // order they are declared.
    Journal& journal = screens.calls;
    FakeSampleManager samples{journal};
    FakePreview preview{journal};
    FakeCategories categories;
    FakeLessons lessons{journal};
    JournalStatistics statistics{journal};
    FakeInterstitial interstitial{journal};
    FakeBanner banner{journal};
    Toasts::testing::JournalToasts toasts{journal};
    FakeUnlock unlock{journal};
    Sample::testing::RecordingEvents events{journal};
    Sample::testing::RecordingAmplitude amplitude{journal};
    FakePerformancePlayer performances{journal};
    FakeTrophies trophies;
    FakeBackKeys backKeys;
    FakeDisplayer displayer{journal};
    CatalogueServices services;

    // Fills in the services before installing them. The sample pack manager is not among them, so
    // a test that starts lessons sets its own.
    CatalogueFakes() {
        services.sampleManager = &samples;
        services.previewManager = &preview;
        services.screenManager = &screens;
        services.categoryManager = &categories;
        services.lessonManager = &lessons;
        services.statistics = &statistics;
        services.interstitialManager = &interstitial;
        services.bannerManager = &banner;
        services.toastManager = &toasts;
        services.unlockHelper = &unlock;
        services.eventManager = &events;
        services.amplitudeSender = &amplitude;
        services.textureDisplayer = &displayer;
        services.globalInputManager = &backKeys;
        services.performancePlayer = &performances;
        services.trophies = &trophies;
        services.coverPlaceholder = Content::Data::CoverPlaceholder();
        services.bannerPlaceholder = MakeBannerPlaceholder();
        // The store link comes first, then the phone and tablet pictures' ids. Tests may change
        // the link afterwards through the public services.
        services.crossPromotion = {"https://play.google.com/store/apps/details?id=com.orvix.quavell",
                                   "promo-phone", "promo-tablet"};
        CatalogueServices::Override(&services);
    }
    // Runs before any member is destroyed, so the override is gone before the fakes it pointed to.
    ~CatalogueFakes() { CatalogueServices::Override(nullptr); }
    // A copy's fakes would keep writing to the first object's journal, and the installed services
    // belong to one object, so copying is ruled out.
    CatalogueFakes(const CatalogueFakes&) = delete;
    CatalogueFakes& operator=(const CatalogueFakes&) = delete;

    // Returns what was logged since the last call and leaves the journal empty. Swapping the
    // contents keeps the same vector in place, so the references held by the fakes stay valid.
    // Tests also call it just to drop the entries of a step they do not check.
    Journal Take() {
        Journal out;
        out.swap(journal);
        return out;
    }
};

}  // namespace StompwellScripts::Catalogue::testing
