/*
 * Turns a string with inline tags into positioned, coloured glyphs and measures it. Parse decodes
 * the text into one run per character, Lines wraps the runs, CutWithEllipsis may shorten each
 * line, Layout stores the lines with their widths and heights, and PlaceGlyphs turns them into
 * boxes. Each stage is computed on demand and cached: the parse behind a flag, the last two
 * layouts and the last glyphs behind keys that list their inputs. Anything new that affects the
 * result must therefore join the matching key or reset the flag. Measurements come from one
 * process-wide metrics object.
 */
#include "engine/ui/Text.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine::ui {
namespace {

// The holder is a function-local static, built on first use, so static initialisation order does
// not matter. It is returned by reference so that Install can replace the contents.
std::unique_ptr<FontMetrics>& Installed() {
    static std::unique_ptr<FontMetrics> metrics;
    return metrics;
}

// Counts installs, so a layout kept from other metrics is not reused.
int& MetricsGeneration() {
    static int generation = 0;
    return generation;
}

constexpr char32_t kEllipsis = 0x2026;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using engine::AppendUtf8;

std::vector<char32_t> DecodeUtf8(const std::string& s) {
    return engine::DecodeUtf8Lenient(s);
}

// Accepts a listed lowercase name, or '#' with six or eight digits, optionally quoted. "#80FF00"
// gives red 128/255, about 0.502, green 1 and blue 0, and leaves alpha at the default of Color. On
// failure out is untouched.
bool ParseColor(std::string v, Color& out) {
    if (!v.empty() && (v.front() == '"' || v.front() == '\''))
        v = v.substr(1, v.size() >= 2 ? v.size() - 2 : 0);
    static const std::pair<const char*, Color> named[] = {
        {"white", Color::white()}, {"black", Color::black()},        {"red", Color::red()},
        {"green", Color::green()}, {"blue", Color::blue()},          {"grey", Color::gray()},
        {"gray", Color::gray()},   {"yellow", {1, 0.92f, 0.016f, 1}}};
    for (const auto& [name, c] : named)
        if (v == name) {
            out = c;
            return true;
        }
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    auto hex = [&](std::size_t at, float& f) {
        char* end = nullptr;
        const std::string part = v.substr(at, 2);
        const long n = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character it cannot use, so requiring the end two characters
        // on rejects a part such as "1g".
        if (end != part.c_str() + 2) return false;
        f = static_cast<float>(n) / 255.0f;
        return true;
    };
    Color c;
    if (!hex(1, c.r) || !hex(3, c.g) || !hex(5, c.b)) return false;
    if (v.size() == 9 && !hex(7, c.a)) return false;
    out = c;
    return true;
}

std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// The reference lasts only until the next Install, which destroys the installed object, so fetch
// it anew for each use instead of storing it.
const FontMetrics& FontMetrics::Current() {
    static const AverageGlyphMetrics fallback;
    if (Installed()) return *Installed();
    return fallback;
}

void FontMetrics::Install(std::unique_ptr<FontMetrics> metrics) {
    Installed() = std::move(metrics);
    // Counted for a null install too, since going back to the fallback also changes the widths.
    ++MetricsGeneration();
}

int FontMetrics::Generation() {
    return MetricsGeneration();
}

float FontMetrics::Width(const Font* font, float fontSize, FontStyle style, const std::u32string& run) const {
    float w = 0;
    for (char32_t c : run) w += Advance(font, fontSize, style, c);
    return w;
}

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    // Reset before the event is raised, so a handler that asks for plainText or links gets the new
    // text. Layouts need no reset because their key contains the text.
    parsed_ = false;
    textChanged.Raise(text_);
}

// Tags can add to the element's own style but not take from it: <b> inside italic text gives
// BoldAndItalic, and </b> in bold text leaves it bold.
FontStyle Text::StyleOf(const Run& r) const {
    const bool bold = r.bold || fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
    const bool italic = r.italic || fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
    return bold && italic ? FontStyle::BoldAndItalic
           : bold         ? FontStyle::Bold
           : italic       ? FontStyle::Italic
                          : FontStyle::Normal;
}

// The determinant is an area factor, so its square root is a length factor: 4 gives 2. The
// absolute value keeps mirrored elements working. A collapsed or non-finite transform falls back
// to 1, because callers divide by the result.
float Text::DrawScale() const {
    const float scale = std::sqrt(std::fabs(rectTransform().localToWorld().Determinant()));
    return std::isfinite(scale) && scale > 1e-4f ? scale : 1.0f;
}

float Text::AdvanceOf(const Run& r, float scale) const {
    return FontMetrics::Current().Advance(font_.get(), SizeOf(r) * scale, StyleOf(r), r.codepoint) / scale;
}

float Text::LineHeightOf(float size, float scale) const {
    return FontMetrics::Current().LineHeight(font_.get(), size * scale) / scale;
}

// Colours do not part a piece: the renderer draws a run of one style and size at once and
// colours its parts.
bool Text::SamePiece(const Run& a, const Run& b) const {
    return StyleOf(a) == StyleOf(b) && SizeOf(a) == SizeOf(b);
}

// The widths of the line's pieces (runs of one style and size), each drawn at once.
std::vector<float> Text::SegmentWidths(const std::vector<Run>& line, float scale) const {
    std::vector<float> widths;
    std::u32string piece;
    for (std::size_t i = 0; i < line.size(); ++i) {
        piece.push_back(line[i].codepoint);
        // A piece closes at the last glyph or where the next one differs in style or size. "ab"
        // followed by a bold "c" gives two widths, and an empty line gives none.
        if (i + 1 == line.size() || !SamePiece(line[i + 1], line[i])) {
            const Run& r = line[i];
            widths.push_back(FontMetrics::Current().Width(font_.get(), SizeOf(r) * scale, StyleOf(r), piece) /
                             scale);
            piece.clear();
        }
    }
    return widths;
}

float Text::LineWidth(const std::vector<Run>& line, float scale) const {
    float w = 0;
    for (float s : SegmentWidths(line, scale)) w += s;
    return w;
}

void Text::Parse() const {
    if (parsed_) return;
    parsed_ = true;
    runs_.clear();
    links_.clear();
    const std::vector<char32_t> cps = DecodeUtf8(text_);
    Run state;
    // Bold and italic are depth counters, so nested <b> tags need as many closings. Colours and
    // sizes are stacks, so a closing tag restores the enclosing value.
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
    auto emit = [&](char32_t cp) {
        Run r = state;
        r.codepoint = cp;
        r.bold = bold > 0;
        r.italic = italic > 0;
        r.hasColor = !colors.empty();
        if (r.hasColor) r.color = colors.back();
        r.size = sizes.empty() ? 0 : sizes.back();
        runs_.push_back(r);
        // The link's visible text is gathered here as its glyphs are emitted, so it contains no
        // recognised tags.
        if (r.link >= 0) AppendUtf8(links_[static_cast<std::size_t>(r.link)].text, cp);
    };
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (richText_ && cps[i] == '<') {
            // The search also stops at another '<', so in "1 < 2 <b>" the first sign stays text
            // and the tag after it is still recognised.
            std::size_t j = i + 1;
            while (j < cps.size() && cps[j] != '>' && cps[j] != '<') ++j;
            if (j < cps.size() && cps[j] == '>') {
                std::string tag;
                for (std::size_t k = i + 1; k < j; ++k) AppendUtf8(tag, cps[k]);
                const bool closing = !tag.empty() && tag[0] == '/';
                std::string name = closing ? tag.substr(1) : tag;
                std::string value;
                if (auto eq = name.find('='); eq != std::string::npos) {
                    value = name.substr(eq + 1);
                    name = name.substr(0, eq);
                }
                bool known = true;
                if (name == "b") {
                    // A closing tag without an opening one leaves the depth at 0 but still counts
                    // as known, so it is swallowed and not shown.
                    bold += closing ? (bold > 0 ? -1 : 0) : 1;
                } else if (name == "i") {
                    italic += closing ? (italic > 0 ? -1 : 0) : 1;
                } else if (name == "color") {
                    Color c;
                    if (closing) {
                        if (!colors.empty()) colors.pop_back();
                    } else if (ParseColor(value, c)) {
                        colors.push_back(c);
                    } else {
                        known = false;
                    }
                } else if (name == "size") {
                    if (closing) {
                        if (!sizes.empty()) sizes.pop_back();
                    } else {
                        char* end = nullptr;
                        const std::string v = Unquote(value);
                        const float s = std::strtof(v.c_str(), &end);
                        // At least one leading number must parse, so "20px" counts as 20. Zero has
                        // to be refused because a run size of 0 means the element's own size.
                        if (end != v.c_str() && s > 0)
                            sizes.push_back(s);
                        else
                            known = false;
                    }
                } else if (name == "link") {
                    if (closing) {
                        // Links do not nest: an inner link replaces the outer one, and the first
                        // closing tag ends linking altogether.
                        state.link = -1;
                    } else {
                        links_.push_back({Unquote(value), {}});
                        state.link = static_cast<int>(links_.size()) - 1;
                    }
                } else {
                    known = false;
                }
                if (known) {
                    // Jumps to the '>' and lets the loop step past it. An unknown tag instead
                    // falls through to emit only its '<', and the following passes emit the rest
                    // as ordinary text.
                    i = j;
                    continue;
                }
            }
        }
        emit(cps[i]);
    }
}

std::string Text::plainText() const {
    Parse();
    std::string out;
    for (const Run& r : runs_) AppendUtf8(out, r.codepoint);
    return out;
}

const std::vector<Text::Link>& Text::links() const {
    Parse();
    return links_;
}

std::vector<std::vector<Text::Run>> Text::Lines(float wrapWidth, float scale) const {
    Parse();
    // Starts with one line, so empty text still has a line and therefore a height.
    std::vector<std::vector<Run>> lines(1);
    float width = 0;  // the sum of the advances: close to the drawn width, never far below it
    auto overflows = [&](const std::vector<Run>& line, const Run& next, float adv) {
        // Exact measuring copies and measures the whole line, so it is skipped while the sum of
        // advances is at most 80% of the limit. With an infinite limit this test always returns
        // here and nothing wraps.
        if (width + adv <= wrapWidth * 0.8f) return false;
        std::vector<Run> probe = line;
        probe.push_back(next);
        return LineWidth(probe, scale) > wrapWidth + 0.001f;
    };
    for (const Run& r : runs_) {
        if (r.codepoint == '\n') {
            lines.emplace_back();
            width = 0;
            continue;
        }
        const float adv = AdvanceOf(r, scale);
        auto& line = lines.back();
        // A space never starts a new line; it may hang past the edge. An empty line takes any
        // glyph, so one wider than the limit is still placed.
        if (!line.empty() && r.codepoint != ' ' && overflows(line, r, adv)) {
            // Break after the last space of the line, or after a slash inside a word (a file's
            // path), else before this glyph.
            std::size_t cut = line.size();
            for (std::size_t k = line.size(); k > 0; --k)
                if (line[k - 1].codepoint == ' ' ||
                    (line[k - 1].codepoint == '/' && k >= 2 && line[k - 2].codepoint != ' ')) {
                    cut = k;
                    break;
                }
            // With advances of 7 and a limit of 30, the second "b" of "aa bb" would make 35. The
            // cut falls after the space, "b" is carried over, and the lines become "aa" and "bb".
            std::vector<Run> carry(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
            line.resize(cut);
            while (!line.empty() && line.back().codepoint == ' ') line.pop_back();
            // Adding to lines can reallocate it and leave the reference line dangling, so from
            // here on the code goes through lines.back().
            lines.push_back(std::move(carry));
            width = 0;
            for (const Run& c : lines.back()) width += AdvanceOf(c, scale);
        }
        lines.back().push_back(r);
        width += adv;
    }
    return lines;
}

void Text::CutWithEllipsis(std::vector<Run>& line, float width, float scale) const {
    if (line.empty() || LineWidth(line, scale) <= width + 0.001f) return;
    // The mark takes the look of the last glyph kept.
    auto marked = [&](std::vector<Run> kept) {
        // When nothing is kept, the look comes from the first glyph of the original line, which is
        // why line is overwritten only after the loop. The copy includes the link, so the mark is
        // part of it.
        Run mark = kept.empty() ? line.front() : kept.back();
        mark.codepoint = kEllipsis;
        kept.push_back(mark);
        return kept;
    };
    std::vector<Run> kept = line;
    // Removes at least one glyph, then continues until the rest fits with the mark. With advances
    // of 7 and a width of 30, "abcdef" (42) becomes "abc…" (28). If even the mark is too wide, it
    // stays alone.
    do {
        kept.pop_back();
        while (!kept.empty() && kept.back().codepoint == ' ') kept.pop_back();
    } while (!kept.empty() && LineWidth(marked(kept), scale) > width + 0.001f);
    line = marked(std::move(kept));
}

// Returns a reference to laid_, whose contents the next call may swap or rebuild, so callers must
// finish with it first. Infinity works as a key value because it compares equal to itself.
const Text::Laid& Text::Layout(float wrap, float ellipsis, float scale) const {
    LaidKey key{text_,      wrap,        ellipsis, scale, lineSpacing, fontSize_, MetricsGeneration(),
                fontStyle_, font_.get(), richText_};
    if (laidValid_ && key == laidKey_) return laid_;
    // Measuring for the layout and laying out in the rectangle ask for two layouts in turn.
    if (laidValid_ && otherValid_ && key == otherKey_) {
        std::swap(laid_, other_);
        std::swap(laidKey_, otherKey_);
        return laid_;
    }
    if (laidValid_) {
        // Moves the latest layout to the second slot, and the older one is then overwritten.
        // Alternating between two keys therefore rebuilds neither.
        std::swap(laid_, other_);
        std::swap(laidKey_, otherKey_);
        otherValid_ = true;
    }
    static std::uint64_t generations = 0;
    laid_ = {};
    // The counter is shared by all Text objects and starts at 1. The number moves with its layout
    // when the slots swap, so glyphs placed from that layout can still be matched.
    laid_.generation = ++generations;
    laid_.lines = Lines(wrap, scale);
    for (auto& line : laid_.lines) {
        // Cut before measuring, so the stored widths include the mark.
        if (ellipsis < kInfinity) CutWithEllipsis(line, ellipsis, scale);
        // Starting from the element's own size gives empty lines a height and stops small tags
        // from shrinking a line. At size 14 with a 1.2 line factor the minimum is 16.8, and a size
        // 20 run raises it to 24.
        float lh = LineHeightOf(static_cast<float>(fontSize_), scale);
        for (const Run& r : line) lh = std::max(lh, LineHeightOf(SizeOf(r), scale));
        laid_.pieces.push_back(SegmentWidths(line, scale));
        float w = 0;
        for (float piece : laid_.pieces.back()) w += piece;
        laid_.widths.push_back(w);
        laid_.heights.push_back(lh * lineSpacing);
    }
    laidKey_ = std::move(key);
    laidValid_ = true;
    return laid_;
}

Vector2 Text::MeasuredSize() const {
    const Laid& laid = Layout(kInfinity, kInfinity, DrawScale());
    float w = 0, h = 0;
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        w = std::max(w, laid.widths[i]);
        h += laid.heights[i];
    }
    return {w, h};
}

float Text::preferredHeight() const {
    const float width = rectTransform().size().x;
    // A rectangle without width counts as unbounded; wrapping at zero would put nearly every glyph
    // on its own line.
    const bool wraps = horizontalOverflow == HorizontalWrapMode::Wrap && width > 0;
    float h = 0;
    for (float lh : Layout(wraps ? width : kInfinity, kInfinity, DrawScale()).heights) h += lh;
    return h;
}

std::vector<Text::Glyph> Text::LayoutGlyphs() const {
    const Rect rect = rectTransform().rect();
    const bool fits = rect.width > 0;
    const float wrap = horizontalOverflow == HorizontalWrapMode::Wrap && fits ? rect.width : kInfinity;
    const float cut = horizontalOverflow == HorizontalWrapMode::Ellipsis && fits ? rect.width : kInfinity;
    const float scale = DrawScale();
    const Laid& laid = Layout(wrap, cut, scale);
    // Scale is missing here because it is part of the layout key, so a new scale brings a new
    // generation. Colour is included because it is written into each glyph.
    const GlyphsKey key{laid.generation, rect, alignment_, verticalOverflow, color()};
    if (!glyphsValid_ || !(key == glyphsKey_)) {
        glyphs_ = PlaceGlyphs(laid, rect, scale);
        glyphsKey_ = key;
        glyphsValid_ = true;
    }
    return glyphs_;
}

std::vector<Text::Glyph> Text::PlaceGlyphs(const Laid& laid, const Rect& rect, float scale) const {
    float total = 0;
    for (float lh : laid.heights) total += lh;
    // Relies on TextAnchor being numbered in rows of three, top row first and left to right. Value
    // 5 gives column 2, factor 1 (right), and row 1 (middle).
    const int a = static_cast<int>(alignment_);
    const float hAlign = static_cast<float>(a % 3) * 0.5f;
    const int vAlign = a / 3;
    // Y grows upwards, so top starts high and falls line by line. The total includes lines that
    // may be truncated later, so they still affect middle and bottom placement.
    float top = vAlign == 0 ? rect.yMax() : vAlign == 1 ? rect.center().y + total / 2 : rect.yMin() + total;
    std::vector<Glyph> out;
    for (std::size_t li = 0; li < laid.lines.size(); ++li) {
        const auto& line = laid.lines[li];
        float x = rect.xMin() + (rect.width - laid.widths[li]) * hAlign;
        const float lh = laid.heights[li];
        // Stops at the first line whose bottom falls below the rectangle, but always keeps the
        // first. With top alignment, a height of 40 and lines of 16.8, the third would end at
        // -10.4, so two remain.
        if (verticalOverflow == VerticalWrapMode::Truncate && top - lh < rect.yMin() - 0.001f && li > 0)
            break;
        // Each piece drawn at once spans its drawn width; its glyphs share it by their advances.
        const std::vector<float>& pieces = laid.pieces[li];
        std::size_t piece = 0, start = 0;
        while (start < line.size()) {
            std::size_t end = start;
            float advances = 0;
            // Splits by the same rule as SegmentWidths. The two must stay in step, or piece would
            // pick the wrong width.
            for (; end < line.size() && SamePiece(line[end], line[start]); ++end)
                advances += AdvanceOf(line[end], scale);
            // Spreads kerning and shaping over the glyphs: with advances totalling 40 and a drawn
            // width of 38, each is scaled by 0.95. A piece without advance uses 1 to avoid
            // dividing by zero.
            const float fit = advances > 0 ? pieces[piece] / advances : 1.0f;
            for (std::size_t k = start; k < end; ++k) {
                const Run& r = line[k];
                const float adv = AdvanceOf(r, scale) * fit;
                Glyph g;
                g.codepoint = r.codepoint;
                g.box = {x, top - lh, adv, lh};
                g.style = StyleOf(r);
                g.size = SizeOf(r);
                g.color =
                    r.hasColor ? Color{r.color.r, r.color.g, r.color.b, r.color.a * color().a} : color();
                g.link = r.link;
                out.push_back(g);
                x += adv;
            }
            ++piece;
            start = end;
        }
        top -= lh;
    }
    return out;
}

int Text::FindIntersectingLink(Vector2 screenPoint) const {
    Vector2 local;
    if (!rectTransform().ScreenPointToLocalPoint(screenPoint, local)) return -1;
    // Tests placed glyph boxes, so a link wrapped over several lines works, and parts cut off by
    // truncation or the ellipsis cannot be hit.
    for (const Glyph& g : LayoutGlyphs())
        if (g.link >= 0 && g.box.Contains(local)) return g.link;
    return -1;
}

engine::Component* Text::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Text>();
    c->CopyGraphic(*this);
    // Fields are written directly, not through SetText, so cloning raises no textChanged. Caches
    // are not copied; the clone parses and lays out on first use. The font object is shared.
    c->text_ = text_;
    c->font_ = font_;
    c->fontSize_ = fontSize_;
    c->fontStyle_ = fontStyle_;
    c->alignment_ = alignment_;
    c->richText_ = richText_;
    c->lineSpacing = lineSpacing;
    c->horizontalOverflow = horizontalOverflow;
    c->verticalOverflow = verticalOverflow;
    return c;
}

}  // namespace engine::ui
