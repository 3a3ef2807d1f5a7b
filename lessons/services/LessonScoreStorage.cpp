/*
 * Turns score maps into string-to-float NRBF dictionaries and back, one file for each map. Best
 * and last scores share Read and Write and differ by path alone, and a standard exception from
 * decoding or encoding ends in the log instead of reaching the caller.
 */
#include "lessons/services/LessonScoreStorage.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "platform/nrbf/Collections.h"

namespace StompwellScripts::Lessons {

namespace nrbf = platform::nrbf;

namespace {
const engine::Logger kLog("LessonScoreStorage");
}

std::string FileLessonScoreStorage::BestScoresPath() {
    return engine::io::Paths::persistentDataPath() + "/lesson-best-score";
}

std::string FileLessonScoreStorage::LastScoresPath() {
    return engine::io::Paths::persistentDataPath() + "/lesson-last-score";
}

ScoreMap FileLessonScoreStorage::Read(const std::string& path) {
    if (!engine::io::File::Exists(path)) return {};
    try {
        auto bytes = engine::io::File::ReadAllBytes(path);
        // Thrown so that a failed read takes the same route as malformed content: set aside,
        // logged, empty result.
        if (!bytes) throw nrbf::FormatError("the file cannot be read");
        // Filled locally and returned when complete, so an entry that throws discards the whole
        // map rather than leaving half of it.
        ScoreMap scores;
        for (const auto& [id, value] : nrbf::ReadStringDictionary(nrbf::Read(*bytes)))
            scores[id] = value.AsPrimitive().AsSingle();
        return scores;
    } catch (const std::exception& e) {
        const std::string aside = engine::io::File::SetAside(path);
        kLog.Error("unreadable score file " + path + " (" + e.what() + "), read as empty" +
                   (aside.empty() ? std::string() : ", kept as " + aside));
        return {};
    }
}

void FileLessonScoreStorage::Write(const std::string& path, ScoreMap& scores) {
    nrbf::StringDictionaryEntries entries;
    for (auto& [id, value] : scores) {
        // Assigns through the reference, so the caller's map changes too, even if the write then
        // fails: -0.1 becomes 0.
        value = std::clamp(value, 0.0f, 1.0f);
        entries.emplace_back(id, nrbf::Value(nrbf::Primitive::Single(value)));
    }
    try {
        const auto root = nrbf::MakeStringDictionary(
            nrbf::DictionaryValueType::Primitive(nrbf::PrimitiveType::Single), entries);
        if (!engine::io::File::WriteAtomic(path, nrbf::Write(root))) kLog.Error("could not write " + path);
    } catch (const std::exception& e) {
        kLog.Error("could not write " + path + ": " + e.what());
    }
}

}  // namespace StompwellScripts::Lessons
