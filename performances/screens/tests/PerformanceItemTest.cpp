/*
 * Tests one row of the performance list: its texts, playback, seeking, sharing and its
 * subscription to the player. Each row is a presenter with its own fake view, while all rows of a
 * test share one player, so starting one row is seen by the others through the player's state
 * change. A click only begins a load; the row shows itself as playing once the test calls
 * engine1.FinishLoad(true). The views keep the last value they were given, and the journal keeps
 * the order of player and analytics calls.
 */
#include "performances/screens/PerformanceItem.h"

#include "performances/screens/tests/ScreenFixture.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Performances {
namespace {

using namespace testing;

// Keeps only the latest value of each setter. Progress starts at -1, a value outside the range of
// a real position, so an expected 0 can't be met by the initial value.
class FakeRowView final : public PerformanceItemContract::View {
public:
    PerformanceItemContract::Presenter* presenter = nullptr;
    std::string title, date, duration, currentTime, cover;
    bool playing = false, active = false, android = false, dragging = false;
    float progress = -1;
    void SetPresenter(PerformanceItemContract::Presenter* p) override { presenter = p; }
    void SetPerformanceTitle(const std::string& t) override { title = t; }
    void SetPerformanceCreationDate(const std::string& d) override { date = d; }
    void SetPerformanceDuration(const std::string& d) override { duration = d; }
    void SetPerformanceCover(const std::string& id,
                             Orvix::Kit::UIKit::DistantTexture::IDistantTextureDisplayer*) override {
        cover = id;
    }
    void SetPlayPauseButtonState(bool p) override { playing = p; }
    void SetPerformanceProgress(float p) override {
        // A write during a drag is dropped, so playback doesn't pull the slider from under the
        // finger.
        if (!dragging) progress = p;
    }
    void SetPerformanceProgressState(bool a) override { active = a; }
    void SetCurrentTime(const std::string& t) override { currentTime = t; }
    void SetShareIconForTarget(bool a) override { android = a; }
};

class RowTest : public PerformanceScreenFixture {
protected:
    PerformanceReferencesPack Refs() {
        return {player.get(), &screens, DeviceTarget::Android, &events, &amplitude, nullptr, &samples};
    }
    // Data goes in before the view is attached, so the view is filled from a known performance.
    // The row is given the view's address, so tests declare the view first and it outlives the
    // row.
    std::shared_ptr<PerformanceItemPresenter> Row(const PerformancePtr& performance, FakeRowView& view) {
        auto row = std::make_shared<PerformanceItemPresenter>();
        row->UpdateData(std::make_shared<PerformanceItemConfig>(performance, Refs()), 0);
        row->Attach(&view);
        return row;
    }
};

TEST_F(RowTest, TheDateReadsInTheInterfacesLanguage) {
    using namespace std::chrono;
    // Midnight UTC on 3 February 2026, turned from seconds into the milliseconds that FormatDate
    // takes.
    const auto at =
        static_cast<std::int64_t>(sys_seconds{sys_days{2026y / February / 3}}.time_since_epoch().count()) *
        1000;
    const std::pair<i18n::LocalizationManager::Language, const char*> cases[] = {
        {i18n::LocalizationManager::Language::English, "03 Feb"},
        {i18n::LocalizationManager::Language::French, "03 févr."},
    };
    for (const auto& [language, date] : cases) {
        i18n::LocalizationManager::LoadLanguageFile(language, false);
        EXPECT_EQ(PerformanceItemPresenter::FormatDate(at), date);
    }
    // The loaded language is shared by the whole process, and the next test expects "14 nov."
    // without loading one, so it must not carry over.
    i18n::LocalizationManager::Reset();
}

TEST_F(RowTest, ShowsItsPerformanceAndPlaysOneRowAtATime) {
    PerformancePtr a = Saved("Alpha");
    PerformancePtr b = Saved("Beta");
    FakeRowView viewA, viewB;
    auto rowA = Row(a, viewA);
    auto rowB = Row(b, viewB);
    EXPECT_EQ(viewA.title, "Alpha");
    EXPECT_EQ(viewA.date, "14 nov.");
    EXPECT_EQ(viewA.duration, "00:37");
    EXPECT_EQ(viewA.cover, "Devevuz-cover-small");
    EXPECT_TRUE(viewA.android);
    EXPECT_FALSE(viewA.active);

    rowA->OnPlayPauseButtonClicked();
    engine1.FinishLoad(true);
    EXPECT_TRUE(viewA.playing);
    EXPECT_TRUE(viewA.active);
    // The text drops the fraction, 12.6 giving "00:12", while the progress keeps it: 12.6 / 37 is
    // about 0.34.
    engine1.time = 12.6f;
    rowA->UpdatePerformanceProgressAndTime();
    EXPECT_EQ(viewA.currentTime, "00:12");
    EXPECT_FLOAT_EQ(viewA.progress, 12.6f / 37);

    // A is reset as soon as B is clicked, before B's load has finished.
    rowB->OnPlayPauseButtonClicked();  // B while A plays: A shows its length again
    EXPECT_FALSE(viewA.playing);
    EXPECT_FALSE(viewA.active);
    EXPECT_EQ(viewA.progress, 0);
    engine1.FinishLoad(true);
    EXPECT_TRUE(viewB.playing);

    journal.clear();
    rowB->OnPlayPauseButtonClicked();  // the playing row stops, and plays again without a new load
    // No FinishLoad follows this click: the recording is still loaded, so the row is playing again
    // at once.
    rowB->OnPlayPauseButtonClicked();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "player:stop"), 1);
    EXPECT_EQ(
        std::count_if(journal.begin(), journal.end(), [](auto& l) { return l.starts_with("player:load"); }),
        0);
    EXPECT_TRUE(viewB.playing);
}

TEST_F(RowTest, SeekingOnlyWhilePlayingAndZeroLengthShowsNoProgress) {
    PerformancePtr a = Saved("Alpha");
    FakeRowView view;
    auto row = Row(a, view);
    engine1.time = 20;
    // The view is put back to the player's position, 20 / 37 or about 0.54, instead of the
    // requested 0.5.
    row->OnPerformanceProgressSeek(0.5f);  // not playing: snaps back, no seek
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "player:seek 18"), 0);
    EXPECT_FLOAT_EQ(view.progress, 20.0f / 37);
    row->OnPlayPauseButtonClicked();
    engine1.FinishLoad(true);
    // Half of 37 seconds is 18.5, and the player is sent the whole second, 18.
    row->OnPerformanceProgressSeek(0.5f);
    EXPECT_TRUE(Has("player:seek 18"));

    // The last argument is a length of 0, which would otherwise be the divisor of the progress;
    // the row must show 0.
    auto empty = std::make_shared<const Performance>("z_1", "Devevuz", "Zero", a->GetAudioFilePath(), 1, 0);
    FakeRowView zeroView;
    auto zero = Row(empty, zeroView);
    zero->UpdatePerformanceProgressAndTime();
    EXPECT_EQ(zeroView.progress, 0);
}

TEST_F(RowTest, ARenamedObjectShowsNotPlayingAndPooledViewsLeaveNoSubscription) {
    PerformancePtr a = Saved("Alpha");
    FakeRowView view;
    auto row = Row(a, view);
    row->OnPlayPauseButtonClicked();
    engine1.FinishLoad(true);
    ASSERT_TRUE(repository->RenamePerformance(a, "Renamed"));
    FakeRowView rebuilt;
    // The id is unchanged by the rename, yet the row built from the repository's current object
    // does not show as playing.
    auto renamedRow = Row(repository->GetPerformanceById(a->GetId()), rebuilt);
    EXPECT_FALSE(rebuilt.playing);

    // Counted while the two rows above are still attached, so their subscriptions are in both
    // totals. Each round attaches and detaches twice, and one forgotten subscription would raise
    // the count.
    const std::size_t before = player->PlayingStateChanged.Count();
    for (int i = 0; i < 5; ++i) {
        FakeRowView pooled;
        auto other = Row(a, pooled);
        other->Detach();
        other->Attach(&pooled);
        other->Detach();
    }
    EXPECT_EQ(player->PlayingStateChanged.Count(), before);
}

TEST_F(RowTest, ShareAndMoreActionsStopThePlayerFirst) {
    PerformancePtr a = Saved("Alpha");
    FakeRowView view;
    auto row = Row(a, view);
    // Drops what the setup logged, because the comparison below is exact.
    journal.clear();
    row->OnShareButtonClicked();
    // The stop is requested even though nothing was played here. The share itself lands in shared,
    // not in this journal.
    EXPECT_EQ(journal, (Journal{"record_shared catalog_my_record " + a->GetId(),
                                "ampl:record_shared RecordScreen Devevuz", "player:stop"}));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].mimeType, "audio/aac");
    row->OnMoreActionButtonClicked();
    EXPECT_EQ(screens.calls, Journal{"ShowEditPerformanceScreen RecordScreen FadeBottom"});
}

}  // namespace
}  // namespace StompwellScripts::Performances
