/*
 * Tests the dialog that follows a take by driving the presenter and recorder against a fake view
 * and a scripted recording unit. Three logs hold the evidence: view.calls for what the dialog was
 * told, screens.calls for navigation, and the fixture's journal for analytics and unit calls.
 * Comparing a whole log checks order and count too, so tests clear view.calls where only a later
 * step matters. A started encoding stays open until the test calls unit.Complete, which lets it
 * look at the dialog in the middle of a save.
 */
#include "performances/screens/PendingPerformanceScreen.h"

#include "performances/screens/tests/ScreenFixture.h"

namespace StompwellScripts::Performances {
namespace {

using namespace testing;
using Orvix::Audio::RecorderResult;

// Writes down what the presenter asks; the name field raises its change like the real one.
class FakeDialogView final : public PendingPerformanceContract::View {
public:
    Journal calls;
    PendingPerformanceContract::Presenter* presenter = nullptr;
    void SetImagePackCover(const std::string& id) override { calls.push_back("cover " + id); }
    void SetTextDuration(const std::string& t) override { calls.push_back("duration " + t); }
    void SetInputFieldRecordName(const std::string& name) override {
        calls.push_back("name " + name);
        if (presenter) presenter->OnInputFieldNameUpdated(name);
    }
    void SetPreviewIndicator(bool playing) override {
        calls.push_back(playing ? "pause picture" : "play picture");
    }
    void ShowErrorDuringSaving() override { calls.push_back("saving error"); }
    void ShowRecordNameNotValid() override { calls.push_back("invalid shown"); }
    void HideRecordNameNotValid() override { calls.push_back("invalid hidden"); }
    void ShowLoader() override { calls.push_back("loader shown"); }
    void HideLoader() override { calls.push_back("loader hidden"); }
    void SetLoaderProgressText(const std::string& t) override { calls.push_back(t); }
};

// Starts each test with a finished take pending and the dialog already shown. The view is declared
// before the presenter, so the presenter, which was given its address, is destroyed first.
class DialogTest : public PerformanceScreenFixture {
protected:
    FakeDialogView view;
    std::unique_ptr<PendingPerformancePresenter> presenter;
    void SetUp() override {
        PerformanceScreenFixture::SetUp();
        presenter = std::make_unique<PendingPerformancePresenter>(&view, services);
        // Must be set before Show, which fills the name field: the fake hands that name back to
        // the presenter, and the first "invalid hidden" in the log comes from this echo.
        view.presenter = presenter.get();
        Take();
        presenter->Show();
    }
};

TEST_F(DialogTest, ShowsTheTakeAndFollowsValidNamesOnly) {
    const std::string defaultName = recorder->GetPendingPerformance().GetDisplayName();
    EXPECT_EQ(view.calls, (Journal{"cover Devevuz-cover-small", "duration 00:37", "name " + defaultName,
                                   "invalid hidden", "play picture", "invalid hidden", "loader hidden"}));
    EXPECT_TRUE(Has("ampl:save_displayed 37"));
    view.calls.clear();
    presenter->OnInputFieldNameUpdated("Night drive");
    // The exclamation mark makes the name invalid: the message appears and the take keeps the last
    // valid name.
    presenter->OnInputFieldNameUpdated("Night drive!");
    EXPECT_EQ(view.calls, (Journal{"invalid hidden", "invalid shown"}));
    EXPECT_EQ(recorder->GetPendingPerformance().GetDisplayName(), "Night drive");
    presenter->OnResetPerformanceNameClicked();
    EXPECT_EQ(view.calls.back(), "invalid shown");
    // An empty name is refused on save as well: the state stays Pending and no encode reaches the
    // unit.
    presenter->OnSavePerformanceClicked("");
    EXPECT_EQ(recorder->GetState(), PerformanceRecorderState::Pending);
    EXPECT_EQ(
        std::count_if(journal.begin(), journal.end(), [](auto& l) { return l.starts_with("unit:encode"); }),
        0);
    EXPECT_EQ(recorder->GetPendingPerformance().GetDisplayName(), "Night drive");
}

TEST_F(DialogTest, SavingShowsItsProgressThenTheSavedScreen) {
    presenter->OnPreviewPerformanceClicked();
    EXPECT_TRUE(recorder->IsPlayingPreviewPendingPerformance());
    view.calls.clear();
    unit.progress = 0.1f;
    presenter->OnSavePerformanceClicked("Night drive");
    EXPECT_EQ(view.calls, (Journal{"invalid hidden", "play picture", "loader shown", "10% Loaded"}))
        << "the replay stops before the encoding";
    // The text is refreshed at intervals, not every frame: 6 frames on it still reads 10%, and by
    // frame 13 it has moved. 0.425 reads as 42%, the half percent being dropped.
    unit.progress = 0.425f;
    Frames(6);  // 0.1 s: no update yet
    EXPECT_EQ(view.calls.back(), "10% Loaded");
    Frames(7);
    EXPECT_EQ(view.calls.back(), "42% Loaded");
    unit.progress = 1.0f;
    Frames(13);
    EXPECT_EQ(view.calls.back(), "100% Loaded");
    // While it saves, nothing reaches the recorder.
    presenter->OnCancelPerformanceClicked();
    presenter->OnSavePerformanceClicked("Other");
    presenter->OnPreviewPerformanceClicked();
    EXPECT_EQ(recorder->GetState(), PerformanceRecorderState::Saving);

    const std::string id =
        recorder->GetState() == PerformanceRecorderState::Saving ? "devevuz_1700000000000" : "";
    unit.Complete(RecorderResult::Success);
    EXPECT_EQ(view.calls.back(), "loader hidden");
    EXPECT_TRUE(Has("record_dismiss save " + id + " 37"));
    EXPECT_TRUE(Has("ampl:record_saved Devevuz"));
    EXPECT_EQ(screens.calls, (Journal{"HidePendingPerformanceScreen FreePad NoTransition",
                                      "ShowSavedPerformanceScreen PendingPerformanceScreen NoTransition"}));
    // ASSERT ends the test on a missing performance, before the next line would dereference null.
    ASSERT_TRUE(repository->GetPerformanceById(id));
    EXPECT_EQ(repository->GetPerformanceById(id)->GetDisplayName(), "Night drive");
}

TEST_F(DialogTest, FailedSavesKeepTheDialogAndTheTake) {
    // The encoding is refused at its start, so the loader is hidden without ever having been
    // shown.
    unit.encodeResult = RecorderResult::IOFileException;
    view.calls.clear();
    presenter->OnSavePerformanceClicked("Take one");
    EXPECT_EQ(view.calls, (Journal{"invalid hidden", "loader hidden", "saving error"}));

    unit.encodeResult = RecorderResult::Success;
    unit.progress = 0.5f;
    presenter->OnSavePerformanceClicked("Take one");
    // This time the encoding starts and fails on completion; the take goes back to Pending and no
    // screen changes, so it can be saved again.
    unit.Complete(RecorderResult::MediaServiceException);
    EXPECT_EQ(view.calls.back(), "saving error");
    EXPECT_EQ(recorder->GetState(), PerformanceRecorderState::Pending);
    EXPECT_TRUE(screens.calls.empty());

    // A second save runs its own progress from the start.
    view.calls.clear();
    unit.progress = 0.05f;
    presenter->OnSavePerformanceClicked("Take one");
    // The failed attempt had reached 50%, so 5% right after the click shows that nothing was
    // carried over.
    EXPECT_EQ(view.calls.back(), "5% Loaded");
    unit.Complete(RecorderResult::Success);
    EXPECT_EQ(screens.calls.size(), 2u);
}

// Cancelling during a replay removes the take and leaves the recorder Idle. The dialog fades out
// here, whereas a successful save hides it with no transition.
TEST_F(DialogTest, CancelDeletesTheTakeAndHides) {
    presenter->OnPreviewPerformanceClicked();
    presenter->OnCancelPerformanceClicked();
    EXPECT_TRUE(Has("ampl:record_cancelled"));
    EXPECT_TRUE(Has("record_dismiss cancel devevuz_1700000000000 37"));
    EXPECT_TRUE(Has("unit:remove"));
    EXPECT_EQ(recorder->GetState(), PerformanceRecorderState::Idle);
    EXPECT_EQ(screens.calls, Journal{"HidePendingPerformanceScreen FreePad FadeBottom"});
}

}  // namespace
}  // namespace StompwellScripts::Performances
