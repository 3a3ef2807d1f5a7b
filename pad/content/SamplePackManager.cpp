/*
 * Reads a pack's data file into pad samples and lessons and keeps them by pack id. A load passes
 * the parsed document to Build, which checks and creates the samples first, then has
 * RawLessonParser resolve each lesson note to one of those samples by file name. Checks signal
 * refusal by throwing, and the load turns that into a logged false. A pack must be loaded before
 * its samples or lessons are asked for. When its files are replaced it is only marked, and goes on
 * being served as read until the next successful load.
 */
#include "pad/content/SamplePackManager.h"

#include <algorithm>
#include <set>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "foundation/base/Precondition.h"
#include "pad/samples/NativeSamplesList.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts {

using Content::Data::Raw::LessonRaw;
using Content::Data::Raw::SamplePackDataRaw;
using Deck::DeckManager;
using Lessons::Lesson;
using Lessons::LessonStep;
using Lessons::LessonStepDeck;
using Sample::PadSample;

namespace {
const engine::Logger kLog("SamplePackManager");

// Replaces each "{0}" with the number: "Lesson {0}" and 3 give "Lesson 3". The search resumes at
// the inserted digits, which hold no brace, so it cannot match them and loop.
std::string FormatPlaceholder(std::string text, int value) {
    const std::string token = "{0}";
    for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos))
        text.replace(pos, token.size(), std::to_string(value));
    return text;
}
}  // namespace

SamplePackManager::SamplePackManager(AdditionalContent::ISamplePackContentManager* contentManager)
    : _contentManager(contentManager) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(_contentManager);
    // Only packs already read are marked. One that was never loaded needs no mark, since its first
    // load reads the current files anyway.
    _replacedId = _contentManager->PackFilesReplaced.Scoped([this](const std::string& id) {
        if (_packs.contains(id)) _replaced.insert(id);
    });
}

// The subscription's callback captures this and uses _packs and _replaced. Those members are
// declared after _replacedId and so are destroyed before it, which is why the subscription is
// dropped here, while they still exist.
SamplePackManager::~SamplePackManager() {
    _replacedId.Reset();
}

const PadSampleList& SamplePackManager::GetSamples(const std::string& id) const {
    auto it = _packs.find(id);
    if (it == _packs.end())
        throw engine::Exception("You are trying to access " + id +
                                " samples but the sample pack has not been loaded yet.");
    return it->second.Samples;
}

const LessonList& SamplePackManager::GetLessons(const std::string& id) const {
    auto it = _packs.find(id);
    if (it == _packs.end())
        throw engine::Exception("You are trying to access " + id +
                                " lessons but the sample pack has not been loaded yet.");
    return it->second.Lessons;
}

bool SamplePackManager::LoadSamplePackData(const std::string& id) {
    if (IsLoaded(id)) return true;
    // The id goes into the path lookup below, so it has to be a plain name before it is used
    // there.
    if (!engine::io::File::IsPlainName(id)) {
        kLog.Error("refused the pack data of the unsafe pack id " + id);
        return false;
    }
    const std::string path = _contentManager->GetDataPath(id);
    auto text = engine::io::File::ReadAllText(path);
    if (!text) {
        kLog.Error("no readable pack data at " + path);
        _contentManager->ForgetInstalledVersion(id);
        return false;
    }
    std::string error;
    auto document = SamplePackDataRaw::Parse(*text, &error);
    try {
        if (!document) throw engine::Exception("the pack data does not parse: " + error);
        // The new data is built completely before _packs is touched. If the document is refused, a
        // pack read earlier stays in place with its mark in _replaced, so it is still served and
        // the next load tries again.
        SamplePackData built = Build(*document, id);
        if (auto it = _packs.find(id); it != _packs.end()) {
            // Moving the lists keeps the sample and lesson objects at their addresses, so plain
            // pointers to them stay valid. A reference obtained from GetSamples or GetLessons,
            // however, shows the new list after the assignment.
            _outdated.push_back(std::move(it->second));
            it->second = std::move(built);
        } else {
            _packs.emplace(id, std::move(built));
        }
        _replaced.erase(id);
        return true;
    } catch (const std::exception& e) {
        kLog.Error("refused the pack data of " + id + ": " + e.what());
        _contentManager->ForgetInstalledVersion(id);
        return false;
    }
}

void SamplePackManager::ReportUnplayable(const std::string& id) {
    // Marking makes IsLoaded false, so the next load reads the file again, yet GetSamples still
    // answers in the meantime.
    if (_packs.contains(id)) _replaced.insert(id);
    _contentManager->ForgetInstalledVersion(id);
}

SamplePackManager::SamplePackData SamplePackManager::Build(const SamplePackDataRaw& document,
                                                           const std::string& id) {
    PadSampleList samples = BuildSamples(document, id);
    if (document.SamplePackId != id)
        kLog.Warning("pack data of " + id + " names the pack " + document.SamplePackId +
                     "; its lessons take the id it was loaded under");
    LessonList lessons = RawLessonParser::GetLessons(document, samples, id);
    return {std::move(samples), std::move(lessons)};
}

// Checks the samples in document order and throws at the first bad one, so a list is returned only
// when the whole set is acceptable. Names must be unique, and distinct from the built-in sounds,
// because lessons find samples by name.
PadSampleList SamplePackManager::BuildSamples(const SamplePackDataRaw& document, const std::string& id) {
    const auto& raws = document.Samples;
    if (raws.size() != 12 && raws.size() != 24)
        throw engine::Exception("a pack holds 12 or 24 samples, not " + std::to_string(raws.size()));
    std::set<std::string> reserved;
    for (const auto& e : Audio::NativeSamplesList::Table()) reserved.insert(e.id);
    std::set<std::string> names;
    std::set<int> positions;
    PadSampleList samples;
    int previous = -1;
    for (const auto& raw : raws) {
        if (!engine::io::File::IsPlainName(raw.FileName))
            throw engine::Exception("the sample name \"" + raw.FileName + "\" is not a plain name");
        if (reserved.contains(raw.FileName))
            throw engine::Exception("the sample name " + raw.FileName + " is taken by a built-in sound");
        if (!names.insert(raw.FileName).second)
            throw engine::Exception("two samples are named " + raw.FileName);
        // Being in range and unique together means that the positions are filled without gaps: 12
        // samples must use each of 0 to 11 exactly once. The range is tested first, so a bad value
        // never enters the set.
        if (raw.Position < 0 || raw.Position >= static_cast<int>(raws.size()) ||
            !positions.insert(raw.Position).second)
            throw engine::Exception("the sample " + raw.FileName + " has a bad or repeated position " +
                                    std::to_string(raw.Position));
        // Compares decks, not positions, so samples within one deck may come in any order. Only a
        // step back to an earlier deck is refused.
        if (DeckManager::GetDeckForPosition(raw.Position) < DeckManager::GetDeckForPosition(previous))
            throw engine::Exception("deck A samples must come before deck B samples");
        previous = raw.Position;
        auto group =
            Sample::SampleGroupUtils::GetSampleGroupForGroupName(raw.Group);  // throws for an unknown name
        auto sample =
            std::make_shared<PadSample>(group, raw.FileName, raw.Position, raw.Duration, raw.InterruptGroup);
        sample->SetFullPath(id);
        samples.push_back(std::move(sample));
    }
    return samples;
}

LessonList RawLessonParser::GetLessons(const SamplePackDataRaw& dataRaw, const PadSampleList& samples,
                                       const std::string& samplePackId) {
    // The map holds plain pointers, and the lessons built from it keep them, so the objects in
    // samples must outlive the lessons. SamplePackData stores both lists together for that reason.
    SampleMap map;
    for (const auto& s : samples)
        if (!map.emplace(s->FileName(), s.get()).second)
            throw engine::ArgumentException("An item with the same key has already been added. Key: " +
                                            s->FileName());
    LessonList lessons;
    for (std::size_t i = 0; i < dataRaw.Lessons.size(); ++i)
        lessons.push_back(LessonRawToLesson(dataRaw.Lessons[i], samplePackId, static_cast<int>(i), map));
    return lessons;
}

std::shared_ptr<Lesson> RawLessonParser::LessonRawToLesson(const LessonRaw& lessonRaw,
                                                           const std::string& samplePackId, int lessonIndex,
                                                           const SampleMap& map) {
    const int number = lessonIndex + 1;
    if (lessonRaw.Events.empty())
        throw engine::Exception("lesson " + std::to_string(number) + " has no events");
    auto lookup = [&](const std::string& note) {
        auto it = map.find(note);
        if (it == map.end())
            throw engine::Exception("lesson " + std::to_string(number) + " names the unknown sample " + note);
        return it->second;
    };
    // This has to run before the deck lookup below, which takes the first note of the first event,
    // and before the loop, which takes the first sample of each step.
    for (const auto& e : lessonRaw.Events)
        if (e.NotesId.empty())
            throw engine::Exception("lesson " + std::to_string(number) + " has an event without notes");

    float previousTime = lessonRaw.Events.front().Time;
    // Starting on the first event's deck means no deck step is added ahead of the first event.
    Deck::Deck currentDeck = DeckManager::GetSampleDeck(*lookup(lessonRaw.Events.front().NotesId.front()));
    float duration = 0.0f;
    std::vector<std::shared_ptr<LessonStep>> steps;
    std::vector<PadSample*> active;
    for (const auto& event : lessonRaw.Events) {
        std::vector<PadSample*> stepSamples;
        for (const auto& note : event.NotesId) {
            PadSample* s = lookup(note);
            stepSamples.push_back(s);
            if (std::find(active.begin(), active.end(), s) == active.end()) active.push_back(s);
            // The lesson lasts until the last sample has finished sounding, which need not belong
            // to the last event: a 1.5 s sample at 3.0 gives 4.5, and a 0.2 s sample at 4.0 leaves
            // it there.
            duration = std::max(duration, event.Time + s->Duration);
        }
        const Deck::Deck deck = DeckManager::GetSampleDeck(*stepSamples.front());
        // The deck change is placed halfway between the two events: with events at 2.0 and 3.0 on
        // different decks it falls at 2.5. An event's first note alone decides its deck, and it is
        // read before stepSamples is moved away.
        if (deck != currentDeck)
            steps.push_back(std::make_shared<LessonStepDeck>(0.5f * (previousTime + event.Time), deck));
        steps.push_back(std::make_shared<LessonStep>(event.Time, std::move(stepSamples)));
        previousTime = event.Time;
        currentDeck = deck;
    }
    std::string title =
        FormatPlaceholder(i18n::LocalizationManager::GetLocalizedValue("tutorial_lesson_number"), number);
    return std::make_shared<Lesson>(std::move(title), duration, std::move(steps), std::move(active),
                                    samplePackId, lessonIndex);
}

}  // namespace StompwellScripts
