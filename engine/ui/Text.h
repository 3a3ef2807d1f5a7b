#pragma once
// Text elements. Glyph sizes come from FontMetrics; the headless model gives every glyph the
// same advance (a fraction of the font size), and the renderer installs real font metrics.
// Text is measured at the pixel size it is drawn at (font size x the canvas's scale), since
// hinted and shaped widths do not scale with the size, then brought back to canvas units.
// Rich text understands <b>, <i>, <color=...>, <size=...> and <link="id">...</link>; other tags
// stay visible as written.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine::ui {

struct Font {
    std::string name;
    std::string path;  // file the renderer loads; empty for the default font
};

enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float Advance(const Font* font, float fontSize, FontStyle style, char32_t glyph) const = 0;
    virtual float LineHeight(const Font* font, float fontSize) const = 0;
    // Width of a run in one style as drawn (kerning and shaping included); the sum of the
    // advances unless the metrics know better.
    virtual float Width(const Font* font, float fontSize, FontStyle style, const std::u32string& run) const;

    static const FontMetrics& Current();
    // nullptr goes back to the headless model.
    static void Install(std::unique_ptr<FontMetrics> metrics);
    // Moves on with every Install.
    static int Generation();
};

// Every glyph advances k x font size; lines are 1.2 x font size high.
class AverageGlyphMetrics final : public FontMetrics {
public:
    explicit AverageGlyphMetrics(float k = 0.5f, float lineFactor = 1.2f) : k_(k), line_(lineFactor) {}
    float Advance(const Font*, float fontSize, FontStyle, char32_t) const override { return k_ * fontSize; }
    float LineHeight(const Font*, float fontSize) const override { return line_ * fontSize; }

private:
    float k_;
    float line_;
};

class Text : public Graphic, public ILayoutElement {
public:
    // Ellipsis: one line per paragraph, cut with "…" where it is wider than the rectangle.
    enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow, Ellipsis };
    enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

    struct Link {
        std::string id;
        std::string text;
    };
    // One laid-out glyph, in the rectangle's local space (baseline-free box).
    struct Glyph {
        char32_t codepoint = 0;
        Rect box;
        FontStyle style = FontStyle::Normal;
        float size = 0;
        Color color;
        int link = -1;
    };

    const std::string& text() const { return text_; }
    void SetText(std::string t);
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int s) { fontSize_ = s > 0 ? s : 1; }
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle s) { fontStyle_ = s; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool v) {
        richText_ = v;
        parsed_ = false;
    }
    float lineSpacing = 1.0f;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    // Raised after the text changed through SetText.
    engine::Event<const std::string&> textChanged;

    // The text without rich-text tags.
    std::string plainText() const;
    const std::vector<Link>& links() const;
    // Glyphs laid out in the current rectangle with the alignment and wrapping.
    std::vector<Glyph> LayoutGlyphs() const;
    // The size the whole text needs on one line per paragraph.
    Vector2 MeasuredSize() const;
    // Index into links() of the link under the screen point, or -1.
    int FindIntersectingLink(Vector2 screenPoint) const;

    float preferredWidth() const override { return MeasuredSize().x; }
    float preferredHeight() const override;

    engine::Component* CloneOnto(engine::GameObject& target) const override;

private:
    struct Run {
        char32_t codepoint = 0;
        bool bold = false;
        bool italic = false;
        float size = 0;  // 0: the text's own size
        bool hasColor = false;
        Color color;
        int link = -1;
    };
    // Lines with their widths and heights in canvas units.
    struct Laid {
        std::vector<std::vector<Run>> lines;
        std::vector<std::vector<float>> pieces;  // per line, the widths of its pieces drawn at once
        std::vector<float> widths;
        std::vector<float> heights;
        std::uint64_t generation = 0;  // tells layouts apart
    };
    struct LaidKey {
        std::string text;
        float wrap = 0, ellipsis = 0, scale = 0, lineSpacing = 0;
        int fontSize = 0, metrics = 0;
        FontStyle style = FontStyle::Normal;
        const Font* font = nullptr;
        bool richText = true;
        bool operator==(const LaidKey&) const = default;
    };
    FontStyle StyleOf(const Run& r) const;
    float SizeOf(const Run& r) const { return r.size > 0 ? r.size : static_cast<float>(fontSize_); }
    float DrawScale() const;
    bool SamePiece(const Run& a, const Run& b) const;
    float AdvanceOf(const Run& r, float scale) const;
    float LineHeightOf(float size, float scale) const;
    float LineWidth(const std::vector<Run>& line, float scale) const;
    std::vector<float> SegmentWidths(const std::vector<Run>& line, float scale) const;
    void Parse() const;
    std::vector<std::vector<Run>> Lines(float wrapWidth, float scale) const;
    void CutWithEllipsis(std::vector<Run>& line, float width, float scale) const;
    // wrap: the width lines wrap at (infinity for none); ellipsis: the width a line is cut at.
    const Laid& Layout(float wrap, float ellipsis, float scale) const;
    std::vector<Glyph> PlaceGlyphs(const Laid& laid, const Rect& rect, float scale) const;
    // What the glyphs placed last depend on besides the layout.
    struct GlyphsKey {
        std::uint64_t layout = 0;
        Rect rect;
        TextAnchor alignment = TextAnchor::UpperLeft;
        VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
        Color color;
        bool operator==(const GlyphsKey& o) const {
            return layout == o.layout && rect.x == o.rect.x && rect.y == o.rect.y &&
                   rect.width == o.rect.width && rect.height == o.rect.height && alignment == o.alignment &&
                   verticalOverflow == o.verticalOverflow && color.r == o.color.r && color.g == o.color.g &&
                   color.b == o.color.b && color.a == o.color.a;
        }
    };

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;

    mutable bool parsed_ = false;
    mutable std::vector<Run> runs_;
    mutable std::vector<Link> links_;
    mutable LaidKey laidKey_;
    mutable Laid laid_;
    mutable bool laidValid_ = false;
    mutable LaidKey otherKey_;  // the layout asked for before the last one
    mutable Laid other_;
    mutable bool otherValid_ = false;
    mutable GlyphsKey glyphsKey_;
    mutable std::vector<Glyph> glyphs_;
    mutable bool glyphsValid_ = false;
};

}  // namespace engine::ui
