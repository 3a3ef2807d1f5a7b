/*
 * Stands in for the stored counters where a test needs no files: each increment raises a plain
 * field and the matching getter returns it. Nothing is loaded, saved or reset on a new version.
 */
#pragma once
// The usage counters in memory, each counting its calls; a test that records a call too
// derives from it.
#include "shell/rating/Statistics.h"

namespace Rating::testing {

struct CountingStatistics : Statistics {
    // Public, so a test can set a starting state directly, even one that increments cannot reach,
    // such as an accepted count of -1.
    int launches = 0, games = 0, packsLoaded = 0, shown = 0, accepted = 0;
    bool shownThisSession = false;
    void IncrementNumAppLaunches() override { ++launches; }
    int GetNumberAppLaunches() const override { return launches; }
    void IncrementTotalNumberOfGames() override { ++games; }
    int GetTotalNumberOfGames() const override { return games; }
    void IncrementNbSamplePackLoaded() override { ++packsLoaded; }
    int GetNbSamplePackLoaded() const override { return packsLoaded; }
    void IncrementNumRatingRequestDisplay() override { ++shown; }
    int GetNumRatingRequestDisplayForCurrentAppVersion() const override { return shown; }
    bool GetDidDisplayRatingRequestThisSession() const override { return shownThisSession; }
    void SetDidDisplayRatingRequestThisSession(bool value) override { shownThisSession = value; }
    void IncrementNumRatingRequestAccepted() override { ++accepted; }
    int GetNumRatingRequestAcceptedForCurrentAppVersion() const override { return accepted; }
};

}  // namespace Rating::testing
