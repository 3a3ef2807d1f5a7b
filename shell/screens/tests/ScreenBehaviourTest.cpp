/*
 * Checks how a screen moves between Hidden, Showing, Shown and Hiding, and which events, animator
 * states and canvas changes go with each step. The visibility events and the screen's own hooks
 * are written into one list, so their order relative to each other can be compared. An animated
 * transition ends with its clip, while one without animation ends inside the call. The last tests
 * cover the reversing of orientations and the adapters that resize content for tablets.
 */
#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/ui/Screen.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/screens/TabletAdapters.h"
#include "shell/screens/tests/ScreenTestSupport.h"

namespace StompwellScripts::Screen {
namespace {

using testing::Line;
using E = ScreenNavigationEnum;
using O = ScreenBehaviour::TransitionOrientation;
using V = ScreenBehaviour::Visibility;

class RecordingScreen : public ScreenBehaviour {
public:
    explicit RecordingScreen(std::vector<std::string>* log, E id = E::LessonList) : log_(log) {
        // The name has to be there before Awake runs, which refuses a screen without one, so it is
        // set in the constructor.
        _screenName = id;
    }

protected:
    void OnScreenShown() override { log_->push_back("OnScreenShown"); }
    void OnScreenHidden() override { log_->push_back("OnScreenHidden"); }

private:
    std::vector<std::string>* log_;
};

class ScreenBehaviourTest : public testing::ScreenFixture {
protected:
    std::vector<std::string> events;
    ScreenSkeleton skeleton;
    RecordingScreen* screen = nullptr;
    engine::Subscription recording;

    // The subscription starts only after Finish, so it does not hear events raised while the
    // screen is created. The hooks write into the list from the start.
    RecordingScreen* Make(bool visible = false, bool subscribe = true) {
        skeleton = ScreenSkeleton::Build("Screen", nullptr, 0, visible);
        screen = skeleton.Finish<RecordingScreen>(&events);
        if (subscribe)
            recording = screen->ScopedVisibilityChanged(
                [this](const ScreenVisibilityData& d) { events.push_back(Line(d)); });
        return screen;
    }
    std::string State() const {
        auto* current = skeleton.animator->currentState();
        return current ? current->name : "";
    }
    // Ends the playing clip at once, without letting any frames pass.
    void Finish() { skeleton.animator->FinishCurrentState(); }
    // Hands over the list and leaves it empty, so each check sees only what happened since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

TEST_F(ScreenBehaviourTest, TransitionsRaiseTheirEventsInOrderAndEndOnlyWithTheClip) {
    Make();
    EXPECT_EQ(screen->GetCurrentVisibility(), V::Hidden);
    EXPECT_FALSE(skeleton.canvas->enabled());

    screen->Show(E::FreePad, O::Bottom);
    // The names read origin>destination, so a screen being shown stands on the right and one being
    // hidden on the left. In an animated show the hook runs as the clip starts, not when it ends.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Showing FreePad>LessonList", "OnScreenShown"}));
    EXPECT_EQ(State(), "ShowBottom");
    EXPECT_TRUE(skeleton.canvas->enabled());
    Frame(0.1);
    // Time alone does not finish the show: 0.1 seconds in, the clip is still playing and the state
    // has not moved on.
    EXPECT_EQ(screen->GetCurrentVisibility(), V::Showing);
    Finish();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Shown FreePad>LessonList"}));

    screen->Show(E::FreePad, O::Bottom);  // already shown
    EXPECT_TRUE(Take().empty());

    screen->Hide(E::CatalogueScreen, O::Left);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hiding LessonList>CatalogueScreen", "OnScreenHidden"}));
    EXPECT_EQ(State(), "HideLeft");
    // The canvas must stay enabled until the hide clip ends, or nothing of the animation would be
    // seen.
    EXPECT_TRUE(skeleton.canvas->enabled());
    Frames(30);  // the clip plays on the frame clock too
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hidden LessonList>CatalogueScreen"}));
    EXPECT_FALSE(skeleton.canvas->enabled());
}

TEST_F(ScreenBehaviourTest, NoTransitionAndShowWhileHidingCompleteInTheCall) {
    Make();
    screen->Show(E::LessonResult, O::NoTransition);
    // Without animation both events come before the hook, whereas an animated show calls the hook
    // between them.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Showing LessonResult>LessonList",
                                                "Shown LessonResult>LessonList", "OnScreenShown"}));
    // This hide is left unfinished on purpose, so that the next Show meets a screen that is still
    // Hiding.
    screen->Hide(E::FreePad, O::Top);
    Take();
    screen->Show(E::SettingsScreen, O::Right);  // while hiding: at once, no animation
    EXPECT_EQ(Take(), (std::vector<std::string>{"Showing SettingsScreen>LessonList",
                                                "Shown SettingsScreen>LessonList", "OnScreenShown"}));
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(skeleton.canvas->enabled());
    // The content is back in place after the half-played hide.
    auto& content = engine::ui::RectTransform::Of(*skeleton.content);
    EXPECT_FLOAT_EQ(content.anchorMin().y, 0);

    screen->Hide(E::LessonResult, O::NoTransition);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Hiding LessonList>LessonResult",
                                                "Hidden LessonList>LessonResult", "OnScreenHidden"}));
    EXPECT_FALSE(skeleton.canvas->enabled());
    // Hiding a hidden screen does nothing: no event, no hook.
    screen->Hide(E::FreePad, O::NoTransition);
    EXPECT_TRUE(Take().empty());
}

// Not the mirror image of a show during a hide: here the new clip starts and has to end before the
// screen is Hidden.
TEST_F(ScreenBehaviourTest, HideWhileShowingStartsTheHide) {
    Make();
    screen->Show(E::FreePad, O::Fade);
    screen->Hide(E::FreePad, O::FadeBottom);
    EXPECT_EQ(State(), "FadeOutBottom");
    Finish();
    EXPECT_EQ(screen->GetCurrentVisibility(), V::Hidden);
}

TEST_F(ScreenBehaviourTest, EveryAcceptedOrientationPlaysItsState) {
    // Each row holds an orientation with its show state and its hide state. An empty name marks a
    // direction that the orientation does not support, such as hiding with BottomSlow.
    const std::vector<std::tuple<O, std::string, std::string>> table = {
        {O::Bottom, "ShowBottom", "HideBottom"}, {O::Left, "ShowLeft", "HideLeft"},
        {O::Right, "ShowRight", "HideRight"},    {O::Top, "ShowTop", "HideTop"},
        {O::BottomSlow, "ShowBottomSlow", ""},   {O::FadeBottom, "FadeInBottom", "FadeOutBottom"},
        {O::HideDelayed, "", "HideDelayed"},     {O::Fade, "FadeIn", "FadeOut"},
    };
    Make(false, false);
    for (const auto& [orientation, show, hide] : table) {
        SCOPED_TRACE(ToString(orientation));
        EXPECT_EQ(ScreenBehaviour::ShowStateFor(orientation), show);
        EXPECT_EQ(ScreenBehaviour::HideStateFor(orientation), hide);
        // Looks up the show state, or the hide state where the row has no show state, as for
        // HideDelayed.
        ASSERT_NE(skeleton.animator->runtimeAnimatorController()->FindState(show.empty() ? hide : show),
                  nullptr);
    }
}

TEST_F(ScreenBehaviourTest, RefusedOrientationsThrowAfterTheStateChanged) {
    Make();
    try {
        screen->Show(E::FreePad, O::HideDelayed);
        // Reached only if Show did not throw.
        ADD_FAILURE();
    } catch (const engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "orientation");
    }
    EXPECT_EQ(screen->GetCurrentVisibility(), V::Showing);
    // The refused show has no clip to bring it to an end, so the end is called by hand before the
    // hide is tried.
    screen->OnShowAnimationEnd();
    EXPECT_THROW(screen->Hide(E::FreePad, O::BottomSlow), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(screen->GetCurrentVisibility(), V::Hiding);
}

TEST_F(ScreenBehaviourTest, AnEnabledCanvasStartsShownWithoutEvent) {
    Make(true);
    EXPECT_EQ(screen->GetCurrentVisibility(), V::Shown);
    screen->Show(E::FreePad, O::Bottom);
    // The empty list also covers the creation: OnScreenShown was not called for a screen that
    // began as Shown.
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScreenBehaviourTest, NoSubscriberNoEventAndUnsubscribeStops) {
    Make(false, false);
    int count = 0;
    engine::Subscription counting =
        screen->ScopedVisibilityChanged([&](const ScreenVisibilityData&) { ++count; });
    screen->Show(E::FreePad, O::NoTransition);
    // One show without animation raises two events, Showing and Shown.
    EXPECT_EQ(count, 2);
    counting.Reset();
    screen->Hide(E::FreePad, O::NoTransition);
    EXPECT_EQ(count, 2);
}

class UnnamedScreen : public ScreenBehaviour {};

TEST_F(ScreenBehaviourTest, AScreenWithoutNameFailsItsCreation) {
    ScreenSkeleton s = ScreenSkeleton::Build("Unnamed", nullptr);
    // The error does not come out of this call; it is caught on the way and has to be looked for
    // in the log.
    s.Finish<UnnamedScreen>();
    EXPECT_TRUE(log.Contains("You should set _screenName protected value before the call to awake"));
}

TEST_F(ScreenBehaviourTest, TabletRatioTakesTheTabletReferenceResolution) {
    // The ratio must be set before the screen is created, since that is when the reference
    // resolution is chosen. 2484 by 3312 is an upright 3:4 canvas.
    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    Make(false, false);
    auto* scaler = skeleton.root->GetComponent<engine::ui::CanvasScaler>();
    EXPECT_EQ(scaler->referenceResolution().x, 2484);
    EXPECT_EQ(scaler->referenceResolution().y, 3312);
    EXPECT_TRUE(screen->IsTablet());
    device.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_18_9;
    // The same screen gives a new answer once the ratio changes, so IsTablet asks the device again
    // and keeps no result.
    EXPECT_FALSE(screen->IsTablet());
}

TEST_F(ScreenBehaviourTest, ReverseTransitions) {
    EXPECT_EQ(ScreenTransitionUtils::GetReserveScreenTransition(O::Bottom), O::Top);
    EXPECT_EQ(ScreenTransitionUtils::GetReserveScreenTransition(O::Top), O::Bottom);
    EXPECT_EQ(ScreenTransitionUtils::GetReserveScreenTransition(O::Left), O::Right);
    EXPECT_EQ(ScreenTransitionUtils::GetReserveScreenTransition(O::Right), O::Left);
    // These two are their own reverse. Fade, though accepted by both Show and Hide, is refused
    // below.
    EXPECT_EQ(ScreenTransitionUtils::GetReserveScreenTransition(O::NoTransition), O::NoTransition);
    EXPECT_EQ(ScreenTransitionUtils::GetReserveScreenTransition(O::FadeBottom), O::FadeBottom);
    for (O refused : {O::BottomSlow, O::HideDelayed, O::Fade}) {
        try {
            ScreenTransitionUtils::GetReserveScreenTransition(refused);
            ADD_FAILURE();
        } catch (const engine::ArgumentOutOfRangeException& e) {
            EXPECT_EQ(e.ParamName(), "orientation");
        }
    }
}

TEST_F(ScreenBehaviourTest, TabletAdaptersFollowTheirOwnRules) {
    struct Case {
        int w, h;
        bool scaled;
    };
    // 2048 by 1536 is 4:3 and counts lying or upright. 1920 by 1080 is 16:9 and leaves the scale
    // at 1.
    for (Case c : {Case{2048, 1536, true}, Case{1536, 2048, true}, Case{1920, 1080, false}}) {
        engine::ui::Screen::SetSize(c.w, c.h);
        engine::GameObject* holder = engine::GameObject::Create("Adapter");
        // The adapter does its work when its object becomes active, so the object stays inactive
        // until the factor and the targets are set.
        holder->SetActive(false);
        auto* target = engine::ui::CreateRect("Target", nullptr);
        auto* adapter = holder->AddComponent<GenericTabletAdapter>();
        adapter->ScaleFactor = 0.8f;
        adapter->_rectTransforms.emplace_back(target);
        holder->SetActive(true);
        EXPECT_FLOAT_EQ(target->localScale().x, c.scaled ? 0.8f : 1.0f) << c.w << "x" << c.h;
    }
    // The screen size is global, so it is put back before anything else can read the last case's
    // 1920 by 1080.
    engine::ui::Screen::Reset();

    for (auto ratio :
         {Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3, Orvix::Kit::BaseKit::ScreenRatio::ratio_16_9}) {
        // This adapter goes by the device's ratio and not by the screen size used above.
        device.ratio = ratio;
        engine::GameObject* holder = engine::GameObject::Create("Resizer");
        holder->SetActive(false);
        auto* scaler =
            engine::ui::CreateUIObject("Canvas", nullptr)->AddComponent<engine::ui::CanvasScaler>();
        holder->AddComponent<TabletCanvasResizer>()->_targets.emplace_back(scaler);
        holder->SetActive(true);
        EXPECT_EQ(scaler->referenceResolution().x,
                  ratio == Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3 ? 2484 : 800);
    }
}

}  // namespace
}  // namespace StompwellScripts::Screen
