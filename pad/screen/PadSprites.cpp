/*
 * Paints pad faces in memory from one shared rounded shape. Both public functions look the shape
 * up by name, pass it through Tinted with a colour and turn the resulting bitmap into a UI sprite.
 * The neutral face is made once and shared, while the group faces are made anew on each call, one
 * for each entry of the group list. When the shape is not available, the neutral face falls back
 * to the stock sprite and the group entries carry a null sprite.
 */
#include "pad/screen/PadSprites.h"

#include <algorithm>
#include <string>

#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"

namespace StompwellScripts::Pad {

namespace {

using engine::render::Bitmap;
using engine::render::MadeSprite;
using Sample::SampleGroup;

struct Rgb {
    float r, g, b;
};

Rgb GroupColour(SampleGroup group) {
    switch (group) {
        case SampleGroup::Drums:
            return {1.00f, 0.42f, 0.21f};
        case SampleGroup::Bass:
            return {0.22f, 0.55f, 1.00f};
        case SampleGroup::Lead:
            return {0.80f, 0.30f, 1.00f};
        case SampleGroup::Fx:
            return {0.16f, 0.85f, 0.62f};
        case SampleGroup::Fx1:
            return {1.00f, 0.80f, 0.20f};
        case SampleGroup::Fx2:
            return {1.00f, 0.30f, 0.55f};
        case SampleGroup::Fx3:
            return {0.35f, 0.90f, 0.95f};
        case SampleGroup::Fx4:
            return {0.60f, 0.90f, 0.30f};
        case SampleGroup::Fx5:
            return {0.95f, 0.55f, 0.85f};
        case SampleGroup::Fx6:
            return {0.70f, 0.70f, 0.90f};
    }
    // A group value without a case above gets mid grey instead of failing.
    return {0.6f, 0.6f, 0.6f};
}

// The white rounded shape keeps its alpha and slicing borders; its colour becomes a vertical
// blend from a lighter to a darker shade of the group's colour.
MadeSprite Tinted(const MadeSprite& shape, Rgb colour) {
    // The tint is painted on a copy, because the same source shape is reused for every group and
    // for the neutral face.
    auto bitmap = std::make_shared<Bitmap>(*shape.bitmap);
    // The last row's index, so that t runs from 0 to exactly 1; the minimum of 1 avoids dividing
    // by zero on a bitmap one row high.
    const int h = std::max(1, bitmap->height - 1);
    for (int y = 0; y < bitmap->height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(h);
        // Runs from 1.15 in row 0 to 0.80 in the last row. A channel of 0.42 ends as 0.336, stored
        // as 86; a channel of 1.00 would start at 1.15, so the clamp holds it at 255.
        const float shade = 1.15f - 0.35f * t;
        const auto channel = [shade](float c) {
            return static_cast<std::uint8_t>(std::clamp(c * shade, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        const std::uint8_t r = channel(colour.r), g = channel(colour.g), b = channel(colour.b);
        for (int x = 0; x < bitmap->width; ++x) {
            std::uint8_t* p = bitmap->At(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
    return {bitmap, shape.borders};
}

}  // namespace

std::shared_ptr<engine::ui::Sprite> NeutralPadSprite() {
    // Every pad starts on this face: one picture, and so one texture, for all of them.
    static const std::shared_ptr<engine::ui::Sprite> neutral = [] {
        // Runs on the first call only, so whichever face is chosen then, tinted or stock, stays
        // for the rest of the run.
        const MadeSprite* shape = engine::render::AppSprites::Find("rounded_rect");
        if (!shape || !shape->bitmap) return engine::render::AppSprite("rounded_rect");
        return engine::render::MakeUiSprite(Tinted(*shape, {0.16f, 0.18f, 0.26f}), "pad_neutral");
    }();
    return neutral;
}

Sample::SampleConfigs MakePadSampleConfigs() {
    const MadeSprite* shape = engine::render::AppSprites::Find("rounded_rect");
    Sample::SampleConfigs configs;
    for (SampleGroup group : Sample::kAllSampleGroups) {
        std::shared_ptr<engine::ui::Sprite> sprite;
        // The entry is added even when no sprite could be made; a pad whose default sprite is null
        // shows its own template face instead.
        if (shape && shape->bitmap)
            sprite = engine::render::MakeUiSprite(Tinted(*shape, GroupColour(group)),
                                                  "pad_" + std::string(Sample::ToString(group)));
        configs.SampleConfigsList.push_back({group, sprite});
    }
    return configs;
}

}  // namespace StompwellScripts::Pad
