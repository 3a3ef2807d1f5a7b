#include "engine/ui/Text.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace engine::ui {
namespace {

std::unique_ptr<FontMetrics>& Installed() {
    static std::unique_ptr<FontMetrics> metrics;
    return metrics;
}

using engine::AppendUtf8;

std::vector<char32_t> DecodeUtf8(const std::string& s) {
    return engine::DecodeUtf8Lenient(s);
}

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

const FontMetrics& FontMetrics::Current() {
    static const AverageGlyphMetrics fallback;
    if (Installed()) return *Installed();
    return fallback;
}

void FontMetrics::Install(std::unique_ptr<FontMetrics> metrics) {
    Installed() = std::move(metrics);
}

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    parsed_ = false;
    textChanged.Raise(text_);
}

FontStyle Text::StyleOf(const Run& r) const {
    const bool bold = r.bold || fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
    const bool italic = r.italic || fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
    return bold && italic ? FontStyle::BoldAndItalic
           : bold         ? FontStyle::Bold
           : italic       ? FontStyle::Italic
                          : FontStyle::Normal;
}

float Text::AdvanceOf(const Run& r) const {
    return FontMetrics::Current().Advance(font_.get(), SizeOf(r), StyleOf(r), r.codepoint);
}

void Text::Parse() const {
    if (parsed_) return;
    parsed_ = true;
    runs_.clear();
    links_.clear();
    const std::vector<char32_t> cps = DecodeUtf8(text_);
    Run state;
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
        if (r.link >= 0) AppendUtf8(links_[static_cast<std::size_t>(r.link)].text, cp);
    };
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (richText_ && cps[i] == '<') {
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
                        if (end != v.c_str() && s > 0)
                            sizes.push_back(s);
                        else
                            known = false;
                    }
                } else if (name == "link") {
                    if (closing) {
                        state.link = -1;
                    } else {
                        links_.push_back({Unquote(value), {}});
                        state.link = static_cast<int>(links_.size()) - 1;
                    }
                } else {
                    known = false;
                }
                if (known) {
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

std::vector<std::vector<Text::Run>> Text::Lines(float wrapWidth) const {
    Parse();
    std::vector<std::vector<Run>> lines(1);
    float width = 0;
    for (const Run& r : runs_) {
        if (r.codepoint == '\n') {
            lines.emplace_back();
            width = 0;
            continue;
        }
        const float adv = AdvanceOf(r);
        auto& line = lines.back();
        if (width + adv > wrapWidth + 0.001f && !line.empty() && r.codepoint != ' ') {
            // Break after the last space of the line, else before this glyph.
            std::size_t cut = line.size();
            for (std::size_t k = line.size(); k > 0; --k)
                if (line[k - 1].codepoint == ' ') {
                    cut = k;
                    break;
                }
            std::vector<Run> carry(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
            line.resize(cut);
            while (!line.empty() && line.back().codepoint == ' ') line.pop_back();
            lines.push_back(std::move(carry));
            width = 0;
            for (const Run& c : lines.back()) width += AdvanceOf(c);
        }
        lines.back().push_back(r);
        width += adv;
    }
    return lines;
}

Vector2 Text::MeasuredSize() const {
    const auto lines = Lines(std::numeric_limits<float>::infinity());
    const FontMetrics& m = FontMetrics::Current();
    float w = 0, h = 0;
    for (const auto& line : lines) {
        float lw = 0, lh = m.LineHeight(font_.get(), static_cast<float>(fontSize_));
        for (const Run& r : line) {
            lw += AdvanceOf(r);
            lh = std::max(lh, m.LineHeight(font_.get(), SizeOf(r)));
        }
        w = std::max(w, lw);
        h += lh * lineSpacing;
    }
    return {w, h};
}

float Text::preferredHeight() const {
    const float wrap = horizontalOverflow == HorizontalWrapMode::Wrap
                           ? rectTransform().size().x
                           : std::numeric_limits<float>::infinity();
    const FontMetrics& m = FontMetrics::Current();
    float h = 0;
    for (const auto& line : Lines(wrap > 0 ? wrap : std::numeric_limits<float>::infinity())) {
        float lh = m.LineHeight(font_.get(), static_cast<float>(fontSize_));
        for (const Run& r : line) lh = std::max(lh, m.LineHeight(font_.get(), SizeOf(r)));
        h += lh * lineSpacing;
    }
    return h;
}

std::vector<Text::Glyph> Text::LayoutGlyphs() const {
    const Rect rect = rectTransform().rect();
    const float wrap = horizontalOverflow == HorizontalWrapMode::Wrap && rect.width > 0
                           ? rect.width
                           : std::numeric_limits<float>::infinity();
    const auto lines = Lines(wrap);
    const FontMetrics& m = FontMetrics::Current();
    std::vector<float> heights, widths;
    float total = 0;
    for (const auto& line : lines) {
        float lw = 0, lh = m.LineHeight(font_.get(), static_cast<float>(fontSize_));
        for (const Run& r : line) {
            lw += AdvanceOf(r);
            lh = std::max(lh, m.LineHeight(font_.get(), SizeOf(r)));
        }
        heights.push_back(lh * lineSpacing);
        widths.push_back(lw);
        total += lh * lineSpacing;
    }
    const int a = static_cast<int>(alignment_);
    const float hAlign = static_cast<float>(a % 3) * 0.5f;
    const int vAlign = a / 3;
    float top = vAlign == 0 ? rect.yMax() : vAlign == 1 ? rect.center().y + total / 2 : rect.yMin() + total;
    std::vector<Glyph> out;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float x = rect.xMin() + (rect.width - widths[li]) * hAlign;
        const float lh = heights[li];
        if (verticalOverflow == VerticalWrapMode::Truncate && top - lh < rect.yMin() - 0.001f && li > 0)
            break;
        for (const Run& r : lines[li]) {
            const float adv = AdvanceOf(r);
            Glyph g;
            g.codepoint = r.codepoint;
            g.box = {x, top - lh, adv, lh};
            g.style = StyleOf(r);
            g.size = SizeOf(r);
            g.color = r.hasColor ? Color{r.color.r, r.color.g, r.color.b, r.color.a * color().a} : color();
            g.link = r.link;
            out.push_back(g);
            x += adv;
        }
        top -= lh;
    }
    return out;
}

int Text::FindIntersectingLink(Vector2 screenPoint) const {
    Vector2 local;
    if (!rectTransform().ScreenPointToLocalPoint(screenPoint, local)) return -1;
    for (const Glyph& g : LayoutGlyphs())
        if (g.link >= 0 && g.box.Contains(local)) return g.link;
    return -1;
}

engine::Component* Text::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Text>();
    c->CopyGraphic(*this);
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
