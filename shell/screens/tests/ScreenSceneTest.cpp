/*
 * Drives a fully built scene through navigation, the back key, a toast and the loading screen,
 * with time moved on frame by frame. The fixture builds the scene and then records the screen
 * manager's visibility events as text, so that the tests can compare the exact order in which
 * screens leave and arrive. BackToPad links those events to input: they decide when it listens for
 * the back key, and its answer to the key sets off further ones. Both tests also draw the scene
 * off-screen.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Screen.h"
#include "shell/screens/ScreenScene.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Screen {
namespace {

using testing::Line;
using E = ScreenNavigationEnum;
using O = ScreenBehaviour::TransitionOrientation;
using Slot = ScreenManagerBehavior::Slot;
using P = GlobalInput::GlobalInputManager::Priority;

// A screen presenter in the way later subsystems write them: it takes the back key while its
// screen is shown and leaves the dispatcher when it hides.
class BackToPad : public GlobalInput::OnBackPressedListener {
public:
    // Registers on the Shown event alone and does not look at the current visibility, so the
    // presenter must be created before its screen finishes showing. The dispatcher is given a raw
    // pointer to it, so it must live until the screen starts to hide.
    BackToPad(ScreenScene& scene, ScreenBehaviour& screen) : scene_(scene), screen_(screen) {
        visibility_ = screen.ScopedVisibilityChanged([this](const ScreenVisibilityData& d) {
            if (d.visibility == ScreenBehaviour::Visibility::Shown)
                scene_.globalInput->AddOnBackPressedListeners(this, P::NavigationBack);
            // Leaving at Hiding rather than Hidden keeps a second back key, pressed during the
            // closing transition, from calling Hide again.
            if (d.visibility == ScreenBehaviour::Visibility::Hiding)
                scene_.globalInput->RemoveOnBackPressedListeners(this);
        });
    }
    bool OnBackPressed() override {
        // Hide comes before the pad is shown, so "Hiding CatalogueScreen>FreePad" is the first
        // event the test reads. The pad then comes back with no transition.
        screen_.Hide(E::FreePad, O::Bottom);
        scene_.screenManager->ShowPadScreen(screen_.GetScreenName(), 0, O::NoTransition, false);
        return true;
    }

private:
    ScreenScene& scene_;
    ScreenBehaviour& screen_;
    engine::Subscription visibility_;
};

class ScreenSceneTest : public testing::ScreenFixture {
protected:
    static constexpr int kW = 360, kH = 640;
    ScreenScene scene;
    std::vector<std::string> relayed;
    engine::Subscription relay;

    void SetUp() override {
        ScreenFixture::SetUp();
        engine::ui::Screen::SetSize(kW, kH);
        engine::Templates::Clear();
        scene = ScreenScene::Build(engine::GameObject::Create("PadScene"));
        // Subscribed after Build, so whatever the scene sends while it is built stays out of the
        // expected lists.
        relay = scene.screenManager->ScopedOnScreenVisibilityChanged(
            [this](const ScreenVisibilityData& d) { relayed.push_back(Line(d)); });
    }
    void TearDown() override {
        scene.Destroy();
        engine::Templates::Clear();
        engine::ui::FontMetrics::Install(nullptr);
        engine::ui::Screen::Reset();
        ScreenFixture::TearDown();
    }
    // The first frame takes the queued key; the 15 that follow give 0.3 s for the transitions it
    // starts.
    void Back() {
        scene.eventSystem->QueueBackKey();
        Frame(0.01);
        Frames(15, 0.02);
    }
    // Font metrics go in before the canvases are updated, so that the text is laid out with them
    // in the picture.
    std::unique_ptr<engine::render::Renderer> Render(const std::string& name) {
        engine::render::UiRenderer::InstallFontMetrics();
        auto renderer = engine::render::Renderer::CreateOffscreen(kW, kH);
        engine::render::UiRenderer ui(*renderer);
        engine::ui::Canvas::ForceUpdateCanvases();
        ui.RenderFrame(engine::render::Color{0, 0, 0, 1});
        EXPECT_TRUE(renderer->SavePng((folders.root() / (name + ".png")).string()));
        return renderer;
    }
};

TEST_F(ScreenSceneTest, NavigationAndBackKeyEndToEnd) {
    ASSERT_EQ(scene.padScreen->GetCurrentVisibility(), ScreenBehaviour::Visibility::Shown);
    scene.screenManager->HidePadScreen(E::CatalogueScreen, O::Left);
    scene.screenManager->ShowCatalogueScreen(E::FreePad, O::Right);
    ScreenBehaviour* catalogue = scene.screenManager->GetCreated(Slot::Catalogue);
    ASSERT_NE(catalogue, nullptr);
    // The catalogue is still in its transition here, so the presenter is in time for the Shown
    // event that registers it.
    BackToPad presenter(scene, *catalogue);
    Frames(30, 0.02);  // the clips play out on the frame clock
    EXPECT_EQ(relayed,
              (std::vector<std::string>{"Hiding FreePad>CatalogueScreen", "Showing FreePad>CatalogueScreen",
                                        "Hidden FreePad>CatalogueScreen", "Shown FreePad>CatalogueScreen"}));
    relayed.clear();

    Back();  // the catalogue's presenter answers before the quit dialog
    EXPECT_FALSE(scene.quitDialog->dialog().IsShowing());
    EXPECT_EQ(relayed.front(), "Hiding CatalogueScreen>FreePad");
    EXPECT_EQ(scene.padScreen->GetCurrentVisibility(), ScreenBehaviour::Visibility::Shown);

    Back();  // nobody else: the quit dialog
    EXPECT_TRUE(scene.quitDialog->dialog().IsShowing());
    // The first probe is at x = 28 + 6 = 34, since 8% of 360 is 28.8 and the cast drops the
    // fraction, and at half the height, y = 320.
    auto renderer = Render("quit_dialog");
    // The dialog's white panel sits in the middle of the dimmed pad screen.
    EXPECT_GT(renderer->ReadPixel(static_cast<int>(kW * 0.08f) + 6, kH / 2).r, 200);
    EXPECT_LT(renderer->ReadPixel(5, 5).r, 40);
    // Button 1 is the answer that leaves the app running.
    scene.quitDialog->dialog().PressButton(1);
    EXPECT_FALSE(engine->quitRequested());
}

TEST_F(ScreenSceneTest, ToastAndLoadingScreenOverThePad) {
    scene.toast->ShowToast("Saved");
    // The origin is whatever the caller passes: the events say CatalogueScreen although the pad is
    // the screen underneath. The exact list below also shows that neither the toast nor the pad
    // sends an event here.
    scene.screenManager->ShowLoadingScreen(E::CatalogueScreen, O::Fade);
    Frames(20, 0.02);
    EXPECT_EQ(scene.loadingScreen->GetCurrentVisibility(), ScreenBehaviour::Visibility::Shown);
    Render("loading_over_pad");
    scene.screenManager->HideLoadingScreen(E::FreePad, O::Fade);
    Frames(20, 0.02);
    EXPECT_EQ(scene.loadingScreen->GetCurrentVisibility(), ScreenBehaviour::Visibility::Hidden);
    EXPECT_EQ(relayed, (std::vector<std::string>{
                           "Showing CatalogueScreen>LoadingScreen", "Shown CatalogueScreen>LoadingScreen",
                           "Hiding LoadingScreen>FreePad", "Hidden LoadingScreen>FreePad"}));
}

}  // namespace
}  // namespace StompwellScripts::Screen
