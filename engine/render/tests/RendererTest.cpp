/*
 * Draws small scenes with an off-screen renderer, reads the pixels back and compares them with
 * colours worked out by hand. The fixture gives each of its tests a new 100x100 renderer with a
 * black frame already begun, so a test that wants a second scene begins another frame itself. The
 * row-layer tests draw one scene by two routes and demand identical bytes. The font tests use the
 * process-wide library, so they count opened fonts from a starting value and compare measurements
 * with those of a separate library.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>

#include "engine/core/Log.h"
#include "engine/render/FillGeometry.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFactory.h"
#include "engine/testing/TestFolders.h"

namespace engine::render {
namespace {

constexpr Color kBackground = Color::Black();

// The colour is written through the pointer to the pixel's four bytes, in the order red, green,
// blue, alpha.
std::shared_ptr<Bitmap> Solid(int w, int h, Rgba8 c) {
    auto b = std::make_shared<Bitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = b->At(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return b;
}

// Fills columns x0 to x1 - 1 and rows y0 to y1 - 1, so neighbouring blocks can share a bound
// without overlapping. The bounds must lie inside the bitmap. The revision is left alone: a caller
// repainting a bitmap that was already drawn must raise it, or the renderer goes on using its
// uploaded copy.
void Paint(Bitmap& b, int x0, int y0, int x1, int y1, Rgba8 c) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::uint8_t* p = b.At(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
}

// Compares red, green and blue and leaves alpha out. The differences are taken as ints, so a
// darker channel gives a negative number instead of wrapping: 126 against 128 is 2 apart and
// passes the default tolerance.
bool Near(Rgba8 a, Rgba8 b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult PixelIs(const Renderer& r, int x, int y, Rgba8 want, int tolerance = 3) {
    const Rgba8 got = r.ReadPixel(x, y);
    if (Near(got, want, tolerance)) return ::testing::AssertionSuccess();
    // The casts to int make the channels print as numbers; a byte would be streamed as a
    // character.
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << "," << int(got.b)
           << " not " << int(want.r) << "," << int(want.g) << "," << int(want.b);
}

// Checks every point and names each of a wrong colour.
::testing::AssertionResult PixelsAre(const Renderer& r, Rgba8 want,
                                     std::initializer_list<std::pair<int, int>> points, int tolerance = 3) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (auto [x, y] : points) {
        const ::testing::AssertionResult one = PixelIs(r, x, y, want, tolerance);
        if (one) continue;
        // The first wrong point turns the result into a failure; later ones are appended to its
        // message, so one run shows the whole pattern of wrong pixels.
        if (result) result = ::testing::AssertionFailure();
        result << one.message() << "; ";
    }
    return result;
}

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr Rgba8 kGreen{0, 255, 0, 255};
constexpr Rgba8 kBlue{0, 0, 255, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};

class RendererTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use the renderer
    // without checking it.
    void SetUp() override {
        renderer = Renderer::CreateOffscreen(100, 100);
        ASSERT_NE(renderer, nullptr);
        renderer->BeginFrame(kBackground);
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, SolidAndTintedQuadsLandWhereAsked) {
    // A rectangle at 10 with size 20 covers pixels 10 to 29: 29 is the last red one and 31 is
    // clearly outside. The white image multiplied by the green tint gives pure green.
    renderer->FillRect({10, 10, 20, 20}, Color::Rgb8(255, 0, 0));
    auto white = Solid(4, 4, kWhite);
    renderer->DrawImage(ImageRef::Of(white), Quad::FromRect({50, 50, 30, 30}), Color::Rgb8(0, 255, 0));
    renderer->EndFrame();
    EXPECT_TRUE(PixelsAre(*renderer, kRed, {{15, 15}, {29, 29}}));
    EXPECT_TRUE(PixelsAre(*renderer, kBlack, {{31, 31}, {5, 5}, {45, 65}}));
    EXPECT_TRUE(PixelIs(*renderer, 65, 65, kGreen));
}

TEST_F(RendererTest, TexturedQuadKeepsTheTextureLayout) {
    // Quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
    auto b = std::make_shared<Bitmap>(2, 2);
    Paint(*b, 0, 0, 1, 1, kRed);
    Paint(*b, 1, 0, 2, 1, kGreen);
    Paint(*b, 0, 1, 1, 2, kBlue);
    Paint(*b, 1, 1, 2, 2, kWhite);
    // Each source pixel becomes a block of 40. The samples sit near the outer corners, where
    // smoothing between neighbouring blocks does not reach.
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({0, 0, 80, 80}), Color::White());
    EXPECT_TRUE(PixelIs(*renderer, 5, 5, kRed));
    EXPECT_TRUE(PixelIs(*renderer, 75, 5, kGreen));
    EXPECT_TRUE(PixelIs(*renderer, 5, 75, kBlue));
    EXPECT_TRUE(PixelIs(*renderer, 75, 75, kWhite));
}

TEST_F(RendererTest, AlphaBlendsAndNests) {
    renderer->FillRect({0, 0, 20, 20}, Color::White().WithAlpha(0.5f));
    // Nested alphas multiply: under both pushes white is drawn at 0.25 and reads 64, after one pop
    // at 0.5 and reads 128, after the second at full strength. Each push needs its own pop, or the
    // rest of the frame stays faded.
    renderer->PushAlpha(0.5f);
    renderer->PushAlpha(0.5f);
    renderer->FillRect({20, 0, 20, 20}, Color::White());
    renderer->PopAlpha();
    renderer->FillRect({40, 0, 20, 20}, Color::White());
    renderer->PopAlpha();
    renderer->FillRect({60, 0, 20, 20}, Color::White());
    renderer->PushAlpha(0.0f);
    renderer->FillRect({80, 0, 20, 20}, Color::White());
    renderer->PopAlpha();
    EXPECT_TRUE(PixelsAre(*renderer, {128, 128, 128, 255}, {{10, 10}, {50, 10}}, 4));
    EXPECT_TRUE(PixelIs(*renderer, 30, 10, {64, 64, 64, 255}, 4));
    EXPECT_TRUE(PixelIs(*renderer, 70, 10, kWhite));
    EXPECT_TRUE(PixelIs(*renderer, 90, 10, kBlack));
}

TEST_F(RendererTest, AnOpaqueFillReplacesWhatIsUnderItAndTheNextTranslucentOneStillBlends) {
    renderer->FillRect({0, 0, 40, 40}, Color::Rgb8(0, 255, 0));
    renderer->FillRect({10, 10, 20, 20}, Color::Rgb8(255, 0, 0));
    // The translucent band ends at row 20. Row 25 must therefore still be exactly red, while at
    // row 15 half white over red gives 255, 128, 128 and over green 128, 255, 128.
    renderer->FillRect({0, 0, 40, 20}, Color::White().WithAlpha(0.5f));
    EXPECT_TRUE(PixelIs(*renderer, 15, 25, kRed, 0));
    EXPECT_TRUE(PixelIs(*renderer, 15, 15, {255, 128, 128, 255}, 4));
    EXPECT_TRUE(PixelIs(*renderer, 5, 5, {128, 255, 128, 255}, 4));
}

// Full-width layers over rows of one colour each (the backdrops of the launch and the pad screen)
// are drawn row by row; a clip over the whole frame makes the renderer draw the same calls pixel
// by pixel, which the row-by-row frame must match exactly.
struct Layers {
    // Each row has one colour across its width, which is what allows the row-by-row drawing; the
    // alpha falls from 1 at the top to 0 at the bottom, so the layer also has to blend.
    std::shared_ptr<const Bitmap> gradient =
        SpriteFactory::Gradient(4, 256, Color::White(), Color::White().WithAlpha(0), true).bitmap;
    std::shared_ptr<const Bitmap> spot = Solid(8, 8, {200, 40, 90, 160});

    void PadBackdrop(Renderer& r) const {
        r.DrawImage(ImageRef::Of(gradient), Quad::FromRect(Whole(r)), {0.05f, 0.06f, 0.1f, 1});
    }
    // An opaque fill with a translucent gradient over the upper 60 percent. At a height of 1024
    // the gradient ends at 614.4, between two rows.
    void LaunchBackdrop(Renderer& r) const {
        const RectF whole = Whole(r);
        r.FillRect(whole, {0.08f, 0.05f, 0.16f, 1});
        r.DrawImage(ImageRef::Of(gradient), Quad::FromRect({0, 0, whole.w, whole.h * 0.6f}),
                    {0.42f, 0.24f, 0.72f, 0.32f});
    }
    // A picture breaks the rows; a later full-width layer is blended over it pixel by pixel.
    void LayersOverAPicture(Renderer& r) const {
        const RectF whole = Whole(r);
        // The band reaches 3 pixels past both sides and starts at 10.4, so it covers cut-off ends
        // and an edge that falls inside a row.
        r.FillRect({-3, 10.4f, whole.w + 6, whole.h / 3}, {0.2f, 0.7f, 0.3f, 0.5f});
        PadBackdrop(r);
        r.DrawImage(ImageRef::Of(spot), Quad::FromRect({20, 30, 50, 70}), Color::White());
        r.DrawImage(ImageRef::Of(gradient), Quad::FromRect({0, whole.h / 2, whole.w, whole.h / 2}),
                    {1, 0.5f, 0.2f, 0.7f});
    }
    static RectF Whole(const Renderer& r) {
        return {0, 0, static_cast<float>(r.width()), static_cast<float>(r.height())};
    }
};

// Draws one complete frame and returns its pixels. The clip spans the whole frame, so it hides
// nothing and only changes the route taken. Callers hold one result while the next frame is drawn
// on the same renderer, so the bitmap returned must not change with it.
std::shared_ptr<Bitmap> Frame(Renderer& r, const std::function<void(Renderer&)>& draw, bool pixelByPixel) {
    r.BeginFrame(kBackground);
    if (pixelByPixel) r.PushClip(Layers::Whole(r));
    draw(r);
    if (pixelByPixel) r.PopClip();
    r.EndFrame();
    return r.ReadFrame();
}

::testing::AssertionResult SameFrames(const Bitmap& a, const Bitmap& b) {
    // The sizes must agree before the loops, which use the coordinates of the first bitmap for
    // both.
    if (a.width != b.width || a.height != b.height) return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(const_cast<Bitmap&>(a).At(x, y), const_cast<Bitmap&>(b).At(x, y), 4) != 0)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return ::testing::AssertionSuccess();
}

TEST(RendererRowLayersTest, FullWidthLayersDrawnRowByRowMatchThemDrawnPixelByPixel) {
    const Layers layers;
    const std::pair<const char*, std::function<void(Renderer&)>> scenes[] = {
        {"pad backdrop", [&](Renderer& r) { layers.PadBackdrop(r); }},
        {"launch backdrop", [&](Renderer& r) { layers.LaunchBackdrop(r); }},
        {"layers over a picture", [&](Renderer& r) { layers.LayersOverAPicture(r); }},
    };
    // At 720 rows the thirds and halves used by the scenes fall on whole rows; at 1024 a third is
    // 341.33, so layer edges also fall inside a row.
    for (auto [w, h] : {std::pair{405, 720}, std::pair{768, 1024}}) {
        auto r = Renderer::CreateOffscreen(w, h);
        ASSERT_NE(r, nullptr);
        for (const auto& [name, draw] : scenes) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
            // This frame is drawn and kept first, then the same scene is drawn again with the
            // clip.
            const auto byRows = Frame(*r, draw, false);
            EXPECT_TRUE(SameFrames(*byRows, *Frame(*r, draw, true)));
        }
    }
}

TEST(RendererRowLayersTest, ALayerFollowsANewSizeAndAPictureWhoseColumnsChanged) {
    const Layers layers;
    auto pad = [&](Renderer& r) { layers.PadBackdrop(r); };
    auto r = Renderer::CreateOffscreen(405, 720);
    ASSERT_NE(r, nullptr);
    // This frame is drawn for its side effect: whatever the renderer keeps for 405x720 must not
    // show after the resize. The result is compared with a new renderer that has known no other
    // size.
    Frame(*r, pad, false);
    ASSERT_TRUE(r->ResizeOffscreen(768, 1024));
    auto fresh = Renderer::CreateOffscreen(768, 1024);
    EXPECT_TRUE(SameFrames(*Frame(*r, pad, false), *Frame(*fresh, pad, true)));

    // The same picture, now with a bright column: it is no longer drawn as rows.
    auto changing = std::make_shared<Bitmap>(*layers.gradient);
    auto draw = [&](Renderer& target) {
        target.DrawImage(ImageRef::Of(changing), Quad::FromRect(Layers::Whole(target)), Color::White());
    };
    // Drawn once while its rows are still plain, so that the renderer has already handled this
    // picture that way before the column changes.
    Frame(*r, draw, false);
    for (int y = 0; y < changing->height; ++y) Paint(*changing, 1, y, 2, y + 1, kRed);
    // The raised revision is what tells the renderer that the pixels differ from those it has
    // seen.
    ++changing->revision;
    const auto byRows = Frame(*r, draw, false);
    EXPECT_TRUE(SameFrames(*byRows, *Frame(*r, draw, true)));
    // Column 1 of 4 spans x = 192 to 383 when stretched to 768, and 768 * 3 / 8 = 288 is its
    // middle, farthest from the blending at its sides.
    EXPECT_TRUE(PixelIs(*r, 768 * 3 / 8, 10, kRed, 8));
}

TEST(FontLibraryTest, FontsWarmedOnAWorkerAreTheOnesTheMainThreadThenUses) {
    using namespace std::chrono_literals;
    FontLibrary& shared = FontLibrary::Shared();
    ASSERT_FALSE(shared.defaultFontPath().empty()) << "fonts-dejavu-core is needed";
    // Other tests in the process may have opened fonts already, so the counts below are relative
    // to this one.
    const int before = shared.openFontCount();
    // Sizes no other test opens; the main thread measures in another font meanwhile.
    auto warmed = FontLibrary::WarmUpInBackground(
        {{37, TextStyle::Bold, "Orvix Pads"}, {29, TextStyle::Normal, "Leçons"}});
    std::vector<float> meanwhile;
    // The loop measures before it looks at the worker, so there is at least one width to compare
    // even if the worker finishes at once.
    do {
        meanwhile.push_back(shared.MeasureWidth("", 31, TextStyle::Bold, "Pads"));
    } while (warmed.wait_for(0s) != std::future_status::ready);
    // Bold and regular (its line height) at 37, regular at 29, and the main thread's bold at 31.
    EXPECT_EQ(shared.openFontCount(), before + 4);

    // A library of its own opens its own fonts, which gives reference values that the concurrent
    // use could not have disturbed.
    FontLibrary fresh;
    for (float width : meanwhile) EXPECT_EQ(width, fresh.MeasureWidth("", 31, TextStyle::Bold, "Pads"));
    EXPECT_EQ(shared.MeasureWidth("", 37, TextStyle::Bold, "Orvix Pads"),
              fresh.MeasureWidth("", 37, TextStyle::Bold, "Orvix Pads"));
    EXPECT_EQ(shared.LineHeight("", 37), fresh.LineHeight("", 37));
    EXPECT_EQ(shared.Advance("", 29, TextStyle::Normal, U'ç'),
              fresh.Advance("", 29, TextStyle::Normal, U'ç'));
    EXPECT_EQ(shared.openFontCount(), before + 4) << "the main thread opened a font the worker should have";
}

TEST(FontLibraryTest, TheDefaultFacesFoundInTheBackgroundServeEveryLibrary) {
    // Nothing waits for the search here: the libraries made next must find the default face
    // whether or not it has finished.
    FontLibrary::FindDefaultFacesInBackground();
    FontLibrary first, second;
    ASSERT_FALSE(first.defaultFontPath().empty()) << "fonts-dejavu-core is needed";
    EXPECT_EQ(second.defaultFontPath(), first.defaultFontPath());
    const std::string found = FontLibrary::FindSystemFont("DejaVu Sans");
    // The named font may not be installed under that name, so the paths are compared only when the
    // lookup finds one.
    if (!found.empty()) EXPECT_EQ(first.defaultFontPath(), found);
    EXPECT_GT(second.MeasureWidth("", 16, TextStyle::Bold, "Pads"), 0.0f);
}

TEST_F(RendererTest, SlicedImageKeepsCornersAndStretchesTheMiddle) {
    // 9x9 source, 3-pixel borders: red corners, green edges, blue centre.
    auto b = Solid(9, 9, kGreen);
    // The four corner blocks start at 0 or 6 on each axis and are 3 pixels wide, which leaves 3 to
    // 5 for the edges and the centre.
    for (int cy : {0, 6})
        for (int cx : {0, 6}) Paint(*b, cx, cy, cx + 3, cy + 3, kRed);
    Paint(*b, 3, 3, 6, 6, kBlue);
    ImageStyle style;
    style.kind = ImageKind::Sliced;
    style.borders = {3, 3, 3, 3};
    style.pixelScale = 2.0f;  // borders become 6 pixels
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({0, 0, 60, 60}), Color::White(), style);
    // With 6-pixel borders the corners cover 0 to 5 and 54 to 59. Pixel (10, 10) tells slicing
    // from plain stretching: stretched, it would come from source pixel 1 and be red.
    EXPECT_TRUE(PixelsAre(*renderer, kRed, {{2, 2}, {57, 2}, {2, 57}, {57, 57}}));
    EXPECT_TRUE(PixelsAre(*renderer, kGreen, {{30, 2}, {2, 30}, {30, 57}}));
    EXPECT_TRUE(PixelsAre(*renderer, kBlue, {{10, 10}, {30, 30}}));

    // Without the centre, and squeezed below the borders' size: corners shrink together.
    renderer->BeginFrame(kBackground);
    style.fillCenter = false;
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({0, 0, 60, 60}), Color::White(), style);
    // Two borders of 6 need 12 pixels and there are 6, so each is halved to 3. The corners then
    // meet at x = 73, with (71, 1) in one and (74, 4) in the opposite one.
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({70, 0, 6, 6}), Color::White(), style);
    EXPECT_TRUE(PixelIs(*renderer, 30, 30, kBlack));
    EXPECT_TRUE(PixelsAre(*renderer, kRed, {{71, 1}, {74, 4}}));
}

TEST_F(RendererTest, SlicedCellsShareTheirEdges) {
    // Half-transparent white over black at a half-pixel position: an overlap of two cells would
    // show brighter, a gap dark.
    auto b = Solid(9, 9, kWhite);
    ImageStyle style;
    style.kind = ImageKind::Sliced;
    style.borders = {3, 3, 3, 3};
    style.pixelScale = 1.5f;
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({1.5f, 10.0f, 41.3f, 37.5f}),
                        Color::White().WithAlpha(0.5f), style);
    // The image spans 1.5 to 42.8 across and 10 to 47.5 down, so the loop stays on fully covered
    // pixels. There half of 255 is 128; two overlapping cells would give about 191. The assertion
    // stops at the first bad pixel instead of reporting hundreds.
    for (int y = 11; y < 46; ++y)
        for (int x = 2; x < 42; ++x) ASSERT_TRUE(PixelIs(*renderer, x, y, {128, 128, 128, 255}, 2));
    // The cells' outer edges line up: every column is lit over the same rows.
    for (int x = 0; x < 46; ++x)
        for (int y = 11; y < 46; ++y)
            ASSERT_TRUE(PixelIs(*renderer, x, y, renderer->ReadPixel(x, 28), 0)) << x;
}

TEST_F(RendererTest, TiledImageRepeatsAtItsOwnSize) {
    auto b = Solid(4, 4, kRed);
    Paint(*b, 2, 0, 4, 4, kBlue);  // left half red, right half blue
    ImageStyle style;
    style.kind = ImageKind::Tiled;
    style.pixelScale = 2.0f;  // 8-pixel tiles
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({0, 0, 20, 8}), Color::White(), style);
    // The first tile is red over 0 to 3 and blue over 4 to 7, the second starts again at 8. Two
    // tiles fill 16 of the 20 pixels, and the last 4 show just the red half of a third.
    EXPECT_TRUE(PixelsAre(*renderer, kRed, {{1, 4}, {9, 4}}));
    EXPECT_TRUE(PixelsAre(*renderer, kBlue, {{6, 4}, {14, 4}}));
    EXPECT_TRUE(PixelIs(*renderer, 17, 4, kRed));  // the cut last tile starts like the others
    EXPECT_TRUE(PixelIs(*renderer, 21, 4, kBlack));

    // With borders: corners stay, the middle column (green) repeats between them.
    auto framed = Solid(6, 6, kGreen);
    for (int cy : {0, 4})
        for (int cx : {0, 4}) Paint(*framed, cx, cy, cx + 2, cy + 2, kRed);
    Paint(*framed, 3, 0, 4, 6, kBlue);  // the right half of the middle is blue
    renderer->BeginFrame(kBackground);
    style.borders = {2, 2, 2, 2};
    style.pixelScale = 1.0f;
    // Of the 14 pixels the borders take 2 on each side. The remaining 10 hold the 2-pixel middle
    // five times, so green falls on even columns and blue on odd ones from 2 to 11.
    renderer->DrawImage(ImageRef::Of(framed), Quad::FromRect({0, 0, 14, 6}), Color::White(), style);
    EXPECT_TRUE(PixelIs(*renderer, 0, 0, kRed));
    EXPECT_TRUE(PixelIs(*renderer, 13, 5, kRed));
    for (int x = 2; x < 12; x += 2) {
        EXPECT_TRUE(PixelIs(*renderer, x, 3, kGreen)) << x;
        EXPECT_TRUE(PixelIs(*renderer, x + 1, 3, kBlue)) << x;
    }
}

TEST_F(RendererTest, LinearFillsCoverTheirAmountFromTheOrigin) {
    ImageStyle style;
    style.kind = ImageKind::Filled;
    style.fillMethod = FillMethod::Horizontal;
    style.fillAmount = 0.5f;
    // Without a picture the quad is filled with the plain colour. Half of 40 reaches x = 20, so 18
    // is lit and 22 is dark.
    renderer->DrawImage({}, Quad::FromRect({0, 0, 40, 40}), Color::White(), style);
    style.fillOrigin = 1;  // right
    // Filled from the right, the square from 50 to 90 is lit from 70 on: 72 is white and 68 black.
    renderer->DrawImage({}, Quad::FromRect({50, 0, 40, 40}), Color::White(), style);
    style.fillMethod = FillMethod::Vertical;
    // The style is reused, so the origin has to be set back. A quarter from the bottom of rows 50
    // to 89 lights rows 80 to 89.
    style.fillOrigin = 0;  // bottom
    style.fillAmount = 0.25f;
    renderer->DrawImage({}, Quad::FromRect({0, 50, 40, 40}), Color::White(), style);
    EXPECT_TRUE(PixelsAre(*renderer, kWhite, {{18, 20}, {72, 20}, {20, 88}}));
    EXPECT_TRUE(PixelsAre(*renderer, kBlack, {{22, 20}, {68, 20}, {20, 78}}));
}

// One sweep with pixels that must be lit and pixels that must be dark. The meaning of the origin
// number depends on the method: in the cases below 0 is the bottom for a full or half circle and
// the bottom-left corner for a quarter.
struct RadialCase {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    std::vector<std::pair<int, int>> filled;  // pixels of a 40x40 square at the origin
    std::vector<std::pair<int, int>> empty;
};

TEST_F(RendererTest, RadialFillsSweepFromTheirOrigin) {
    const std::vector<RadialCase> cases{
        // A quarter from the top, clockwise: the top-right quarter.
        {FillMethod::Radial360, 2, true, 0.25f, {{30, 10}, {22, 3}}, {{10, 10}, {30, 30}, {10, 30}}},
        // A quarter from the top, counter-clockwise: the top-left quarter.
        {FillMethod::Radial360, 2, false, 0.25f, {{10, 10}}, {{30, 10}, {30, 30}, {10, 30}}},
        // Three quarters from the bottom, clockwise: all but the bottom-right quarter.
        {FillMethod::Radial360, 0, true, 0.75f, {{10, 30}, {10, 10}, {30, 10}}, {{30, 30}}},
        // Half of a radial 180 on the bottom edge, clockwise: the left half.
        {FillMethod::Radial180, 0, true, 0.5f, {{10, 20}, {10, 5}}, {{30, 20}, {30, 5}}},
        // Half of a radial 180 on the left edge, clockwise: the upper half.
        {FillMethod::Radial180, 1, true, 0.5f, {{20, 10}, {35, 5}}, {{20, 30}, {35, 35}}},
        // Half of a radial 90 from the bottom-left corner, clockwise: the upper-left triangle.
        {FillMethod::Radial90, 0, true, 0.5f, {{5, 20}, {15, 5}}, {{20, 35}, {35, 25}}},
        {FillMethod::Radial360, 1, true, 0.0f, {}, {{20, 20}, {30, 20}, {10, 10}}},
        {FillMethod::Radial360, 1, true, 1.0f, {{1, 1}, {38, 38}, {20, 20}}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const RadialCase& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        // Each case needs a cleared frame, or what the previous sweep lit would still show in the
        // dark pixels of this one.
        renderer->BeginFrame(kBackground);
        ImageStyle style;
        style.kind = ImageKind::Filled;
        style.fillMethod = c.method;
        style.fillOrigin = c.origin;
        style.fillClockwise = c.clockwise;
        style.fillAmount = c.amount;
        renderer->DrawImage({}, Quad::FromRect({0, 0, 40, 40}), Color::White(), style);
        for (auto [x, y] : c.filled) EXPECT_TRUE(PixelIs(*renderer, x, y, kWhite));
        for (auto [x, y] : c.empty) EXPECT_TRUE(PixelIs(*renderer, x, y, kBlack));
        // Drawn and hit-tested alike, away from the edges of the sweep.
        for (int y = 2; y < 40; y += 4) {
            for (int x = 2; x < 40; x += 4) {
                // The hit test takes the pixel's centre as a share of the square, with v counted
                // from the bottom while pixel rows count from the top. Pixel (2, 2) becomes u =
                // 0.0625 and v = 0.9375.
                const float u = (static_cast<float>(x) + 0.5f) / 40,
                            v = 1 - (static_cast<float>(y) + 0.5f) / 40;
                bool inside = InRadialFill(c.method, c.origin, c.amount, c.clockwise, u, v);
                // Asks the hit test again 2 pixels away in the four diagonal directions. If one
                // answer differs, the sweep's edge is close and the pixel is skipped, since
                // drawing and hit test may round differently there.
                bool nearEdge = false;
                for (int dy = -2; dy <= 2; dy += 4)
                    for (int dx = -2; dx <= 2; dx += 4)
                        nearEdge |= InRadialFill(c.method, c.origin, c.amount, c.clockwise, u + dx / 40.0f,
                                                 v + dy / 40.0f) != inside;
                if (nearEdge) continue;
                EXPECT_TRUE(PixelIs(*renderer, x, y, inside ? kWhite : kBlack));
            }
        }
    }
}

TEST_F(RendererTest, RoundedImagesHaveRoundCornersBordersAndFits) {
    RoundedStyle style;
    style.cornerRadius = 10;
    style.borderWidth = 3;
    style.borderColor = Color::Rgb8(255, 0, 0);
    renderer->DrawRounded({}, Quad::FromRect({0, 0, 60, 40}), Color::White(), style);
    EXPECT_TRUE(PixelsAre(*renderer, kBlack, {{0, 0}, {59, 39}}));
    // The border lies inside the outline and follows the curve: the centre of pixel (4, 4) is
    // about 7.8 from the corner's centre at (10, 10), between the inner radius of 7 and the outer
    // one of 10. Pixel (0, 0) is about 13.4 away, so it stays black.
    EXPECT_TRUE(PixelsAre(*renderer, kRed, {{30, 1}, {4, 4}}));
    EXPECT_TRUE(PixelsAre(*renderer, kWhite, {{30, 20}, {30, 6}}));

    // Stripes red, green, blue, white, each 10 pixels wide: filling a square shows the middle
    // two, fitting it leaves bars above and below.
    auto stripes = std::make_shared<Bitmap>(40, 10);
    const Rgba8 colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i) Paint(*stripes, i * 10, 0, i * 10 + 10, 10, colours[i]);
    RoundedStyle fill;
    fill.fit = ImageFit::Fill;
    renderer->BeginFrame(kBackground);
    renderer->DrawRounded(ImageRef::Of(stripes), Quad::FromRect({0, 0, 40, 40}), Color::White(), fill);
    // Filling scales the stripes by 4 to 160x40 and shows the middle 40 columns, which are source
    // columns 15 to 24: half green, half blue. The wide tolerance allows for the smoothing of the
    // enlarged picture.
    EXPECT_TRUE(PixelIs(*renderer, 10, 20, kGreen, 40));
    EXPECT_TRUE(PixelIs(*renderer, 30, 20, kBlue, 40));
    RoundedStyle fit;
    fit.fit = ImageFit::Fit;
    // Fitting keeps the scale at 1: the stripes take rows 15 to 24 of the square, so row 20
    // crosses them and row 5 lies in the upper bar.
    renderer->DrawRounded(ImageRef::Of(stripes), Quad::FromRect({50, 0, 40, 40}), Color::White(), fit);
    EXPECT_TRUE(PixelIs(*renderer, 55, 20, kRed, 40));
    EXPECT_TRUE(PixelIs(*renderer, 85, 20, kWhite, 40));
    EXPECT_TRUE(PixelIs(*renderer, 70, 5, kBlack));
}

TEST_F(RendererTest, ClipRectanglesNestAndUnwind) {
    renderer->PushClip({0, 0, 50, 100});
    // A nested clip can only narrow the outer one: 0 to 50 and 25 to 75 leave 25 to 50.
    renderer->PushClip({25, 0, 50, 100});
    renderer->FillRect({0, 0, 100, 10}, Color::White());
    renderer->PopClip();
    renderer->FillRect({0, 20, 100, 10}, Color::White());
    // The intersection is empty, and it must not be taken for having no clip at all.
    renderer->PushClip({60, 0, 10, 100});  // outside the outer clip: nothing at all
    renderer->FillRect({0, 40, 100, 10}, Color::White());
    renderer->PopClip();
    renderer->PopClip();
    // With the pushes and pops balanced, the full width can be drawn again.
    renderer->FillRect({0, 60, 100, 10}, Color::White());
    EXPECT_TRUE(PixelsAre(*renderer, kBlack, {{20, 5}, {55, 5}, {55, 25}}));
    EXPECT_TRUE(PixelsAre(*renderer, kWhite, {{30, 5}, {49, 5}, {10, 25}}));
    for (int x : {10, 30, 65, 90}) EXPECT_TRUE(PixelIs(*renderer, x, 45, kBlack));
    EXPECT_TRUE(PixelIs(*renderer, 95, 65, kWhite));
}

TEST_F(RendererTest, ImagesAreUploadedOnceUntilTheyChange) {
    auto b = Solid(8, 8, kRed);
    for (int frame = 0; frame < 3; ++frame) {
        renderer->BeginFrame(kBackground);
        renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({0, 0, 10, 10}), Color::White());
        renderer->EndFrame();
    }
    // The counter runs on across frames, so three frames with the same bitmap must have added just
    // one upload.
    EXPECT_EQ(renderer->stats().imageUploads, 1);
    Paint(*b, 0, 0, 8, 8, kBlue);
    // Painting alone goes unnoticed; the new revision makes the next draw upload the pixels again.
    ++b->revision;
    renderer->BeginFrame(kBackground);
    renderer->DrawImage(ImageRef::Of(b), Quad::FromRect({0, 0, 10, 10}), Color::White());
    EXPECT_EQ(renderer->stats().imageUploads, 2);
    EXPECT_TRUE(PixelIs(*renderer, 5, 5, kBlue));

    // A released image is let go at the next sweep.
    b.reset();
    // With unused pictures kept for 1000 frames, age cannot explain a removal within the 40 frames
    // below. The entry has to go because its bitmap no longer exists.
    renderer->keepUnusedFrames = 1000;
    for (int frame = 0; frame < 40; ++frame) renderer->BeginFrame(kBackground);
    EXPECT_EQ(renderer->stats().cachedImages, 0);
}

TEST_F(RendererTest, TextIsDrawnInsideItsRectangleAndCached) {
    ASSERT_FALSE(FontLibrary::Shared().defaultFontPath().empty()) << "fonts-dejavu-core is needed";
    TextFormat f;
    f.size = 16;
    const RectF box{10, 10, 80, 40};
    const RectF used = renderer->DrawText("Hello", box, f, Color::White());
    EXPECT_GT(used.w, 10.0f);
    EXPECT_LE(used.right(), box.right() + 0.5f);
    int lit = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // The threshold of 64 leaves out the faint smoothed edges of the glyphs, so a trace of
            // grey beside the box does not count as text outside it.
            const bool on = renderer->ReadPixel(x, y).r > 64;
            const bool in = x >= box.x && x < box.right() && y >= box.y && y < box.bottom();
            lit += on && in;
            outside += on && !in;
        }
    EXPECT_GT(lit, 20);
    EXPECT_EQ(outside, 0);
    const long rendered = renderer->stats().textRenders;
    for (int frame = 0; frame < 3; ++frame) {
        renderer->BeginFrame(kBackground);
        // Another colour must not cause a new rendering: the glyphs are kept without their colour
        // and tinted when drawn.
        renderer->DrawText("Hello", box, f, Color::Rgb8(255, 0, 0));
    }
    EXPECT_EQ(renderer->stats().textRenders, rendered);
}

TEST_F(RendererTest, TextAlignsAndWraps) {
    TextFormat f;
    f.size = 14;
    const RectF box{0, 0, 100, 100};
    f.hAlign = HAlign::Right;
    f.vAlign = VAlign::Bottom;
    // The returned rectangle is the space the text took, not the box, so its edges and centre
    // reveal the alignment.
    RectF used = renderer->DrawText("Right", box, f, Color::White());
    EXPECT_NEAR(used.right(), 100.0f, 1.0f);
    EXPECT_NEAR(used.bottom(), 100.0f, 1.0f);
    f.hAlign = HAlign::Center;
    f.vAlign = VAlign::Middle;
    used = renderer->DrawText("Mid", box, f, Color::White());
    EXPECT_NEAR(used.x + used.w / 2, 50.0f, 1.0f);
    EXPECT_NEAR(used.y + used.h / 2, 50.0f, 1.0f);

    const std::string words = "one two three four five six seven eight nine ten";
    const std::vector<std::string> lines = renderer->WrapLines(words, 60, f);
    ASSERT_GT(lines.size(), 2u);
    for (const auto& line : lines)
        EXPECT_LE(renderer->fonts().MeasureWidth("", 14, TextStyle::Normal, line), 60.0f);
    // A word wider than the line is cut, and explicit breaks are kept.
    EXPECT_EQ(renderer->WrapLines("abcdefghijklmnopqrstuvwxyz", 40, f).size() > 1, true);
    // The two breaks in a row must give an empty line between the letters rather than be merged.
    EXPECT_EQ(renderer->WrapLines("a\n\nb", 100, f), (std::vector<std::string>{"a", "", "b"}));

    // Lines below the rectangle are dropped unless overflow is allowed.
    const float lineHeight = renderer->fonts().LineHeight("", 14);
    f.vAlign = VAlign::Top;
    // One and a half lines of height leave room for one whole line, so the used height is a single
    // line's. With overflow allowed it is that of the lines counted above, which were wrapped at
    // the same width of 60.
    used = renderer->DrawText(words, {0, 0, 60, lineHeight * 1.5f}, f, Color::White());
    EXPECT_NEAR(used.h, lineHeight, 0.5f);
    f.verticalOverflow = true;
    used = renderer->DrawText(words, {0, 0, 60, lineHeight * 1.5f}, f, Color::White());
    EXPECT_NEAR(used.h, lineHeight * static_cast<float>(lines.size()), 0.5f);
}

TEST_F(RendererTest, FrameIsSavedAsPng) {
    engine::testing::TestFolders folders;
    renderer->FillRect({0, 0, 50, 100}, Color::Rgb8(255, 0, 0));
    renderer->EndFrame();
    // The folder "shots" is not made here, so saving has to create it.
    const std::string path = (std::filesystem::path(folders.root()) / "shots" / "frame.png").string();
    ASSERT_TRUE(renderer->SavePng(path));
    // No temporary file may remain beside the picture after a successful save.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const DecodeResult png = LoadImageFile(path);
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.bitmap->width, 100);
    EXPECT_EQ(png.bitmap->height, 100);
    // The red half ends at x = 50, so pixel 10 checks the fill and pixel 90 the black background
    // beyond it.
    EXPECT_EQ(png.bitmap->At(10, 10)[0], 255);
    EXPECT_EQ(png.bitmap->At(10, 10)[1], 0);
    EXPECT_EQ(png.bitmap->At(90, 10)[0], 0);

    // The capture must exist before the failing call to catch its message. Folders cannot be
    // created under /proc, even by root, so the save fails whoever runs the test.
    LogCapture log;
    EXPECT_FALSE(renderer->SavePng("/proc/not-here/frame.png"));
    EXPECT_TRUE(log.ContainsError("cannot write"));
}

TEST(RendererResizeTest, OffscreenSurfaceCanBeResized) {
    auto r = Renderer::CreateOffscreen(10, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->ResizeOffscreen(30, 40));
    EXPECT_EQ(r->width(), 30);
    EXPECT_EQ(r->height(), 40);
    r->BeginFrame(Color::Rgb8(0, 0, 255));
    // Pixel (29, 39) is the last one of the new size and lies outside the old 10x20 surface, so it
    // shows that the drawing area grew too, not just the reported size.
    EXPECT_TRUE(PixelIs(*r, 29, 39, kBlue));
    // A size of zero gives no renderer, which is why callers check the pointer first.
    EXPECT_EQ(Renderer::CreateOffscreen(0, 10), nullptr);
}

}  // namespace
}  // namespace engine::render
