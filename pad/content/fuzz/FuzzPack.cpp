// Any pack data is loaded whole or refused. Each run loads a known pack, then the input as the
// same pack's new data file: refused, the pack serves the samples and lessons it had (their
// objects untouched) and is installed again at its next load; loaded, its 12 or 24 samples have
// plain, distinct names and distinct positions with deck A first, every lesson holds one press
// step per event of its document, and every step, every active sample and every earlier sample
// still pointed at is a live sample.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "engine/testing/fuzz/FuzzScratch.h"
#include "pad/content/SamplePackManager.h"
#include "shell/i18n/LocalizationManager.h"

namespace {

namespace fs = std::filesystem;
using namespace StompwellScripts;
using Content::Data::Raw::SamplePackDataRaw;

// The known document, the replacement signal and both loads all use this one id, so the second
// load replaces the pack and does not add another.
constexpr const char* kPack = "fuzzpack";

const fs::path& Work() {
    return engine::testing::FuzzScratch("pack");
}

// Serves one data file for every pack and notes the packs it is told to install again.
class DataFile final : public AdditionalContent::ISamplePackContentManager {
public:
    // There is one path for every pack id, so rewriting this single file between two loads is how
    // a new version of the pack arrives.
    std::string path = (Work() / "data.json").string();
    // Keeps order and repeats, so comparing it with a one-element list also catches a pack
    // forgotten twice or under another id.
    std::vector<std::string> forgotten;

    void DownloadSamplePackIfNeeded(const Content::Data::SamplePack&,
                                    std::function<void(bool)> done) override {
        // Answers at once with failure, so a load can draw on nothing but the file at path.
        done(false);
    }
    void DownloadPreviewIfNeeded(const Content::Data::SamplePack&, std::function<void(bool)> done) override {
        done(false);
    }
    std::string GetDataPath(const std::string&) const override { return path; }
    std::string GetPreviewPath(const std::string&) const override { return {}; }
    bool IsSamplePackUpToDate(const AdditionalContent::SamplePackContentData&) const override { return true; }
    bool IsSamplePackUpToDate(const Content::Data::SamplePack&) const override { return true; }
    // Both stores refuse, because the harness writes the data file itself with WriteAtomic.
    bool StoreSamplesZip(const std::string&, const std::string&) override { return false; }
    bool StoreData(const std::string&, const std::string&) override { return false; }
    bool IsDownloading() const override { return false; }
    void ForgetInstalledVersion(const std::string& id) override { forgotten.push_back(id); }
};

// Built once and reused by later runs. It holds known_0 to known_11 at positions 0 to 11, and one
// lesson whose single event at 0.5 plays known_0; the later check that earlier samples are
// unchanged relies on that name.
const std::string& KnownData() {
    static const std::string text = [] {
        nlohmann::json samples = nlohmann::json::array();
        for (int i = 0; i < 12; ++i)
            samples.push_back({{"Group", "Drums"},
                               {"FileName", "known_" + std::to_string(i)},
                               {"Duration", 0.25},
                               {"Position", i}});
        nlohmann::json lesson = {{"Events", {{{"NotesId", {"known_0"}}, {"Time", 0.5}}}}};
        return nlohmann::json{{"SamplePackId", kPack}, {"Samples", samples}, {"Lessons", {lesson}}}.dump();
    }();
    return text;
}

// Positions 0 to 11 are deck A and 12 to 23 deck B. As the positions are distinct and all below
// the list's size, passing also means that no position is left empty.
void CheckSamples(const PadSampleList& samples) {
    ORVIX_FUZZ_CHECK(samples.size() == 12 || samples.size() == 24, "a pack loaded without 12 or 24 samples");
    std::set<std::string> names;
    std::set<int> positions;
    int previous = -1;
    for (const auto& s : samples) {
        ORVIX_FUZZ_CHECK(engine::io::File::IsPlainName(s->FileName()),
                         "a sample name that is not a plain name");
        ORVIX_FUZZ_CHECK(names.insert(s->FileName()).second, "two samples of one name");
        // The insert runs only for a position in range, and its second member is false when the
        // position was already taken.
        ORVIX_FUZZ_CHECK(s->Position >= 0 && s->Position < static_cast<int>(samples.size()) &&
                             positions.insert(s->Position).second,
                         "a sample at a bad or repeated position");
        // Only the change of deck is ordered: positions 5, 2, 14 pass, while 14 followed by 3
        // fails. Starting previous at -1 lets the first sample have any position.
        ORVIX_FUZZ_CHECK(!(s->Position < 12 && previous >= 12), "a deck A sample after a deck B one");
        previous = s->Position;
    }
}

// Lessons are matched to the document by index, so the list must keep the document's order as well
// as its length.
void CheckLessons(const LessonList& lessons, const SamplePackDataRaw& document,
                  const PadSampleList& samples) {
    // Holds addresses, not names: a step still pointing at a sample of the earlier load fails here
    // even if the new pack has a sample of the same name.
    std::set<const Sample::PadSample*> live;
    for (const auto& s : samples) live.insert(s.get());
    ORVIX_FUZZ_CHECK(lessons.size() == document.Lessons.size(), "the lessons are not the document's");
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        const auto& lesson = *lessons[i];
        std::size_t presses = 0, notes = 0;
        for (const auto& step : lesson.LessonSteps) {
            // Deck steps are put in between events and answer to none of them, so they are left
            // out of the press count: three events with one switch give four steps but three
            // presses.
            if (step->IsDeckSwitch()) {
                ORVIX_FUZZ_CHECK(step->Samples().empty(), "a deck step holds samples");
                continue;
            }
            ++presses;
            for (const auto* s : step->Samples())
                ORVIX_FUZZ_CHECK(live.contains(s), "a step holds a dead sample");
        }
        // Counts each note of each event, repeats included: events with {a} and {a, b} make three
        // expected inputs.
        for (const auto& event : document.Lessons[i].Events) notes += event.NotesId.size();
        ORVIX_FUZZ_CHECK(presses == document.Lessons[i].Events.size(), "a lesson's steps are not its events");
        ORVIX_FUZZ_CHECK(static_cast<std::size_t>(lesson.GetLessonInputsCount()) == notes,
                         "a lesson expects other presses than its notes");
        for (const auto* s : lesson.ActiveSamples) ORVIX_FUZZ_CHECK(live.contains(s), "a dead active sample");
        ORVIX_FUZZ_CHECK(std::set(lesson.ActiveSamples.begin(), lesson.ActiveSamples.end()).size() ==
                             lesson.ActiveSamples.size(),
                         "an active sample listed twice");
    }
}

}  // namespace

// Each run has its own DataFile and manager, so the data file on disk is what passes from one
// input to the next, and it is rewritten before the first load.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the log level and the language file are not
    // set up again for each input.
    static const bool ready = [] {
        engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb);
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        return true;
    }();
    (void)ready;
    // Declared before the manager, which holds a pointer to it, so that it is destroyed after the
    // manager.
    DataFile content;
    SamplePackManager manager(&content);
    ORVIX_FUZZ_CHECK(engine::io::File::WriteAtomic(content.path, KnownData()),
                     "the data file cannot be written");
    ORVIX_FUZZ_CHECK(manager.LoadSamplePackData(kPack), "the known pack is refused");
    // Copies of the lists from the first load. Comparing them later compares pointers, so a
    // refused load passes only if the very same objects are still served.
    const PadSampleList known = manager.GetSamples(kPack);
    const LessonList knownLessons = manager.GetLessons(kPack);
    std::vector<const Sample::PadSample*> pointedAt;
    for (const auto& step : knownLessons.front()->LessonSteps)
        for (const auto* s : step->Samples()) pointedAt.push_back(s);

    // Built with an explicit size, so zero bytes inside the input reach the file.
    const std::string text(reinterpret_cast<const char*>(data), size);
    ORVIX_FUZZ_CHECK(engine::io::File::WriteAtomic(content.path, text), "the data file cannot be written");
    // Raised after the write and before the load, so that a listener finds the new file already in
    // place.
    content.PackFilesReplaced.Raise(kPack);
    const bool loaded = manager.LoadSamplePackData(kPack);
    // Whatever was read since, what the earlier lessons point at stays alive.
    for (const auto* s : pointedAt) ORVIX_FUZZ_CHECK(s->FileName() == "known_0", "an earlier sample changed");

    if (!loaded) {
        ORVIX_FUZZ_CHECK(!manager.IsLoaded(kPack), "a refused pack counts as loaded");
        ORVIX_FUZZ_CHECK(manager.GetSamples(kPack) == known && manager.GetLessons(kPack) == knownLessons,
                         "a refused pack changed what it serves");
        ORVIX_FUZZ_CHECK(content.forgotten == std::vector<std::string>{kPack},
                         "a refused pack is not installed again");
        return 0;
    }
    ORVIX_FUZZ_CHECK(manager.IsLoaded(kPack) && content.forgotten.empty(),
                     "a loaded pack does not count as loaded");
    // The same text is parsed again here, which gives the checks a document to count against that
    // does not come from the manager.
    const auto document = SamplePackDataRaw::Parse(text);
    ORVIX_FUZZ_CHECK(document.has_value(), "a pack loaded from data that does not parse");
    CheckSamples(manager.GetSamples(kPack));
    CheckLessons(manager.GetLessons(kPack), *document, manager.GetSamples(kPack));
    return 0;
}
