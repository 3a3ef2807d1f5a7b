/*
 * Paints the trophy pictures with code and serves them by trophy or tier. The drawing helpers
 * place shapes by fractions of the picture on a shared canvas, so an emblem keeps its proportions
 * at other sizes. DrawnTrophyAssets paints the full set once and keeps it in a static list, from
 * which the lookup manager fills its maps. The manager handed to callers holds no pictures itself:
 * its first lookup triggers the painting, and later lookups reuse the result.
 */
#include "lessons/progress/TrophyAssets.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Exception.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "foundation/base/Precondition.h"

namespace StompwellScripts::Lessons {

using engine::render::Bitmap;
using engine::render::Color;
using engine::render::MadeSprite;
using engine::render::Point;
using engine::render::SpriteFactory;

// ---------------------------------------------------------------------------------------------
// Asset manager

TrophyAssetManagerImpl::TrophyAssetManagerImpl(const TrophyAssetList* assetList) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(assetList);
    if (assetList->trophyAssetList.empty()) throw engine::Exception("trophyAssetList should contain data");
    if (assetList->trophyBackgroundAssetList.empty())
        throw engine::Exception("trophyAssetList.trophyBackgroundAssetList should contain data");
    // emplace leaves an existing entry alone and reports false, which is how a repeated trophy is
    // caught instead of one picture silently replacing another.
    for (const TrophyAssetLinker& linker : assetList->trophyAssetList)
        if (!_trophyMap.emplace(linker.trophyEnum, linker.sprite).second)
            throw engine::Exception("trophyAssetList lists trophy " +
                                    std::to_string(static_cast<int>(linker.trophyEnum)) + " twice");
    for (const TrophyBackgroundAssetLinker& linker : assetList->trophyBackgroundAssetList)
        if (!_trophyBackgroundMap.emplace(linker.rareness, linker.sprite).second)
            throw engine::Exception("trophyBackgroundAssetList lists tier " +
                                    std::to_string(static_cast<int>(linker.rareness)) + " twice");
}

TrophySprite TrophyAssetManagerImpl::GetTrophySprite(TrophyEnum trophy) const {
    const auto found = _trophyMap.find(trophy);
    if (found == _trophyMap.end())
        throw std::out_of_range("no picture for trophy " + std::to_string(static_cast<int>(trophy)));
    // Callers share ownership of the one stored sprite, so changing it through the pointer would
    // show wherever it is used.
    return found->second;
}

TrophySprite TrophyAssetManagerImpl::GetTrophyBackgroundSprite(TrophyRarenessEnum rareness) const {
    const auto found = _trophyBackgroundMap.find(rareness);
    if (found == _trophyBackgroundMap.end())
        throw std::out_of_range("no background for tier " + std::to_string(static_cast<int>(rareness)));
    return found->second;
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

// The two ends of a vertical gradient: light belongs to the top edge of the whole picture and dark
// to the bottom edge.
struct Metal {
    Color light, dark;
};

Metal MetalOf(TrophyRarenessEnum rareness) {
    switch (rareness) {
        case TrophyRarenessEnum::Bronze:
            return {{0.95f, 0.66f, 0.42f, 1}, {0.60f, 0.34f, 0.16f, 1}};
        case TrophyRarenessEnum::Silver:
            return {{0.95f, 0.96f, 1.00f, 1}, {0.56f, 0.60f, 0.69f, 1}};
        case TrophyRarenessEnum::Gold:
            return {{1.00f, 0.90f, 0.42f, 1}, {0.86f, 0.56f, 0.08f, 1}};
        case TrophyRarenessEnum::Platinum:
            return {{0.86f, 0.96f, 1.00f, 1}, {0.45f, 0.62f, 0.80f, 1}};
        case TrophyRarenessEnum::SuperPlatinum:
            return {{0.62f, 1.00f, 0.90f, 1}, {0.10f, 0.58f, 0.68f, 1}};
        case TrophyRarenessEnum::MegaPlatinum:
            return {{1.00f, 0.66f, 1.00f, 1}, {0.52f, 0.24f, 0.92f, 1}};
        case TrophyRarenessEnum::None:
            break;
    }
    // Reached for None and for a value that matches no case. Callers that walk over the tiers
    // therefore have to skip None first.
    throw std::out_of_range("no metal for tier " + std::to_string(static_cast<int>(rareness)));
}

// Counts the shifts needed to bring the value to zero, which is the position of its highest set
// bit. A value of 8 passes through 8, 4, 2 and 1 and gives 4; zero gives 0. This works as a rank
// only while each tier is a single bit and the bits follow the order of the tiers.
int TierIndex(TrophyRarenessEnum rareness) {
    int index = 0;
    for (int bits = static_cast<int>(rareness); bits > 0; bits >>= 1) ++index;
    return index;  // Bronze 1 .. MegaPlatinum 6
}

// Linear blend of all four channels: t of 0 gives a, 1 gives b. t is not clamped, so a shape
// reaching past the picture's edge extrapolates the colours.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The result takes the alpha argument, not the alpha of c, so the default makes the colour opaque.
Color Scaled(Color c, float k, float alpha = 1) {
    return {c.r * k, c.g * k, c.b * k, alpha};
}

// A painter over one square picture: every shape is shaded by where it lies in the picture, so
// the pieces of one emblem share one gradient.
class Canvas {
public:
    explicit Canvas(int size) : _bitmap(std::make_shared<Bitmap>(size, size)), _s(static_cast<float>(size)) {}
    float s() const { return _s; }
    std::shared_ptr<Bitmap> bitmap() const { return _bitmap; }

    // The shape's top-left corner at (x, y) in fractions of the picture.
    void Paint(const MadeSprite& shape, float x, float y, Color top, Color bottom) {
        if (!shape.bitmap) return;
        const int x0 = static_cast<int>(std::lround(x * _s)), y0 = static_cast<int>(std::lround(y * _s));
        // The gradient ends are taken from the shape's rounded pixel rows. At size 320 a shape 83
        // pixels high placed at y 0.12 starts at row 38, so it runs from t 0.119 to 121 / 320 =
        // 0.378. Passing top and bottom straight to PaintOver would restart the gradient in each
        // piece.
        const float t0 = static_cast<float>(y0) / _s;
        const float t1 = static_cast<float>(y0 + shape.bitmap->height) / _s;
        SpriteFactory::PaintOver(*_bitmap, *shape.bitmap, x0, y0, Mix(top, bottom, t0), Mix(top, bottom, t1));
    }
    void Paint(const MadeSprite& shape, float x, float y, const Metal& metal) {
        Paint(shape, x, y, metal.light, metal.dark);
    }
    // Corners in fractions of the picture.
    MadeSprite Polygon(std::initializer_list<Point> corners) const {
        std::vector<Point> scaled;
        for (const Point& p : corners) scaled.push_back({p.x * _s, p.y * _s});
        // The polygon's bitmap is as large as the whole picture and its corners are already in
        // place, so it must be painted at (0, 0). Another offset would shift it twice.
        return SpriteFactory::Polygon(_bitmap->width, _bitmap->height, scaled);
    }
    // Rounds to whole pixels but never below 1, so a small detail still has a size in a tiny
    // picture: 0.05 of 8 pixels is 0.4, which becomes 1.
    int Px(float fraction) const { return std::max(1, static_cast<int>(std::lround(fraction * _s))); }
    MadeSprite Circle(float diameter) const { return SpriteFactory::Circle(Px(diameter)); }
    MadeSprite Ring(float diameter, float thickness) const {
        return SpriteFactory::Ring(Px(diameter), thickness * _s);
    }
    MadeSprite Box(float width, float height, float radius) const {
        return SpriteFactory::RoundedRect(Px(width), Px(height), radius * _s);
    }
    // A centred shape of the given diameter.
    void PaintCentred(const MadeSprite& shape, float cx, float cy, float diameter, Color top, Color bottom) {
        // Paint expects the top-left corner, so half the diameter is taken off. The diameter must
        // match the one the shape was made with, or it lands off centre.
        Paint(shape, cx - diameter / 2, cy - diameter / 2, top, bottom);
    }

private:
    std::shared_ptr<Bitmap> _bitmap;
    float _s;
};

void DrawCup(Canvas& c, const Metal& metal) {
    const Color shadow = Scaled(metal.dark, 0.55f);
    // The handles go first so that the bowl covers their inner parts. The left ring spans x 0.10
    // to 0.36, while the bowl's edge at that height is near 0.24.
    c.PaintCentred(c.Ring(0.26f, 0.05f), 0.23f, 0.25f, 0.26f, metal.light, metal.dark);
    c.PaintCentred(c.Ring(0.26f, 0.05f), 0.77f, 0.25f, 0.26f, metal.light, metal.dark);
    c.Paint(c.Polygon({{0.22f, 0.09f},
                       {0.78f, 0.09f},
                       {0.76f, 0.24f},
                       {0.71f, 0.36f},
                       {0.63f, 0.45f},
                       {0.55f, 0.50f},
                       {0.45f, 0.50f},
                       {0.37f, 0.45f},
                       {0.29f, 0.36f},
                       {0.24f, 0.24f}}),
            0, 0, metal);
    // Stem, base and foot each start 0.01 above the end of the piece before, for example the stem
    // at 0.49 under a bowl ending at 0.50, so that rounding to pixels leaves no gap.
    c.Paint(c.Polygon({{0.45f, 0.49f}, {0.55f, 0.49f}, {0.57f, 0.63f}, {0.43f, 0.63f}}), 0, 0, metal);
    c.Paint(c.Box(0.40f, 0.08f, 0.025f), 0.30f, 0.62f, metal);
    c.Paint(c.Box(0.54f, 0.09f, 0.03f), 0.23f, 0.69f, metal);
    c.PaintCentred(SpriteFactory::Icon("star", c.Px(0.24f)), 0.5f, 0.27f, 0.24f, shadow, shadow);
}

void DrawStar(Canvas& c, const Metal& metal) {
    c.PaintCentred(SpriteFactory::Icon("star", c.Px(0.84f)), 0.5f, 0.40f, 0.84f, metal.light, metal.dark);
    const Color shine{1, 1, 1, 0.35f};
    // The same colour at both ends switches the gradient off; the translucent white lightens the
    // metal star already painted beneath.
    c.PaintCentred(SpriteFactory::Icon("star", c.Px(0.38f)), 0.5f, 0.43f, 0.38f, shine, shine);
}

void DrawPads(Canvas& c, const Metal& metal) {
    const Color body = Scaled(metal.dark, 0.5f);
    c.Paint(c.Box(0.66f, 0.66f, 0.1f), 0.17f, 0.07f, body, body);
    for (int i = 0; i < 4; ++i) {
        // The remainder picks the column and the quotient the row. Pad 3 sits at (0.52, 0.42) and
        // ends at (0.78, 0.68), which leaves a margin of 0.05 inside the body and 0.04 between
        // pads.
        const float x = 0.22f + static_cast<float>(i % 2) * 0.30f,
                    y = 0.12f + static_cast<float>(i / 2) * 0.30f;
        c.Paint(c.Box(0.26f, 0.26f, 0.05f), x, y, metal);
    }
}

void DrawVinyl(Canvas& c, const Metal& metal) {
    const Color groove = Scaled(metal.dark, 0.6f, 0.8f);
    c.PaintCentred(c.Circle(0.74f), 0.5f, 0.41f, 0.74f, metal.light, metal.dark);
    // The grooves are partly transparent, so the disc's gradient shows through. The disc has to be
    // painted before them, and the label and its hole after it.
    for (float d : {0.62f, 0.52f, 0.42f}) c.PaintCentred(c.Ring(d, 0.012f), 0.5f, 0.41f, d, groove, groove);
    const Color label = Scaled(metal.dark, 0.45f);
    c.PaintCentred(c.Circle(0.24f), 0.5f, 0.41f, 0.24f, label, label);
    c.PaintCentred(c.Circle(0.05f), 0.5f, 0.41f, 0.05f, metal.light, metal.light);
}

std::vector<Point> Hexagon(float cx, float cy, float radius) {
    std::vector<Point> corners;
    for (int i = 0; i < 6; ++i) {
        // Starting at -90 degrees puts the first corner straight up, since y grows downwards. With
        // centre 160 and radius 160 the first two corners are (160, 0) and about (298.6, 80).
        const float angle = (-90.0f + 60.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        corners.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return corners;
}

}  // namespace

std::shared_ptr<Bitmap> DrawTrophy(TrophyEnum trophy, int size) {
    const int bits = static_cast<int>(trophy);
    // Tested before the Trophy is built from the value, so an undefined number is reported here
    // with its value.
    if (!TrophyUtils::IsDefined(bits))
        throw std::out_of_range("no trophy " + std::to_string(bits) + " to draw");
    const Trophy t(trophy);
    const Metal metal = MetalOf(t.GetTrophyRareness());
    Canvas c(size);
    switch (t.GetTrophyType()) {
        case TrophyTypeEnum::Lessons:
            DrawCup(c, metal);
            break;
        case TrophyTypeEnum::Stars:
            DrawStar(c, metal);
            break;
        case TrophyTypeEnum::SamplePacks:
            DrawPads(c, metal);
            break;
        case TrophyTypeEnum::Score:
        case TrophyTypeEnum::None:
            DrawVinyl(c, metal);
            break;
    }
    // One pip per tier under the emblem.
    const int pips = TierIndex(t.GetTrophyRareness());
    // Centres the row of pips on 0.5. Three pips start at 0.4 and end at 0.6; six run from 0.25 to
    // 0.75. At height 0.89 their tops lie near 0.86, below the lowest emblem, the star's box
    // ending at 0.82.
    const float step = 0.1f, first = 0.5f - step * static_cast<float>(pips - 1) / 2;
    for (int i = 0; i < pips; ++i)
        c.PaintCentred(c.Circle(0.065f), first + step * static_cast<float>(i), 0.89f, 0.065f, metal.light,
                       metal.light);
    return c.bitmap();
}

std::shared_ptr<Bitmap> DrawTrophyBackground(TrophyRarenessEnum rareness, int size) {
    const Metal metal = MetalOf(rareness);
    Canvas c(size);
    const float s = static_cast<float>(size);
    auto hexagon = [&](float radius) {
        // These corners are already in pixels, so SpriteFactory is called directly;
        // Canvas::Polygon would multiply them by the size again.
        return SpriteFactory::Polygon(size, size, Hexagon(s / 2, s / 2, radius * s));
    };
    c.Paint(hexagon(0.5f), 0, 0, metal);
    const Color deep{0.12f, 0.10f, 0.22f, 1};
    // The smaller, darker hexagon covers the middle of the first one and leaves a metal rim. At
    // 320 pixels the rim is 16 pixels wide at the corners and about 14 along the sides.
    c.Paint(hexagon(0.45f), 0, 0, Mix(deep, metal.dark, 0.35f), Mix(deep, metal.dark, 0.1f));
    return c.bitmap();
}

const TrophyAssetList& DrawnTrophyAssets() {
    // A local static is initialised once, even when several threads arrive together, and the
    // others wait while the pictures are painted. The returned reference stays valid until static
    // objects are destroyed at exit.
    static const TrophyAssetList list = [] {
        constexpr int kSize = 320;
        TrophyAssetList assets;
        TrophyRepositoryImpl table(nullptr);
        for (const TrophyData& data : table.GetAllTrophyData()) {
            const Trophy& trophy = data.trophy;
            assets.trophyAssetList.push_back(
                {trophy.GetTrophyEnum(),
                 engine::render::MakeUiSprite({DrawTrophy(trophy.GetTrophyEnum(), kSize), {}},
                                              "trophy_" + trophy.GetAssetName())});
        }
        for (TrophyRarenessEnum tier : TrophyUtils::AllRarenesses()) {
            // MetalOf throws for None, so without this skip the whole list would fail to build.
            if (tier == TrophyRarenessEnum::None) continue;
            assets.trophyBackgroundAssetList.push_back(
                {tier, engine::render::MakeUiSprite(
                           {DrawTrophyBackground(tier, kSize), {}},
                           "trophy_background_" + std::to_string(static_cast<int>(tier)))});
        }
        return assets;
    }();
    return list;
}

namespace {

// Draws the pictures at the first lookup, not when handed out: the pad scene hands it to its
// screens while building the first frame, which no trophy is on.
class DrawnOnFirstUse final : public TrophyAssetManager {
public:
    TrophySprite GetTrophySprite(TrophyEnum trophy) const override { return Drawn().GetTrophySprite(trophy); }
    TrophySprite GetTrophyBackgroundSprite(TrophyRarenessEnum rareness) const override {
        return Drawn().GetTrophyBackgroundSprite(rareness);
    }

private:
    static const TrophyAssetManagerImpl& Drawn() {
        // Both lookups share this one manager, so asking for a trophy also paints the backgrounds.
        // If painting throws, the static stays uninitialised and the next lookup tries again.
        static const TrophyAssetManagerImpl manager(&DrawnTrophyAssets());
        return manager;
    }
};

}  // namespace

TrophyAssetManager& DrawnTrophyAssetManager() {
    // Creating this object costs almost nothing, as it has no data members; the painting waits for
    // Drawn.
    static DrawnOnFirstUse manager;
    return manager;
}

}  // namespace StompwellScripts::Lessons
