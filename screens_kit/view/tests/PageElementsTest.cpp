/*
 * Builds pages from JSON text, runs frames on them and checks the views that come out, from fonts
 * and borders to video playback and slide indicators. The text for one element is spliced in
 * behind the label that the page text gives each slide, so a slide's own elements are looked up
 * from index 1. Tests that must change how videos are made set up the page by hand, because Build
 * runs the first frame itself and the elements exist after it. Tests that use clips write a bundle
 * folder, load it into AssetsHelper and unload it at the end.
 */
#include "screens_kit/view/PageElements.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/render/testing/UiShot.h"
#include "platform/video/VideoClip.h"
#include "screens_kit/view/tests/PageFixture.h"

namespace screens_view_testing {
namespace {

namespace fs = std::filesystem;
namespace ui = engine::ui;

// The leading comma lets the result follow another entry of a JSON array, so several elements can
// simply be added together. The view argument lands after "alpha" and has to start with its own
// comma, while parameters fill an empty object and must not. An "alpha" in view repeats the key,
// and the tests count on the later value winning.
std::string Element(const std::string& type, const std::string& view, const std::string& parameters) {
    return R"(,{"type":")" + type + R"(","viewParameters":{"size":[0.5,0.1],"position":[0.1,0.5],"alpha":1)" +
           view + R"(},"typeParameters":{)" + parameters + "}}";
}
// Ends with a comma, so at least one more parameter has to follow for the JSON to stay valid.
const std::string kText = R"("text":"Hello","capitalization":null,"fontType":null,)";

class PageElementsTest : public PageTest {
protected:
    // The order is that of the description, without the elements that were left out: a dropped
    // element moves the later ones down by one.
    const std::vector<View*>& Views(int slide = 0) const {
        return pager().slides[slide]->GetComponent<SlideManager>()->views();
    }
    template <class T>
    T& Nth(int index, int slide = 0) const {
        // at() throws for an index past the end, so a view that was not created ends the test
        // here.
        auto* view = dynamic_cast<T*>(Views(slide).at(static_cast<std::size_t>(index)));
        EXPECT_TRUE(view);
        return *view;
    }
};

TEST_F(PageElementsTest, SetUpFromTheirParameters) {
    // The last two digits are the alpha: hex 80 is 128, so 128/255 or about 0.502 before the
    // element's own alpha is applied.
    const std::string red = R"("tintColor":"#FF000080")";
    // Eight elements join the page's label, which makes nine, and "spinner" yields no view. The
    // checkbox is therefore at index 6 and the plain view at index 7.
    Build(Slides(1, {},
                 {Element("label", "", kText + R"("fontSize":14.2,"fontColor":"nope","alignment":"right")") +
                  Element("textfield", "", kText + R"("fontSize":14.2,"textfield_style":"password")") +
                  Element("image", R"(,"borderWidth":0.5,"borderColor":"#00FF00")", R"("contentMode":null)") +
                  Element("image", R"(,"borderWidth":0.6,"borderColor":"#00FF00","alpha":0.5)",
                          R"("contentMode":"scaleAspectFit",)" + red) +
                  Element("image", R"(,"cornerRadius":0.3)", R"("contentMode":"scaleAspectFill")") +
                  Element("checkbox", "", R"("action":1)") + Element("spinner", "", "") +
                  Element("view", R"(,"backgroundColor":"#0000FF")", "")}));
    // The page's own label comes first.
    ASSERT_EQ(Views().size(), 8u) << "the unknown kind is left out";
    auto& label = Nth<TextView>(1);
    EXPECT_EQ(label.text().fontSize(), 43) << "3 x 14.2 rounded up";
    EXPECT_EQ(label.text().alignment(), ui::TextAnchor::MiddleRight);
    EXPECT_EQ(label.text().color(), ui::Color::black()) << "a colour that does not parse";
    EXPECT_FALSE(label.canvasGroup().blocksRaycasts) << "touches pass through labels";
    auto& field = Nth<TextFieldView>(2);
    EXPECT_EQ(field.placeholder().fontSize(), 14) << "text fields are not scaled";
    EXPECT_EQ(field.fieldStyle(), TextFieldView::Style::Password);
    EXPECT_EQ(field.field().contentType, ui::InputField::ContentType::Password);
    EXPECT_EQ(field.placeholder().text(), "Hello");

    auto& thin = Nth<ImageView>(3);
    EXPECT_EQ(thin.material().borderColor.a, 0) << "a border of 0.5 is not drawn";
    EXPECT_EQ(thin.material().fit, ImageMaterialFit::Stretch);
    // This element gives "alpha" twice, 1 and then 0.5. The 0.5 shows up in the border, the tint
    // (0.502 x 0.5 = 0.251) and the canvas group.
    auto& tinted = Nth<ImageView>(4);
    EXPECT_NEAR(tinted.material().borderColor.a, 0.5f, 1e-6) << "0.6 is drawn, at the element's alpha";
    EXPECT_GT(tinted.material().borderWidth, 0);
    EXPECT_EQ(tinted.material().fit, ImageMaterialFit::Fit);
    EXPECT_NEAR(tinted.material().tint.a, 128.0f / 255 * 0.5f, 1e-3);
    EXPECT_EQ(tinted.material().tint.r, 1);
    EXPECT_EQ(tinted.canvasGroup().alpha(), 0.5f);
    auto& rounded = Nth<ImageView>(5);
    EXPECT_EQ(rounded.material().fit, ImageMaterialFit::Fill);
    EXPECT_NEAR(rounded.material().cornerRadius, 0.3f, 1e-6);

    auto& box = Nth<CheckboxView>(6);
    EXPECT_FALSE(box.GetValue());
    // The unticked picture is kept for comparison, since ticking has to change what is drawn as
    // well as the value.
    const auto unticked = box.material().mainTex;
    box.toggle().SetIsOn(true);
    EXPECT_TRUE(box.GetValue());
    EXPECT_NE(box.material().mainTex, unticked);
    EXPECT_EQ(Views()[7]->image().color(), (ui::Color{0, 0, 1, 1}));
}

TEST_F(PageElementsTest, LabelsCapitalizeAndUnderlineOneLine) {
    // "capitalized" also lowers the letters after the first, so WORLD becomes World.
    EXPECT_EQ(Capitalize("hello big WORLD", "capitalized"), "Hello Big World");
    // Accented letters take several bytes in UTF-8, so these two cases fail if the change of case
    // goes byte by byte.
    EXPECT_EQ(Capitalize("été ok", "uppercase"), "ÉTÉ OK");
    EXPECT_EQ(Capitalize("ÉCOUTE ça", "capitalized"), "Écoute Ça");
    EXPECT_EQ(Capitalize("MiXed", "lowercase"), "mixed");
    EXPECT_EQ(Capitalize("as is", "other"), "as is");
    // The label is half of the 1080 wide screen, 540 across, and 400 letters at this size cannot
    // fit on one line of it.
    const std::string longText(400, 'w');
    Build(Slides(
        1, {},
        {Element("label", "", kText + R"("fontSize":10,"isUnderlined":true)") +
         Element("label", "",
                 R"("text":")" + longText +
                     R"(","capitalization":null,"fontType":null,"fontSize":10,"isUnderlined":true)")}));
    Frames(3);
    auto& one = Nth<TextView>(1);
    ASSERT_TRUE(one.underlined());
    const auto bar = ui::RectTransform::Of(one.underline()->gameObject()).size();
    EXPECT_GT(bar.x, 0);
    // Label fonts are scaled by 3, so size 10 becomes 30 and the bar is 3 high.
    EXPECT_NEAR(bar.y, 3, 0.01) << "a tenth of the font size";
    EXPECT_FALSE(Nth<TextView>(2).underlined());
    EXPECT_TRUE(log.Contains("Underline for multi-line text is not supported yet"));
}

// Stands in for a decoder: time does not move and no clip ends unless a test sets time or raises
// loopPointReached, which makes the loop and resume checks exact. The call list belongs to the
// test and has to exist as long as the player uses it.
struct FakePlayer : VideoPlayer {
    double time = 0;
    // Looping starts as true so that a test can see "loop" 0 switch it off.
    bool playing = false, looping = true;
    std::vector<std::string>* calls;
    explicit FakePlayer(std::vector<std::string>* c) : calls(c) {}
    void SetClip(const VideoClip& clip) override { calls->push_back("clip " + clip.name); }
    std::shared_ptr<ui::Texture2D> Picture() const override { return nullptr; }
    void Prepare() override { calls->push_back("prepare"); }
    void Play() override { playing = true; }
    void Pause() override { playing = false; }
    double Time() const override { return time; }
    // Moving time as well as logging lets a test read the resumed position from the player. The
    // log drops the fraction, so 7.9 would read "seek 7".
    void Seek(double s) override {
        time = s;
        calls->push_back("seek " + std::to_string(static_cast<int>(s)));
    }
    bool IsLooping() const override { return looping; }
    void SetLooping(bool l) override { looping = l; }
    bool IsPlaying() const override { return playing; }
};

TEST_F(PageElementsTest, VideosCountLoopsAndResumeWhereTheyPaused) {
    const fs::path bundle = folders.root() / "bundle";
    fs::create_directories(bundle);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // bundle is loaded. Its content does not matter here, as the fake player decodes nothing.
    std::ofstream(bundle / "intro.mp4") << "clip";
    ASSERT_TRUE(AssetsHelper::LoadBundle(bundle.string()));
    // Clips are asked for with their extension but carry their name without it.
    EXPECT_EQ(AssetsHelper::GetVideoByName("intro.mp4")->name, "intro");
    // A name that steps out of the folder finds nothing, although its last part is a clip of the
    // bundle.
    EXPECT_FALSE(AssetsHelper::GetVideoByName("../intro.mp4"));
    EXPECT_FALSE(AssetsHelper::GetVideoByName(""));
    EXPECT_TRUE(log.Contains("Can't search video with a NullOrEmpty name"));

    std::vector<std::string> calls;
    std::vector<FakePlayer*> players;
    // The three videos are one entry of the list and so share slide 0; slide 1 has its label
    // alone.
    host.page = Slides(2, {},
                       {Element("video", "", R"("contentMode":null,"videoFileName":"intro.mp4","loop":2)") +
                        Element("video", "", R"("contentMode":null,"videoFileName":"intro.mp4","loop":0)") +
                        Element("video", "", R"("contentMode":null,"videoFileName":"missing","loop":0)")});
    page = CreatePage();
    page->type = DynamicViewType::Custom;
    page->host = &host;
    // Set before the first frame, because the players are requested while the elements are
    // created. The page takes ownership of each player and the test keeps plain pointers, usable
    // while the elements live.
    page->viewElements.videoPlayers = [&] {
        auto player = std::make_unique<FakePlayer>(&calls);
        players.push_back(player.get());
        return player;
    };
    Frame();
    ASSERT_EQ(Views().size(), 3u) << "a missing clip removes its element";
    EXPECT_TRUE(log.ContainsError("Video not found (missing)"));
    // The factory is not called for the video whose clip is missing.
    ASSERT_EQ(players.size(), 2u);
    FakePlayer& twice = *players[0];
    EXPECT_FALSE(players[1]->looping) << "loop 0 plays once";
    EXPECT_TRUE(twice.playing);
    // Each Raise stands for the clip reaching its end. With "loop" 2 the first leaves it playing
    // and the second stops it.
    twice.loopPointReached.Raise();
    EXPECT_TRUE(twice.playing);
    twice.loopPointReached.Raise();
    EXPECT_FALSE(twice.playing) << "stopped at the second loop end";

    twice.time = 7;
    pager().OnViewDidHide();
    EXPECT_FALSE(twice.playing);
    // Clearing the time shows that the 7 read below was stored at the pause and sought again, and
    // is not just left over.
    twice.time = 0;
    pager().OnViewDidAppear();
    EXPECT_TRUE(twice.playing);
    EXPECT_EQ(twice.time, 7) << "resumed where it paused";
    EXPECT_EQ(Nth<VideoView>(1).currentLoop(), 0) << "the count restarts";
    // The loaded bundle is shared through static calls and would otherwise still be there for the
    // next test.
    AssetsHelper::UnloadBundle();
}

// A video of the foreground layer plays while its page shows, on every slide, pauses while
// another page covers it and resumes where it was.
TEST_F(PageElementsTest, ALayersVideoPlaysWhileItsPageShows) {
    const fs::path bundle = folders.root() / "bundle";
    fs::create_directories(bundle);
    std::ofstream(bundle / "intro.mp4") << "clip";
    ASSERT_TRUE(AssetsHelper::LoadBundle(bundle.string()));
    std::vector<std::string> calls;
    std::vector<FakePlayer*> players;
    // The element is the first entry of the foreground's array, so substr(1) cuts off the comma
    // that Element puts in front.
    host.page =
        Slides(2, {}, {}, "",
               Element("video", "", R"("contentMode":null,"videoFileName":"intro.mp4","loop":-1)").substr(1));
    page = CreatePage();
    page->type = DynamicViewType::Custom;
    page->host = &host;
    page->viewElements.videoPlayers = [&] {
        auto player = std::make_unique<FakePlayer>(&calls);
        players.push_back(player.get());
        return player;
    };
    Frame();
    // Two slides but one player: the layer is built once for the page and not per slide.
    ASSERT_EQ(players.size(), 1u);
    FakePlayer& video = *players[0];
    EXPECT_TRUE(video.playing) << "the page shows, so its layer does";
    ASSERT_TRUE(pager().ScrollToNextSlide());
    Frames(60);
    EXPECT_TRUE(video.playing) << "a layer stays over every slide";

    video.time = 3;
    // The page itself is told here, not the pager as for a slide's video, since the layer belongs
    // to the page.
    page->OnViewWillHide();
    EXPECT_FALSE(video.playing);
    video.time = 0;
    page->OnViewWillShow();
    EXPECT_TRUE(video.playing);
    EXPECT_EQ(video.time, 3) << "resumed where it paused";
    AssetsHelper::UnloadBundle();
}

// The default player decodes the bundle's clip into the element's picture at the clip's size and
// plays it while the slide shows, "loop" 2 stopping it after its second run; a file that does not
// decode is logged and shows the stand-in picture.
TEST_F(PageElementsTest, VideosPlayTheBundlesClipWithTheDefaultPlayer) {
    const fs::path bundle = folders.root() / "bundle";
    fs::create_directories(bundle);
    std::string error;
    // Writes a real clip, whose 64 x 48 size is what the picture is checked against below. On
    // failure the message in error is printed.
    ASSERT_TRUE(
        platform::video::WriteTestPatternClip((bundle / "intro.mp4").string(), 64, 48, 20, 0.5, &error))
        << error;
    std::ofstream(bundle / "broken.mp4") << "not a clip";
    ASSERT_TRUE(AssetsHelper::LoadBundle(bundle.string()));
    // Element has a fixed position, so this builds its own text to place the videos apart: with a
    // height of 0.3 they cover 0.05 to 0.35 and 0.6 to 0.9.
    const auto video = [](const char* place, const char* file, int loop) {
        return std::string(R"(,{"type":"video","viewParameters":{"size":[0.8,0.3],"position":)") + place +
               R"(,"alpha":1},"typeParameters":{"contentMode":"scaleAspectFit","videoFileName":")" + file +
               R"(","loop":)" + std::to_string(loop) + "}}";
    };
    Build(Slides(1, {}, {video("[0.1,0.05]", "intro.mp4", 2) + video("[0.1,0.6]", "broken.mp4", -1)}),
          DynamicViewType::Custom);
    auto& clip = Nth<VideoView>(1);
    auto& broken = Nth<VideoView>(2);
    // The decoder works on its own thread: frames of the manual clock go by until it has.
    auto until = [&](const std::function<bool()>& done) {
        // Each turn sleeps 2 ms of real time for the decoder and moves the page's clock by 0.01 s.
        // The limit of 2000 turns, about 4 s of sleep and 20 s of page time, keeps a failure from
        // hanging the run.
        for (int i = 0; i < 2000 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Frame(0.01);
        }
        // Asked once more so that a condition met by the very last frame still counts.
        return done();
    };
    // Read from the material at each call, because the texture can be absent at first and be
    // replaced later.
    const auto picture = [&] { return clip.material().mainTex; };
    ASSERT_TRUE(until([&] { return picture() && picture()->width == 64; }));
    EXPECT_EQ(picture()->height, 48);
    EXPECT_TRUE(clip.player()->IsPlaying()) << "asked to play before the clip was open";
    // The revision tells one frame's content from the next in the same texture. Asking for more
    // than 3 further revisions shows continued playback, not just a second frame.
    const auto firstFrame = picture()->revision;
    EXPECT_TRUE(until([&] { return picture()->revision > firstFrame + 3; })) << "the frames move on";
    EXPECT_TRUE(until(
        [&] { return broken.material().mainTex && broken.material().mainTex->name == "video_placeholder"; }));
    EXPECT_TRUE(log.ContainsError("Video cannot be played (broken)"));
    engine::render::testing::UiShot shot(width, height);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    EXPECT_TRUE(shot.Save((folders.root() / "page_video.png").string(), "SCREENS_VIDEO_PNG"));

    // No loop end is raised by hand here: the player has to reach the end twice by itself, and the
    // count stays at 2 once it has stopped.
    EXPECT_TRUE(until([&] { return !clip.player()->IsPlaying(); }));
    EXPECT_EQ(clip.currentLoop(), 2);
    AssetsHelper::UnloadBundle();
}

TEST_F(PageElementsTest, VideosAreLeftOutWhenVideosAreOff) {
    host.page = Slides(1, {}, {Element("video", "", R"("contentMode":null)")});
    page = CreatePage();
    page->host = &host;
    // With this off the video gives no view, which leaves the slide's label as the one view
    // counted.
    page->viewElements.useAndroidVideos = false;
    Frame();
    EXPECT_EQ(Views().size(), 1u);
}

TEST_F(PageElementsTest, SlideIndicatorDotsFollowTheShownSlide) {
    // 10 % of the indicator's width high, over four slides.
    const double w = 0.5, h = w * 1080 * 0.1 / 1920;
    // The height is 0.5 x 1080 x 0.1 / 1920 = 0.028125, which std::to_string writes in full with
    // its six decimals.
    const std::string indicator = R"({"type":"slideIndicator","viewParameters":{"size":[)" +
                                  std::to_string(w) + "," + std::to_string(h) +
                                  R"(],"position":[0.25,0.9],"alpha":1},"typeParameters":{"style":"dark"}})";
    Build(Slides(4, {}, {}, "", indicator));
    // Layers get no label of their own, so the indicator is at index 0.
    auto& dots = *dynamic_cast<SlideIndicatorView*>(page->foregroundElements->views().at(0));
    ASSERT_EQ(dots.dots().size(), 4u);
    EXPECT_EQ(dots.baseColor(), 0);
    for (int i = 0; i < 4; ++i) {
        const auto& r = ui::RectTransform::Of(dots.dots()[i]->gameObject());
        // Each dot is 0.1 wide with a gap of 0.1. Four dots and three gaps take 0.7, which is
        // centred by starting at 0.15 and ending at 0.85.
        EXPECT_NEAR(r.anchorMin().x, 0.15 + 0.2 * i, 1e-4) << i;
        EXPECT_NEAR(r.anchorMax().x - r.anchorMin().x, 0.1, 1e-4) << i;
    }
    EXPECT_EQ(dots.dots()[0]->color().a, 1);
    EXPECT_EQ(dots.dots()[1]->color().a, 0.5f);
    ASSERT_TRUE(pager().ScrollToNextSlide());
    Frames(40);
    EXPECT_EQ(dots.dots()[0]->color().a, 0.5f);
    EXPECT_EQ(dots.dots()[1]->color().a, 1);
}

TEST_F(PageElementsTest, CustomElementsReportToTheHostAndMoveOnOnlyFromTheCurrentSlide) {
    // The third slide gives the refused second move somewhere to go; with two slides the check
    // would pass even if the move were not refused.
    Build(Slides(3, {}, {Element("customView", "", R"("id":"genres")"), Element("customView", "", "")}),
          DynamicViewType::Custom);
    auto& first = Nth<CustomView>(1);
    auto& second = Nth<CustomView>(1, 1);
    EXPECT_EQ(second.GetId(), "no id found");
    first.GoToNextView();
    Frames(40);
    EXPECT_EQ(pager().CurrentSlideIdx(), 1);
    first.GoToNextView();
    Frames(40);
    EXPECT_EQ(pager().CurrentSlideIdx(), 1) << "its slide is no longer shown";
    // Both views are created before either is shown. In a slide change the new view's "will show"
    // comes before the old one's "hide", and its "did show" comes last. The whole list is
    // compared, so the refused move must add no report.
    EXPECT_EQ(host.customReports,
              (std::vector<std::string>{"created genres", "created no id found", "will show genres",
                                        "did show genres", "will show no id found", "hide genres",
                                        "did show no id found"}));
}

}  // namespace
}  // namespace screens_view_testing
