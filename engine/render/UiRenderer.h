#pragma once
// Draws the UI model (engine/ui) with the renderer: every graphic of the canvases' draw list,
// in order, with its colour, tint and canvas-group alpha, clipped by its masks. Images draw
// simple (with preserved aspect when asked), sliced, tiled or filled; texts draw the glyphs the
// UI laid out, run by run, so what is drawn is what the UI measured and hit-tests; a focused
// input field shows a blinking caret after its text.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiFrameWatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine::render {

// Glyph advances and line heights from the fonts SDL_ttf draws, for the UI's text layout, from
// the shared library, taken at the first text.
class TtfFontMetrics final : public ui::FontMetrics {
public:
    float Advance(const ui::Font* font, float fontSize, ui::FontStyle style, char32_t glyph) const override;
    float LineHeight(const ui::Font* font, float fontSize) const override;
    float Width(const ui::Font* font, float fontSize, ui::FontStyle style,
                const std::u32string& run) const override;
};

// The file a UI font names: its path, else a system font of its name, else the default.
std::string ResolveFontPath(const ui::Font* font);

// Sprites for the UI: the code-made set by name (made once, nullptr for an unknown name), a
// picture file, or any code-made shape. Made sprites carry their slicing borders.
std::shared_ptr<ui::Sprite> MakeUiSprite(const MadeSprite& made, const std::string& name);
std::shared_ptr<ui::Sprite> AppSprite(const std::string& name);
// An image on the object showing the named code-made sprite (none for an empty name), sliced when
// the sprite carries borders.
ui::Image* AddAppImage(GameObject& object, const std::string& sprite, ui::Color color, bool raycast);
// nullptr when the file is not a PNG or JPEG within the limits (logged).
std::shared_ptr<ui::Sprite> LoadSprite(const std::string& path, const DecodeLimits& limits = {});
// Replaces the texture's pixels and size with the decoded picture; on failure the texture is
// left as it was and the reason is returned.
bool LoadImageInto(ui::Texture2D& texture, const std::vector<std::uint8_t>& bytes,
                   std::string* error = nullptr, const DecodeLimits& limits = {});

class UiRenderer {
public:
    explicit UiRenderer(Renderer& renderer) : renderer_(renderer) {}

    // Makes the UI lay text out with the real font metrics (process-wide).
    static void InstallFontMetrics();

    // Draws the current draw list into the frame the renderer has begun.
    void Draw();
    // A whole frame: clear, draw, finish.
    void RenderFrame(Color clear = Color::Black());
    // Begins a frame and draws it only when it would show something else than the last one this
    // renderer drew (or after Invalidate); answers whether it drew, so that the caller shows
    // (EndFrame) only a frame that changed. What is on screen is then still the last one drawn.
    // While the watch of what the last frame was made of holds, nothing is built nor probed.
    bool DrawIfChanged(Color clear = Color::Black());
    // The next DrawIfChanged draws whatever it finds: what was shown is gone (a window exposed
    // or resized), or a frame is wanted anyway.
    void Invalidate() {
        shown_.reset();
        watch_.Forget();
        renderer_.ForgetShown();
    }

    void DrawItem(const ui::DrawItem& item);

private:
    void DrawImage(const ui::Image& image, const ui::DrawItem& item, const Quad& quad);
    void DrawMaterial(const ui::ImageMaterial& material, const ui::DrawItem& item, const Quad& quad);
    void DrawText(const ui::Text& text, const ui::DrawItem& item);
    void DrawCaret(const ui::Text& text, const std::vector<ui::Text::Glyph>& glyphs,
                   const ui::DrawItem& item);
    Point ToScreen(ui::Vector2 world) const;

    Renderer& renderer_;
    std::optional<std::uint64_t> shown_;  // the fingerprint of the frame last drawn
    // What the frame last probed was made of, with the clear colour and size it was probed at.
    UiFrameWatch watch_;
    struct Target {
        Color clear;
        int width = 0, height = 0;
        bool operator==(const Target& o) const {
            return clear.r == o.clear.r && clear.g == o.clear.g && clear.b == o.clear.b &&
                   clear.a == o.clear.a && width == o.width && height == o.height;
        }
    };
    Target watched_;
};

}  // namespace engine::render
