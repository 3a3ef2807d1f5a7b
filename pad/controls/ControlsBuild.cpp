/*
 * Builds the pad's navigation bar, its opaque loader and its click interceptor as trees of UI
 * objects in code. BuildNavBar lays the free-play bars and the lesson bars over the same two
 * bands, with the lesson bars hidden at first, and collects pointers to the pieces in Parts
 * structures that are moved into the behaviours at the end. The deck button's three faces are
 * computed pixel by pixel on a worker thread, started by PrepareDeckFaces, and BuildNavBar waits
 * for them if need be. NavBarFonts gives the font sizes and letters to warm for the screen.
 */
#include "pad/controls/ControlsBuild.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/DeviceManagerImpl.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/screens/ScreenBehaviour.h"

namespace StompwellScripts::Pad::Controls {

using engine::render::Bitmap;
using engine::render::MadeSprite;
using engine::ui::Color;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Sprite;
using engine::ui::Text;
using engine::ui::TextAnchor;
using engine::ui::Vector2;
using engine::ui::kit::Clickable;
using engine::ui::kit::Label;
using engine::ui::kit::Picture;
using engine::ui::kit::Span;
using engine::ui::kit::Stretch;

namespace {

constexpr Color kPanel{0.14f, 0.15f, 0.23f, 1.0f};
constexpr Color kAccent{0.45f, 0.36f, 1.0f, 1.0f};
constexpr Color kDim{1.0f, 1.0f, 1.0f, 0.6f};
constexpr int kTitleFontSize = 64, kLabelFontSize = 40;
// The top band starts 30 below the bar's edge and is 170 high, so it ends at 200, exactly where
// the bottom band begins.
constexpr float kTopBarHeight = 170.0f, kBottomBarTop = 200.0f, kBottomBarHeight = 170.0f;
// Three buttons and the two gaps of 30 between them take 3 * 380 + 2 * 30 = 1200, which fits the
// phone canvas width of 1242.
constexpr float kFreeButtonWidth = 380.0f;

constexpr Vector2 kCentre{0.5f, 0.5f};

// A strip of the bar's height band, measured from the bar's top edge.
RectTransform* Band(const std::string& name, RectTransform* bar, float top, float height) {
    // Offsets run downwards from the top edge and are therefore negative: top 30 and height 170
    // give a strip from -200 to -30.
    return &RectTransform::Of(
        *Stretch(name, &bar->gameObject(), {0, 1}, {1, 1}, {0, -(top + height)}, {0, -top}));
}

// The same band measured from the bar's bottom edge, so that its anchors can narrow it along
// that edge.
RectTransform* BottomBand(const std::string& name, RectTransform* bar, float top, float height) {
    // Converts a distance from the top into one from the bottom. It matches Band only while the
    // bar is exactly kNavBarHeight high, as BuildNavBar sets it.
    const float bottom = kNavBarHeight - (top + height);
    return &RectTransform::Of(
        *Stretch(name, &bar->gameObject(), {0, 0}, {1, 0}, {0, bottom}, {0, bottom + height}));
}

// The bar's texts keep to one line.
Text* OneLine(RectTransform* rect, int size, Color color, bool bold = false) {
    Text* text = Label(rect->gameObject(), size, color, TextAnchor::MiddleCenter, bold);
    text->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    return text;
}

std::shared_ptr<Sprite> Icon(const std::string& name) {
    return engine::render::AppSprite("icon_" + name);
}

// ---- deck faces, drawn white: a capsule with the two deck letters, the current one on a disc.

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    // Projects the point onto the line through both ends, then clamps t to 0..1 so that points
    // beyond an end are measured to that end, which gives round caps. The ends must differ, or the
    // division is by zero. For (100.5, 0.5) and the segment (50, 50) to (150, 50), t is 0.505 and
    // the distance 49.5.
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

using Polyline = std::vector<std::pair<float, float>>;

// Letters on a unit box: x from -0.5 to 0.5, y from -1 (bottom) to 1 (top).
const std::vector<Polyline>& Letter(char letter) {
    // The crossbar stops just short of the legs, at 0.26 where they stand at 0.275; the stroke's
    // width closes the gap.
    static const std::vector<Polyline> a{{{-0.5f, -1}, {0, 1}, {0.5f, -1}},
                                         {{-0.26f, -0.1f}, {0.26f, -0.1f}}};
    static const std::vector<Polyline> b{
        {{-0.4f, -1}, {-0.4f, 1}, {0.15f, 1}, {0.4f, 0.78f}, {0.4f, 0.22f}, {0.15f, 0}, {-0.4f, 0}},
        {{0.15f, 0}, {0.45f, -0.22f}, {0.45f, -0.78f}, {0.15f, -1}, {-0.4f, -1}}};
    // Any character other than 'A' gets the B.
    return letter == 'A' ? a : b;
}

// Gives the distance to the nearest stroke in units of the letter's box. The caller multiplies by
// kLetterScale to get pixels, which holds because both axes use the same scale.
float LetterDistance(char letter, float x, float y) {
    float best = 1e9f;
    for (const Polyline& line : Letter(letter))
        for (std::size_t i = 1; i < line.size(); ++i)
            best = std::min(best, SegmentDistance(x, y, line[i - 1].first, line[i - 1].second, line[i].first,
                                                  line[i].second));
    return best;
}

// current: 0 for A, 1 for B, -1 for the locked face.
std::shared_ptr<const Bitmap> DrawDeckFace(int current) {
    constexpr int kW = 200, kH = 100;
    constexpr float kRadius = 50, kLetterScale = 26, kStroke = 3.5f, kRing = 4;
    auto bitmap = std::make_shared<Bitmap>(kW, kH);
    // Coverage falls from 1 to 0 over one pixel centred on the edge, which smooths the outline.
    // With half at 3.5, a distance of 3 gives 1, 3.5 gives 0.5 and 4 gives 0.
    auto cover = [](float d, float half) { return std::clamp(half + 0.5f - d, 0.0f, 1.0f); };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Distances are taken from the pixel's centre, which keeps the drawing symmetrical
            // within the bitmap.
            const float px = x + 0.5f, py = y + 0.5f;
            // Distance to the capsule's axis, the segment from (50, 50) to (150, 50). The ring is
            // centred 46 away from it and 4 wide, so it covers 44 to 48 and leaves room for its
            // smoothed edge inside the bitmap.
            const float capsule = SegmentDistance(px, py, kRadius, kRadius, kW - kRadius, kRadius);
            float alpha =
                cover(std::abs(capsule - (kRadius - kRing)), kRing / 2) * (current < 0 ? 0.3f : 0.5f);
            for (int half = 0; half < 2; ++half) {
                const float cx = half == 0 ? kRadius : kW - kRadius;
                // Moves the pixel into the letter's box. y is subtracted from the centre because
                // rows count downwards while the letters are defined with 1 at the top.
                const float lx = (px - cx) / kLetterScale, ly = (kRadius - py) / kLetterScale;
                // Past the letter's box by more than the stroke, nothing of it is covered.
                constexpr float kReach = (kStroke + 1) / kLetterScale;
                const bool near = std::abs(lx) <= 0.5f + kReach && std::abs(ly) <= 1 + kReach;
                const float stroke =
                    near ? cover(LetterDistance(half == 0 ? 'A' : 'B', lx, ly) * kLetterScale, kStroke)
                         : 0.0f;
                // With current at -1 neither half matches, so the locked face shows both letters
                // faintly and no disc.
                if (half == current) {
                    // The current deck: a disc with its letter cut out.
                    const float disc = cover(std::hypot(px - cx, py - kRadius), kRadius - 9);
                    // Shapes are combined by the larger alpha rather than by a sum, so overlaps do
                    // not brighten and the result stays at or below 1.
                    alpha = std::max(alpha, disc * (1.0f - stroke));
                } else {
                    alpha = std::max(alpha, stroke * (current < 0 ? 0.3f : 0.55f));
                }
            }
            std::uint8_t* p = bitmap->At(x, y);
            // Transparent pixels are white too: alpha alone carries the shape, and no dark colour
            // can bleed into the edges when the sprite is scaled.
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 rounds to the nearest value: an alpha of 0.5 becomes 128, and 1 becomes
            // 255.5, cut to 255, so the byte cannot overflow.
            p[3] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
        }
    }
    return bitmap;
}

struct DeckFaces {
    std::shared_ptr<const Bitmap> a, b, locked;
};

// Holds no result until PrepareDeckFaces has run; get() on such an empty future is undefined, so
// callers must prepare first.
std::shared_future<DeckFaces>& PreparedDeckFaces() {
    static std::shared_future<DeckFaces> faces;
    return faces;
}

// ---- the bar's pieces.

struct FreeButton {
    engine::ui::Button* button = nullptr;
    Image* background = nullptr;
    Image* icon = nullptr;
    Text* label = nullptr;
};

// Measured from the button's centre, the icon spans -167 to -113 and the label -100 to 172, within
// a half-width of 190. The pointers in the result refer to components owned by their game objects.
FreeButton BuildFreeButton(const std::string& name, RectTransform* bar, const std::string& icon,
                           const std::string& labelKey, Color iconColor) {
    FreeButton b;
    RectTransform* rect = Span(name, bar, kCentre, kCentre, {kFreeButtonWidth, kBottomBarHeight});
    b.background = Picture(rect->gameObject(), "rounded_rect", kPanel, true);
    b.button = Clickable(rect->gameObject(), b.background);
    b.icon = Picture(Span("Icon", rect, kCentre, kCentre, {54, 54}, {-140, 0})->gameObject(), "icon_" + icon,
                     iconColor);
    // The label takes the room right of the icon, the same size on the three buttons; a word
    // longer than "Enregistrer" is cut rather than run over the icon.
    b.label = i18n::Translated(OneLine(Span("Label", rect, kCentre, kCentre, {272, 100}, {36, 0}),
                                       kLabelFontSize, Color::white(), true),
                               labelKey);
    // Replaces the overflow that OneLine has just set, so this must come after it.
    b.label->horizontalOverflow = Text::HorizontalWrapMode::Ellipsis;
    return b;
}

// k is the size factor, 1 on phones and 1.5 on the 4:3 canvas. The text for the time left goes
// into the behaviour's parts and is also returned through remainingTime, since the navigation bar
// needs it too.
ProgressBar::LessonProgressBarBehaviour* BuildProgressBar(RectTransform* bottomBar, Text*& remainingTime,
                                                          float k) {
    // Scales a font size and rounds it to a whole number: 42 gives 63 at 1.5 and stays 42 at 1.
    auto pt = [k](int size) { return static_cast<int>(static_cast<float>(size) * k + 0.5f); };
    RectTransform* root = &RectTransform::Of(
        *Stretch("LessonProgressBar", &bottomBar->gameObject(), {0, 0}, {1, 1}, {50, 20}, {-50, -20}));
    ProgressBar::LessonProgressBarBehaviour::Parts parts;
    // 130 * 1.5 would be 195, more than the bar holds, so on tablets the buttons stop at the bar's
    // 170. That is 20 beyond this root at the top and the bottom, which uses up its margins.
    const float buttonHeight = std::min(130 * k, kBottomBarHeight);

    // The preview button: its icon and label, pulsed and bounced as one group.
    RectTransform* preview =
        Span("PreviewGroup", root, {0, 0.5f}, {0, 0.5f}, {320 * k, buttonHeight}, {160 * k, 0});
    parts.previewGroup = engine::ui::kit::Group(preview->gameObject());
    Image* previewBackground = Picture(preview->gameObject(), "rounded_rect", kAccent, true);
    parts.startPreviewButton = Clickable(preview->gameObject(), previewBackground);
    parts.previewStart = Icon("play");
    parts.previewStop = Icon("stop");
    parts.previewIcon =
        Picture(Span("PreviewIcon", preview, kCentre, kCentre, {56 * k, 56 * k}, {-110 * k, 0})->gameObject(),
                parts.previewStart, Color::white());
    parts.previewLabel =
        OneLine(Span("PreviewLabel", preview, kCentre, kCentre, {210 * k, 100 * k}, {40 * k, 0}), pt(42),
                Color::white(), true);

    // The track and its fill, then the time left and the retry button at the right, which holds
    // "Rejouer" with a margin on each side.
    const float retryWidth = k > 1 ? 340 : 230, timeWidth = 140 * k;
    // The left end leaves 30 * k after the preview button, which is 320 * k wide. On a phone the
    // right end is at -(230 + 50 + 140) = -420, the time spans -400 to -260 and the retry button
    // begins at -230. A change to one width has to keep these sums in step.
    RectTransform* track =
        &RectTransform::Of(*Stretch("Track", &root->gameObject(), {0, 0.5f}, {1, 0.5f}, {350 * k, -17 * k},
                                    {-(retryWidth + 50 + timeWidth), 17 * k}));
    Picture(track->gameObject(), "rounded_rect_small", kPanel);
    // The fill covers the whole track; how much of it shows is set by the fill amount, not by
    // resizing it.
    RectTransform* fill = Span("Fill", track, {0, 0}, {1, 1});
    parts.progressBar = Picture(fill->gameObject(), "rounded_rect_small", kAccent);
    parts.progressBar->SetType(Image::Type::Filled);
    parts.progressBar->SetFillMethod(Image::FillMethod::Horizontal);
    parts.progressBar->SetFillOrigin(0);
    parts.progressBar->SetFillAmount(0);
    parts.remainingTime = OneLine(Span("RemainingTime", root, {1, 0.5f}, {1, 0.5f}, {timeWidth, 80 * k},
                                       {-(retryWidth + 30 + timeWidth / 2), 0}),
                                  pt(44), Color::white());
    parts.remainingTime->SetText("0:00");
    remainingTime = parts.remainingTime;
    RectTransform* retry =
        Span("RetryButton", root, {1, 0.5f}, {1, 0.5f}, {retryWidth, buttonHeight}, {-retryWidth / 2, 0});
    parts.retryButton =
        Clickable(retry->gameObject(), Picture(retry->gameObject(), "rounded_rect", kPanel, true));
    i18n::Translated(OneLine(Span("Label", retry, kCentre, kCentre, {retryWidth - 10, 100 * k}), pt(42),
                             Color::white(), true),
                     "lesson_retry_button");

    parts.bounceCurve = ProgressBar::LessonProgressBarBehaviour::DefaultBounceCurve();
    // The parts are moved away here, so anything the caller needs from them has to be copied out
    // before.
    return root->gameObject().AddComponent<ProgressBar::LessonProgressBarBehaviour>(std::move(parts));
}

}  // namespace

// May be called early and more than once: the first call starts the drawing and returns without
// waiting, later ones do nothing.
void PrepareDeckFaces() {
    static std::once_flag started;
    std::call_once(started, [] {
        // launch::async makes the work start at once on another thread; a deferred task would run
        // only when the result is asked for, on the thread that asks.
        PreparedDeckFaces() = std::async(std::launch::async, [] {
                                  return DeckFaces{DrawDeckFace(0), DrawDeckFace(1), DrawDeckFace(-1)};
                              }).share();
    });
}

std::vector<engine::render::FontLibrary::Warm> NavBarFonts(int screenWidth, int screenHeight) {
    // Without a valid screen size there is no scale to compute, so nothing is warmed.
    if (screenWidth <= 0 || screenHeight <= 0) return {};
    // The pad screen's canvas matches the screen's width to its reference, which 4:3 doubles;
    // there the labels grow (PadNavBarBehavior::CheckTabletAdaptation).
    const bool tablet = Orvix::Kit::BaseKit::Devices::DeviceManagerImpl::RatioOf(
                            static_cast<float>(screenWidth), static_cast<float>(screenHeight)) ==
                        Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
    // Turns canvas units into screen pixels, since glyphs are drawn at their final size. A phone
    // 1242 wide has a scale of 1 and a title of 64; a 4:3 screen 1536 wide has 1536 / 2484, about
    // 0.618, and a title near 39.6.
    const float scale = static_cast<float>(screenWidth) / (tablet ? 2484.0f : 1242.0f);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";
    return {
        {kTitleFontSize * scale, engine::render::TextStyle::Bold, letters},
        {(tablet ? kTabletLabelFontSize : kLabelFontSize) * scale, engine::render::TextStyle::Bold, letters}};
}

NavBarObjects BuildNavBar(RectTransform* parent) {
    // The bar spans the parent's width and hangs from its top edge by kNavBarHeight.
    RectTransform* bar = Span("PadNavBar", parent, {0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetOffsetMin({0, -kNavBarHeight});
    bar->SetOffsetMax({0, 0});
    PadNavBarBehavior::Parts parts;

    // Free play, top: the pack's title and the deck button.
    RectTransform* freeTop = Band("FreeTopBar", bar, 30, kTopBarHeight);
    parts.freeTopBar = &freeTop->gameObject();
    parts.lessonTitleText =
        OneLine(Span("Title", freeTop, {0, 0}, {1, 1}), kTitleFontSize, Color::white(), true);
    // Its size equals the 200 by 100 of the face bitmaps, one unit to a pixel, and its right edge
    // stays 50 away from the bar's end.
    RectTransform* deck = Span("DeckButton", freeTop, {1, 0.5f}, {1, 0.5f}, {200, 100}, {-150, 0});
    PadDeckButtonBehavior::Parts deckParts;
    // Called here as well, so that the future read below is valid even if nobody prepared the
    // faces earlier. get() then waits for any drawing still under way.
    PrepareDeckFaces();
    const DeckFaces& faces = PreparedDeckFaces().get();
    // Only the bitmaps come from the worker; the sprites are made on the calling thread.
    deckParts.deckA = engine::render::MakeUiSprite(MadeSprite{faces.a, {}}, "deck_a");
    deckParts.deckB = engine::render::MakeUiSprite(MadeSprite{faces.b, {}}, "deck_b");
    deckParts.lockedDeck = engine::render::MakeUiSprite(MadeSprite{faces.locked, {}}, "deck_locked");
    deckParts.deckImage = Picture(deck->gameObject(), deckParts.deckA, Color::white(), true);
    deckParts.deckButton = Clickable(deck->gameObject(), deckParts.deckImage);

    // Free play, bottom: catalogue, record and lessons.
    RectTransform* freeBottom = Band("FreeBottomBar", bar, kBottomBarTop, kBottomBarHeight);
    parts.freeBottomBar = &freeBottom->gameObject();
    auto* row = freeBottom->gameObject().AddComponent<engine::ui::HorizontalLayoutGroup>();
    row->spacing = 30;
    row->childAlignment = TextAnchor::MiddleCenter;
    // The layout only places the buttons: with control and expansion off, they keep the size given
    // by BuildFreeButton.
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    const FreeButton catalogue =
        BuildFreeButton("CatalogueButton", freeBottom, "menu", "pad_navbar_catalog", Color::white());
    const FreeButton record =
        BuildFreeButton("RecordButton", freeBottom, "record", "pad_navbar_record", parts.recordIconColor);
    const FreeButton lessons =
        BuildFreeButton("LessonsButton", freeBottom, "star", "pad_navbar_lessons", {1.0f, 0.8f, 0.25f, 1.0f});
    parts.catalogueButton = catalogue.button;
    parts.lessonsButton = lessons.button;
    parts.recordButton = record.button;
    parts.recordButtonImage = record.background;
    parts.recordIconImage = record.icon;
    parts.recordingLabelText = record.label;
    // The timer has the same place and size as the record button's label, so only one of the two
    // should be active; it starts hidden.
    parts.timerText = OneLine(
        Span("Timer", &RectTransform::Of(record.button->gameObject()), kCentre, kCentre, {272, 100}, {36, 0}),
        44, Color::white(), true);
    parts.timerText->SetText("00:00");
    parts.timerText->gameObject().SetActive(false);
    parts.recordButtonImage->SetColor(parts.recordDisabledColor);
    parts.recordTabletBackground = engine::render::AppSprite("rounded_rect");
    parts.lessonsTabletBackground = engine::render::AppSprite("rounded_rect");

    // A lesson's bars: on the 4:3 canvas, twice the phone's width, what they hold grows by half
    // within the bar's height, so that its texts read as large as the free-play buttons'.
    const float k = Screen::ScreenDevice::IsTablet() ? 1.5f : 1.0f;

    // A lesson, top: the stop button, the pack's name over the lesson's.
    RectTransform* lessonTop = Band("LessonTopBar", bar, 30, kTopBarHeight);
    parts.lessonTopBar = &lessonTop->gameObject();
    // Capped by the band in the same way as the preview button: 130 on phones, 170 instead of 195
    // on tablets.
    const float stopSize = std::min(130 * k, kTopBarHeight);
    RectTransform* stop =
        Span("StopLessonButton", lessonTop, {0, 0.5f}, {0, 0.5f}, {stopSize, stopSize}, {115 * k, 0});
    parts.stopLessonButton =
        Clickable(stop->gameObject(), Picture(stop->gameObject(), "circle", kPanel, true));
    Picture(Span("Icon", stop, kCentre, kCentre, {60 * k, 60 * k})->gameObject(), "icon_close",
            Color::white());
    // The two lines share the band's height by their sizes.
    const float split = k > 1 ? 0.56f : 0.5f;
    // With stretched anchors a negative width narrows the box: 220 * k comes off each side, which
    // keeps the text clear of the stop button, whose right edge is at 180 on a phone.
    parts.packNameText = OneLine(Span("PackName", lessonTop, {0, split}, {1, 1}, {-440 * k, 0}),
                                 static_cast<int>(40 * k), kDim);
    parts.lessonNameText =
        OneLine(Span("LessonName", lessonTop, {0, 0}, {1, k > 1 ? split : 0.6f}, {-440 * k, 0}),
                k > 1 ? 80 : 58, Color::white(), true);

    // A lesson, bottom: its progress.
    RectTransform* lessonBottom = BottomBand("LessonBottomBar", bar, kBottomBarTop, kBottomBarHeight);
    parts.lessonBottomBar = &lessonBottom->gameObject();
    parts.progressBar = BuildProgressBar(lessonBottom, parts.lessonRemainingTimeText, k);
    // Free play is the starting state, so both lesson bars are hidden once everything in them is
    // built.
    parts.lessonTopBar->SetActive(false);
    parts.lessonBottomBar->SetActive(false);

    NavBarObjects objects;
    // Both Parts are moved into their behaviours, so every field has to be filled in before this
    // point.
    objects.navBar = bar->gameObject().AddComponent<PadNavBarBehavior>(std::move(parts));
    objects.deckButton = deck->gameObject().AddComponent<PadDeckButtonBehavior>(std::move(deckParts));
    return objects;
}

// Builds a full-screen cover with a spinning arc. It is returned inactive with its animator
// disabled, so whoever shows it has to turn on both.
OpaqueLoader BuildOpaqueLoader(RectTransform* parent) {
    RectTransform* root = Span("OpaqueLoader", parent, {0, 0}, {1, 1});
    Picture(root->gameObject(), "", {0.05f, 0.06f, 0.1f, 1.0f}, true);
    Image* arc = Picture(Span("Spinner", root, kCentre, kCentre, {160, 160})->gameObject(), "ring", kAccent);
    arc->SetType(Image::Type::Filled);
    arc->SetFillMethod(Image::FillMethod::Radial360);
    arc->SetFillOrigin(2);

    // The arc grows round the ring once a second, over and over.
    auto clip = std::make_shared<engine::anim::AnimationClip>("Loading");
    clip->wrapMode = engine::anim::WrapMode::Loop;
    // The curve finds its target by the child's name, so renaming the Spinner object means
    // changing it here too. The arc starts at 0.05 rather than 0, so it does not vanish when the
    // loop restarts.
    clip->SetCurve("Spinner", "fillAmount", engine::anim::AnimationCurve::Linear(0, 0.05f, 1, 1));
    auto controller = std::make_shared<engine::anim::AnimatorController>();
    controller->AddState("Loading", clip);
    auto* animator = root->gameObject().AddComponent<engine::anim::Animator>();
    animator->SetController(controller);
    animator->SetEnabled(false);
    root->gameObject().SetActive(false);
    return {&root->gameObject(), animator};
}

// A full-screen picture with zero alpha: it draws nothing visible, yet is set up to receive
// touches as the button backgrounds are. It starts inactive and blocks nothing until it is
// activated.
engine::GameObject* BuildClickInterceptor(RectTransform* parent) {
    RectTransform* root = Span("ClickInterceptor", parent, {0, 0}, {1, 1});
    Picture(root->gameObject(), "", {0, 0, 0, 0}, true);
    root->gameObject().SetActive(false);
    return &root->gameObject();
}

}  // namespace StompwellScripts::Pad::Controls
