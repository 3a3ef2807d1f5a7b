/*
 * Drives the presenters of the saved, rename, delete and actions-menu screens directly, with no
 * screen built, and checks what they tell their view and the services. What a presenter says to
 * its view lands in the fake view's calls, player, analytics and advert lines in the fixture's
 * journal, and navigation in screens.calls. The tests clear these lists between steps so that a
 * comparison covers one action. Loads and adverts end only when the test says so, through
 * engine1.FinishLoad and interstitial.pending, which makes the states in between visible.
 */
#include "performances/screens/SavedPerformanceScreen.h"

#include "performances/screens/tests/ScreenFixture.h"

namespace StompwellScripts::Performances {
namespace {

using namespace testing;

// Stands in for both views at once, so one object serves two presenters. The contracts name the
// same thing differently (SetImagePackCover and SetCover), and both write the same line here.
class FakeSavedView final : public SavedPerformanceContract::View, public RenamePerformanceContract::View {
public:
    Journal calls;
    void SetImagePackCover(const std::string& id) override { calls.push_back("cover " + id); }
    void SetTextDuration(const std::string& t) override { calls.push_back("duration " + t); }
    void SetPerformanceName(const std::string& n) override { calls.push_back("name " + n); }
    // The picture shows what a press would do and not what is going on: playing gives the pause
    // picture, silence the play picture.
    void SetPreviewIndicator(bool playing) override {
        calls.push_back(playing ? "pause picture" : "play picture");
    }
    void SetCover(const std::string& id) override { calls.push_back("cover " + id); }
    void SetDuration(const std::string& t) override { calls.push_back("duration " + t); }
    void SetInputFieldRecordName(const std::string& n) override { calls.push_back("field " + n); }
    void ShowRecordNameNotValid() override { calls.push_back("invalid shown"); }
    void HideRecordNameNotValid() override { calls.push_back("invalid hidden"); }
    void HandlePreviewState(bool playing) override {
        calls.push_back(playing ? "pause picture" : "play picture");
    }
    void ShowRenameFailed() override { calls.push_back("rename failed shown"); }
};

// Passes only for an engine::Exception with exactly this text. An exception of another type is not
// caught here and fails the test by itself.
void ExpectThrows(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no exception: " << text;
    } catch (const engine::Exception& e) {
        EXPECT_EQ(e.what(), text);
    }
}

using SavedScreenTest = PerformanceScreenFixture;

TEST_F(SavedScreenTest, BindingAndShowingNeedAListedPerformance) {
    FakeSavedView view;
    SavedPerformancePresenter saved(&view, services);
    ExpectThrows([&] { saved.Show(); }, "You have not bound performance!");
    ExpectThrows([&] { saved.BindPerformance("nope_1"); }, "Performance not found with this id : nope_1");
    RenamePerformancePresenter rename(&view, services);
    ExpectThrows([&] { rename.Show(); }, "You have not bound performance!");
    ExpectThrows([&] { rename.BindPerformance("nope_1"); }, "Performance not found with this id : nope_1");
    DeletePerformancePresenter remove([](const std::string&) {}, [] {}, services);
    // A failed bind leaves the presenter unbound, so the Show that follows still throws. The
    // message of this presenter carries no id, unlike the other two.
    ExpectThrows([&] { remove.BindPerformance("nope_1"); }, "Performance not found");
    ExpectThrows([&] { remove.Show(); }, "You have not bound performance!");
}

TEST_F(SavedScreenTest, PlaysPausesResumesAndShowsOnlyItsOwnPlayback) {
    PerformancePtr other = Saved("Other");
    PerformancePtr mine = Saved("Mine");
    FakeSavedView view;
    SavedPerformancePresenter saved(&view, services);
    saved.BindPerformance(mine->GetId());
    saved.Show();
    // The 37 seconds of the fixture's take read as 00:37, and the cover's id is the pack's name
    // with "-cover-small" behind it.
    EXPECT_EQ(view.calls,
              (Journal{"cover Devevuz-cover-small", "duration 00:37", "name Mine", "play picture"}));
    view.calls.clear();
    saved.OnPreviewPerformanceClicked();  // the early true of the load is not shown
    EXPECT_TRUE(view.calls.empty());
    // The first press only began the load. Its end starts the playback and brings the first pause
    // picture, then the two presses below pause and resume.
    engine1.FinishLoad(true);
    saved.OnPreviewPerformanceClicked();
    saved.OnPreviewPerformanceClicked();
    EXPECT_EQ(view.calls, (Journal{"pause picture", "play picture", "pause picture"}));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "player:pause"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "player:seek 0"), 0) << "resumes where it paused";
    // Another performance's playback is not this screen's.
    player->Load(other);
    engine1.FinishLoad(true);
    // Cleared after the load, so the check covers only the change that Play brings for the other
    // performance.
    view.calls.clear();
    player->Play();
    EXPECT_TRUE(view.calls.empty());
    saved.Hide();
}

TEST_F(SavedScreenTest, CloseWaitsForTheAdvertAndShareHandsTheFileOver) {
    PerformancePtr mine = Saved("Mine");
    FakeSavedView view;
    SavedPerformancePresenter saved(&view, services);
    saved.BindPerformance(mine->GetId());
    saved.Show();
    journal.clear();
    saved.OnSharePerformanceClicked();
    // The player stops before anything is reported, and the share is reported twice, to the event
    // manager and to Amplitude, each in its own wording.
    EXPECT_EQ(journal, (Journal{"player:stop", "record_shared pop_up " + mine->GetId(),
                                "ampl:record_shared SavedPerformanceScreen Devevuz"}));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].filePath, mine->GetAudioFilePath());
    EXPECT_EQ(shared[0].name, "Mine");
    EXPECT_EQ(shared[0].mimeType, "audio/aac");
    EXPECT_EQ(shared[0].title, "Share your record");
    EXPECT_EQ(shared[0].subject, "New record");
    // Only the start of the text is compared, up to where the address for Android would follow.
    EXPECT_TRUE(shared[0].text.starts_with(
        "Listen to my latest sound, recorded with Stompwell App :\n- on Android : "));

    journal.clear();
    saved.OnCloseClicked();
    // The 12 is the number of the button value passed to the advert service, as the fake writes
    // it.
    EXPECT_EQ(journal, (Journal{"player:stop", "interstitial 12"}));
    // The close has asked for the advert but not for the hide. That comes from the callback alone,
    // run on the next line.
    EXPECT_TRUE(screens.calls.empty());
    interstitial.pending(false);
    EXPECT_EQ(screens.calls, Journal{"HideSavedPerformanceScreen FreePad FadeBottom"});
}

TEST_F(SavedScreenTest, RenameStoresOnlyValidNamesAndDeleteRemoves) {
    PerformancePtr mine = Saved("Mine");
    // The stored text is kept as it was, to show after the refused names that nothing was written.
    const std::string record =
        *engine::io::File::ReadAllText(PerformanceUtils::BuildJsonFilePath(mine->GetId()));
    FakeSavedView view;
    RenamePerformancePresenter rename(&view, services);
    rename.BindPerformance(mine->GetId());
    rename.Show();
    // The name goes into the input field here and not into a label, and the warning line starts
    // hidden.
    EXPECT_EQ(view.calls, (Journal{"cover Devevuz-cover-small", "duration 00:37", "field Mine",
                                   "invalid hidden", "play picture"}));
    int changes = 0;
    repository->PerformancesChanged.Subscribe([&] { ++changes; });
    view.calls.clear();
    rename.OnInputFieldNameUpdated("bad.name");
    rename.OnSaveClicked("bad.name");
    // Typing and saving each check the name by themselves, so one bad name given to both brings
    // the warning twice.
    EXPECT_EQ(view.calls, (Journal{"invalid shown", "invalid shown"}));
    EXPECT_EQ(engine::io::File::ReadAllText(PerformanceUtils::BuildJsonFilePath(mine->GetId())), record);
    EXPECT_TRUE(screens.calls.empty());
    rename.OnSaveClicked("Mine");  // the same name is stored again
    // The two refused names raised no change, so the single one counted comes from the valid save.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Has("record_renamed " + mine->GetId()));
    EXPECT_EQ(screens.calls, Journal{"HideRenamePerformanceScreen RecordScreen FadeBottom"});

    journal.clear();
    engine1.FinishLoad(true);
    rename.TogglePreview();
    rename.TogglePreview();
    // Two toggles leave one stop and no pause: this preview ends where the saved screen's would
    // pause and later resume.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "player:stop"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "player:pause"), 0);

    // The hide from the rename is still in the list and would spoil the comparison at the end.
    screens.calls.clear();
    std::string shownName;
    // The first callback gets the name to show, the second runs when the delete fails, which must
    // not happen here.
    DeletePerformancePresenter remove([&](const std::string& name) { shownName = name; },
                                      [] { ADD_FAILURE(); }, services);
    remove.BindPerformance(mine->GetId());
    remove.Show();
    EXPECT_EQ(shownName, "Mine");
    remove.OnDeleteClicked();
    // A delete takes the entry out of the repository and the audio from the disk.
    EXPECT_FALSE(repository->GetPerformanceById(mine->GetId()));
    EXPECT_FALSE(engine::io::File::Exists(mine->GetAudioFilePath()));
    EXPECT_EQ(screens.calls, Journal{"HideDeletePerformanceScreen EditPerformance FadeBottom"});
}

// A storage that refuses to write (a read-only disk): the rename says its valid name could not
// be saved, the delete says it failed, and both screens stay with the performance as it was.
TEST_F(SavedScreenTest, ARefusedRenameOrDeleteSaysItFailedAndStays) {
    PerformancePtr mine = Saved("Mine");
    const std::string record = PerformanceUtils::BuildJsonFilePath(mine->GetId());
    // With the record gone and a file below its path, the path is a folder that can be neither
    // overwritten nor deleted.
    ASSERT_TRUE(engine::io::File::Delete(record));
    ASSERT_TRUE(engine::io::File::WriteAtomic(record + "/in-the-way", std::string_view("x")));
    FakeSavedView view;
    RenamePerformancePresenter rename(&view, services);
    rename.BindPerformance(mine->GetId());
    view.calls.clear();
    rename.OnSaveClicked("New name");
    // The name is valid, so the view hears of the failed write and not of a bad name.
    EXPECT_EQ(view.calls, Journal{"rename failed shown"});
    int failures = 0;
    DeletePerformancePresenter remove([](const std::string&) {}, [&] { ++failures; }, services);
    remove.BindPerformance(mine->GetId());
    remove.OnDeleteClicked();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(screens.calls.empty());
    // A failed write leaves the old name in the repository too, so the list and the disk don't
    // drift apart.
    EXPECT_EQ(repository->GetPerformanceById(mine->GetId())->GetDisplayName(), "Mine");
    // The audio outlives a refused delete, so the performance that stays listed can still be
    // played.
    EXPECT_TRUE(engine::io::File::Exists(mine->GetAudioFilePath()));
}

// The recording manager only writes the calls down, so one menu can have all three buttons pressed
// in turn. Each press hides the menu, naming where it leads. Rename and delete then show their
// screen, while cancel shows nothing more.
TEST_F(SavedScreenTest, TheActionsMenuLeadsToRenameAndDelete) {
    PerformancePtr mine = Saved("Mine");
    EditPerformancePresenter menu(services);
    menu.Bind(mine->GetId());
    menu.OnRenameButtonClicked();
    menu.OnDeleteButtonClicked();
    menu.OnCancelButtonClicked();
    EXPECT_EQ(screens.calls, (Journal{"HideEditPerformanceScreen RenamePerformance FadeBottom",
                                      "ShowRenamePerformanceScreen RecordScreen FadeBottom",
                                      "HideEditPerformanceScreen DeletePerformance FadeBottom",
                                      "ShowDeletePerformanceScreen DeletePerformance FadeBottom",
                                      "HideEditPerformanceScreen RecordScreen FadeBottom"}));
}

}  // namespace
}  // namespace StompwellScripts::Performances
