// The lesson widgets on the manual clock: timing labels, the countdown ring, the approach
// cursor, a pad's step feedback, the marbles and the tutorial hands, over a fake lesson service
// whose events the tests raise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "pad/lessonwidgets/Marbles.h"
#include "pad/lessonwidgets/PadStepFeedback.h"
#include "pad/lessonwidgets/SampleKinds.h"
#include "pad/lessonwidgets/TimingFeedbackLabel.h"
#include "pad/lessonwidgets/TutorialHands.h"
#include "pad/lessonwidgets/WidgetShapes.h"
#include "pad/lessonwidgets/tests/FakeLessonManager.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::LessonWidgets {
namespace {

using engine::ui::RectTransform;
using engine::ui::Vector2;
using Lessons::Lesson;
using Lessons::LessonStep;
using Lessons::StepPtr;
using S = Lessons::StepAccuracyStatus;
using Sample::SampleGroup;

std::shared_ptr<PadSample> MakePad(const std::string& name, SampleGroup group, int position) {
    return std::make_shared<PadSample>(group, name, position, 1.0f, false);
}

// Returns a pointer to a const step, the form the events carry. LessonOf takes steps that aren't
// const, so tests that use both either cast the const away or make their steps with make_shared.
StepPtr Step(float time, std::vector<PadSample*> samples) {
    return std::make_shared<LessonStep>(time, samples);
}

// Gives every widget test a canvas of 1800 by 1200, five pads and a fake lesson service. The
// fixture's shared pointers own the samples, so the raw pointers in steps, lessons and the pad map
// stay valid for the whole test.
class LessonWidgetsTest : public engine::testing::EngineTest {
protected:
    // Sits in the base fixture, so it outlives the presenters of derived fixtures and the locals
    // of a test, which subscribe to its events.
    testing::FakeLessonManager lessons;
    engine::GameObject* root = nullptr;
    RectTransform* canvas = nullptr;
    // Pads of 300 by 300 on a row: drums at x 0 and 400, melody at 800.
    std::shared_ptr<PadSample> kick = MakePad("kick", SampleGroup::Drums, 0);
    std::shared_ptr<PadSample> snare = MakePad("snare", SampleGroup::Drums, 1);
    std::shared_ptr<PadSample> hat = MakePad("hat", SampleGroup::Drums, 2);
    std::shared_ptr<PadSample> bass = MakePad("bass", SampleGroup::Bass, 3);
    std::shared_ptr<PadSample> lead = MakePad("lead", SampleGroup::Lead, 4);
    std::map<const PadSample*, RectTransform*> pads;

    void SetUp() override {
        engine::ui::Screen::SetSize(1800, 1200);
        // The tests compare shown words such as "Wait" and "Too early"; with no language loaded,
        // Localized would hand back the keys instead.
        i18n::LocalizationManager::LoadLanguageFile(i18n::LocalizationManager::Language::English, false);
        root = engine::ui::CreateUIObject("Canvas", nullptr);
        root->AddComponent<engine::ui::Canvas>();
        canvas = &RectTransform::Of(*root);
        int i = 0;
        for (PadSample* s : {kick.get(), snare.get(), hat.get(), bass.get(), lead.get()}) {
            RectTransform* pad = engine::ui::CreateRect(s->FileName(), canvas);
            pad->SetAnchors({0, 0.5f}, {0, 0.5f});
            pad->SetSizeDelta({300, 300});
            // In the order of the list the pads stand at x 200, 550, 900, 1250 and 1600 from the
            // left edge. The step of 350 leaves a gap of 50 between pads 300 wide.
            pad->SetAnchoredPosition({200.0f + 350.0f * static_cast<float>(i++), 0});
            pads[s] = pad;
        }
        // Lays everything out now, so that a test can read pad positions before its first frame.
        engine::ui::Canvas::ForceUpdateCanvases();
    }
    void TearDown() override {
        engine::GameObject::Destroy(root);
        // The device is held statically, and a test may have set it to the address of one of its
        // own locals. It has to be cleared here, or the next test would reach an object that no
        // longer exists.
        Screen::ScreenDevice::Set(nullptr);
        engine::ui::Screen::Reset();
    }
    // All five samples count as active whichever of them the steps use, so even a lesson without
    // steps can be made.
    std::shared_ptr<const Lesson> LessonOf(std::vector<std::shared_ptr<LessonStep>> steps) {
        std::vector<PadSample*> active{kick.get(), snare.get(), hat.get(), bass.get(), lead.get()};
        return std::make_shared<const Lesson>("L", 10.0f, std::move(steps), active, "Devevuz", 0);
    }
};

// --- timing labels ---

TEST_F(LessonWidgetsTest, LabelsRiseFadeAndGoInTheirStatusTime) {
    struct Case {
        S status;
        const char* text;
        int frames;  // 60 Hz frames until the label is gone
        // Channels run from 0 to 255 here, hence the factor of 255 on the drawn colours. One
        // channel at each end of the word is enough to tell that the gradient runs from first to
        // last.
        engine::ui::Color first, last;
    };
    // The lives differ by status: 24 frames are 0.4 s, 27 are 0.45 s and 21 are 0.35 s.
    const Case cases[] = {{S::Perfect, "Perfect!", 24, {237, 255, 215}, {24, 253, 104}},
                          {S::Good, "Good", 24, {255, 255, 255}, {210, 210, 210}},
                          {S::TooFast, "Too early", 27, {255, 168, 72}, {255, 145, 16}},
                          {S::TooSlow, "Too late", 21, {235, 114, 255}, {182, 62, 255}},
                          {S::Wrong, "Miss", 24, {235, 20, 136}, {255, 98, 182}}};
    RectTransform* pad = pads[kick.get()];
    for (const Case& c : cases) {
        TimingFeedbackLabel* label = TimingFeedbackLabel::Spawn(*pad, c.status);
        // The label may end during the frames below, so it is reached through the weak reference
        // from there on and not through the raw pointer.
        engine::WeakRef<TimingFeedbackLabel> ref(label);
        EXPECT_EQ(label->label()->plainText(), c.text);
        const auto glyphs = label->label()->LayoutGlyphs();
        ASSERT_FALSE(glyphs.empty());
        EXPECT_NEAR(glyphs.front().color.g * 255, c.first.g, 1.0) << c.text;
        EXPECT_NEAR(glyphs.back().color.r * 255, c.last.r, 1.0) << c.text;
        EXPECT_EQ(label->rectTransform().anchoredPosition(), TimingFeedbackLabel::BasePosition);
        // The dark outline is the same word glyph for glyph, so it rims every letter.
        ASSERT_FALSE(label->outline().empty());
        for (const engine::ui::Text* copy : label->outline()) {
            const auto shade = copy->LayoutGlyphs();
            ASSERT_EQ(shade.size(), glyphs.size()) << c.text;
            for (std::size_t i = 0; i < shade.size(); ++i) {
                EXPECT_EQ(shade[i].box.x, glyphs[i].box.x) << c.text;
                EXPECT_LT(shade[i].color.r + shade[i].color.g + shade[i].color.b, 0.5f) << c.text;
            }
        }
        // Stops one frame before the end. With 24 frames progress is 23/24, about 0.96; the fade
        // takes the second half of the life, so about 0.08 of the opacity is left, under the limit
        // of 0.2.
        Frames(c.frames - 1);
        ASSERT_TRUE(ref) << c.text << " still rising";
        EXPECT_NEAR(ref->rectTransform().anchoredPosition().y, 20.0f, 2.0f) << c.text;
        EXPECT_LT(ref->label()->color().a, 0.2f) << c.text << " faded";
        for (const engine::ui::Text* copy : ref->outline())
            EXPECT_LE(copy->color().a, ref->label()->color().a) << c.text << " no dark ghost left behind";
        Frame();
        // The reference can still be followed here: a label that has ended is switched off and
        // kept, not destroyed.
        EXPECT_FALSE(ref->gameObject().activeSelf()) << c.text << " gone from sight";
    }
    // A later press takes a label whose life ended rather than building one.
    const std::size_t children = pad->childCount();
    TimingFeedbackLabel* again = TimingFeedbackLabel::Spawn(*pads[snare.get()], S::Good);
    EXPECT_EQ(pad->childCount(), children - 1);
    EXPECT_EQ(again->rectTransform().parent(), pads[snare.get()]);
    EXPECT_TRUE(again->gameObject().activeSelf());
    EXPECT_EQ(again->label()->plainText(), "Good");
    EXPECT_FLOAT_EQ(again->progress(), 0.0f);
    // A status without a style of its own is refused instead of being drawn in some default one.
    EXPECT_THROW(StyleOf(static_cast<S>(7)), engine::ArgumentException);
}

TEST_F(LessonWidgetsTest, TwoLabelsOnOnePadRiseTogetherAndTabletsDrawThemLarger) {
    TimingFeedbackLabels::Display({pads[kick.get()]}, S::Perfect);
    // A Perfect label lives 24 frames, so 12 bring it to progress 0.5, the last moment at full
    // opacity.
    Frames(12);
    TimingFeedbackLabels::Display({pads[kick.get()], pads[snare.get()]}, S::Good);
    EXPECT_EQ(pads[kick.get()]->childCount(), 2u) << "the second neither cancels nor replaces the first";
    // Children keep the order in which they were added, so index 0 is the older label.
    auto* first = pads[kick.get()]->GetChild(0)->gameObject().GetComponent<TimingFeedbackLabel>();
    EXPECT_NEAR(first->progress(), 0.5f, 0.01f);
    EXPECT_NEAR(first->label()->color().a, 1.0f, 0.05f) << "the fade starts at half its life";
    // Now 18 of 24 frames: progress 0.75 is half way through the fade, which gives an opacity of
    // 0.5.
    Frames(6);
    EXPECT_NEAR(first->label()->color().a, 0.5f, 0.05f);

    Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager tablet;
    tablet.ratio = Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    Screen::ScreenDevice::Set(&tablet);
    EXPECT_FLOAT_EQ(TimingFeedbackLabel::Spawn(*pads[lead.get()], S::Wrong)->rectTransform().localScale().x,
                    1.5f);
}

// --- countdown ring and approach cursor ---

TEST_F(LessonWidgetsTest, RingFillsToItsToleranceStopsAtItsStopValueAndEndsFull) {
    PadLoader* loader = PadLoader::Build(*pads[bass.get()]);
    EXPECT_FALSE(loader->IsVisible());
    loader->Show();
    // The tolerance is kept as a share of the run: 0.15 s of 2 s is 0.075. The text therefore
    // changes at a fill of 1 - 0.075 = 0.925, which is 1.85 s or 111 frames in.
    loader->Fill(2.0f, 0.15f, false);
    EXPECT_FLOAT_EQ(loader->tolerance(), 0.075f);
    EXPECT_EQ(loader->centralText(), "Wait");
    Frames(108);  // 1.8 s: 90 %
    EXPECT_NEAR(loader->fill(), 0.9f, 1e-3);
    EXPECT_EQ(loader->centralText(), "Wait");
    // Frame 110 is a fill of about 0.917, still just below the change; the two frames after it
    // reach about 0.933.
    Frames(2);
    EXPECT_EQ(loader->centralText(), "Wait");
    Frames(2);  // past 92.5 %
    EXPECT_EQ(loader->centralText(), "Tap!");
    EXPECT_TRUE(loader->parts().handle->gameObject().activeSelf());
    // Without the stop, 30 more frames would take the ring well past full, since the whole run is
    // 120 frames.
    loader->SetMaxFill(0.95f);
    Frames(30);
    EXPECT_FLOAT_EQ(loader->fill(), 0.95f) << "halted where the lesson waits";
    // A stop value above 1 can't be reached, so it lifts the halt. The missing 0.05 of a 2 s run
    // is 0.1 s or 6 frames, so 10 are enough even when the ring goes on from where it stood.
    loader->SetMaxFill(2.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(loader->fill(), 1.0f);
    EXPECT_FALSE(loader->running());
    EXPECT_FALSE(loader->parts().handle->gameObject().activeSelf());

    // A run of no length: no tolerance, no handle, full at the next frame.
    loader->Show();
    // Dividing 0.15 by a length of 0 would give infinity, and a fill of 0 / 0 would be NaN; both
    // have to be caught before the division.
    loader->Fill(0.0f, 0.15f, false);
    EXPECT_FLOAT_EQ(loader->tolerance(), 0.0f);
    EXPECT_FALSE(loader->parts().handle->gameObject().activeSelf());
    // A frame of no time shows that the ring is full because its run has no length, not because
    // time has passed.
    Frame(0.0);
    EXPECT_FLOAT_EQ(loader->fill(), 1.0f);
    EXPECT_FALSE(std::isnan(loader->fill()));

    // The first step's start state.
    loader->Show();
    // With the last argument true the ring doesn't run at all. The length and tolerance given
    // would make a share of 0.5, yet the whole ring counts as tolerance.
    loader->Fill(1.0f, 0.5f, true);
    EXPECT_FLOAT_EQ(loader->fill(), 1.0f);
    EXPECT_FLOAT_EQ(loader->tolerance(), 1.0f);
    EXPECT_EQ(loader->centralText(), "Start");
    EXPECT_FALSE(loader->running());
}

TEST_F(LessonWidgetsTest, CursorClosesInOnItsTargetAndHaltsAtItsStopValue) {
    auto built = PadTargetBehaviour::Build(*pads[kick.get()]);
    PadTargetBehaviour* target = built.behaviour;
    // The cursor's inset is an anchor share that goes from 0.116 at progress 0 to 0.361 at
    // progress 1, a way of 0.245.
    EXPECT_FLOAT_EQ(target->cursor()->anchorMin().x, 0.116f);
    target->SetMaxProgress(0.5f);
    target->Animate(1.0f);
    // 60 frames would complete the run of 1 s, so a progress of 0.5 can only come from the stop
    // value.
    Frames(60);
    EXPECT_FLOAT_EQ(target->ReadProgress(), 0.5f);
    // Half way the inset is 0.116 + 0.1225 = 0.2385. The upper anchors mirror it at 0.7615, so the
    // cursor shrinks evenly towards its centre.
    EXPECT_NEAR(target->cursor()->anchorMin().x, 0.116f + 0.245f * 0.5f, 1e-4);
    EXPECT_NEAR(target->cursor()->anchorMax().y, 1 - (0.116f + 0.245f * 0.5f), 1e-4);
    target->SetMaxProgress(3.0f);
    // At most half of the run is left, 30 frames; one more absorbs rounding.
    Frames(31);
    EXPECT_FLOAT_EQ(target->ReadProgress(), 1.0f);
    EXPECT_FALSE(target->ReadRunningSpeed());
    target->Reset();
    target->Animate(0.0f);
    EXPECT_FLOAT_EQ(target->cursor()->anchorMin().x, 0.361f) << "a zero duration puts it on the target";
}

// --- a pad's step feedback ---

class StepFeedbackTest : public LessonWidgetsTest {
protected:
    // Only the feedback is owned here. The widgets belong to the canvas, which TearDown destroys
    // after the test's local pads are gone, so the raw pointers in the feedback never outlive
    // their objects.
    struct Pad {
        std::unique_ptr<PadStepFeedback> feedback;
        PadLoader* loader;
        PadTargetBehaviour::Built target;
        engine::GameObject* frame;
    };
    Pad MakeFeedback(PadSample* sample) { return MakeFeedback(sample, lessons); }
    // Builds the widgets up front and hands them over ready-made. The frame starts switched off,
    // because a test reads its active state to see whether a step reached the pad.
    Pad MakeFeedback(PadSample* sample, Lessons::LessonManager& manager) {
        Pad p;
        RectTransform* rect = pads[sample];
        p.loader = PadLoader::Build(*rect);
        p.target = PadTargetBehaviour::Build(*rect);
        p.frame = &engine::ui::CreateRect("Frame", rect)->gameObject();
        p.frame->SetActive(false);
        p.feedback = std::make_unique<PadStepFeedback>(
            manager, PadStepFeedback::Widgets{p.loader, p.target.behaviour, p.target.target, p.target.cursor,
                                              p.frame});
        p.feedback->SetSample(sample);
        return p;
    }
};

TEST_F(StepFeedbackTest, FirstMelodyGaugeWaitsForTheFirstRhythmPressThenRunsInTimeWithIt) {
    // kick 1.0, bass 2.0 (the first melody step), kick 3.0, bass+kick 4.0.
    const StepPtr s0 = Step(1.0f, {kick.get()}), s1 = Step(2.0f, {bass.get()}), s2 = Step(3.0f, {kick.get()}),
                  s3 = Step(4.0f, {bass.get(), kick.get()});
    lessons.lesson =
        LessonOf({std::const_pointer_cast<LessonStep>(s0), std::const_pointer_cast<LessonStep>(s1),
                  std::const_pointer_cast<LessonStep>(s2), std::const_pointer_cast<LessonStep>(s3)});
    // The fake derives nothing from the lesson, so the first step of each kind is set by hand to
    // match the steps above.
    lessons.firstMelody = s1;
    lessons.firstRhythm = s0;
    Pad bassPad = MakeFeedback(bass.get()), kickPad = MakeFeedback(kick.get());

    lessons.NewLessonStepActive.Raise(nullptr, s0);
    // The bass isn't due in the first step, yet its ring is already on screen. It stands still
    // because the lesson waits for the kick, and a running ring would get ahead of the player.
    EXPECT_TRUE(bassPad.loader->IsVisible());
    EXPECT_TRUE(bassPad.loader->frozen());
    EXPECT_TRUE(bassPad.feedback->waitingForFirstInput());
    EXPECT_FALSE(kickPad.loader->IsVisible()) << "a drum pad of the first step draws no ring";
    Frames(30);
    EXPECT_FLOAT_EQ(bassPad.loader->fill(), 0.0f) << "frozen until the first press";

    // The first press, 0.1 s early: the melody ring starts and its neighbours catch up.
    lessons.RhythmStepCompleted.Raise(s0, s2, -0.1f);
    EXPECT_FALSE(bassPad.loader->frozen());
    EXPECT_FALSE(bassPad.feedback->waitingForFirstInput());
    EXPECT_TRUE(kickPad.target.cursor->activeSelf()) << "the kick is due again at 3.0";
    lessons.NewLessonStepActive.Raise(s0, s1);
    Frames(30);
    // 30 frames are 0.5 s of a ring that lasts 2 s. The 0.1 s of the early first press isn't
    // added: that press only starts the ring, or the fill would be 0.3 here.
    EXPECT_NEAR(bassPad.loader->fill(), 0.5f / 2.0f, 0.01f);
    // The arguments are the completed step, the next step of the same kind and the offset of the
    // press in seconds, negative for an early one. The fill goes from 0.25 to 0.3.
    lessons.RhythmStepCompleted.Raise(s0, s2, -0.1f);
    EXPECT_NEAR(bassPad.loader->fill(), 0.6f / 2.0f, 0.01f)
        << "an early rhythm press moves the ring on 0.1 s";

    // The melody step: its ring goes, the next melody step's runs with its times kept.
    lessons.MelodyStepCompleted.Raise(s1, s3, 0.0f);
    EXPECT_TRUE(bassPad.loader->IsVisible());
    // The time between the two melody steps, 4.0 - 2.0.
    EXPECT_EQ(bassPad.feedback->loaderDuration(), 2.0f);
    lessons.NewLessonStepActive.Raise(s1, s2);
    // The drum step at 3.0 lies (3.0 - 2.0) / (4.0 - 2.0) = 0.5 of the way along the ring from 2.0
    // to 4.0.
    EXPECT_FLOAT_EQ(bassPad.loader->stopValue(), 0.5f) << "halts at the drum step between";
    lessons.NewLessonStepActive.Raise(s2, s3);
    // The step at 4.0 holds bass and kick, and each of the two pads marks itself with its frame.
    EXPECT_TRUE(bassPad.frame->activeSelf()) << "two pads at once";
    EXPECT_TRUE(kickPad.frame->activeSelf());
    lessons.NewLessonStepActive.Raise(s3, s0);
    EXPECT_FALSE(bassPad.frame->activeSelf());

    // No more feedback: completions leave the pads as they are; a stop clears them.
    lessons.noMoreFeedback = true;
    lessons.MelodyStepCompleted.Raise(s3, s1, 0.0f);
    EXPECT_TRUE(bassPad.loader->IsVisible());
    lessons.LessonStoppedEvent.Raise(lessons.lesson, Lessons::LessonMode::Manual, 1.0f, false);
    EXPECT_FALSE(bassPad.loader->IsVisible());
    EXPECT_FALSE(kickPad.target.cursor->activeSelf());
    EXPECT_FALSE(bassPad.feedback->loaderDuration());
}

// A pad's widgets are made when a lesson first becomes current (or by a step event, whichever
// comes first), once, at the size the pad was last resized to; before that, its sample, its
// resizes and a lesson's end or its absence make nothing.
TEST_F(StepFeedbackTest, WidgetsAreBuiltForTheFirstLessonOnceAtThePadsLastSize) {
    int builds = 0;
    RectTransform* rect = pads[bass.get()];
    // Hands over a builder instead of finished widgets, and the counter tells when it is called.
    // Only the loader is filled in, so the feedback also has to work with the other widgets null.
    PadStepFeedback feedback(lessons, [&] {
        ++builds;
        PadStepFeedback::Widgets widgets;
        widgets.loader = PadLoader::Build(*rect);
        return widgets;
    });
    feedback.SetSample(bass.get());
    feedback.HandlePadResize(0.5f);
    lessons.LessonStoppedEvent.Raise(lessons.lesson, Lessons::LessonMode::Manual, 1.0f, false);
    // The change event with no lesson means that one was cleared, so it must not count as the
    // first lesson.
    lessons.CurrentLessonChangedEvent.Raise(nullptr);
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(feedback.widgets().loader, nullptr);

    const StepPtr s0 = Step(1.0f, {bass.get()}), s1 = Step(2.0f, {bass.get()});
    lessons.lesson =
        LessonOf({std::const_pointer_cast<LessonStep>(s0), std::const_pointer_cast<LessonStep>(s1)});
    lessons.firstMelody = s0;
    lessons.CurrentLessonChangedEvent.Raise(lessons.lesson);
    ASSERT_EQ(builds, 1);
    // A pad that came after the lesson did builds its own at the lesson's first step.
    int laterBuilds = 0;
    PadStepFeedback later(lessons, [&] {
        ++laterBuilds;
        return PadStepFeedback::Widgets{};
    });
    // The sample arrives after the lesson's change event, so this pad has missed the moment at
    // which the first one built its widgets.
    later.SetSample(lead.get());
    PadLoader* loader = feedback.widgets().loader;
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->IsVisible()) << "hidden until a step shows it";
    lessons.NewLessonStepActive.Raise(nullptr, s0);
    EXPECT_TRUE(loader->IsVisible()) << "the first step's ring shows at once";
    // The step holds no lead, and still this pad builds: the first step event it hears is enough,
    // whether or not it concerns its sample.
    EXPECT_EQ(laterBuilds, 1);
    // The resize to 0.5 came before there was a ring, so the feedback must have kept the ratio and
    // applied it when building.
    EXPECT_FLOAT_EQ(loader->rectTransform().offsetMin().x, 20.0f) << "the ring's inset at half the size";
    lessons.NewLessonStepActive.Raise(s0, s1);
    lessons.MelodyStepCompleted.Raise(s0, s1, 0.0f);
    EXPECT_EQ(builds, 1);
}

// Runs a callback when its object is activated.
struct OnEnableHook : engine::Behaviour {
    std::function<void()> call;
    // The component may be enabled before a callback is assigned, and calling an empty
    // std::function throws.
    void OnEnable() override {
        if (call) call();
    }
};

// The step events reach the pads of their own lesson manager, all through one subscription: a
// pad that goes while one is passed on is not reached after it, and the last one going ends it.
TEST_F(StepFeedbackTest, StepEventsReachTheLivePadsOfTheirOwnManagerOnly) {
    const StepPtr s0 = Step(1.0f, {hat.get()}), s1 = Step(2.0f, {kick.get(), snare.get(), hat.get()});
    lessons.lesson =
        LessonOf({std::const_pointer_cast<LessonStep>(s0), std::const_pointer_cast<LessonStep>(s1)});
    // Declared before the pads, so it is destroyed after the hat pad's feedback, which is
    // subscribed to it.
    testing::FakeLessonManager other;
    other.lesson = lessons.lesson;
    Pad kickPad = MakeFeedback(kick.get()), snarePad = MakeFeedback(snare.get());
    Pad hatPad = MakeFeedback(hat.get(), other);
    // Two pads listen to this manager, but they share a single subscription.
    EXPECT_EQ(lessons.NewLessonStepActive.Count(), 1u);

    // The kick pad's frame shows first and drops the snare pad's feedback on the way.
    kickPad.frame->AddComponent<OnEnableHook>()->call = [&] { snarePad.feedback.reset(); };
    lessons.NewLessonStepActive.Raise(s0, s1);
    EXPECT_TRUE(kickPad.frame->activeSelf());
    // The step holds the snare as well, so this frame would be on had its feedback been reached.
    // The frame itself is still there to ask, because the canvas owns it.
    EXPECT_FALSE(snarePad.frame->activeSelf()) << "a pad gone within the event is not reached";
    EXPECT_FALSE(hatPad.frame->activeSelf()) << "another manager's pad";
    other.NewLessonStepActive.Raise(s0, s1);
    EXPECT_TRUE(hatPad.frame->activeSelf());

    // With the snare pad's feedback already dropped during the event, this is the last one on the
    // manager, and the shared subscriptions must go with it.
    kickPad.feedback.reset();
    EXPECT_TRUE(lessons.NewLessonStepActive.Empty());
    EXPECT_TRUE(lessons.RhythmStepCompleted.Empty());
    Pad again = MakeFeedback(kick.get());
    lessons.NewLessonStepActive.Raise(s0, s1);
    EXPECT_TRUE(again.frame->activeSelf()) << "a pad that comes later starts a new subscription";
}

TEST_F(StepFeedbackTest, StoredDurationsAreNeverNegativeAndAZeroLengthGaugeNeverDividesByZero) {
    // The steps are out of order on purpose: from 3.0 to 2.0 the time would be -1 s, which has to
    // be stored as 0.
    const StepPtr late = Step(3.0f, {lead.get()}), early = Step(2.0f, {lead.get()}),
                  same = Step(3.0f, {kick.get()});
    lessons.lesson = LessonOf({});
    Pad leadPad = MakeFeedback(lead.get());
    lessons.MelodyStepCompleted.Raise(late, early, 0.0f);
    EXPECT_EQ(leadPad.feedback->loaderDuration(), 0.0f);
    // The gauge now has length 0 and the active step lies at its start, so the plain ratio would
    // be 0 / 0. A stop value above 1 is expected instead, one that the fill can never reach.
    lessons.NewLessonStepActive.Raise(late, same);
    EXPECT_FALSE(std::isnan(leadPad.loader->stopValue()));
    EXPECT_GT(leadPad.loader->stopValue(), 1.0f) << "a gauge of no length does not halt";
}

// --- marbles ---

class MarbleTest : public LessonWidgetsTest {
protected:
    // Covers the whole canvas, and every marble is a child of it; its child count therefore shows
    // whether views were really removed and not just dropped from the list.
    RectTransform* container = nullptr;
    std::unique_ptr<MarblePresenterImpl> marbles;
    void SetUp() override {
        LessonWidgetsTest::SetUp();
        container = engine::ui::CreateRect("Marbles", canvas);
        container->SetAnchors({0, 0}, {1, 1});
        container->SetOffsetMin({0, 0});
        container->SetOffsetMax({0, 0});
        engine::ui::Canvas::ForceUpdateCanvases();
        marbles = std::make_unique<MarblePresenterImpl>(lessons);
    }
    void TearDown() override {
        // The presenter goes first, while the container and the pads it points to still exist; the
        // base TearDown destroys them with the canvas.
        marbles.reset();
        LessonWidgetsTest::TearDown();
    }
    // Registers the drum pads only, since marbles travel between drum steps; the bass and lead
    // pads are unknown to the presenter.
    void SetupDrums() {
        marbles->Setup(
            container,
            {{kick.get(), pads[kick.get()]}, {snare.get(), pads[snare.get()]}, {hat.get(), pads[hat.get()]}},
            1.0f);
    }
    // The pads in the order of the marbles. A marble is listed under the pad it is heading for
    // from the moment it sets off, so this tells its goal, not its place on screen.
    std::vector<const PadSample*> On() const {
        std::vector<const PadSample*> out;
        for (const auto& [view, on] : marbles->Marbles()) out.push_back(on);
        return out;
    }
    // Uses at() so that a sample without a pad throws, where operator[] would add a null rectangle
    // to the map.
    Vector2 SpotOf(PadSample* s) const { return CentreIn(*container, *pads.at(s)); }
};

TEST_F(MarbleTest, MarblesSplitMergeHaltBetweenDrumStepsAndGoAfterTheLast) {
    // Step 0 melody, step 1 kick, 2 snare+hat together, 3 melody, 4 kick.
    auto s0 = std::make_shared<LessonStep>(0.5f, std::vector<PadSample*>{lead.get()});
    auto s1 = std::make_shared<LessonStep>(1.0f, std::vector<PadSample*>{kick.get()});
    auto s2 = std::make_shared<LessonStep>(2.0f, std::vector<PadSample*>{snare.get(), hat.get()});
    auto s3 = std::make_shared<LessonStep>(2.5f, std::vector<PadSample*>{lead.get()});
    auto s4 = std::make_shared<LessonStep>(3.0f, std::vector<PadSample*>{kick.get()});
    lessons.lesson = LessonOf({s0, s1, s2, s3, s4});
    SetupDrums();
    // The lesson opens with a melody step, so the placement has to look past it for the first step
    // with a drum sample, the kick at 1.0.
    marbles->FirstPlacement(*lessons.lesson, GetRhythmSamples);
    ASSERT_EQ(On(), (std::vector<const PadSample*>{kick.get()}));
    MarbleView* first = marbles->Marbles()[0].first;
    EXPECT_FALSE(first->visible()) << "hidden until the lesson's first step";
    EXPECT_EQ(first->ReadPosition(), SpotOf(kick.get()));

    // The first drum step is not step 0: the marble shows and bounces in place until it is due.
    lessons.NewLessonStepActive.Raise(nullptr, s0);
    EXPECT_TRUE(first->visible());
    EXPECT_TRUE(first->travelling());

    // Kick played: split towards snare and hat, which are due together.
    lessons.RhythmStepCompleted.Raise(s1, s2, 0.0f);
    lessons.NewLessonStepActive.Raise(s1, s2);
    ASSERT_EQ(On(), (std::vector<const PadSample*>{snare.get(), hat.get()}));
    // The hop lasts from 1.0 to 2.0, which is 60 frames; the extra one makes sure that both
    // marbles have landed.
    Frames(61);
    for (const auto& [view, on] : marbles->Marbles()) {
        EXPECT_TRUE(view->visible());
        EXPECT_NEAR(view->ReadPosition().x, SpotOf(const_cast<PadSample*>(on)).x, 0.5f);
    }

    // Snare and hat played: they merge towards the kick of 3.0, halting at the melody step
    // of 2.5 between (half way) until it is played.
    lessons.RhythmStepCompleted.Raise(s2, s4, 0.0f);
    lessons.NewLessonStepActive.Raise(s2, s3);
    // The way from 2.0 to 3.0 takes 1 s, so 45 frames without a halt would reach 0.75. The melody
    // step at 2.5 holds both marbles at 0.5.
    Frames(45);
    // Merging marbles stay separate while they travel, and become one only on landing.
    ASSERT_EQ(marbles->Marbles().size(), 2u);
    for (const auto& [view, on] : marbles->Marbles()) EXPECT_NEAR(view->travelTime(), 0.5f, 1e-4);
    lessons.NewLessonStepActive.Raise(s3, s4);
    // Half of the way is left, 30 frames; the other 10 leave room for the landing and the merge.
    Frames(40);
    EXPECT_EQ(On(), (std::vector<const PadSample*>{kick.get()})) << "merged into one";
    EXPECT_NEAR(marbles->Marbles()[0].first->ReadPosition().x, SpotOf(kick.get()).x, 0.5f);

    // The last drum step: no marble stays.
    lessons.RhythmStepCompleted.Raise(s4, nullptr, 0.0f);
    EXPECT_TRUE(marbles->Marbles().empty());
    EXPECT_EQ(container->childCount(), 0u);
}

TEST_F(MarbleTest, AHopAskedMidwayStartsFromWhereTheMarbleIsAndLandsOnItsOwnPad) {
    SetupDrums();
    marbles->SetOnPads({kick.get()});
    MarbleView* marble = marbles->Marbles()[0].first;
    marble->SetVisible(true);  // a hidden marble stands still
    marbles->GoToPads({snare.get()}, 1.0f);
    // Half of a hop of 1 s, so the marble is in mid-air between kick and snare.
    Frames(30);
    const Vector2 midway = marble->ReadPosition();
    marbles->GoToPads({hat.get()}, 0.5f);
    // The new hop does not go on from the point in mid-air: the marble is put on the snare, the
    // goal of the hop that was cut short, and its travel time starts again at zero.
    EXPECT_NEAR(marble->travelTime(), 0.0f, 1e-6f);
    EXPECT_NEAR(marble->ReadPosition().x, SpotOf(snare.get()).x, 0.5f)
        << "it leaves from the pad it was going to";
    EXPECT_NE(midway, marble->ReadPosition());
    Frames(15);
    // Travel time counts seconds, not a share of the hop: 15 frames are 0.25 s, although that is
    // already half of this hop of 0.5 s.
    EXPECT_NEAR(marble->travelTime(), 0.25f, 1e-3f);
    Frames(20);
    EXPECT_FALSE(marble->travelling());
    EXPECT_NEAR(marble->ReadPosition().x, SpotOf(hat.get()).x, 0.5f);
    EXPECT_NEAR(marble->ReadPosition().y, SpotOf(hat.get()).y, 0.5f);
    EXPECT_EQ(On(), (std::vector<const PadSample*>{hat.get()}));
}

TEST_F(MarbleTest, MovesBeforeThePlacementLogAndAMergeClearedMidwayCallsNothingBack) {
    SetupDrums();
    // No marble has been placed yet, so there is nothing to move; the call writes to the log and
    // doesn't throw.
    marbles->GoToPads({kick.get()}, 1.0f);
    EXPECT_TRUE(log.Contains("Marble action before it was first set"));

    marbles->SetOnPads({kick.get(), snare.get(), hat.get()});
    marbles->GoToPads({hat.get()}, 1.0f);
    // Three marbles are now a third of the way through a merge that would end at frame 60.
    Frames(20);
    lessons.CurrentLessonChangedEvent.Raise(nullptr);
    EXPECT_EQ(container->childCount(), 0u);
    // Runs past the moment at which the merge would have finished. A landing callback left behind
    // would act on destroyed marbles or put a new one into the list.
    Frames(60);
    EXPECT_TRUE(marbles->Marbles().empty());

    // Its only step holds the lead, so there is no drum step on which a first marble could be
    // placed.
    auto drumless = LessonOf({std::make_shared<LessonStep>(1.0f, std::vector<PadSample*>{lead.get()})});
    SetupDrums();
    EXPECT_THROW(marbles->FirstPlacement(*drumless, GetRhythmSamples), engine::Exception);
}

// --- tutorial hands ---

class HandsTest : public LessonWidgetsTest {
protected:
    RectTransform* container = nullptr;
    std::unique_ptr<PadTutorialHandsPresenterImpl> hands;
    void SetUp() override {
        LessonWidgetsTest::SetUp();
        container = engine::ui::CreateRect("Hands", canvas);
        container->SetAnchors({0, 0}, {1, 1});
        container->SetOffsetMin({0, 0});
        container->SetOffsetMax({0, 0});
        // The rest points are shares of the container's size, so its layout has to be done before
        // any hand is created.
        engine::ui::Canvas::ForceUpdateCanvases();
        hands = std::make_unique<PadTutorialHandsPresenterImpl>(lessons, *container);
    }
    void TearDown() override {
        // Drops the presenter and its subscriptions before the base TearDown destroys the
        // container the hands live in.
        hands.reset();
        LessonWidgetsTest::TearDown();
    }
    PadLookup Lookup() {
        return [this](const PadSample* s) -> RectTransform* {
            // Searches with find, so an unknown sample gives nullptr as PadLookup promises and the
            // map stays unchanged.
            auto it = pads.find(s);
            return it == pads.end() ? nullptr : it->second;
        };
    }
};

TEST_F(HandsTest, EachHandComesFromItsRestTapsItsPadsInTimeAndGoesBack) {
    // One pad of each kind in the same step is allowed, because each hand looks only at its own
    // kind; two pads of one kind would be refused.
    auto s0 = std::make_shared<LessonStep>(1.0f, std::vector<PadSample*>{bass.get(), kick.get()});
    auto s1 = std::make_shared<LessonStep>(2.0f, std::vector<PadSample*>{snare.get()});
    auto s2 = std::make_shared<LessonStep>(2.2f, std::vector<PadSample*>{lead.get()});
    hands->Setup({bass.get(), lead.get()}, {kick.get(), snare.get()}, {s0, s1, s2}, Lookup(), 1.0f);
    PadTutorialHandsBehaviour* melody = hands->melodyHand();
    PadTutorialHandsBehaviour* rhythm = hands->rhythmHand();
    ASSERT_TRUE(melody && rhythm);
    EXPECT_EQ(melody->clipName(), "hand_Melody_animation");
    EXPECT_LT(rhythm->rectTransform().localScale().x, 0.0f) << "the right hand is mirrored";
    // Positions count from the container's centre. With 1800 by 1200 the rests are at x -1440 and
    // 1440 and y -720, beyond the edges at 900 and 600, so a resting hand's point lies off screen.
    const Vector2 size = container->size();
    EXPECT_EQ(melody->rest(), (Vector2{-0.8f * size.x, -0.6f * size.y}));
    EXPECT_EQ(rhythm->rest(), (Vector2{0.8f * size.x, -0.6f * size.y}));
    // The first move: 0.25 s from the rest to the first pad of its kind.
    EXPECT_FLOAT_EQ(melody->moveSeconds(), 0.25f);
    // The move of 0.25 s takes 15 frames, and one more makes sure that it has ended.
    Frames(16);
    EXPECT_EQ(melody->position(), melody->SpotOf(bass.get()));
    EXPECT_EQ(rhythm->position(), rhythm->SpotOf(kick.get()));
    // The spot lies half the container's height above the pad's centre, here 600, because it
    // places the hand's rectangle and not its fingertip.
    const Vector2 bassSpot = CentreIn(*container, *pads[bass.get()]) + Vector2{0, size.y / 2};
    EXPECT_EQ(melody->SpotOf(bass.get()), bassSpot);

    // A melody move of 1.2 s arrives half way and waits; one of 0.2 s keeps its keys in order.
    lessons.MelodyStepCompleted.Raise(s0, s2, 0.0f);
    // From 1.0 to 2.2 is 1.2 s or 72 frames. After 36 the hand is already on the lead pad and
    // rests there until the press is due.
    Frames(36);
    EXPECT_EQ(melody->position(), melody->SpotOf(lead.get()));
    lessons.RhythmStepCompleted.Raise(s0, s1, 0.0f);
    // Half of the 1 s between kick and snare. The pads are level with each other, so a height
    // above the snare's spot can only come from the arc.
    Frames(30);
    EXPECT_GT(rhythm->position().y, rhythm->SpotOf(snare.get()).y) << "the rhythm hand jumps in an arc";
    Frames(31);
    EXPECT_EQ(rhythm->position(), rhythm->SpotOf(snare.get()));
    lessons.MelodyStepCompleted.Raise(
        s2, std::make_shared<LessonStep>(2.4f, std::vector<PadSample*>{bass.get()}), 0.0f);
    // From 2.2 to 2.4 is 0.2 s, 12 frames and one to spare. This is shorter than the default move
    // of 0.25 s, so the move has to be fitted into the time there is.
    Frames(13);
    EXPECT_EQ(melody->position(), melody->SpotOf(bass.get()));
    // A finished move leaves the hand at ScaleDownDuringTransition, 1.1, and not back at 1.
    EXPECT_FLOAT_EQ(melody->rectTransform().localScale().x, 1.1f);

    // After its last pad a hand goes back to its rest; clearing the lesson removes both.
    lessons.RhythmStepCompleted.Raise(s1, nullptr, 0.0f);
    // There is no next step to take a duration from, so the way back uses the default 0.25 s, 15
    // frames.
    Frames(16);
    EXPECT_EQ(rhythm->position(), rhythm->rest());
    lessons.CurrentLessonChangedEvent.Raise(nullptr);
    // The presenter holds its hands by weak reference, so a destroyed hand reads as null here.
    EXPECT_EQ(hands->melodyHand(), nullptr);
    EXPECT_EQ(container->childCount(), 0u);
}

TEST_F(HandsTest, OnlyTheKindsALessonUsesGetAHandAndTwoPadsOfAKindAreRefused) {
    auto drums = std::make_shared<LessonStep>(1.0f, std::vector<PadSample*>{kick.get()});
    // With no melody samples there is no search for a first melody step, so this lesson of drums
    // alone sets up without throwing.
    hands->Setup({}, {kick.get()}, {drums}, Lookup(), 1.0f);
    EXPECT_EQ(hands->melodyHand(), nullptr);
    ASSERT_NE(hands->rhythmHand(), nullptr);
    auto two = std::make_shared<LessonStep>(2.0f, std::vector<PadSample*>{kick.get(), snare.get()});
    EXPECT_THROW(hands->rhythmHand()->HandleCompleteStep(drums, two, 0.0f), engine::ArgumentException);
    // Here the melody list isn't empty, so a melody step is required, and the only step holds a
    // kick.
    EXPECT_THROW(hands->Setup({bass.get()}, {}, {drums}, Lookup(), 1.0f), engine::Exception)
        << "melody samples without a melody step";
}

}  // namespace
}  // namespace StompwellScripts::LessonWidgets
