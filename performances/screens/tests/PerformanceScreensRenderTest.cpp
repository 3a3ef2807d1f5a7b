// Off-screen pictures of the save-record dialog and the saved-record screen at phone and 4:3
// sizes, upright and in landscape, kept where PERFORMANCES_PNG_DIR points, for a look by eye.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/io/File.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Selectable.h"
#include "foundation/base/testing/FakeDeviceManager.h"
#include "performances/screens/PendingPerformanceScreen.h"
#include "performances/screens/SavedPerformanceScreen.h"
#include "performances/screens/tests/ScreenFixture.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/screens/PlaceholderScreen.h"

namespace StompwellScripts::Performances {
namespace {

using namespace testing;

// Overrides only the ratio, so the screens under test take the 4:3 path while the rest of the fake
// device stays as it is.
struct TabletDevice : Orvix::Kit::BaseKit::Devices::testing::FakeDeviceManager {
    Orvix::Kit::BaseKit::ScreenRatio GetScreenRatio() const override {
        return Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    }
};

// Phone keeps the fixture's default of 540 by 960, Tablet is 768 by 1024, and TabletLandscape
// swaps those two numbers.
enum class Size { Phone, Tablet, TabletLandscape };

// Runs each test once per Size on the services of PerformanceScreenFixture. A test builds its
// screens under root, brings them to a state and calls Shoot, with ordinary expectations in
// between.
class PerformanceRenderTest : public PerformanceScreenFixture, public ::testing::WithParamInterface<Size> {
protected:
    // ScreenDevice gets the address of this member, so TearDown has to take it back before the
    // fixture goes away.
    TabletDevice tablet;
    int width = 540;
    int height = 960;
    engine::GameObject* root = nullptr;

    void SetUp() override {
        // The ratio is set before the base SetUp and before a test builds a screen, so nothing is
        // made under the phone ratio and then measured at a tablet size.
        if (tabletSized()) {
            width = GetParam() == Size::TabletLandscape ? 1024 : 768;
            height = GetParam() == Size::TabletLandscape ? 768 : 1024;
            Screen::ScreenDevice::Set(&tablet);
        }
        PerformanceScreenFixture::SetUp();
        // RefusedRenameAndDelete and the invalid-name test end in French and TearDown leaves the
        // language alone, so it is set here for each test. Checks on English words such as "42%
        // Loaded" rely on it.
        i18n::LocalizationManager::ChangeLanguage(platform::android::SystemLanguage::English, false);
        engine::ui::Screen::SetSize(width, height);
        root = engine::GameObject::Create("Scene");
    }
    void TearDown() override {
        // The scene goes first and a frame runs after it while the services are still installed,
        // since the base TearDown takes their override away.
        engine::GameObject::Destroy(root);
        Frame();
        PerformanceScreenFixture::TearDown();
        Screen::ScreenDevice::Set(nullptr);
        // Two tests install the renderer's font metrics. Taking them out here keeps the
        // measurements of the next test from depending on which test ran before it.
        engine::ui::FontMetrics::Install(nullptr);
    }
    bool tabletSized() const { return GetParam() != Size::Phone; }
    void Shoot(const std::string& name) {
        // Texts and states set just before the call get a few frames to reach the layout before
        // the picture is taken.
        Frames(3);
        // The suffix keeps the three runs of a test from overwriting each other: "save_dialog"
        // becomes save_dialog_phone.png, save_dialog_tablet.png and
        // save_dialog_tablet_landscape.png.
        const char* suffix = GetParam() == Size::Phone    ? "_phone.png"
                             : GetParam() == Size::Tablet ? "_tablet.png"
                                                          : "_tablet_landscape.png";
        // A failed ASSERT returns from Shoot only, so the calling test goes on to its next step.
        ASSERT_TRUE(engine::render::testing::UiShot::Shoot(width, height, folders.root(), name + suffix,
                                                           "PERFORMANCES_PNG_DIR"));
    }
};

TEST_P(PerformanceRenderTest, SaveRecordDialog) {
    // The dialog is about the recorder's pending take, so there has to be one before it is built
    // and shown.
    Take();
    auto* dialog = PendingPerformanceScreen::Build(root);
    dialog->Show(Common::ScreenNavigationEnum::FreePad, Screen::Orientation::NoTransition);
    // This text is for the picture. The save below hands the presenter its own name, without the
    // exclamation mark.
    dialog->nameField()->SetText("Night drive!");
    Shoot("save_dialog");
    // The progress is in place before the save starts, so the loader reads 0.42 as "42% Loaded" as
    // soon as the click returns.
    unit.progress = 0.42f;
    dialog->presenter()->OnSavePerformanceClicked("Night drive");
    EXPECT_FALSE(dialog->PanelTakesInput());
    EXPECT_EQ(dialog->loaderText(), "42% Loaded");
    Shoot("save_dialog_saving");
    // The fake unit leaves the save open until it is completed by hand, which gives the test time
    // to photograph the saving state. Only then does the panel take input again.
    unit.Complete(Orvix::Audio::RecorderResult::Success);
    EXPECT_TRUE(dialog->PanelTakesInput());
}

// A name wider than its field stays on one line with its end, where typing goes on, in view and
// as far short of the clear button as it starts from the field's left; a short one starts at the
// field's left.
TEST_P(PerformanceRenderTest, ANameWiderThanItsFieldKeepsItsEndInView) {
    Take();
    auto* dialog = PendingPerformanceScreen::Build(root);
    dialog->Show(Common::ScreenNavigationEnum::FreePad, Screen::Orientation::NoTransition);
    const engine::ui::Text* label = dialog->nameField()->textComponent();
    ASSERT_TRUE(label);
    // The glyph boxes and this rectangle are both in the label's own space, so they can be
    // compared directly. The gap check further down spans several objects and uses world
    // rectangles instead.
    const engine::ui::Rect room = engine::ui::RectTransform::Of(label->gameObject()).rect();
    // The short name goes first and the wide one last, because the gap check and the picture after
    // the loop need the wide name still in the field.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        dialog->nameField()->SetText(wide ? "Night drive with the whole band at the old studio" : "Jam");
        Frames(2);
        const auto glyphs = label->LayoutGlyphs();
        ASSERT_FALSE(glyphs.empty());
        // A name that wrapped would have glyphs at a second height, so one shared y means one
        // line.
        for (const auto& glyph : glyphs) EXPECT_FLOAT_EQ(glyph.box.y, glyphs.front().box.y);
        EXPECT_LE(glyphs.back().box.xMax(), room.xMax() + 1);
        // Only the short name is held to the left edge. The start of a wide one is pushed out to
        // the left to keep its end in view.
        if (!wide) EXPECT_NEAR(glyphs.front().box.x, room.x, 1);
    }
    const engine::ui::Rect field = dialog->nameField()->rectTransform().worldRect();
    const engine::ui::Rect text = engine::ui::RectTransform::Of(label->gameObject()).worldRect();
    engine::GameObject* clear = dialog->nameField()->gameObject().Find("ClearName");
    ASSERT_TRUE(clear);
    // The gap on the right must be no smaller than the one on the left, with half a unit for
    // rounding. If the text starts 20 from the field's left edge, the clear button must start at
    // least 19.5 after the text's right edge.
    EXPECT_GE(engine::ui::RectTransform::Of(*clear).worldRect().x - text.xMax(), text.x - field.x - 0.5f);
    Shoot("save_dialog_long_name");
}

TEST_P(PerformanceRenderTest, SavedRecordScreen) {
    PerformancePtr mine = Saved("Night drive");
    auto* screen = dynamic_cast<Screen::PerformanceScreenBase*>(
        BuildPerformanceScreen(Screen::ScreenTemplateNames::SavedPerformance, root));
    ASSERT_TRUE(screen);
    // The id is bound before Show, since the presenter behind this screen throws when it is shown
    // without a performance.
    screen->BindPerformanceId(mine->GetId());
    screen->Show(Common::ScreenNavigationEnum::PendingPerformanceScreen, Screen::Orientation::NoTransition);
    Shoot("saved_screen");
}

// Searches depth first, the object itself before its children, and returns the first match in
// child order, or nullptr when there is none. Where a name occurs twice under a screen, the
// earlier one wins.
engine::GameObject* Named(engine::GameObject* object, const std::string& name) {
    if (object->name() == name) return object;
    for (std::size_t i = 0; i < object->childCount(); ++i)
        if (engine::GameObject* found = Named(object->GetChild(i), name)) return found;
    return nullptr;
}

// A message's lines stand whole in its box, drawn at least nine tenths as large as the neighbour's.
void ExpectReadsWholeAs(const engine::GameObject& message, const engine::GameObject& neighbour) {
    const auto* text = message.GetComponent<engine::ui::Text>();
    // The neighbour may be a button such as "Cancel", whose words sit on a child, so its text is
    // looked for below it too. The message must carry its own text.
    const auto* other = neighbour.GetComponentInChildren<engine::ui::Text>();
    ASSERT_TRUE(text && other);
    SCOPED_TRACE(text->text());
    const engine::ui::Rect room = text->rectTransform().rect();
    // The height catches a line too many and the glyph check below catches a line too wide. Both
    // allow half a unit for rounding.
    EXPECT_LE(text->preferredHeight(), room.height + 0.5f);
    const auto glyphs = text->LayoutGlyphs();
    ASSERT_FALSE(glyphs.empty());
    for (const auto& glyph : glyphs) EXPECT_LE(glyph.box.xMax(), room.xMax() + 0.5f);
    // Font sizes alone don't compare between objects scaled differently, so the size is multiplied
    // by world height over local height. A font of 40 in a rectangle 100 high that covers 50 on
    // the screen is drawn at 20, and its message would need at least 18.
    const auto drawn = [](const engine::ui::Text& t) {
        return static_cast<float>(t.fontSize()) * t.rectTransform().worldRect().height /
               t.rectTransform().rect().height;
    };
    EXPECT_GE(drawn(*text), 0.9f * drawn(*other));
}

// Built as the screen manager builds them, each dialog spans as much of the screen's width (its
// shorter side) as on a phone, within a third, and stands inside the screen; the two shown over
// the pad screen stay clear of its advert banner's room, in landscape too.
TEST_P(PerformanceRenderTest, TheDialogsReadAsOnAPhoneAndStandClearOfTheBanner) {
    // Saved makes and stores a take of its own, so the pending take that the save dialog needs has
    // to come after it.
    PerformancePtr mine = Saved("Night drive");
    Take();
    using N = Screen::ScreenTemplateNames;
    // The part is the name of the object whose box is measured, the visible panel and not the
    // whole screen object. The edit menu calls it "Sheet".
    const struct {
        const char* name;
        const char* part;
        bool overThePads;
    } dialogs[] = {{N::PendingPerformance, "Panel", true},
                   {N::SavedPerformance, "Panel", true},
                   {N::RenamePerformance, "Panel", false},
                   {N::EditPerformance, "Sheet", false},
                   {N::DeletePerformance, "Panel", false}};
    for (const auto& [name, part, overThePads] : dialogs) {
        SCOPED_TRACE(name);
        Screen::ScreenBehaviour* screen = BuildPerformanceScreen(name, root);
        // A screen that takes no performance id fails the cast and is shown without binding.
        if (auto* bound = dynamic_cast<Screen::PerformanceScreenBase*>(screen))
            bound->BindPerformanceId(mine->GetId());
        screen->Show(Common::ScreenNavigationEnum::FreePad, Screen::Orientation::NoTransition);
        Frames(2);
        engine::GameObject* panel = Named(&screen->gameObject(), part);
        ASSERT_TRUE(panel);
        const engine::ui::Rect box = engine::ui::RectTransform::Of(*panel).worldRect();
        // Half of the shorter side is 270 on the phone and 384 on the tablet, the same for both of
        // its orientations.
        EXPECT_GT(box.width, 0.5f * static_cast<float>(std::min(width, height)));
        EXPECT_LE(box.yMax(), static_cast<float>(height));
        EXPECT_GE(box.yMin(), 0.0f);
        // Pixels per layout unit, for a layout 1242 units wide on the phone and 2484 on the
        // tablet. The banner's room comes to about 87 pixels on the phone (200 x 540 / 1242), 87
        // on the upright tablet and 115 in landscape.
        const float units = static_cast<float>(width) / (tabletSized() ? 2484.0f : 1242.0f);
        if (overThePads)
            EXPECT_GE(box.yMin(), (tabletSized() ? 280.0f : 200.0f) * units) << "clear of the banner";
        // Each dialog is gone before the next is built, so no two are laid out together.
        engine::GameObject::Destroy(&screen->gameObject());
        Frame();
    }
}

// A storage that refuses to write, as a read-only disk does: each screen says so, in English and
// in French, whole and about as large as the words above it, and stays.
TEST_P(PerformanceRenderTest, RefusedRenameAndDelete) {
    // The fit checks below are only worth something with the measures of the font that is drawn,
    // so the renderer's metrics replace the test ones until TearDown.
    engine::render::UiRenderer::InstallFontMetrics();
    PerformancePtr mine = Saved("Night drive");
    const std::string record = PerformanceUtils::BuildJsonFilePath(mine->GetId());
    // Writing a file below the record's own path turns that path into a folder with something in
    // it, so neither a rewrite nor a delete of the record can succeed. The repository still has
    // the performance in memory, which is why it can be bound below.
    ASSERT_TRUE(engine::io::File::Delete(record));
    ASSERT_TRUE(engine::io::File::WriteAtomic(record + "/in-the-way", std::string_view("x")));
    for (auto language :
         {platform::android::SystemLanguage::English, platform::android::SystemLanguage::French}) {
        // The language changes before the screens are built, so their texts are made in it from
        // the start.
        i18n::LocalizationManager::ChangeLanguage(language, false);
        const std::string suffix = language == platform::android::SystemLanguage::English ? "_en" : "_fr";
        engine::GameObject* scene = engine::GameObject::Create("Refused");
        for (const char* name : {Screen::ScreenTemplateNames::RenamePerformance,
                                 Screen::ScreenTemplateNames::DeletePerformance}) {
            auto* screen = dynamic_cast<Screen::PerformanceScreenBase*>(BuildPerformanceScreen(name, scene));
            ASSERT_TRUE(screen);
            screen->BindPerformanceId(mine->GetId());
            screen->Show(Common::ScreenNavigationEnum::RecordScreen, Screen::Orientation::NoTransition);
            // Compared as strings, because == on two char pointers would compare addresses.
            const bool rename = std::string(name) == Screen::ScreenTemplateNames::RenamePerformance;
            engine::GameObject* button = Named(&screen->gameObject(), rename ? "Save" : "Delete");
            ASSERT_TRUE(button);
            // The name field still holds the stored, valid name, so the refusal can only come from
            // the storage. The rename screen shows it on the same "InvalidName" line as a bad
            // name.
            button->GetComponent<engine::ui::Button>()->onClick.Raise();
            engine::GameObject* message =
                Named(&screen->gameObject(), rename ? "InvalidName" : "DeleteFailed");
            ASSERT_TRUE(message && message->activeSelf()) << name;
            ExpectReadsWholeAs(*message, *Named(&screen->gameObject(), rename ? "Time" : "Cancel"));
            Shoot(std::string(rename ? "refused_rename" : "refused_delete") + suffix);
            engine::GameObject::Destroy(&screen->gameObject());
            Frame();
        }
        engine::GameObject::Destroy(scene);
    }
    // The screens were shown directly and not through the manager, so a single entry here would
    // mean that a presenter asked to hide one.
    EXPECT_TRUE(screens.calls.empty()) << "no screen hides";
    EXPECT_EQ(repository->GetPerformanceById(mine->GetId())->GetDisplayName(), "Night drive");
}

// An empty name is refused under the field of both naming dialogs, in words as large as the time.
TEST_P(PerformanceRenderTest, TheInvalidNameLineReadsWholeUnderTheField) {
    engine::render::UiRenderer::InstallFontMetrics();
    PerformancePtr mine = Saved("Night drive");
    Take();
    for (auto language :
         {platform::android::SystemLanguage::English, platform::android::SystemLanguage::French}) {
        i18n::LocalizationManager::ChangeLanguage(language, false);
        for (const char* name : {Screen::ScreenTemplateNames::PendingPerformance,
                                 Screen::ScreenTemplateNames::RenamePerformance}) {
            SCOPED_TRACE(name);
            Screen::ScreenBehaviour* screen = BuildPerformanceScreen(name, root);
            if (auto* bound = dynamic_cast<Screen::PerformanceScreenBase*>(screen))
                bound->BindPerformanceId(mine->GetId());
            screen->Show(Common::ScreenNavigationEnum::RecordScreen, Screen::Orientation::NoTransition);
            // The screen gets its first frames with the name it was shown with, and the field is
            // emptied only after that.
            Frames(2);
            Named(&screen->gameObject(), "NameField")->GetComponent<engine::ui::InputField>()->SetText("");
            Named(&screen->gameObject(), "Save")->GetComponent<engine::ui::Button>()->onClick.Raise();
            engine::GameObject* message = Named(&screen->gameObject(), "InvalidName");
            ASSERT_TRUE(message && message->activeSelf());
            ExpectReadsWholeAs(*message, *Named(&screen->gameObject(), "Time"));
            engine::GameObject::Destroy(&screen->gameObject());
            Frame();
        }
    }
}

// The suite's six tests run at three sizes, eighteen runs in all.
INSTANTIATE_TEST_SUITE_P(Sizes, PerformanceRenderTest,
                         ::testing::Values(Size::Phone, Size::Tablet, Size::TabletLandscape),
                         [](const auto& size) {
                             // The returned word ends the test's name, as in
                             // Sizes/PerformanceRenderTest.SavedRecordScreen/Tablet. GoogleTest
                             // wants it unique and without spaces or dashes.
                             return size.param == Size::Phone    ? "Phone"
                                    : size.param == Size::Tablet ? "Tablet"
                                                                 : "TabletLandscape";
                         });

}  // namespace
}  // namespace StompwellScripts::Performances
