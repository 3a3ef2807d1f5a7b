#pragma once
// What the progress screen and the trophy popup are tested over: statistics set by hand, the
// real trophy manager over an in-memory store, analytics writing one journal, and the English
// texts.
#include <memory>
#include <string>
#include <vector>

#include "lessons/progress/ProgressServices.h"
#include "lessons/progression/Statistics.h"
#include "lessons/progression/Trophies.h"
#include "services/events/testing/SilentAmplitudeSender.h"
#include "services/events/testing/SilentEventManager.h"

namespace StompwellScripts::Progress::testing {

using Journal = std::vector<std::string>;

class HandStatistics final : public Lessons::StatisticsManager {
public:
    int starsUnlocked = 0, totalStars = 45, packsFinished = 0, totalPacks = 15;
    int bronze = 0, silver = 0, gold = 0, platinum = 0;
    float miss = 0, late = 0, early = 0, good = 0, perfect = 0;

    int GetTotalStarsUnlocked() const override { return starsUnlocked; }
    int GetTotalStars() const override { return totalStars; }
    int GetSamplePackFinished() const override { return packsFinished; }
    int GetTotalSamplePacks() const override { return totalPacks; }
    int GetTotalBronzeVinyl() const override { return bronze; }
    int GetTotalSilverVinyl() const override { return silver; }
    int GetTotalGoldVinyl() const override { return gold; }
    int GetTotalPlatinumVinyl() const override { return platinum; }
    // Derived from the four tiers, so changing one vinyl count also moves the lesson total: 3, 2,
    // 1 and 4 give 10.
    int GetTotalLessonSucceed() const override { return bronze + silver + gold + platinum; }
    // The five accuracy figures are fractions, not percentages, and pass through unclamped: 0.25
    // means 25 %, and 1.5 reaches the caller as it is.
    float GetMissPercent() const override { return miss; }
    float GetLatePercent() const override { return late; }
    float GetEarlyPercent() const override { return early; }
    float GetGoodPercent() const override { return good; }
    float GetPerfectPercent() const override { return perfect; }
};

class MemoryTrophyStorage final : public Lessons::TrophyStorage {
public:
    Lessons::TrophyUnlockedData record;
    int writes = 0;
    // Returns a copy, so a later change to record does not alter what a caller already holds.
    Lessons::TrophyUnlockedData ReadTrophyData() override { return record; }
    void WriteTrophyData(const Lessons::TrophyUnlockedData& data) override {
        record = data;
        ++writes;
    }
};

class JournalEvents final : public Event::testing::SilentEventManager {
public:
    // Keeps a reference, so the journal must outlive this sender.
    explicit JournalEvents(Journal& journal) : _journal(journal) {}
    void SendProgressTabDisplay(Event::ProgressTabEnum tab) override {
        _journal.push_back("event tab " + Event::StringValue(tab));
    }
    void SendTrophyUnlockScreenDisplayed(const std::string& trophy) override {
        _journal.push_back("event trophy " + trophy);
    }

private:
    Journal& _journal;
};

class JournalAmplitude final : public Analytics::testing::SilentAmplitudeSender {
public:
    explicit JournalAmplitude(Journal& journal) : _journal(journal) {}
    void SendProgressTabDisplay(Event::ProgressTabEnum tab) override {
        _journal.push_back("amplitude tab " + Event::StringValue(tab));
    }
    void SendTrophyUnlockScreenDisplayed(const std::string& trophy) override {
        _journal.push_back("amplitude trophy " + trophy);
    }

private:
    Journal& _journal;
};

}  // namespace StompwellScripts::Progress::testing
