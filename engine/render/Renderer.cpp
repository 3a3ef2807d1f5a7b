#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/FontLibrary.h"

namespace engine::render {

namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Decodes one UTF-8 sequence; bad bytes come out as U+FFFD one byte at a time.
std::size_t NextCodepointLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

}  // namespace

float Quad::width() const {
    return Distance(bl, br);
}
float Quad::height() const {
    return Distance(bl, tl);
}
RectF Quad::Bounds() const {
    const float x0 = std::min({bl.x, tl.x, tr.x, br.x}), x1 = std::max({bl.x, tl.x, tr.x, br.x});
    const float y0 = std::min({bl.y, tl.y, tr.y, br.y}), y1 = std::max({bl.y, tl.y, tr.y, br.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("[Render] off-screen size must be positive");
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        Log::Error(std::string("[Render] cannot create an off-screen surface: ") + SDL_GetError());
        return nullptr;
    }
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        Log::Error(std::string("[Render] cannot create the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    r->fonts_ = &FontLibrary::Shared();
    return r;
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) {
        Log::Error(std::string("[Render] cannot create a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    r->fonts_ = &FontLibrary::Shared();
    return r;
}

Renderer::~Renderer() {
    for (auto& [k, c] : images_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

int Renderer::width() const {
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::height() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

bool Renderer::ResizeOffscreen(int width, int height) {
    if (!surface_ || width <= 0 || height <= 0) return false;
    if (surface_->w == width && surface_->h == height) return true;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return false;
    }
    // Textures belong to their renderer: the old uploads go with it.
    for (auto& [k, c] : images_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    images_.clear();
    texts_.clear();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = s;
    renderer_ = r;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

void Renderer::BeginFrame(Color clear) {
    ++frame_;
    stats_.drawCalls = 0;
    clips_.clear();
    alphas_.clear();
    alpha_ = 1.0f;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(clear.r), Channel(clear.g), Channel(clear.b), Channel(clear.a));
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (frame_ % 30 == 0) Sweep();
}

void Renderer::BeginProbe(Color clear) {
    probing_ = true;
    fingerprint_ = 1469598103934665603ull;  // FNV-1a offset basis
    clips_.clear();
    alphas_.clear();
    alpha_ = 1.0f;
    Fold(clear);
    Fold(width());
    Fold(height());
}

std::uint64_t Renderer::EndProbe() {
    probing_ = false;
    clips_.clear();
    alphas_.clear();
    alpha_ = 1.0f;
    return fingerprint_;
}

void Renderer::Fold(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) fingerprint_ = (fingerprint_ ^ b[i]) * 1099511628211ull;
}

// A new picture may come at the address of one let go, with the same revision and size: a few of
// its pixels tell them apart without reading them all every frame.
void Renderer::FoldSampledPixels(const ImageRef& image) {
    if (!image.valid()) return;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    constexpr std::size_t kSamples = 32;
    for (std::size_t i = 0; i < kSamples; ++i) Fold(image.rgba + (pixels * i / kSamples) * 4, 4);
}

// What every drawing call shows: its kind, its picture (by owner and revision, as the upload
// cache tells pictures apart), where, in which colour under the pushed alphas, and the clip.
void Renderer::FoldDraw(std::uint8_t kind, const ImageRef& image, const Quad& quad, Color tint) {
    Fold(kind);
    Fold(image.owner.get());
    Fold(image.revision);
    Fold(image.width);
    Fold(image.height);
    FoldSampledPixels(image);
    Fold(quad);
    Fold(tint.WithAlpha(tint.a * alpha_));
    FoldClip();
}

void Renderer::FoldClip() {
    const bool clipped = !clips_.empty();
    Fold(clipped);
    if (clipped) Fold(clips_.back());
}

void Renderer::EndFrame() {
    if (surface_)
        SDL_RenderFlush(renderer_);
    else
        SDL_RenderPresent(renderer_);
}

void Renderer::Sweep() {
    for (auto it = images_.begin(); it != images_.end();) {
        if (it->second.owner.expired() ||
            frame_ - it->second.lastUsed > static_cast<std::uint64_t>(keepUnusedFrames)) {
            SDL_DestroyTexture(it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(keepUnusedFrames)) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    stats_.cachedImages = static_cast<int>(images_.size());
    stats_.cachedTexts = static_cast<int>(texts_.size());
}

SDL_Texture* Renderer::TextureFor(const ImageRef& image) {
    if (!image.valid()) return nullptr;
    const void* key = image.owner.get();
    auto it = images_.find(key);
    if (it != images_.end()) {
        CachedImage& c = it->second;
        // The same address may now belong to another owner: only a live, identical owner and
        // an unchanged revision keep the upload.
        if (c.owner.lock() == image.owner && c.revision == image.revision && c.width == image.width &&
            c.height == image.height) {
            c.lastUsed = frame_;
            return c.texture;
        }
        SDL_DestroyTexture(c.texture);
        images_.erase(it);
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) {
        if (!reportedOversize_) {
            reportedOversize_ = true;
            Log::Error("[Render] cannot upload a " + std::to_string(image.width) + "x" +
                       std::to_string(image.height) + " image: " + SDL_GetError());
        }
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, image.rgba, image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    images_[key] = CachedImage{image.owner, image.revision, t, image.width, image.height, frame_};
    ++stats_.imageUploads;
    stats_.cachedImages = static_cast<int>(images_.size());
    return t;
}

void Renderer::FillRect(const RectF& rect, Color color) {
    FillQuad(Quad::FromRect(rect), color);
}

void Renderer::FillQuad(const Quad& quad, Color color) {
    if (probing_) {
        FoldDraw(1, {}, quad, color);
        return;
    }
    DrawMesh(ImageRef{}, std::nullopt, quad, SimpleMesh(), color);
}

void Renderer::DrawImage(const ImageRef& image, const Quad& quad, Color tint, const ImageStyle& style) {
    if (probing_) {
        // What the style shapes, without making its mesh.
        FoldDraw(2, image, quad, tint);
        Fold(style.kind);
        Fold(style.source.has_value());
        if (style.source) Fold(*style.source);
        Fold(style.borders);
        Fold(style.pixelScale);
        Fold(style.fillCenter);
        Fold(style.fillMethod);
        Fold(style.fillOrigin);
        Fold(style.fillAmount);
        Fold(style.fillClockwise);
        return;
    }
    const float srcW = style.source ? style.source->w : static_cast<float>(image.width);
    const float srcH = style.source ? style.source->h : static_cast<float>(image.height);
    switch (style.kind) {
        case ImageKind::Simple:
            DrawMesh(image, style.source, quad, SimpleMesh(), tint);
            break;
        case ImageKind::Sliced:
            if (!image.valid() || !style.borders.any()) {
                DrawMesh(image, style.source, quad, SimpleMesh(), tint);
            } else {
                DrawMesh(image, style.source, quad,
                         SlicedMesh(quad.width(), quad.height(), srcW, srcH, style.borders, style.pixelScale,
                                    style.fillCenter),
                         tint);
            }
            break;
        case ImageKind::Tiled:
            if (!image.valid())
                DrawMesh(image, style.source, quad, SimpleMesh(), tint);
            else
                DrawMesh(image, style.source, quad,
                         TiledMesh(quad.width(), quad.height(), srcW, srcH, style.pixelScale, style.borders,
                                   style.fillCenter),
                         tint);
            break;
        case ImageKind::Filled:
            DrawMesh(image, style.source, quad,
                     FilledMesh(style.fillMethod, style.fillOrigin, style.fillAmount, style.fillClockwise),
                     tint);
            break;
    }
}

void Renderer::DrawRounded(const ImageRef& image, const Quad& quad, Color tint, const RoundedStyle& style) {
    if (probing_) {
        FoldDraw(3, image, quad, tint);
        Fold(style.cornerRadius);
        Fold(style.borderWidth);
        Fold(style.borderColor);
        Fold(style.fit);
        return;
    }
    const float w = quad.width(), h = quad.height();
    if (w <= 0 || h <= 0) return;
    Quad target = quad;
    std::optional<RectF> source;
    float radius = style.cornerRadius;
    if (image.valid() && style.fit != ImageFit::Stretch) {
        const float iw = static_cast<float>(image.width), ih = static_cast<float>(image.height);
        const float imageAspect = iw / ih, quadAspect = w / h;
        if (style.fit == ImageFit::Fill) {
            // Cut the picture's overflow so it keeps its proportions.
            if (imageAspect > quadAspect) {
                const float cw = ih * quadAspect;
                source = RectF{(iw - cw) / 2, 0, cw, ih};
            } else {
                const float ch = iw / quadAspect;
                source = RectF{0, (ih - ch) / 2, iw, ch};
            }
        } else {
            float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
            if (imageAspect > quadAspect) {
                const float k = quadAspect / imageAspect;
                v0 = (1 - k) / 2;
                v1 = v0 + k;
            } else {
                const float k = imageAspect / quadAspect;
                u0 = (1 - k) / 2;
                u1 = u0 + k;
            }
            target = {quad.At(u0, v0), quad.At(u0, v1), quad.At(u1, v1), quad.At(u1, v0)};
            radius = std::min(radius, std::min((u1 - u0) * w, (v1 - v0) * h) / 2);
        }
    }
    const float tw = target.width(), th = target.height();
    DrawMesh(image, source, target, RoundedRectMesh(tw, th, radius), tint);
    if (style.borderWidth > 0 && style.borderColor.a > 0)
        DrawMesh({}, std::nullopt, quad, RoundedRectMesh(w, h, style.cornerRadius, style.borderWidth),
                 style.borderColor);
}

void Renderer::DrawMesh(const ImageRef& image, const std::optional<RectF>& source, const Quad& quad,
                        const Mesh& mesh, Color tint) {
    if (mesh.empty() || ClippedAway()) return;
    const Color c = tint.WithAlpha(tint.a * alpha_);
    if (c.a <= 0.0f) return;
    if (probing_) {
        FoldDraw(4, image, quad, tint);
        Fold(source.has_value());
        if (source) Fold(*source);
        Fold(mesh.cells);
        Fold(mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
        Fold(mesh.indices.data(), mesh.indices.size() * sizeof(int));
        return;
    }
    SDL_Texture* texture = image.valid() ? TextureFor(image) : nullptr;
    RectF src{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
    if (source) src = *source;
    const float tw = image.width > 0 ? static_cast<float>(image.width) : 1.0f;
    const float th = image.height > 0 ? static_cast<float>(image.height) : 1.0f;
    const SDL_Color color{Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
    // Upright quads go as rectangles: exact edges, and SDL's software triangles sample small
    // textures wrongly.
    const bool upright = quad.bl.x == quad.tl.x && quad.br.x == quad.tr.x && quad.tl.y == quad.tr.y &&
                         quad.bl.y == quad.br.y && quad.br.x > quad.bl.x && quad.bl.y > quad.tl.y;
    if (upright && mesh.cells && (texture || !image.valid())) {
        if (texture) {
            SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(texture, color.a);
        } else {
            SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        }
        for (std::size_t i = 0; i + 3 < mesh.vertices.size(); i += 4) {
            const MeshVertex& lo = mesh.vertices[i];      // (u0, v0)
            const MeshVertex& hi = mesh.vertices[i + 2];  // (u1, v1)
            // Edges snap to whole pixels, the same way for neighbouring cells, so the cells of
            // a sliced image neither overlap nor leave gaps.
            const float left = quad.bl.x, right = quad.br.x, top = quad.tl.y, bottom = quad.bl.y;
            const Point a{left + lo.u * (right - left), top + (1 - hi.v) * (bottom - top)};
            const Point b{left + hi.u * (right - left), top + (1 - lo.v) * (bottom - top)};
            const int dx0 = static_cast<int>(std::lround(a.x)), dx1 = static_cast<int>(std::lround(b.x));
            const int dy0 = static_cast<int>(std::lround(a.y)), dy1 = static_cast<int>(std::lround(b.y));
            const SDL_Rect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
            if (dst.w <= 0 || dst.h <= 0) continue;
            if (!texture) {
                SDL_RenderFillRect(renderer_, &dst);
                continue;
            }
            const float sx0 = src.x + lo.s * src.w, sx1 = src.x + hi.s * src.w;
            const float sy0 = src.y + (1 - hi.t) * src.h, sy1 = src.y + (1 - lo.t) * src.h;
            const int x0 = static_cast<int>(std::lround(sx0)), x1 = static_cast<int>(std::lround(sx1));
            const int y0 = static_cast<int>(std::lround(sy0)), y1 = static_cast<int>(std::lround(sy1));
            const SDL_Rect from{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
            SDL_RenderCopy(renderer_, texture, &from, &dst);
        }
        ++stats_.drawCalls;
        return;
    }
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        const Point p = quad.At(v.u, v.v);
        SDL_Vertex out{};
        out.position = {p.x, p.y};
        out.color = color;
        out.tex_coord = {(src.x + v.s * src.w) / tw, (src.y + (1 - v.t) * src.h) / th};
        vertices.push_back(out);
    }
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                       mesh.indices.data(), static_cast<int>(mesh.indices.size()));
    ++stats_.drawCalls;
}

const Renderer::CachedText* Renderer::TextFor(const std::string& utf8, const std::string& fontPath,
                                              float pixelSize, TextStyle style) {
    const TextKey key{utf8, static_cast<int>(std::lround(pixelSize * 4)), static_cast<int>(style), fontPath};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = fonts_->Get(fontPath, pixelSize, style);
    if (!font) return nullptr;
    // Drawn white once; colour and alpha are applied when the texture is drawn.
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++stats_.textRenders;
    auto [it, inserted] = texts_.emplace(key, CachedText{t, w, h, frame_});
    stats_.cachedTexts = static_cast<int>(texts_.size());
    return &it->second;
}

void Renderer::DrawTextRun(const std::string& utf8, Point topLeft, const std::string& fontPath,
                           float pixelSize, TextStyle style, Color color) {
    if (utf8.empty() || pixelSize <= 0 || ClippedAway()) return;
    const Color c = color.WithAlpha(color.a * alpha_);
    if (c.a <= 0.0f) return;
    if (probing_) {
        Fold(utf8.data(), utf8.size() + 1);
        Fold(fontPath.data(), fontPath.size() + 1);
        Fold(topLeft);
        Fold(pixelSize);
        Fold(style);
        Fold(c);
        FoldClip();
        return;
    }
    const CachedText* text = TextFor(utf8, fontPath, pixelSize, style);
    if (!text) return;
    SDL_SetTextureColorMod(text->texture, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(text->texture, Channel(c.a));
    const SDL_FRect dst{topLeft.x, topLeft.y, static_cast<float>(text->width),
                        static_cast<float>(text->height)};
    SDL_RenderCopyF(renderer_, text->texture, nullptr, &dst);
    ++stats_.drawCalls;
}

std::vector<std::string> Renderer::WrapLines(const std::string& utf8, float width, const TextFormat& f) {
    std::vector<std::string> lines;
    auto measure = [&](const std::string& s) { return fonts_->MeasureWidth(f.fontPath, f.size, f.style, s); };
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        const std::string paragraph = utf8.substr(start, end - start);
        if (!f.wrap || measure(paragraph) <= width) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < paragraph.size()) {
                std::size_t j = paragraph.find(' ', i);
                if (j == std::string::npos) j = paragraph.size();
                std::string word = paragraph.substr(i, j - i);
                const std::string candidate = line.empty() ? word : line + " " + word;
                if (measure(candidate) <= width) {
                    line = candidate;
                } else {
                    if (!line.empty()) lines.push_back(line);
                    line.clear();
                    // A word wider than the line is cut between characters.
                    while (!word.empty() && measure(word) > width) {
                        std::size_t cut = 0;
                        while (cut < word.size()) {
                            const std::size_t n = NextCodepointLength(word, cut);
                            if (cut > 0 && measure(word.substr(0, cut + n)) > width) break;
                            cut += n;
                        }
                        lines.push_back(word.substr(0, cut));
                        word.erase(0, cut);
                    }
                    line = word;
                }
                i = j + 1;
            }
            lines.push_back(line);
        }
        if (end >= utf8.size()) break;
        start = end + 1;
    }
    return lines;
}

RectF Renderer::DrawText(const std::string& utf8, const RectF& rect, const TextFormat& f, Color color) {
    if (utf8.empty() || f.size <= 0) return {};
    std::vector<std::string> lines = WrapLines(utf8, rect.w, f);
    const float lineHeight = fonts_->LineHeight(f.fontPath, f.size) * f.lineSpacing;
    if (lineHeight <= 0) return {};
    if (!f.verticalOverflow) {
        const auto fit = static_cast<std::size_t>(std::max(0.0f, std::floor((rect.h + 0.01f) / lineHeight)));
        if (lines.size() > fit) lines.resize(fit);
    }
    if (lines.empty()) return {};
    const float total = lineHeight * static_cast<float>(lines.size());
    float y = rect.y;
    if (f.vAlign == VAlign::Middle) y = rect.y + (rect.h - total) / 2;
    if (f.vAlign == VAlign::Bottom) y = rect.bottom() - total;
    RectF used{rect.right(), y, 0, total};
    float usedRight = rect.x;
    for (const std::string& line : lines) {
        const float w = fonts_->MeasureWidth(f.fontPath, f.size, f.style, line);
        float x = rect.x;
        if (f.hAlign == HAlign::Center) x = rect.x + (rect.w - w) / 2;
        if (f.hAlign == HAlign::Right) x = rect.right() - w;
        DrawTextRun(line, {std::round(x), std::round(y)}, f.fontPath, f.size, f.style, color);
        if (w > 0) {
            used.x = std::min(used.x, x);
            usedRight = std::max(usedRight, x + w);
        }
        y += lineHeight;
    }
    used.w = std::max(0.0f, usedRight - used.x);
    return used;
}

void Renderer::PushClip(const RectF& rect) {
    clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect));
    ApplyClip();
}

void Renderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

std::optional<RectF> Renderer::clip() const {
    if (clips_.empty()) return std::nullopt;
    return clips_.back();
}

bool Renderer::ClippedAway() const {
    return !clips_.empty() && clips_.back().empty();
}

void Renderer::ApplyClip() {
    if (probing_) return;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const RectF& c = clips_.back();
    if (c.empty()) return;  // nothing is drawn while the clip is empty
    const int x0 = static_cast<int>(std::lround(c.x)), y0 = static_cast<int>(std::lround(c.y));
    const int x1 = static_cast<int>(std::lround(c.right())), y1 = static_cast<int>(std::lround(c.bottom()));
    const SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Renderer::PushAlpha(float a) {
    alphas_.push_back(alpha_);
    alpha_ *= std::clamp(a, 0.0f, 1.0f);
}

void Renderer::PopAlpha() {
    if (alphas_.empty()) return;
    alpha_ = alphas_.back();
    alphas_.pop_back();
}

Rgba8 Renderer::ReadPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
    Uint32 value = 0;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        const auto* row =
            static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    } else {
        const SDL_Rect r{x, y, 1, 1};
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &value, 4) != 0) return {};
    }
    return {static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 24) & 0xFF)};
}

std::shared_ptr<Bitmap> Renderer::ReadFrame() const {
    const int w = width(), h = height();
    auto out = std::make_shared<Bitmap>(w, h);
    if (w <= 0 || h <= 0) return out;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        SDL_ConvertPixels(w, h, surface_->format->format, surface_->pixels, surface_->pitch,
                          SDL_PIXELFORMAT_RGBA32, out->rgba.data(), w * 4);
    } else {
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->rgba.data(), w * 4);
    }
    return out;
}

bool Renderer::SavePng(const std::string& path) const {
    std::shared_ptr<Bitmap> frame = ReadFrame();
    if (frame->width <= 0 || frame->height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(frame->rgba.data(), frame->width, frame->height, 32,
                                                        frame->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::string temp = path + ".tmp";
    const bool saved = IMG_SavePNG(s, temp.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!saved) {
        Log::Error("[Render] cannot write " + path + ": " + IMG_GetError());
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        Log::Error("[Render] cannot write " + path + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::render
