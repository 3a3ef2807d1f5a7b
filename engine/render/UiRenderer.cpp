/*
 * Turns the UI's draw list into renderer calls, and supplies the font metrics and sprites that the
 * UI works with. DrawItem sets the clip, converts the corners to screen coordinates and hands over
 * to DrawImage, DrawMaterial or DrawText, or fills a plain quad. DrawIfChanged first runs the
 * items as a probe to get a fingerprint, and draws them for real only if it differs from the one
 * last shown. The UI's y axis points up and the renderer's down, so positions pass through
 * ToScreen. Measuring and drawing text both find the font through ResolveFontPath, which keeps
 * them on the same file.
 */
#include "engine/render/UiRenderer.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

#include "engine/core/Time.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace engine::render {

namespace {

TextStyle ToStyle(ui::FontStyle s) {
    switch (s) {
        case ui::FontStyle::Bold:
            return TextStyle::Bold;
        case ui::FontStyle::Italic:
            return TextStyle::Italic;
        case ui::FontStyle::BoldAndItalic:
            return TextStyle::BoldItalic;
        case ui::FontStyle::Normal:
            break;
    }
    return TextStyle::Normal;
}

Color ToColor(const ui::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

using engine::AppendUtf8;

}  // namespace

// An explicit path wins over the name, and an empty result means that no font is set. Lookups by
// name are remembered whatever they return, so a system font is searched for once per name. The
// map has no lock, so calls must not overlap on several threads.
std::string ResolveFontPath(const ui::Font* font) {
    if (!font) return {};
    if (!font->path.empty()) return font->path;
    if (font->name.empty()) return {};
    static std::map<std::string, std::string> byName;
    auto it = byName.find(font->name);
    if (it == byName.end()) it = byName.emplace(font->name, FontLibrary::FindSystemFont(font->name)).first;
    return it->second;
}

float TtfFontMetrics::Advance(const ui::Font* font, float fontSize, ui::FontStyle style,
                              char32_t glyph) const {
    // A line break takes no width and is not looked up in the font.
    if (glyph == U'\n') return 0;
    return FontLibrary::Shared().Advance(ResolveFontPath(font), fontSize, ToStyle(style), glyph);
}

float TtfFontMetrics::LineHeight(const ui::Font* font, float fontSize) const {
    return FontLibrary::Shared().LineHeight(ResolveFontPath(font), fontSize);
}

float TtfFontMetrics::Width(const ui::Font* font, float fontSize, ui::FontStyle style,
                            const std::u32string& run) const {
    // The run is measured as one string, not as a sum of Advance calls, and MeasureWidth takes it
    // as UTF-8.
    std::string utf8;
    for (char32_t c : run) AppendUtf8(utf8, c);
    return FontLibrary::Shared().MeasureWidth(ResolveFontPath(font), fontSize, ToStyle(style), utf8);
}

// Returns null for a missing bitmap, which is what Icon gives for an unknown name. The bitmap is
// shared and const, so its pixels are copied, and later edits to the texture leave the source as
// it was.
std::shared_ptr<ui::Sprite> MakeUiSprite(const MadeSprite& made, const std::string& name) {
    if (!made.bitmap) return nullptr;
    auto texture = std::make_shared<ui::Texture2D>();
    texture->width = made.bitmap->width;
    texture->height = made.bitmap->height;
    texture->name = name;
    texture->rgba = made.bitmap->rgba;
    auto sprite = ui::Sprite::Create(
        texture, {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)});
    sprite->name = name;
    sprite->borderLeft = made.borders.left;
    sprite->borderBottom = made.borders.bottom;
    sprite->borderRight = made.borders.right;
    sprite->borderTop = made.borders.top;
    return sprite;
}

// Images that use the same name share one sprite and one texture. An unknown name gives null and
// is not remembered.
std::shared_ptr<ui::Sprite> AppSprite(const std::string& name) {
    static std::map<std::string, std::shared_ptr<ui::Sprite>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const MadeSprite* m = AppSprites::Find(name);
    if (!m) return nullptr;
    return made[name] = MakeUiSprite(*m, name);
}

ui::Image* AddAppImage(GameObject& object, const std::string& sprite, ui::Color color, bool raycast) {
    auto* image = object.AddComponent<ui::Image>();
    // With an empty name no sprite is set, and the image is left with its colour alone.
    if (!sprite.empty()) {
        image->SetSprite(AppSprite(sprite));
        // Of the app's sprites only the rounded rectangles have borders, equal on all four sides.
        // They become Sliced, so stretching the image does not distort their corners.
        if (image->sprite() && (image->sprite()->borderLeft > 0 || image->sprite()->borderTop > 0))
            image->SetType(ui::Image::Type::Sliced);
    }
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

std::shared_ptr<ui::Sprite> LoadSprite(const std::string& path, const DecodeLimits& limits) {
    DecodeResult r = LoadImageFile(path, limits);
    if (!r.ok()) {
        Log::Error("[Render] sprite not loaded: " + r.error);
        return nullptr;
    }
    // The sprite is named after the file without folder or extension, so "art/logo.png" gives
    // "logo". Its borders are left at their defaults.
    return MakeUiSprite({r.bitmap, {}}, std::filesystem::path(path).stem().string());
}

// On failure the texture keeps its old picture and `error`, if given, receives the reason.
bool LoadImageInto(ui::Texture2D& texture, const std::vector<std::uint8_t>& bytes, std::string* error,
                   const DecodeLimits& limits) {
    DecodeResult r = DecodeImage(bytes, limits);
    if (!r.ok()) {
        if (error) *error = r.error;
        return false;
    }
    texture.width = r.bitmap->width;
    texture.height = r.bitmap->height;
    texture.rgba = std::move(r.bitmap->rgba);
    // The texture object stays the same, so the higher revision is what tells UiFrameWatch that
    // its pixels are new.
    ++texture.revision;
    return true;
}

void UiRenderer::InstallFontMetrics() {
    ui::FontMetrics::Install(std::make_unique<TtfFontMetrics>());
}

Point UiRenderer::ToScreen(ui::Vector2 world) const {
    // In a window 1080 pixels high, world y = 1000 becomes screen y = 80.
    return {world.x, static_cast<float>(renderer_.height()) - world.y};
}

// Draws unconditionally, and neither reads nor updates the fingerprint that DrawIfChanged keeps.
void UiRenderer::RenderFrame(Color clear) {
    renderer_.BeginFrame(clear);
    Draw();
    renderer_.EndFrame();
}

void UiRenderer::Draw() {
    for (const ui::DrawItem& item : ui::Canvas::BuildDrawList()) DrawItem(item);
}

// Returns true only if a frame was drawn. The watch is asked first, as it needs no draw list; if
// it sees a change, the probe decides whether that change affects the drawing.
bool UiRenderer::DrawIfChanged(Color clear) {
    const Target target{clear, renderer_.width(), renderer_.height()};
    // The clear colour and the size are compared here because the watch does not cover them; a
    // resized window is probed again even if the UI stands still.
    const bool unchanged = shown_ && watched_ == target && watch_.Holds();
#ifdef NDEBUG
    if (unchanged) return false;
#endif
    // A debug build probes all the same, and says so if the watch missed a change.
    const std::vector<ui::DrawItem> items = ui::Canvas::BuildDrawList();
    renderer_.BeginProbe(clear);
    // The same DrawItem calls make up the probe and the real frame, so what DrawItem draws has to
    // go through renderer_ to count in the fingerprint.
    for (const ui::DrawItem& item : items) DrawItem(item);
    const std::uint64_t fingerprint = renderer_.EndProbe();
    // Taken before the fingerprints are compared, so a change that draws nothing different still
    // renews the watch and the next call can stop early.
    watch_.Take(items);
    watched_ = target;
    if (shown_ == fingerprint) return false;
    if (unchanged) Log::Error("[Render] a frame that changed was taken as unchanged");
    renderer_.BeginProbedFrame(clear);
    for (const ui::DrawItem& item : items) DrawItem(item);
    shown_ = fingerprint;
    return true;
}

void UiRenderer::DrawItem(const ui::DrawItem& item) {
    if (!item.visible || !item.graphic) return;
    // A material draws its picture and border whatever the image's own colour.
    const auto* image = dynamic_cast<const ui::Image*>(item.graphic);
    // && binds tighter than ?:, so this reads as: with a material, test the group's alpha;
    // otherwise, test the alpha of the item's colour.
    if (image && image->material() ? item.groupAlpha <= 0.0f : item.color.a <= 0.0f) return;
    const bool clipped = item.clip.has_value();
    if (clipped) {
        const ui::Rect& c = *item.clip;
        // The top edge is yMax in the world and becomes the smaller y on screen. At a height of
        // 1080, a clip from 100 to 300 starts at y = 780 and is 200 high.
        const Point topLeft = ToScreen({c.xMin(), c.yMax()});
        renderer_.PushClip({topLeft.x, topLeft.y, c.width, c.height});
    }
    const Quad quad{ToScreen(item.corners[0]), ToScreen(item.corners[1]), ToScreen(item.corners[2]),
                    ToScreen(item.corners[3])};
    if (image) {
        DrawImage(*image, item, quad);
    } else if (const auto* text = dynamic_cast<const ui::Text*>(item.graphic)) {
        DrawText(*text, item);
    } else {
        renderer_.FillQuad(quad, ToColor(item.color));
    }
    // Pairs with PushClip above. A return added between the two would leave the clip in force for
    // the items that follow.
    if (clipped) renderer_.PopClip();
}

void UiRenderer::DrawMaterial(const ui::ImageMaterial& material, const ui::DrawItem& item, const Quad& quad) {
    // Radius and border width are fractions of the shorter side, with a radius of 1 meaning half
    // of it. A quad of 200 by 100 with cornerRadius 0.5 gets 25 pixels. The layers go down in
    // order: background in the item's colour, picture, border.
    const float shorter = std::min(quad.width(), quad.height());
    RoundedStyle style;
    style.cornerRadius = std::clamp(material.cornerRadius, 0.0f, 1.0f) * shorter / 2;
    if (style.cornerRadius > 0)
        renderer_.DrawRounded({}, quad, ToColor(item.color), style);
    else
        renderer_.FillQuad(quad, ToColor(item.color));
    // The picture is skipped unless its buffer holds four bytes for each pixel. The product is
    // taken in size_t so that large sizes do not overflow an int.
    if (const auto& t = material.mainTex;
        t && t->width > 0 && t->height > 0 &&
        t->rgba.size() >= static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4) {
        // Indexed by the number of the material's fit, so the order here must follow that enum.
        static constexpr ImageFit fits[] = {ImageFit::Stretch, ImageFit::Fit, ImageFit::Fill};
        style.fit = fits[static_cast<int>(material.fit)];
        const ui::Color tint = material.tint;
        // The picture takes the material's tint and the group's alpha; the item's own colour goes
        // only into the background.
        const Color color = ToColor({tint.r, tint.g, tint.b, tint.a * item.groupAlpha});
        const ImageRef ref{t, t->width, t->height, t->rgba.data(), t->revision};
        if (style.cornerRadius > 0) {
            renderer_.DrawRounded(ref, quad, color, style);
        } else {
            // Square corners go as one copied rectangle, cropped or fitted here.
            const float iw = static_cast<float>(t->width), ih = static_cast<float>(t->height);
            const float qa = quad.width() / std::max(1.0f, quad.height()), ia = iw / ih;
            ImageStyle plain;
            Quad target = quad;
            if (style.fit == ImageFit::Fill) {
                // Crops the longer side equally at both ends. A 400 by 200 picture in a square
                // quad has ia = 2 and qa = 1, so the source starts at x = 100 and is 200 wide.
                plain.source = ia > qa ? RectF{(iw - ih * qa) / 2, 0, ih * qa, ih}
                                       : RectF{0, (ih - iw / qa) / 2, iw, iw / qa};
            } else if (style.fit == ImageFit::Fit) {
                float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
                // Shrinks the target and centres it. The same 400 by 200 picture in a square gets
                // v0 = 0.25 and v1 = 0.75, so it fills the middle half of the height.
                if (ia > qa) {
                    v0 = (1 - qa / ia) / 2;
                    v1 = 1 - v0;
                } else {
                    u0 = (1 - ia / qa) / 2;
                    u1 = 1 - u0;
                }
                target = {quad.At(u0, v0), quad.At(u0, v1), quad.At(u1, v1), quad.At(u1, v0)};
            }
            renderer_.DrawImage(ref, target, color, plain);
        }
    }
    if (material.borderWidth > 0 && material.borderColor.a > 0) {
        RoundedStyle border;
        border.cornerRadius = style.cornerRadius;
        border.borderWidth = material.borderWidth * shorter;
        const ui::Color c = material.borderColor;
        border.borderColor = ToColor({c.r, c.g, c.b, c.a * item.groupAlpha});
        // No picture and a clear fill, so only the frame is added over what is already drawn.
        renderer_.DrawRounded({}, quad, Color::Clear(), border);
    }
}

namespace {

// Only straight fills with a border count; other fill methods take the ordinary path even if the
// sprite has borders.
bool IsSlicedBar(const ui::Image& image, const Borders& borders) {
    return image.type() == ui::Image::Type::Filled && borders.any() &&
           (image.fillMethod() == ui::Image::FillMethod::Horizontal ||
            image.fillMethod() == ui::Image::FillMethod::Vertical);
}

}  // namespace

void UiRenderer::DrawImage(const ui::Image& image, const ui::DrawItem& item, const Quad& quad) {
    // A material replaces the sprite altogether: its sprite, type and fill settings are not looked
    // at.
    if (image.material()) {
        DrawMaterial(*image.material(), item, quad);
        return;
    }
    const Color color = ToColor(item.color);
    const std::shared_ptr<ui::Sprite>& sprite = image.sprite();
    ImageRef ref;
    std::optional<RectF> source;
    float spritePpu = 100.0f;
    Borders borders;
    if (sprite && sprite->texture && !sprite->texture->rgba.empty()) {
        const ui::Texture2D& t = *sprite->texture;
        // A buffer too short for the stated size leaves ref empty and the borders at their
        // defaults, as if there were no sprite.
        if (t.rgba.size() >= static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) {
            ref = ImageRef{sprite->texture, t.width, t.height, t.rgba.data(), t.revision};
            // Sprite rectangles count rows from the bottom of the texture; pixels go top down.
            const ui::Rect& r = sprite->rect;
            if (r.width > 0 && r.height > 0)
                source = RectF{r.x, static_cast<float>(t.height) - r.y - r.height, r.width, r.height};
            spritePpu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f;
            borders = {sprite->borderLeft, sprite->borderBottom, sprite->borderRight, sprite->borderTop};
        }
    }
    ImageStyle style;
    style.source = source;
    // Output pixels per sprite pixel: the element's own scale on screen, and the sprite's
    // pixels per unit against the canvas' reference.
    const ui::Rect local = image.rectTransform().rect();
    const float screenPerUnit = local.width > 0 ? quad.width() / local.width : 1.0f;
    float referencePpu = 100.0f;
    if (ui::Canvas* canvas = image.canvas()) {
        // The scaler is read from the root canvas, so nested canvases share its reference. Without
        // a canvas or a scaler it stays 100.
        if (auto* scaler = canvas->rootCanvas()->gameObject().GetComponent<ui::CanvasScaler>())
            referencePpu = scaler->referencePixelsPerUnit;
    }
    // An element 100 units wide shown 200 pixels wide has screenPerUnit 2; with a reference of 100
    // and a sprite of 200 pixels per unit, the scale is 2 * 100 / 200 = 1.
    style.pixelScale = screenPerUnit * referencePpu / spritePpu;
    style.borders = borders;
    style.fillCenter = image.fillCenter();

    Quad target = quad;
    if (IsSlicedBar(image, borders)) {
        // A rounded bar filled along one side keeps its ends round: the slices are drawn over
        // the filled part instead of the whole sprite being stretched and then cut.
        const float a = image.fillAmount();
        if (a <= 0) return;
        const bool horizontal = image.fillMethod() == ui::Image::FillMethod::Horizontal;
        const bool fromStart = image.fillOrigin() == 0;
        // Only the filled axis is shortened. A horizontal fill of 0.3 spans u from 0 to 0.3 with
        // origin 0, and from 0.7 to 1 otherwise, while v stays 0 to 1.
        const float u0 = horizontal && !fromStart ? 1 - a : 0, u1 = horizontal && fromStart ? a : 1;
        const float v0 = !horizontal && !fromStart ? 1 - a : 0, v1 = !horizontal && fromStart ? a : 1;
        style.kind = ImageKind::Sliced;
        renderer_.DrawImage(ref, {quad.At(u0, v0), quad.At(u0, v1), quad.At(u1, v1), quad.At(u1, v0)}, color,
                            style);
        return;
    }
    switch (image.type()) {
        case ui::Image::Type::Simple:
        case ui::Image::Type::Filled:
            style.kind = image.type() == ui::Image::Type::Filled ? ImageKind::Filled : ImageKind::Simple;
            // Converted by number, so the UI's and the renderer's fill methods must be declared in
            // the same order.
            style.fillMethod = static_cast<FillMethod>(image.fillMethod());
            style.fillOrigin = image.fillOrigin();
            style.fillAmount = image.fillAmount();
            style.fillClockwise = image.fillClockwise();
            if (image.preserveAspect() && ref.valid()) {
                const float sw = source ? source->w : static_cast<float>(ref.width);
                const float sh = source ? source->h : static_cast<float>(ref.height);
                const float qw = quad.width(), qh = quad.height();
                if (sw > 0 && sh > 0 && qw > 0 && qh > 0) {
                    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
                    // Compares the shapes to see which side limits the size. A 100 by 50 sprite in
                    // a 100 by 100 quad is wider, so h = 0.5 and it is drawn from v = 0.25 to
                    // 0.75.
                    if (sw / sh > qw / qh) {
                        const float h = (qw * sh / sw) / qh;
                        v0 = (1 - h) / 2;
                        v1 = v0 + h;
                    } else {
                        const float w = (qh * sw / sh) / qw;
                        u0 = (1 - w) / 2;
                        u1 = u0 + w;
                    }
                    target = {quad.At(u0, v0), quad.At(u0, v1), quad.At(u1, v1), quad.At(u1, v0)};
                }
            }
            break;
        case ui::Image::Type::Sliced:
            // Sliced and tiled images cover the whole quad; preserveAspect is not applied to them.
            style.kind = ImageKind::Sliced;
            break;
        case ui::Image::Type::Tiled:
            style.kind = ImageKind::Tiled;
            break;
    }
    renderer_.DrawImage(ref, target, color, style);
}

namespace {

// The focused input field that shows its text in this component, if any.
const ui::InputField* FocusedFieldOf(const ui::Text& text) {
    // Walks up from the text's own object. Comparing textComponent matters because another text
    // below the same field must not get a caret.
    for (const engine::GameObject* o = &text.gameObject(); o; o = o->parent())
        for (const auto* field : o->GetComponents<ui::InputField>())
            if (field->isActiveAndEnabled() && field->isFocused() && field->textComponent() == &text)
                return field;
    return nullptr;
}

}  // namespace

void UiRenderer::DrawCaret(const ui::Text& text, const std::vector<ui::Text::Glyph>& glyphs,
                           const ui::DrawItem& item) {
    // Blinks twice a second, on the real clock.
    if (std::fmod(engine::Time::unscaledTime(), 1.0f) >= 0.5f) return;
    const ui::Rect rect = text.rectTransform().rect();
    const float lineHeight = FontLibrary::Shared().LineHeight(ResolveFontPath(text.font().get()),
                                                              static_cast<float>(text.fontSize()));
    // The caret's lower left corner in the text's own space. It stands after the last glyph or,
    // with no glyphs, where the alignment would put an empty line.
    ui::Vector2 bottom;
    if (!glyphs.empty()) {
        const ui::Rect& last = glyphs.back().box;
        bottom = {last.xMax(), last.yMin()};
    } else {
        // The alignments count row by row from the top left: the remainder by 3 gives the column
        // and the quotient the row. For 5 these are 2 and 1, so the caret stands at the right
        // edge, halfway up.
        const int a = static_cast<int>(text.alignment());
        const float x = rect.xMin() + rect.width * static_cast<float>(a % 3) * 0.5f;
        const int v = a / 3;
        const float y = v == 0   ? rect.yMax() - lineHeight
                        : v == 1 ? rect.center().y - lineHeight / 2
                                 : rect.yMin();
        bottom = {x, y};
    }
    const ui::Matrix2D m = text.rectTransform().localToWorld();
    // A twelfth of the font size and at least 1 unit, so size 24 gives a caret 2 wide.
    const float width = std::max(1.0f, static_cast<float>(text.fontSize()) / 12.0f);
    const Point b0 = ToScreen(m.Apply(bottom)), b1 = ToScreen(m.Apply({bottom.x + width, bottom.y}));
    const Point t0 = ToScreen(m.Apply({bottom.x, bottom.y + lineHeight}));
    const Point t1 = ToScreen(m.Apply({bottom.x + width, bottom.y + lineHeight}));
    // Corners go round from the bottom left through the top left. They were transformed one by
    // one, so the caret turns and scales with the text.
    renderer_.FillQuad({b0, t0, t1, b1}, ToColor(item.color));
}

void UiRenderer::DrawText(const ui::Text& text, const ui::DrawItem& item) {
    const std::vector<ui::Text::Glyph> glyphs = text.LayoutGlyphs();
    // Must come before the return for empty text, or a focused field with nothing in it would show
    // no caret. It also puts the caret beneath the glyphs.
    if (FocusedFieldOf(text)) DrawCaret(text, glyphs, item);
    if (glyphs.empty()) return;
    const ui::Matrix2D m = text.rectTransform().localToWorld();
    // The determinant is the factor by which area grows, so its root is the mean scale: doubling
    // both axes gives 4 and then 2. fabs allows for mirrored text, and a scale of 0 leaves nothing
    // to draw.
    const float scale = std::sqrt(std::fabs(m.Determinant()));
    if (scale <= 0) return;
    const std::string fontPath = ResolveFontPath(text.font().get());
    const ui::Color tint = text.tint();
    // Consecutive glyphs on one line in one style and size are drawn as one run, whatever their
    // colours, so a word in another colour keeps the spacing of the line around it.
    std::size_t i = 0;
    while (i < glyphs.size()) {
        const ui::Text::Glyph& first = glyphs[i];
        std::string run;
        std::vector<Renderer::TextSpan> spans;
        std::size_t j = i;
        for (; j < glyphs.size(); ++j) {
            const ui::Text::Glyph& g = glyphs[j];
            // A run ends at another line, style or size, or at a gap of more than 0.01 between
            // boxes. The j > i test always lets the first glyph in, so the outer loop moves on
            // each time and glyphs[j - 1] exists.
            if (j > i && (g.box.y != first.box.y || g.style != first.style || g.size != first.size ||
                          std::fabs(g.box.x - (glyphs[j - 1].box.xMax())) > 0.01f))
                break;
            // A span starts where the colour changes and stores its offset in bytes of UTF-8, not
            // in glyphs: after a single "é" the next one starts at 2.
            if (spans.empty() || !(g.color == glyphs[j - 1].color)) {
                const ui::Color& k = g.color;
                spans.push_back({run.size(), Color{k.r * tint.r, k.g * tint.g, k.b * tint.b,
                                                   k.a * tint.a * item.groupAlpha}});
            }
            if (g.codepoint != U'\n') AppendUtf8(run, g.codepoint);
        }
        // Runs of only spaces and tabs are skipped, and so are empty ones, such as a lone line
        // break.
        const bool blank = run.find_first_not_of(" \t") == std::string::npos;
        if (!blank) {
            // Starts at the top left of the first glyph's box, rounded so that the run begins on a
            // whole pixel.
            const Point p = ToScreen(m.Apply({first.box.xMin(), first.box.yMax()}));
            renderer_.DrawTextRun(run, {std::round(p.x), std::round(p.y)}, fontPath, first.size * scale,
                                  ToStyle(first.style), spans);
        }
        i = j;
    }
}

}  // namespace engine::render
