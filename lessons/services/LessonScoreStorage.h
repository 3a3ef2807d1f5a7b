#pragma once
// The best and the last score of every lesson, by lesson id, in two MS-NRBF files of the
// persistent data folder ("/lesson-best-score" and "/lesson-last-score").
#include <map>
#include <string>

namespace StompwellScripts::Lessons {

using ScoreMap = std::map<std::string, float>;

class LessonScoreStorage {
public:
    virtual ~LessonScoreStorage() = default;
    virtual ScoreMap ReadBestScores() = 0;
    // Clamps every value of the given map to 0..1, in that map, then stores a copy.
    virtual void WriteBestScores(ScoreMap& scores) = 0;
    virtual ScoreMap ReadLastScores() = 0;
    virtual void WriteLastScores(ScoreMap& scores) = 0;
};

// A missing file reads as empty. A file that cannot be read or is not a map of scores is logged,
// set aside (path + ".damaged") so nothing stored is lost, and read as empty. Writes go to a
// temporary file renamed into place; a failed write is logged and the previous file stays.
class FileLessonScoreStorage final : public LessonScoreStorage {
public:
    static std::string BestScoresPath();
    static std::string LastScoresPath();

    ScoreMap ReadBestScores() override { return Read(BestScoresPath()); }
    void WriteBestScores(ScoreMap& scores) override { Write(BestScoresPath(), scores); }
    ScoreMap ReadLastScores() override { return Read(LastScoresPath()); }
    void WriteLastScores(ScoreMap& scores) override { Write(LastScoresPath(), scores); }

private:
    static ScoreMap Read(const std::string& path);
    static void Write(const std::string& path, ScoreMap& scores);
};

}  // namespace StompwellScripts::Lessons
