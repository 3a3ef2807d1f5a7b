/*
 * Checks the toast banner and the loading screen in their timing, taps, layout and drawn pixels.
 * Tests build the object they need without a scene, move time on with Frames and read the state
 * back. The "Display" flag tells whether a toast is meant to be up, while the banner's alpha
 * follows it through the animation and needs frames to catch up. Screen size, font metrics, device
 * and language are shared state: a test sets them before it builds the object that reads them, and
 * they are put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/UiRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/LoadingScreen.h"
#include "shell/screens/ToastManager.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Screen {
namespace {

using E = ScreenNavigationEnum;
using O = ScreenBehaviour::TransitionOrientation;

class ToastLoadingTest : public testing::ScreenFixture {
protected:
    static constexpr int kW = 360, kH = 640;
    void SetUp() override {
        ScreenFixture::SetUp();
        engine::ui::Screen::SetSize(kW, kH);
    }
    void TearDown() override {
        // Tests that lay text out with real fonts install metrics for the whole process; without
        // this the next test would measure its text with them too.
        engine::ui::FontMetrics::Install(nullptr);
        engine::ui::Screen::Reset();
        ScreenFixture::TearDown();
    }
    // The fade acts on the CanvasGroup of the "Banner" child, so this value lags behind the
    // "Display" flag.
    float BannerAlpha(Toasts::ToastManagerBehavior& toast) {
        return toast.gameObject().Find("Banner")->GetComponent<engine::ui::CanvasGroup>()->alpha();
    }
    // Renders the UI off-screen into the test's own folder, which goes with the test.
    std::unique_ptr<engine::render::Renderer> Render(const std::string& name) {
        auto renderer = engine::render::Renderer::CreateOffscreen(kW, kH);
        engine::render::UiRenderer ui(*renderer);
        // Brings the layout up to date for text or sizes changed since the last frame.
        engine::ui::Canvas::ForceUpdateCanvases();
        // The green of 90/255 comes back as exactly 90 wherever nothing is drawn, and the pixel
        // tests rely on that number.
        ui.RenderFrame(engine::render::Color{40 / 255.0f, 90 / 255.0f, 60 / 255.0f, 1.0f});
        const std::string path = (folders.root() / (name + ".png")).string();
        EXPECT_TRUE(renderer->SavePng(path));
        return renderer;
    }
};

// Each toast starts its own four-second routine and a later one does not cancel the earlier. "a"
// starts at 0 s and "b" at 3 s; at 3.9 s the flag is still up, and by 4.1 s the routine of "a" has
// lowered it, so "b" is displayed for about one second instead of four. Reminders work
// differently, as the next test shows.
TEST_F(ToastLoadingTest, ALaterToastReplacesTheTextAndTheEarliestRoutineEndsTheDisplay) {
    auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
    toast->ShowToast("a");
    EXPECT_EQ(toast->toastText()->text(), "a");
    EXPECT_TRUE(toast->toastAnimator()->GetBool("Display"));
    Frames(30, 0.1);  // 3 s
    EXPECT_NEAR(BannerAlpha(*toast), 1.0f, 1e-4);
    toast->ShowToast("b");
    EXPECT_EQ(toast->toastText()->text(), "b");
    Frames(9, 0.1);
    EXPECT_TRUE(toast->toastAnimator()->GetBool("Display"));
    Frames(2, 0.1);  // 4 s after "a"
    EXPECT_FALSE(toast->toastAnimator()->GetBool("Display"));
    // Half a second for the fade: the flag drops at once, the alpha only as the animation plays.
    Frames(5, 0.1);
    EXPECT_NEAR(BannerAlpha(*toast), 0.0f, 1e-4);
    Frames(30, 0.1);  // the routine of "b" ends too and sets the flag again to false
    EXPECT_FALSE(toast->toastAnimator()->GetBool("Display"));
}

// A failure the app reports is not hidden by a reminder falling due: the reminder waits for it
// to end, and a failure shown over a reminder keeps its whole four seconds.
TEST_F(ToastLoadingTest, AReminderGivesWayToTheToastsOfTheApp) {
    auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
    auto displayed = [&] { return toast->toastAnimator()->GetBool("Display"); };
    int opened = 0;
    toast->ShowToast("download failed");
    Frames(10, 0.1);
    // Both reminders arrive 1 s into the failure and have to queue, the second behind the first.
    toast->ShowReminderToast("reminder", [&] { ++opened; });
    toast->ShowReminderToast("second reminder", nullptr);
    Frames(29, 0.1);  // 3.9 s after the failure
    EXPECT_EQ(toast->toastText()->text(), "download failed");
    // Now 4.2 s after the failure: its four seconds are over and the first reminder has taken the
    // banner.
    Frames(3, 0.1);
    EXPECT_EQ(toast->toastText()->text(), "reminder");
    EXPECT_TRUE(displayed());
    // Called directly, without an event system, so this checks only that the action given while
    // the reminder was waiting is still attached once it is displayed.
    toast->OnBannerClicked();
    EXPECT_EQ(opened, 1) << "the reminder keeps its tap";
    Frames(3, 0.1);
    EXPECT_EQ(toast->toastText()->text(), "reminder") << "the second one waits for the first";
    // By now the first reminder's four seconds have run out as well, so the second has its turn.
    Frames(40, 0.1);
    EXPECT_EQ(toast->toastText()->text(), "second reminder");

    Frames(10, 0.1);  // 1 s into the second reminder
    // Unlike two plain toasts, where the earlier routine ends the display, here the reminder's end
    // must not lower the flag. The reminder has about 3 s left when the failure replaces it; 3.8 s
    // later the failure must still be up, and at 4.1 s it must be gone.
    toast->ShowToast("share failed");
    EXPECT_EQ(toast->toastText()->text(), "share failed");
    Frames(38, 0.1);  // past the reminder's end
    EXPECT_TRUE(displayed());
    Frames(3, 0.1);
    EXPECT_FALSE(displayed());
}

// The banner takes touches only while it has an action to run. The raycast shows whether it is in
// the way, and the counter shows whether the action ran.
TEST_F(ToastLoadingTest, ATappableToastRunsItsActionOnceAndAPlainOneLetsTapsThrough) {
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
    // Pointer positions count y from the bottom, so kH - 30 = 610 lies 30 pixels below the top
    // edge, within the banner.
    const engine::ui::Vector2 banner{kW / 2.0f, kH - 30.0f};
    auto tap = [&] {
        events->PointerDown(0, banner);
        events->PointerUp(0, banner);
        Frame();
    };
    toast->ShowToast("plain");
    Frames(5, 0.1);
    // A plain toast is up at this point, yet nothing is hit: taps pass through to whatever lies
    // below.
    EXPECT_EQ(events->RaycastTop(banner), nullptr);

    int taps = 0;
    toast->ShowTappableToast("tap me", [&] { ++taps; });
    Frames(5, 0.1);
    ASSERT_NE(events->RaycastTop(banner), nullptr);
    tap();
    // The first tap uses the action up, so the second finds nothing to run and the count stays at
    // 1.
    tap();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(toast->toastAnimator()->GetBool("Display")) << "a tap hides it";

    // Not tapped: once it has gone, taps go through again.
    toast->ShowTappableToast("tap me", [&] { ++taps; });
    // 4.5 s is past the toast's four seconds, so the action has to be gone although nobody used
    // it.
    Frames(45, 0.1);
    EXPECT_EQ(events->RaycastTop(banner), nullptr);
    tap();
    EXPECT_EQ(taps, 1);
}

// A reminder's toast hangs over the top bar for seconds: the bar's buttons under it still take
// their taps, and only the rest of the banner opens the reminder.
TEST_F(ToastLoadingTest, ATappableToastLeavesTheControlsUnderItReachable) {
    auto* events = engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    engine::GameObject* bar = engine::ui::CreateUIObject("TopBar", nullptr);
    bar->AddComponent<engine::ui::Canvas>();
    engine::GameObject* title = engine::ui::CreateUIObject("Title", bar);
    // Anchored along the top edge, the title is a strip 80 units high over the whole width. It
    // lies under both tap points, so a banner that gave way to anything touchable would lose the
    // second tap as well.
    engine::ui::RectTransform::Of(*title).SetAnchors({0, 1}, {1, 1});
    engine::ui::RectTransform::Of(*title).SetOffsetMin({0, -80});
    engine::ui::RectTransform::Of(*title).SetOffsetMax({0, 0});
    title->AddComponent<engine::ui::Image>();  // a picture that takes touches but is no control
    engine::GameObject* back = engine::ui::CreateUIObject("Back", bar);
    engine::ui::RectTransform::Of(*back).SetAnchors({0, 1}, {0, 1});
    // The button spans 20 to 80 across and 10 to 70 below the top, that is y from 570 to 630 on
    // the 640-pixel screen.
    engine::ui::RectTransform::Of(*back).SetOffsetMin({20, -70});
    engine::ui::RectTransform::Of(*back).SetOffsetMax({80, -10});
    auto* button = back->AddComponent<engine::ui::Button>();
    button->SetTargetGraphic(back->AddComponent<engine::ui::Image>());
    int backs = 0, opened = 0;
    button->onClick.Subscribe([&] { ++backs; });

    auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
    toast->ShowTappableToast("Your pads are waiting", [&] { ++opened; });
    Frames(5, 0.1);
    // The banner's size depends on its text, so the layout must be current before its rectangle is
    // read.
    engine::ui::Canvas::ForceUpdateCanvases();
    const engine::ui::Rect banner =
        engine::ui::RectTransform::Of(*toast->gameObject().Find("Banner")).worldRect();
    // Both points are at y = 600. The first, at x = 50, is on the button; the second, at x = 180,
    // has only the title's picture below the banner.
    const engine::ui::Vector2 onBack{50, kH - 40.0f}, beside{kW / 2.0f, kH - 40.0f};
    // Without this the test could pass for the wrong reason: a button the banner does not cover
    // would get its tap anyway.
    ASSERT_TRUE(banner.Contains(onBack) && banner.Contains(beside)) << "the banner covers the button";
    auto tap = [&](engine::ui::Vector2 at) {
        events->PointerDown(0, at);
        events->PointerUp(0, at);
        Frame();
    };
    tap(onBack);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(toast->toastAnimator()->GetBool("Display")) << "the toast stays";
    // The picture takes touches but is no control, so this tap goes to the toast and the button's
    // count stays at 1.
    tap(beside);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(backs, 1);
}

// Drawn with the real fonts: a toast of three lines grows downwards from the top, far from the
// advert banner and the bottom sheets' buttons, its lines inside its banner.
TEST_F(ToastLoadingTest, TheBannerFitsItsLinesNearTheTop) {
    engine::render::UiRenderer::InstallFontMetrics();
    auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
    // Zero marks the first pass; afterwards it holds the one-line banner's height, which the
    // longer text has to exceed.
    float oneLine = 0;
    for (const char* text : {"Pack downloaded",
                             "Nothing could be shared: the record's file is missing or could not be copied, "
                             "and the folder could not be opened either"}) {
        SCOPED_TRACE(text);
        toast->ShowToast(text);
        engine::ui::Canvas::ForceUpdateCanvases();
        const auto& banner = engine::ui::RectTransform::Of(*toast->gameObject().Find("Banner"));
        const engine::ui::Rect box = banner.worldRect();
        EXPECT_LT(box.yMax(), kH);
        // With y counted upwards, the banner's lower edge must stay above 384 of 640, even with
        // three lines.
        EXPECT_GT(box.yMin(), kH * 0.6f);
        const auto glyphs = toast->toastText()->LayoutGlyphs();
        ASSERT_FALSE(glyphs.empty());
        // Glyph boxes are in the label's own space; the matrix takes them to the space of the
        // banner's rectangle, where the two can be compared.
        const engine::ui::Matrix2D m = toast->toastText()->rectTransform().localToWorld();
        float lowest = 1e9f, highest = -1e9f;
        for (const auto& g : glyphs) {
            lowest = std::min(lowest, m.Apply({0, g.box.yMin()}).y);
            highest = std::max(highest, m.Apply({0, g.box.yMax()}).y);
        }
        EXPECT_GE(lowest, box.yMin());
        EXPECT_LE(highest, box.yMax());
        // Glyphs of one line share the same box y, so the number of distinct values is the number
        // of lines.
        std::set<float> lines;
        for (const auto& g : glyphs) lines.insert(g.box.y);
        if (oneLine == 0) {
            oneLine = box.height;
            EXPECT_EQ(lines.size(), 1u);
        } else {
            EXPECT_GE(lines.size(), 3u);
            EXPECT_GT(box.height, oneLine);
        }
    }
}

// A toast held low stands just above the advert banner's strip, clear of the top bar, at phone
// and 4:3 sizes; the next plain toast hangs from the top again.
TEST_F(ToastLoadingTest, ABottomToastStandsAboveTheAdvertStripAndTheNextOneHangsAtTheTop) {
    engine::render::UiRenderer::InstallFontMetrics();
    // bannerUnits is the height of the advert strip on a canvas 1242 units wide. The phone row
    // comes first because the loop changes the ratio only for the tablet and does not set it back.
    const struct {
        int width, height;
        bool tablet;
        float bannerUnits;
    } sizes[] = {{405, 720, false, 200}, {768, 1024, true, 140}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        if (size.tablet) device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
        engine::ui::Screen::SetSize(size.width, size.height);
        auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
        const auto& banner = engine::ui::RectTransform::Of(*toast->gameObject().Find("Banner"));
        toast->ShowBottomToast("Pass lesson 4 to unlock this one");
        engine::ui::Canvas::ForceUpdateCanvases();
        // Turns the strip's height into pixels: 405 * 200 / 1242 is about 65 on the phone and 768
        // * 140 / 1242 about 87 on the tablet. The toast's lower edge may lie at most 5% of the
        // height above that, so between 65 and 101 on the phone.
        const float advert = static_cast<float>(size.width) * size.bannerUnits / 1242.0f;
        EXPECT_GE(banner.worldRect().yMin(), advert);
        EXPECT_LE(banner.worldRect().yMin(), advert + 0.05f * static_cast<float>(size.height));
        EXPECT_LT(banner.worldRect().yMax(), 0.3f * static_cast<float>(size.height));
        // The same toast object is used again, so the low position must not stick: on the phone
        // the lower edge has to rise above 576 of 720.
        toast->ShowToast("Pack downloaded");
        engine::ui::Canvas::ForceUpdateCanvases();
        EXPECT_GT(banner.worldRect().yMin(), 0.8f * static_cast<float>(size.height));
        EXPECT_LT(banner.worldRect().yMax(), static_cast<float>(size.height));
        engine::GameObject::Destroy(&toast->gameObject());
        Frame();
    }
}

// On 4:3 the toast takes the tablet resolution; upright, its text grows to read as on a phone,
// and three lines still hang near the top, inside the banner. On its side the canvas is drawn
// large already and the toast keeps the phone's numbers.
TEST_F(ToastLoadingTest, OnFourThirdsTheToastTakesTheTabletResolutionAndReadsAsOnAPhone) {
    engine::render::UiRenderer::InstallFontMetrics();
    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    // The ratio is 4:3 in both rows; only the orientation differs, and with it the font size: 66
    // upright, 44 on its side.
    const struct { int width, height, fontSize; } sizes[] = {{768, 1024, 66}, {2048, 1536, 44}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.width);
        engine::ui::Screen::SetSize(size.width, size.height);
        auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
        // Read straight after Build with no frame between, so the resolution must already be set
        // by then.
        EXPECT_EQ(toast->gameObject().GetComponent<engine::ui::CanvasScaler>()->referenceResolution().x,
                  2484);
        toast->ShowToast(
            "Nothing could be shared: the record's file is missing or could not be copied, and the folder "
            "could not be opened either");
        engine::ui::Canvas::ForceUpdateCanvases();
        engine::ui::Text* text = toast->toastText();
        EXPECT_EQ(text->fontSize(), size.fontSize);
        const auto& label = text->rectTransform();
        // As a phone's toast reads on a phone 540 pixels wide.
        EXPECT_GE(static_cast<float>(text->fontSize()) * label.worldRect().width / label.rect().width, 19.0f);
        const engine::ui::Rect box =
            engine::ui::RectTransform::Of(*toast->gameObject().Find("Banner")).worldRect();
        EXPECT_GT(box.yMin(), static_cast<float>(size.height) * 0.6f);
        const engine::ui::Matrix2D m = label.localToWorld();
        for (const auto& g : text->LayoutGlyphs()) {
            EXPECT_GE(m.Apply({0, g.box.yMin()}).y, box.yMin());
            EXPECT_LE(m.Apply({0, g.box.yMax()}).y, box.yMax());
        }
        // The next size builds its own toast, so the old one is removed and a frame is run first.
        engine::GameObject::Destroy(&toast->gameObject());
        Frame();
    }
}

// The ring's animator follows the visibility events: it is switched on when showing starts and off
// when hiding starts, so a hidden loading screen does no animation work.
TEST_F(ToastLoadingTest, LoaderRunsOnlyWhileTheLoadingScreenIsShown) {
    auto* screen = Common::LoadingScreen::Build(nullptr);
    EXPECT_EQ(screen->GetScreenName(), E::LoadingScreen);
    EXPECT_EQ(screen->GetCurrentVisibility(), ScreenBehaviour::Visibility::Hidden);
    EXPECT_FALSE(screen->loaderAnimator()->enabled());
    screen->Show(E::CatalogueScreen, O::Fade);
    EXPECT_TRUE(screen->loaderAnimator()->enabled());  // from the start of the transition
    // Ends the fade at once, without frames, so the screen is Shown before the ring's turning is
    // measured.
    screen->internalAnimator()->FinishCurrentState();
    EXPECT_EQ(screen->GetCurrentVisibility(), ScreenBehaviour::Visibility::Shown);
    auto& ring = engine::ui::RectTransform::Of(screen->loaderAnimator()->gameObject());
    const float before = ring.localRotation();
    Frames(10, 0.02);
    EXPECT_NE(ring.localRotation(), before);
    screen->Hide(E::FreePad, O::Fade);
    // Checked with no frame after Hide: the ring stops when the fade out begins, not when it ends.
    EXPECT_FALSE(screen->loaderAnimator()->enabled());
}

TEST_F(ToastLoadingTest, TheLoadingTextComesFromTheLocalisationTable) {
    using Language = platform::android::SystemLanguage;
    const std::pair<Language, const char*> cases[] = {{Language::French, "Chargement..."},
                                                      {Language::English, "Loading..."}};
    for (const auto& [language, expected] : cases) {
        // The table is loaded before the screen is built and shown, so the label cannot keep a
        // text from the language before.
        i18n::LocalizationManager::LoadLanguageFile(language, false);
        auto* screen = Common::LoadingScreen::Build(nullptr);
        screen->Show(E::CatalogueScreen, O::NoTransition);
        Frame();
        auto* label = screen->gameObject().GetComponentInChildren<engine::ui::Text>(true);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), expected);
        engine::GameObject::Destroy(&screen->gameObject());
        Frame();
    }
    // The loaded language is static state and would otherwise carry over into later tests.
    i18n::LocalizationManager::Reset();
}

TEST_F(ToastLoadingTest, OffscreenRenderShowsTheToast) {
    engine::render::UiRenderer::InstallFontMetrics();
    auto* toast = Toasts::ToastManagerBehavior::Build(nullptr);
    toast->ShowToast("Pack downloaded");
    // Half a second lets the banner fade in; drawn right after ShowToast it might still be too
    // faint to darken the green.
    Frames(10, 0.05);
    auto renderer = Render("toast");
    // The banner's dark fill sits over the green background near the top of the screen.
    const auto banner = renderer->ReadPixel(kW / 2 - 120, 30);
    EXPECT_LT(banner.g, 60);
    // The middle of the screen lies outside the banner and must keep the untouched green of the
    // clear colour.
    const auto above = renderer->ReadPixel(kW / 2, kH / 2);
    EXPECT_EQ(above.g, 90);
}

TEST_F(ToastLoadingTest, OffscreenRenderShowsTheLoadingScreen) {
    engine::render::UiRenderer::InstallFontMetrics();
    auto* screen = Common::LoadingScreen::Build(nullptr);
    screen->Show(E::CatalogueScreen, O::NoTransition);
    Frames(5, 0.05);
    auto renderer = Render("loading_screen");
    const auto corner = renderer->ReadPixel(5, 5);
    EXPECT_LT(corner.g, 40);  // the dark backdrop covers the screen
    screen->Hide(E::FreePad, O::NoTransition);
    // Hidden without a transition and drawn with no frame between, so the backdrop has to be gone
    // at once and the corner shows the clear colour again.
    auto after = Render("loading_screen_hidden");
    EXPECT_EQ(after->ReadPixel(5, 5).g, 90);
}

}  // namespace
}  // namespace StompwellScripts::Screen
