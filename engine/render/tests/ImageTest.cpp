/*
 * Writes small pictures with SDL_image, decodes them again and checks their size and colours, then
 * damages the bytes to see the decoder refuse them. The sprite tests draw shapes and icons in
 * memory and judge them by the alpha of a few pixels or by the share of the square they cover. One
 * test asks for the same sprites from four threads and compares the pointers; the last draws a
 * sliced box with an off-screen renderer and reads its pixels back.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFactory.h"
#include "engine/testing/TestFolders.h"

namespace engine::render {
namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    // The stream buffer iterators take the raw bytes, where a formatted read would skip those that
    // look like white space. A file that cannot be opened gives an empty vector.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture written by SDL_image itself, half red and half blue.
std::filesystem::path WritePicture(const std::filesystem::path& folder, bool jpeg) {
    // RGBA32 means red, green, blue, alpha in memory order, whatever the machine's endianness.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 8, 8}, right{8, 0, 8, 8};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    const auto path = folder / (jpeg ? "p.jpg" : "p.png");
    if (jpeg)
        IMG_SaveJPG(s, path.string().c_str(), 95);
    else
        IMG_SavePNG(s, path.string().c_str());
    // The surface is owned here and is needed until the file is written.
    SDL_FreeSurface(s);
    return path;
}

TEST(ImageDecoderTest, DecodesPngAndJpegToRgba) {
    engine::testing::TestFolders folders;
    for (bool jpeg : {false, true}) {
        SCOPED_TRACE(jpeg ? "jpeg" : "png");
        const auto bytes = ReadAll(WritePicture(folders.root(), jpeg));
        const ImageHeader header = ReadImageHeader(bytes.data(), bytes.size());
        EXPECT_EQ(header.format, jpeg ? ImageFormat::Jpeg : ImageFormat::Png);
        EXPECT_EQ(header.width, 16);
        EXPECT_EQ(header.height, 8);
        const DecodeResult r = DecodeImage(bytes);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.bitmap->width, 16);
        EXPECT_EQ(r.bitmap->height, 8);
        // Both samples lie well away from the seam at x = 8, and the tolerance of 12 leaves room
        // for JPEG's lossy colours. JPEG stores no alpha, so 255 is expected there too.
        EXPECT_NEAR(r.bitmap->At(2, 4)[0], 255, 12);
        EXPECT_NEAR(r.bitmap->At(2, 4)[2], 0, 12);
        EXPECT_NEAR(r.bitmap->At(13, 4)[0], 0, 12);
        EXPECT_NEAR(r.bitmap->At(13, 4)[2], 255, 12);
        EXPECT_EQ(r.bitmap->At(13, 4)[3], 255);
    }
}

TEST(ImageDecoderTest, RefusesWhatIsNotAPictureOrIsTooLarge) {
    engine::testing::TestFolders folders;
    const auto png = ReadAll(WritePicture(folders.root(), false));
    const std::string html = "<html>not found</html>";
    // The first half keeps the PNG signature, so this case passes the format check and fails in
    // the decoding itself.
    std::vector<std::uint8_t> truncated(png.begin(),
                                        png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    std::vector<std::uint8_t> huge = png;  // header claims 100000 x 8
    // A PNG holds its width big-endian in bytes 16 to 19: 0x000186A0 is 100000. The error expected
    // below is the limit's, not a decoding one.
    huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
    std::vector<std::uint8_t> lying = png;  // header claims 4 x 8 for 16 x 8 pixels
    // Byte 19 is the lowest byte of the width, so 16 becomes 4 while the pixel data and the
    // header's checksum stay as they were.
    lying[19] = 4;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        DecodeLimits limits;
        const char* error;
    };
    DecodeLimits small;
    small.maxBytes = 16;
    const std::vector<Case> cases{
        {"empty", {}, {}, "no image data"},
        {"html", {html.begin(), html.end()}, {}, "not a PNG or JPEG"},
        {"truncated", truncated, {}, "cannot decode"},
        {"huge", huge, {}, "over the limit"},
        {"too many bytes", png, small, "over the limit"},
        {"jpeg marker only", {0xFF, 0xD8, 0xFF, 0xD9}, {}, "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult r = DecodeImage(c.bytes, c.limits);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
    EXPECT_FALSE(DecodeImage(lying).ok());
    EXPECT_FALSE(LoadImageFile((folders.root() / "absent.png").string()).ok());
}

// The mean alpha as a share from 0 to 1, so a half-transparent edge pixel counts as half. A disc
// touching the four sides of its square gives about 0.785. The bitmap must have at least one
// pixel.
float Coverage(const Bitmap& b) {
    double sum = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) sum += b.At(x, y)[3];
    return static_cast<float>(sum / (255.0 * b.width * b.height));
}

TEST(SpriteFactoryTest, ShapesHaveTheirOutline) {
    const MadeSprite circle = SpriteFactory::Circle(64);
    EXPECT_EQ(circle.bitmap->At(32, 32)[3], 255);
    EXPECT_EQ(circle.bitmap->At(1, 1)[3], 0);
    EXPECT_NEAR(Coverage(*circle.bitmap), 3.14159f / 4, 0.01f);

    const MadeSprite ring = SpriteFactory::Ring(64, 8);
    EXPECT_EQ(ring.bitmap->At(32, 32)[3], 0);
    // Row 3 lies within the 8-pixel band that starts at the top edge.
    EXPECT_EQ(ring.bitmap->At(32, 3)[3], 255);

    const MadeSprite box = SpriteFactory::RoundedRect(64, 32, 10);
    EXPECT_EQ(box.bitmap->At(0, 0)[3], 0);
    EXPECT_EQ(box.bitmap->At(32, 0)[3], 255);
    EXPECT_EQ(box.bitmap->At(0, 16)[3], 255);
    // The border is one pixel more than the radius of 10, which keeps the whole curve inside the
    // corner cell.
    EXPECT_EQ(box.borders.left, 11);
    EXPECT_EQ(box.borders.top, 11);

    const MadeSprite g = SpriteFactory::Gradient(2, 11, Color::White(), Color::Black(), true);
    EXPECT_EQ(g.bitmap->At(0, 0)[0], 255);
    EXPECT_EQ(g.bitmap->At(0, 10)[0], 0);
    // Row 5 is halfway between rows 0 and 10, at 127.5, so either rounding is accepted.
    EXPECT_NEAR(g.bitmap->At(1, 5)[0], 128, 1);
}

TEST(SpriteFactoryTest, EveryIconIsAShapeAndTheSetIsComplete) {
    for (const std::string& name : SpriteFactory::IconNames()) {
        SCOPED_TRACE(name);
        const MadeSprite icon = SpriteFactory::Icon(name, 48);
        ASSERT_NE(icon.bitmap, nullptr);
        const float c = Coverage(*icon.bitmap);
        // The two bounds catch an icon that came out empty and one that filled its square.
        EXPECT_GT(c, 0.05f);
        EXPECT_LT(c, 0.7f);
        EXPECT_EQ(icon.bitmap->At(0, 0)[3], 0);
    }
    EXPECT_EQ(SpriteFactory::Icon("unknown", 48).bitmap, nullptr);
    for (const std::string& name : AppSprites::Names()) EXPECT_NE(AppSprites::Find(name), nullptr) << name;
    EXPECT_EQ(AppSprites::Find("nope"), nullptr);
}

// A worker draws them all ahead while the main thread asks for the ones it needs: each caller
// gets the one sprite of its name, whoever drew it first.
TEST(SpriteFactoryTest, AppSpritesAskedFromSeveralThreadsAreOneEach) {
    const std::vector<std::string> names = AppSprites::Names();
    // One list per thread, so the threads need no lock here. The outer vector must not grow once
    // they hold references into it.
    std::vector<std::vector<const MadeSprite*>> seen(4);
    std::vector<std::thread> threads;
    for (auto& found : seen)
        threads.emplace_back([&names, &found] {
            // The threads walk the names in the same order, so index i means the same sprite in
            // each list.
            for (const std::string& name : names) found.push_back(AppSprites::Find(name));
        });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(seen[0][i], nullptr) << names[i];
        for (const auto& found : seen) EXPECT_EQ(found[i], seen[0][i]) << names[i];
        EXPECT_EQ(AppSprites::Find(names[i]), seen[0][i]) << names[i];
    }
}

TEST(SpriteFactoryTest, RoundedRectSlicesWithoutStretchingItsCorners) {
    const MadeSprite box = SpriteFactory::RoundedRect(32, 32, 8);
    auto r = Renderer::CreateOffscreen(200, 50);
    r->BeginFrame(Color::Black());
    ImageStyle style;
    style.kind = ImageKind::Sliced;
    style.borders = box.borders;
    // Stretched as a plain image from 32 to 200 pixels, the corner of radius 8 would become 50
    // pixels wide.
    r->DrawImage(ImageRef::Of(box.bitmap), Quad::FromRect({0, 0, 200, 50}), Color::White(), style);
    // The corner stays as round as in the source: transparent at the very corner, opaque at
    // the edge middle and at the radius inside.
    EXPECT_EQ(r->ReadPixel(0, 0).r, 0);
    EXPECT_EQ(r->ReadPixel(100, 1).r, 255);
    EXPECT_EQ(r->ReadPixel(8, 8).r, 255);
    EXPECT_EQ(r->ReadPixel(199, 49).r, 0);
}

}  // namespace
}  // namespace engine::render
