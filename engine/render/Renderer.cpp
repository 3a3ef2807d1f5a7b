/*
 * Draws fills, pictures, rounded shapes and text with SDL2, into an off-screen surface or a
 * window; surface_ is set only for the former, and the methods test it to tell the two apart.
 * Fills and pictures become meshes that end in DrawMesh, text goes through DrawTextRun, and both
 * obey the clip and alpha stacks. A frame may be probed first: between BeginProbe and EndProbe the
 * drawing calls are only hashed with their bounds, then BeginProbedFrame compares them with the
 * frame shown and the same calls are made again, cut to the changed area. Uploads, stretched
 * copies and texts are cached by last used frame and dropped by Sweep.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/FontLibrary.h"

namespace engine::render {

namespace {

// Clamping comes first, so a value outside 0..1 cannot wrap round in the 8-bit result: 1.2 gives
// 255, and 0.5 gives 127.5, rounded to 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float Distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Decodes one UTF-8 sequence; bad bytes come out as U+FFFD one byte at a time.
std::size_t NextCodepointLength(const std::string& s, std::size_t i) {
    // The lead byte tells the length: 0xC3 starts two bytes, 0xE2 three. A stray continuation byte
    // (0x80 to 0xBF) matches no case and counts as one.
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    // A sequence cut off by the end of the string counts as one byte, so i plus the result stays
    // within the string. The result is at least 1, which keeps the callers' loops moving.
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Pixels across in the scratch column that DrawRowsIfKnown draws into; one pixel of each row is
// read back.
constexpr int kColumnWidth = 2;

}  // namespace

// Declared here because DrawRowsIfKnown calls it ahead of its definition.
static void FillOpaqueOrBlended(SDL_Renderer* renderer, const SDL_Rect& rect, Uint8 alpha);

// Measured along the bottom edge, so a rotated quad reports its own side and not that of its
// bounding box: from (0, 0) to (3, 4) is 5.
float Quad::width() const {
    return Distance(bl, br);
}
float Quad::height() const {
    return Distance(bl, tl);
}
// The upright box round all four corners. Any corner may be the extreme one once the quad is
// rotated or mirrored, so each side looks at all of them.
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
    // The pointer owns the half-built renderer: when a later step fails, returning nullptr runs
    // the destructor, which frees what was made so far.
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!r->surface_) {
        Log::Error(std::string("[Render] cannot create an off-screen surface: ") + SDL_GetError());
        return nullptr;
    }
    // This renderer draws straight into the memory of surface_, so the surface has to outlive it.
    r->renderer_ = SDL_CreateSoftwareRenderer(r->surface_);
    if (!r->renderer_) {
        Log::Error(std::string("[Render] cannot create the software renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

// The window stays the caller's: the destructor does not destroy it. Returns nullptr for a null
// window or when neither kind of renderer can be made.
std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    if (!window) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->window_ = window;
    r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Without hardware acceleration the window still gets SDL's software renderer.
    if (!r->renderer_) r->renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r->renderer_) {
        Log::Error(std::string("[Render] cannot create a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

// The order matters: destroying a renderer frees its textures, so they go first, and each surface
// goes after the renderer that draws into it.
Renderer::~Renderer() {
    for (auto& [k, c] : images_) Release(c);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (columnRenderer_) SDL_DestroyRenderer(columnRenderer_);
    if (column_) SDL_FreeSurface(column_);
}

// Taken at the first text, so that a library prepared on a worker is not waited for sooner.
FontLibrary& Renderer::fonts() const {
    return FontLibrary::Shared();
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

// The new surface and renderer are both made before the old ones are touched, so a failure returns
// false and leaves the old pair and the caches usable. False too for a window renderer or a size
// that is not positive.
bool Renderer::ResizeOffscreen(int width, int height) {
    if (!surface_ || width <= 0 || height <= 0) return false;
    // The same size keeps the pixels and all uploads.
    if (surface_->w == width && surface_->h == height) return true;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        SDL_FreeSurface(s);
        return false;
    }
    // Textures belong to their renderer: the old uploads go with it.
    for (auto& [k, c] : images_) Release(c);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    images_.clear();
    texts_.clear();
    // The known row colours describe the old surface.
    rows_.clear();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    surface_ = s;
    renderer_ = r;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

// What both kinds of frame reset. frame_ is the clock of the caches: lastUsed holds its value and
// Sweep compares against it.
void Renderer::StartFrame() {
    ++frame_;
    stats_.drawCalls = 0;
    stats_.redrawn = {0, 0, static_cast<float>(width()), static_cast<float>(height())};
    clips_.clear();
    alphas_.clear();
    alpha_ = 1.0f;
    redrawn_.reset();
    emptyClip_ = false;
    // A probe serves one frame; without a new one the next probed frame is drawn whole.
    probedValid_ = false;
    rows_.clear();
}

void Renderer::BeginFrame(Color clear) {
    StartFrame();
    shownValid_ = false;  // drawn without a probe: what it shows is not known call by call
    // clips_ is empty by now, but SDL still holds the last frame's rectangle, which would cut this
    // frame's drawing.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(clear.r), Channel(clear.g), Channel(clear.b), Channel(clear.a));
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // After the clear each row is one known colour, which is what DrawRowsIfKnown builds on. The
    // colours are kept in the surface's own pixel format, ready to be written back as they are. A
    // window has no such memory, so rows_ stays empty there.
    if (surface_)
        rows_.assign(static_cast<std::size_t>(surface_->h),
                     SDL_MapRGBA(surface_->format, Channel(clear.r), Channel(clear.g), Channel(clear.b),
                                 Channel(clear.a)));
    // Frames 30, 60, 90 and so on pay for the sweep, not each one.
    if (frame_ % 30 == 0) Sweep();
}

// Starts a frame from the last probe and returns the area that is drawn again. The probed calls
// must now be made once more in the same order, since shown_ is taken from the probe and not from
// what is really drawn.
RectF Renderer::BeginProbedFrame(Color clear) {
    std::optional<RectF> area;
    // A partial frame builds on the pixels of the last one. Those stay in the off-screen surface,
    // while a window's back buffer is not to be relied on after a present. Another clear colour or
    // size changes the header and forces a whole frame.
    if (surface_ && probedValid_ && shownValid_ && probedHeader_ == shownHeader_) area = ChangedArea();
    // Read before StartFrame clears the flag.
    const bool probed = probedValid_;
    // The probed calls become those of the frame shown, so this has to come after ChangedArea,
    // which reads both lists.
    std::swap(shown_, probed_);
    shownHeader_ = probedHeader_;
    if (!area) {
        BeginFrame(clear);
        // BeginFrame has just marked the shown calls as unknown; after a probe they are known, so
        // the flag is put right here.
        shownValid_ = probed;
        return stats_.redrawn;
    }
    StartFrame();
    shownValid_ = true;
    // Set after StartFrame, which resets it, and before ApplyClip, which cuts the drawing to it.
    redrawn_ = *area;
    stats_.redrawn = *area;
    ApplyClip();
    const SDL_Rect r{static_cast<int>(area->x), static_cast<int>(area->y), static_cast<int>(area->w),
                     static_cast<int>(area->h)};
    // When nothing changed the area is empty, ApplyClip sets emptyClip_, and the drawing calls
    // that follow return at once.
    if (!emptyClip_) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, Channel(clear.r), Channel(clear.g), Channel(clear.b),
                               Channel(clear.a));
        // A filled rectangle and not SDL_RenderClear, which would wipe the whole target, kept
        // pixels included. Blending is off so that the clear colour replaces what was there.
        SDL_RenderFillRect(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    if (frame_ % 30 == 0) Sweep();
    return *area;
}

// Where the probed calls differ from the shown ones: call by call when there are as many, else
// past the calls both begin and end with. Pixels outside it are touched by the same calls in the
// same order in both frames. Whole pixels, nullopt when drawing it all costs about the same.
std::optional<RectF> Renderer::ChangedArea() const {
    // The box starts inside out, so the first add sets all four sides. If none is added it stays
    // inside out and ends as the empty rectangle below.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    auto add = [&](const RectF& r) {
        // Calls clipped away have empty bounds and must not pull the box towards their position.
        if (r.empty()) return;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.right());
        y1 = std::max(y1, r.bottom());
    };
    auto same = [](const ProbedCall& a, const ProbedCall& b) {
        return a.hash == b.hash && a.bounds.x == b.bounds.x && a.bounds.y == b.bounds.y &&
               a.bounds.w == b.bounds.w && a.bounds.h == b.bounds.h;
    };
    const std::size_t n = probed_.size(), m = shown_.size();
    if (n == m) {
        for (std::size_t i = 0; i < n; ++i)
            if (!same(probed_[i], shown_[i])) {
                // Both places count: the new one has to be drawn and the old one cleared of what
                // stood there.
                add(probed_[i].bounds);
                add(shown_[i].bounds);
            }
    } else {
        // Example: shown A B C, probed A X B C. The head is 1 (A) and the tail 2 (B C), so X alone
        // is added from the probed calls and nothing from the shown ones.
        std::size_t head = 0;
        while (head < n && head < m && same(probed_[head], shown_[head])) ++head;
        std::size_t tail = 0;
        // Subtracting the head keeps a call from being counted at both ends. With shown A A and
        // probed A A A the head takes 2, the tail is held at 0, and the third A is added.
        while (tail < n - head && tail < m - head && same(probed_[n - 1 - tail], shown_[m - 1 - tail]))
            ++tail;
        for (std::size_t i = head; i < n - tail; ++i) add(probed_[i].bounds);
        for (std::size_t i = head; i < m - tail; ++i) add(shown_[i].bounds);
    }
    const float w = static_cast<float>(width()), h = static_cast<float>(height());
    // Rounding outwards to whole pixels covers partly touched ones and lets later casts to int
    // lose nothing. The limits keep the area on the output.
    x0 = std::max(0.0f, std::floor(x0));
    y0 = std::max(0.0f, std::floor(y0));
    x1 = std::min(w, std::ceil(x1));
    y1 = std::min(h, std::ceil(y1));
    // An empty area means that nothing changed, unlike nullopt, which asks for a whole frame.
    if (x1 <= x0 || y1 <= y0) return RectF{};
    const RectF area{x0, y0, x1 - x0, y1 - y0};
    // In a 1000 by 500 frame the limit is 300000 pixels: a change of 800 by 400 is 320000, so the
    // frame is drawn whole.
    if (area.w * area.h > 0.6f * w * h) return std::nullopt;
    return area;
}

void Renderer::BeginProbe(Color clear) {
    probing_ = true;
    // ApplyClip does nothing while probing, so a flag left set by the last frame would make
    // ClippedAway drop the probed texts.
    emptyClip_ = false;
    probed_.clear();
    clips_.clear();
    alphas_.clear();
    alpha_ = 1.0f;
    callHash_ = 1469598103934665603ull;  // FNV-1a offset basis
    // The clear colour and the output size touch the whole frame, so they form a header of their
    // own instead of being part of one call.
    Fold(clear);
    Fold(width());
    Fold(height());
    probedHeader_ = callHash_;
    // The fingerprint starts from the header, and EndCall folds each call's hash into it.
    fingerprint_ = callHash_;
}

// Returns a number for the whole probed frame, its header and its calls in order, so two probes
// can be compared without their lists. The stacks are emptied, so pushes left open in the probe do
// not reach the drawing.
std::uint64_t Renderer::EndProbe() {
    probing_ = false;
    probedValid_ = true;
    clips_.clear();
    alphas_.clear();
    alpha_ = 1.0f;
    return fingerprint_;
}

// One FNV-1a step per byte, xor and then multiply, so the order of the folded values counts as
// well as the values.
void Renderer::Fold(const void* bytes, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) callHash_ = (callHash_ ^ b[i]) * 1099511628211ull;
}

// Each call starts from the same basis, so its hash does not depend on the calls before it.
// ChangedArea needs this to match equal calls at shifted positions.
void Renderer::BeginCall() {
    callHash_ = 1469598103934665603ull;
}

// The call's pixels: its bounds within the clip, a pixel wider on every side for the rounding
// of edges (final: that already).
void Renderer::EndCall(const RectF& bounds, bool final) {
    const auto* b = reinterpret_cast<const unsigned char*>(&callHash_);
    for (std::size_t i = 0; i < sizeof callHash_; ++i)
        fingerprint_ = (fingerprint_ ^ b[i]) * 1099511628211ull;
    RectF r = bounds;
    if (!final) {
        // Pixels outside the clip are not touched, so a change there need not be drawn again.
        if (!clips_.empty()) r = r.Intersect(clips_.back());
        // A rectangle at (10, 10) of 20 by 20 becomes (9, 9) of 22 by 22. Empty bounds are left
        // alone, or a hidden call would claim two pixels each way.
        if (!r.empty()) r = {r.x - 1, r.y - 1, r.w + 2, r.h + 2};
    }
    // Recorded even with empty bounds, so that calls keep their positions between one frame and
    // the next.
    probed_.push_back({callHash_, r});
}

// A text the frame shown does not have is drawn once it is probed: the frame it is in draws
// it next, and its size is the bounds, with no layout of its own for measuring.
RectF Renderer::TextBounds(const std::string& utf8, Point topLeft, const std::string& fontPath,
                           float pixelSize, TextStyle style) {
    // This makes and caches the texture while still probing; the drawing pass then finds it under
    // the same key.
    const CachedText* text = TextFor(utf8, fontPath, pixelSize, style);
    if (!text) return {};  // nothing will be drawn
    return {topLeft.x, topLeft.y, static_cast<float>(text->width), static_cast<float>(text->height)};
}

// A new picture may come at the address of one let go, with the same revision and size: a few of
// its pixels tell them apart without reading them all every frame.
void Renderer::FoldSampledPixels(const ImageRef& image) {
    if (!image.valid()) return;
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    constexpr std::size_t kSamples = 32;
    // The samples are spread evenly: with 10000 pixels they are numbers 0, 312, 625 and so on. A
    // picture of fewer than 32 pixels has some read more than once, which does no harm.
    for (std::size_t i = 0; i < kSamples; ++i) Fold(image.rgba + (pixels * i / kSamples) * 4, 4);
}

// What every drawing call shows: its kind, its picture (by owner and revision, as the upload
// cache tells pictures apart), where, in which colour under the pushed alphas, and the clip.
void Renderer::FoldDraw(std::uint8_t kind, const ImageRef& image, const Quad& quad, Color tint) {
    // The kind keeps calls of different sorts apart when the rest is equal: 1 is a fill, 2 a
    // picture, 3 a rounded shape and 4 a mesh.
    Fold(kind);
    Fold(image.owner.get());
    Fold(image.revision);
    Fold(image.width);
    Fold(image.height);
    FoldSampledPixels(image);
    Fold(quad);
    // The alpha that is really drawn goes in: a tint of 0.5 under full alpha looks the same as a
    // full tint under 0.5 and hashes the same.
    Fold(tint.WithAlpha(tint.a * alpha_));
    FoldClip();
}

void Renderer::FoldClip() {
    const bool clipped = !clips_.empty();
    // The flag goes in first, so having no clip differs from having one.
    Fold(clipped);
    if (clipped) Fold(clips_.back());
}

// SDL queues its commands. The flush makes them land in the surface's memory, where the pixels are
// read directly; a window is shown by presenting it.
void Renderer::EndFrame() {
    if (surface_)
        SDL_RenderFlush(renderer_);
    else
        SDL_RenderPresent(renderer_);
}

// Frees the textures but leaves the entry in images_; callers erase it or clear the map
// afterwards.
void Renderer::Release(CachedImage& upload) {
    for (auto& [k, s] : upload.stretched) SDL_DestroyTexture(s.texture);
    upload.stretched.clear();
    SDL_DestroyTexture(upload.texture);
    upload.texture = nullptr;
}

void Renderer::Sweep() {
    const auto keep = static_cast<std::uint64_t>(keepUnusedFrames);
    for (auto it = images_.begin(); it != images_.end();) {
        // An upload goes as soon as its picture is gone, or when it was not drawn for more than
        // keepUnusedFrames frames. If that were 100, a picture last drawn in frame 10 would go in
        // frame 120, the first sweep past 110.
        if (it->second.owner.expired() || frame_ - it->second.lastUsed > keep) {
            Release(it->second);
            it = images_.erase(it);
            continue;
        }
        // Stretched copies age on their own, so an old size goes while the picture is still in
        // use.
        auto& stretched = it->second.stretched;
        for (auto s = stretched.begin(); s != stretched.end();) {
            if (frame_ - s->second.lastUsed > keep) {
                SDL_DestroyTexture(s->second.texture);
                s = stretched.erase(s);
            } else {
                ++s;
            }
        }
        ++it;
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

// Finds or makes the texture of a picture. The entry watches the owner without keeping it alive,
// and belongs to images_, so the pointer holds only until the entry is erased. nullptr for an
// invalid picture or a failed upload.
Renderer::CachedImage* Renderer::UploadFor(const ImageRef& image) {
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
            return &c;
        }
        // The stretched copies and the columnsAlike answer came from the old pixels, so the whole
        // entry goes, not just its main texture.
        Release(c);
        images_.erase(it);
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) {
        // Logged once per renderer, since the same picture would fail again in each frame.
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
    CachedImage& upload = images_[key] =
        CachedImage{image.owner, image.revision, t, image.width, image.height, frame_, {}, {}};
    ++stats_.imageUploads;
    stats_.cachedImages = static_cast<int>(images_.size());
    return &upload;
}

// The source part stretched as SDL's software renderer stretches a blended copy (linearly, into
// a picture of the drawn size, then blended pixel for pixel), made once. A part drawn at ever
// new sizes (an animation) keeps only its last two. nullptr when it cannot be made: the copy
// is then scaled as it is drawn.
SDL_Texture* Renderer::StretchedFor(CachedImage& upload, const ImageRef& image, const StretchKey& key) {
    auto& stretched = upload.stretched;
    // The key holds the source part and the drawn size, so another size of the same part is a copy
    // of its own.
    if (auto it = stretched.find(key); it != stretched.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    constexpr int kSizesPerPart = 2;
    // Keys sort by part before drawn size, so these two ends enclose the copies of this part at
    // whatever size.
    const StretchKey first{key.x, key.y, key.w, key.h, INT_MIN, INT_MIN};
    const StretchKey last{key.x, key.y, key.w, key.h, INT_MAX, INT_MAX};
    int sizes = 0;
    auto oldest = stretched.end();
    for (auto it = stretched.lower_bound(first); it != stretched.end() && it->first <= last; ++it) {
        ++sizes;
        if (oldest == stretched.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    }
    // Example: a part cached at 100 by 100 and 110 by 110 is now drawn at 120 by 120. The one used
    // longest ago is freed first, so there are never more than two.
    if (sizes >= kSizesPerPart) {
        SDL_DestroyTexture(oldest->second.texture);
        stretched.erase(oldest);
    }
    // The surface borrows the picture's memory and copies nothing. The cast is there because SDL
    // takes a writable pointer; the pixels serve only as the source of the stretch. Freeing the
    // surface leaves them alone.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba), image.width, image.height,
                                           32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    const SDL_Rect from{key.x, key.y, key.w, key.h};
    SDL_Texture* t = source ? StretchInto(renderer_, *source, from, key.drawnW, key.drawnH) : nullptr;
    SDL_FreeSurface(source);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Only a finished copy is stored; after a failure the next draw tries again.
        stretched[key] = Stretched{t, frame_};
    }
    return t;
}

// The software renderer's texture is a picture in memory: the stretch is written straight into
// it, with no picture in between to allocate, fill and copy (a whole screen's worth for a
// backdrop). Other renderers take the stretched picture as an upload.
SDL_Texture* Renderer::StretchInto(SDL_Renderer* renderer, SDL_Surface& source, const SDL_Rect& from,
                                   int width, int height) {
    SDL_RendererInfo info{};
    const bool software =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // A streaming texture can be locked and written in place; a static one is filled by
    // SDL_UpdateTexture.
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                          software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    bool made = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (software && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        // Wraps the locked memory itself, with the pitch SDL reports, as rows may be longer than
        // width * 4. It must be done with before the texture is unlocked.
        SDL_Surface* out =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_RGBA32);
        made = out && SDL_SoftStretchLinear(&source, &from, out, nullptr) == 0;
        SDL_FreeSurface(out);
        SDL_UnlockTexture(t);
    } else if (!software) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        made = out && SDL_SoftStretchLinear(&source, &from, out, nullptr) == 0 &&
               SDL_UpdateTexture(t, nullptr, out->pixels, out->pitch) == 0;
        SDL_FreeSurface(out);
    }
    // The caller owns the result and sets its blend mode. A texture that could not be filled is
    // destroyed here, so undefined pixels are not drawn.
    if (made) return t;
    SDL_DestroyTexture(t);
    return nullptr;
}

// Whether every row of the picture is one colour, as in a vertical gradient.
bool Renderer::ColumnsAlike(CachedImage& upload, const ImageRef& image) {
    // The pixels are scanned once per upload. A changed revision brings a new upload and so a new
    // scan.
    if (!upload.columnsAlike) {
        bool alike = true;
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
        for (int y = 0; y < image.height && alike; ++y) {
            const std::uint8_t* row = image.rgba + static_cast<std::size_t>(y) * rowBytes;
            // Each pixel is compared with the first of its row, 4 bytes at a time, and the scan
            // stops at the first difference. A picture one pixel wide has nothing to compare and
            // counts as alike.
            for (std::size_t x = 4; x < rowBytes && alike; x += 4) alike = std::memcmp(row, row + x, 4) == 0;
        }
        upload.columnsAlike = alike;
    }
    return *upload.columnsAlike;
}

// Sees to a scratch column as high as the frame and in its pixel format, so row N of one is row N
// of the other and raw values can be copied between them.
bool Renderer::ColumnReady() {
    if (column_ && column_->h == surface_->h) return true;
    if (columnRenderer_) SDL_DestroyRenderer(columnRenderer_);
    if (column_) SDL_FreeSurface(column_);
    columnRenderer_ = nullptr;
    column_ = SDL_CreateRGBSurfaceWithFormat(0, kColumnWidth, surface_->h, 32, surface_->format->format);
    if (column_) columnRenderer_ = SDL_CreateSoftwareRenderer(column_);
    if (!columnRenderer_) return false;
    SDL_SetRenderDrawBlendMode(columnRenderer_, SDL_BLENDMODE_BLEND);
    return true;
}

// A full-width layer over rows of one colour each (a backdrop's fill or vertical gradient over
// the clear): SDL draws it into a column of those colours, with the same blend and stretch it
// would use over the whole width, and each row of the frame is written in the colour its row
// of the column came out in. The pixels are the same; the cost is per row, not per pixel.
// False when the call is not such a layer, and nothing is drawn.
bool Renderer::DrawRowsIfKnown(CachedImage* upload, const ImageRef& image, const SDL_Rect& from,
                               const SDL_Rect& dst, const SDL_Color& color) {
    if (!surface_) return false;
    const int w = surface_->w, h = surface_->h;
    // rows_ has one entry per row only while each row is still a single colour; other drawing
    // empties it. A clip, a partial frame or a layer that stops short of either side would leave
    // rows of more than one colour.
    if (rows_.size() != static_cast<std::size_t>(h) || !clips_.empty() || redrawn_ || dst.x > 0 ||
        dst.x + dst.w < w)
        return false;
    // A copy that is not stretched keeps the picture's columns: not a layer of this kind.
    if (upload &&
        ((from.w == dst.w && from.h == dst.h) || from.x < 0 || from.y < 0 || from.x + from.w > image.width ||
         from.y + from.h > image.height || !ColumnsAlike(*upload, image)))
        return false;
    if (!ColumnReady()) return false;
    auto* column = static_cast<Uint32*>(column_->pixels);
    const int columnStride = column_->pitch / 4;
    // The column starts from the colours now in the frame, so a translucent layer blends with what
    // really lies under it.
    for (int y = 0; y < h; ++y) std::fill_n(column + y * columnStride, kColumnWidth, rows_[y]);
    // Same top and height as on the frame, which makes the vertical stretch fall on the same rows;
    // only the width shrinks.
    const SDL_Rect strip{0, dst.y, kColumnWidth, dst.h};
    bool drawn = true;
    if (!upload) {
        SDL_SetRenderDrawColor(columnRenderer_, color.r, color.g, color.b, color.a);
        FillOpaqueOrBlended(columnRenderer_, strip, color.a);
    } else {
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba), image.width,
                                               image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
        // The columns of the picture are alike, so squeezing them to the column's width changes no
        // colour.
        SDL_Texture* t = source ? StretchInto(columnRenderer_, *source, from, kColumnWidth, dst.h) : nullptr;
        SDL_FreeSurface(source);
        drawn = t != nullptr;
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(t, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(t, color.a);
            drawn = SDL_RenderCopy(columnRenderer_, t, nullptr, &strip) == 0;
            SDL_RenderFlush(columnRenderer_);
            SDL_DestroyTexture(t);
        }
    }
    // Queued drawing must reach the column's memory before it is read below.
    SDL_RenderFlush(columnRenderer_);
    if (!drawn) return false;
    SDL_RenderFlush(renderer_);  // the clear still queued must land first
    auto* target = static_cast<Uint32*>(surface_->pixels);
    const int stride = surface_->pitch / 4;
    // The layer may reach past the frame: in a frame 100 high, a top of -10 and a height of 50
    // write rows 0 to 39.
    for (int y = std::max(0, dst.y), end = std::min(h, dst.y + dst.h); y < end; ++y) {
        // The row is one known colour again, so the next full-width layer can take this path too.
        rows_[y] = column[y * columnStride];
        std::fill_n(target + y * stride, w, rows_[y]);
    }
    return true;
}

void Renderer::FillRect(const RectF& rect, Color color) {
    FillQuad(Quad::FromRect(rect), color);
}

void Renderer::FillQuad(const Quad& quad, Color color) {
    // A probed call is recorded and nothing is drawn. FillQuad, DrawImage and DrawRounded do so
    // before building a mesh, so a probe spares that work.
    if (probing_) {
        BeginCall();
        FoldDraw(1, {}, quad, color);
        EndCall(quad.Bounds());
        return;
    }
    DrawMesh(ImageRef{}, std::nullopt, quad, SimpleMesh(), color);
}

void Renderer::DrawImage(const ImageRef& image, const Quad& quad, Color tint, const ImageStyle& style) {
    if (probing_) {
        // What the style shapes, without making its mesh.
        BeginCall();
        // The style's fields are folded one by one, as padding bytes between them could differ for
        // equal styles and make the hashes differ.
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
        EndCall(quad.Bounds());
        return;
    }
    // Size of the part that is drawn, in texture pixels; slicing and tiling measure their cells by
    // it.
    const float srcW = style.source ? style.source->w : static_cast<float>(image.width);
    const float srcH = style.source ? style.source->h : static_cast<float>(image.height);
    switch (style.kind) {
        case ImageKind::Simple:
            DrawMesh(image, style.source, quad, SimpleMesh(), tint);
            break;
        case ImageKind::Sliced:
            // Without borders there is nothing to slice, and without a picture there is no size to
            // slice by. An invalid picture is drawn as a plain quad in the tint.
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
        // This mesh does not depend on the picture's size, so a filled shape works without a
        // picture as well.
        case ImageKind::Filled:
            DrawMesh(image, style.source, quad,
                     FilledMesh(style.fillMethod, style.fillOrigin, style.fillAmount, style.fillClockwise),
                     tint);
            break;
    }
}

void Renderer::DrawRounded(const ImageRef& image, const Quad& quad, Color tint, const RoundedStyle& style) {
    if (probing_) {
        BeginCall();
        FoldDraw(3, image, quad, tint);
        Fold(style.cornerRadius);
        Fold(style.borderWidth);
        Fold(style.borderColor);
        Fold(style.fit);
        EndCall(quad.Bounds());
        return;
    }
    const float w = quad.width(), h = quad.height();
    // The aspect ratios below divide by these sides.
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
                // Example: a 400 by 200 picture in a 100 by 100 quad. Aspect 2 against 1 gives cw
                // = 200 * 1 = 200, so the middle 200 by 200 is taken, from x = 100.
                const float cw = ih * quadAspect;
                source = RectF{(iw - cw) / 2, 0, cw, ih};
            } else {
                const float ch = iw / quadAspect;
                source = RectF{0, (ih - ch) / 2, iw, ch};
            }
        } else {
            float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
            if (imageAspect > quadAspect) {
                // The same picture fitted: k = 1 / 2, so v runs from 0.25 to 0.75 and the picture
                // takes a band 100 by 50 in the middle.
                const float k = quadAspect / imageAspect;
                v0 = (1 - k) / 2;
                v1 = v0 + k;
            } else {
                const float k = imageAspect / quadAspect;
                u0 = (1 - k) / 2;
                u1 = u0 + k;
            }
            // Going through the quad's own corners keeps the fitted part turned with a rotated
            // quad.
            target = {quad.At(u0, v0), quad.At(u0, v1), quad.At(u1, v1), quad.At(u1, v0)};
            // The fitted part can be much smaller than the quad: in a 100 by 50 band a radius of
            // 40 comes down to 25, half the shorter side.
            radius = std::min(radius, std::min((u1 - u0) * w, (v1 - v0) * h) / 2);
        }
    }
    const float tw = target.width(), th = target.height();
    DrawMesh(image, source, target, RoundedRectMesh(tw, th, radius), tint);
    // Drawn second to lie on top, and round the whole quad with the style's own radius, not round
    // the fitted picture.
    if (style.borderWidth > 0 && style.borderColor.a > 0)
        DrawMesh({}, std::nullopt, quad, RoundedRectMesh(w, h, style.cornerRadius, style.borderWidth),
                 style.borderColor);
}

// An opaque fill replaces what is under it: written as it is, it costs a fraction of the
// software renderer's blend, pixel for pixel the same.
static void FillOpaqueOrBlended(SDL_Renderer* renderer, const SDL_Rect& rect, Uint8 alpha) {
    // The caller has set the draw colour already; alpha is passed only to choose the blend mode.
    if (alpha < 255) {
        SDL_RenderFillRect(renderer, &rect);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer, &rect);
    // Blending is the mode the rest of the drawing counts on, so it is put back.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// Takes one of two ways: an upright quad whose mesh is made of cells goes out as whole-pixel
// rectangles, the rest as triangles. The mesh is in the quad's unit square, with u, v for the
// place and s, t for the spot in the source part, both growing upwards.
void Renderer::DrawMesh(const ImageRef& image, const std::optional<RectF>& source, const Quad& quad,
                        const Mesh& mesh, Color tint) {
    if (mesh.empty() || ClippedAway()) return;
    const Color c = tint.WithAlpha(tint.a * alpha_);
    if (c.a <= 0.0f) return;
    // Reached when a mesh is drawn directly; the fill, image and rounded calls return earlier
    // while probing.
    if (probing_) {
        BeginCall();
        FoldDraw(4, image, quad, tint);
        Fold(source.has_value());
        if (source) Fold(*source);
        Fold(mesh.cells);
        Fold(mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
        Fold(mesh.indices.data(), mesh.indices.size() * sizeof(int));
        EndCall(quad.Bounds());
        return;
    }
    CachedImage* upload = image.valid() ? UploadFor(image) : nullptr;
    SDL_Texture* texture = upload ? upload->texture : nullptr;
    RectF src{0, 0, static_cast<float>(image.width), static_cast<float>(image.height)};
    if (source) src = *source;
    // A fill has no picture and a size of 0; 1 keeps the division for the texture coordinates
    // defined.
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
        // A cell is four vertices in a row; the first and third are opposite corners and suffice
        // to describe it.
        for (std::size_t i = 0; i + 3 < mesh.vertices.size(); i += 4) {
            const MeshVertex& lo = mesh.vertices[i];      // (u0, v0)
            const MeshVertex& hi = mesh.vertices[i + 2];  // (u1, v1)
            // Edges snap to whole pixels, the same way for neighbouring cells, so the cells of
            // a sliced image neither overlap nor leave gaps.
            const float left = quad.bl.x, right = quad.br.x, top = quad.tl.y, bottom = quad.bl.y;
            // v grows upwards and y downwards, hence 1 - v. For a quad from (10, 20) to (110, 70),
            // the cell u 0..0.5, v 0.5..1 runs from (10, 20) to (60, 45), so dst is 50 by 25.
            const Point a{left + lo.u * (right - left), top + (1 - hi.v) * (bottom - top)};
            const Point b{left + hi.u * (right - left), top + (1 - lo.v) * (bottom - top)};
            const int dx0 = static_cast<int>(std::lround(a.x)), dx1 = static_cast<int>(std::lround(b.x));
            const int dy0 = static_cast<int>(std::lround(a.y)), dy1 = static_cast<int>(std::lround(b.y));
            const SDL_Rect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
            // Cells that rounding leaves without width or height are skipped.
            if (dst.w <= 0 || dst.h <= 0) continue;
            const float sx0 = src.x + lo.s * src.w, sx1 = src.x + hi.s * src.w;
            const float sy0 = src.y + (1 - hi.t) * src.h, sy1 = src.y + (1 - lo.t) * src.h;
            const int x0 = static_cast<int>(std::lround(sx0)), x1 = static_cast<int>(std::lround(sx1));
            const int y0 = static_cast<int>(std::lround(sy0)), y1 = static_cast<int>(std::lround(sy1));
            // A part thinner than a texel still reads one: 3.2 to 3.4 rounds to 3 and 3, and the
            // width becomes 1.
            const SDL_Rect from{x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
            if (DrawRowsIfKnown(upload, image, from, dst, color)) continue;
            // From here on rows may hold several colours, so the fast path stays off until the
            // next whole frame.
            rows_.clear();
            if (!texture) {
                FillOpaqueOrBlended(renderer_, dst, color.a);
                continue;
            }
            SDL_Texture* stretched = nullptr;
            // A copy at its own size needs no stretch. A part reaching outside the picture is left
            // to SDL, as the stretch reads the source memory directly.
            if ((from.w != dst.w || from.h != dst.h) && from.x >= 0 && from.y >= 0 &&
                from.x + from.w <= image.width && from.y + from.h <= image.height)
                stretched = StretchedFor(*upload, image, {from.x, from.y, from.w, from.h, dst.w, dst.h});
            if (stretched) {
                SDL_SetTextureColorMod(stretched, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(stretched, color.a);
                // The stretched texture already has the size of dst, so it is copied pixel for
                // pixel.
                SDL_RenderCopy(renderer_, stretched, nullptr, &dst);
            } else {
                SDL_RenderCopy(renderer_, texture, &from, &dst);
            }
        }
        ++stats_.drawCalls;
        return;
    }
    rows_.clear();
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        const Point p = quad.At(v.u, v.v);
        SDL_Vertex out{};
        out.position = {p.x, p.y};
        // SDL_RenderGeometry ignores the texture's colour and alpha modulation, so the tint
        // travels in the vertices.
        out.color = color;
        // SDL wants positions as fractions of the whole texture: in a picture 200 wide, a part
        // from x = 50 of width 100 has its middle at (50 + 50) / 200 = 0.5.
        out.tex_coord = {(src.x + v.s * src.w) / tw, (src.y + (1 - v.t) * src.h) / th};
        vertices.push_back(out);
    }
    SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(vertices.size()),
                       mesh.indices.data(), static_cast<int>(mesh.indices.size()));
    ++stats_.drawCalls;
}

// Finds or draws the texture of a whole line. nullptr when it cannot be made, and such a failure
// is not cached. The pointer belongs to texts_ and holds until the entry is erased.
Renderer::CachedText* Renderer::TextFor(const std::string& utf8, const std::string& fontPath, float pixelSize,
                                        TextStyle style) {
    // Sizes are told apart in quarter pixels: 14.0 and 14.1 both give 56 and share a texture, 14.2
    // gives 57. The colour is not part of the key, so recolouring draws no new text.
    const TextKey key{utf8, static_cast<int>(std::lround(pixelSize * 4)), static_cast<int>(style), fontPath};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // Drawn white once; colour and alpha are applied when the texture is drawn.
    SDL_Surface* s = fonts().DrawWhite(fontPath, pixelSize, style, utf8);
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
    // A single span from offset 0 colours the whole line; it lives here as long as the call that
    // views it.
    const TextSpan whole{0, color};
    DrawTextRun(utf8, topLeft, fontPath, pixelSize, style, std::span<const TextSpan>(&whole, 1));
}

// The x in the line's texture at which the letter at byte offset at begins. The offset must be the
// start of a character, or the piece measured is not a whole letter.
int Renderer::LetterStart(CachedText& text, const std::string& utf8, std::size_t at,
                          const std::string& fontPath, float pixelSize, TextStyle style) {
    if (at == 0) return 0;
    if (at >= utf8.size()) return text.width;
    // Found places are kept with the text, so a line recoloured in each frame is measured once per
    // offset.
    for (const auto& [offset, x] : text.starts)
        if (offset == at) return x;
    // The pen's place before the letter, as the whole line lays it out, kerning included.
    const std::string letter = utf8.substr(at, NextCodepointLength(utf8, at));
    // Kerning shows only when the letter is measured with what precedes it. If "AV" is 18 wide and
    // "V" alone 10, V starts at 8, even if "A" alone measures 10.
    const float x = fonts().MeasureWidth(fontPath, pixelSize, style, utf8.substr(0, at) + letter) -
                    fonts().MeasureWidth(fontPath, pixelSize, style, letter);
    // Kept within the texture, since it becomes an edge of the source rectangle.
    const int start = std::clamp(static_cast<int>(std::lround(x)), 0, text.width);
    text.starts.emplace_back(at, start);
    return start;
}

// Each span colours the text from its byte offset to the next span's offset, or to the end. The
// spans must be in rising order; text before the first one is not drawn.
void Renderer::DrawTextRun(const std::string& utf8, Point topLeft, const std::string& fontPath,
                           float pixelSize, TextStyle style, std::span<const TextSpan> spans) {
    if (utf8.empty() || pixelSize <= 0 || ClippedAway()) return;
    auto shown = [this](Color c) { return c.WithAlpha(c.a * alpha_); };
    // With no spans at all, or only invisible ones, this returns before a texture is made.
    if (std::none_of(spans.begin(), spans.end(), [&](const TextSpan& s) { return shown(s.color).a > 0.0f; }))
        return;
    if (probing_) {
        BeginCall();
        // The extra byte is the string's closing zero. It separates the text from the font path,
        // so characters moved from one to the other change the hash.
        Fold(utf8.data(), utf8.size() + 1);
        Fold(fontPath.data(), fontPath.size() + 1);
        Fold(topLeft);
        Fold(pixelSize);
        Fold(style);
        for (const TextSpan& span : spans) {
            Fold(span.from);
            Fold(shown(span.color));
        }
        FoldClip();
        // Measuring costs: the same call as in the frame shown has the same pixels.
        const std::size_t at = probed_.size();
        // The known bounds are clipped and widened already, so they are passed as final; widening
        // them again would let them grow with each frame.
        if (shownValid_ && at < shown_.size() && shown_[at].hash == callHash_)
            EndCall(shown_[at].bounds, true);
        else
            EndCall(TextBounds(utf8, topLeft, fontPath, pixelSize, style));
        return;
    }
    CachedText* text = TextFor(utf8, fontPath, pixelSize, style);
    if (!text) return;
    rows_.clear();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Color c = shown(spans[i].color);
        const int x0 = LetterStart(*text, utf8, spans[i].from, fontPath, pixelSize, style);
        const int x1 = i + 1 < spans.size()
                           ? LetterStart(*text, utf8, spans[i + 1].from, fontPath, pixelSize, style)
                           : text->width;
        // Spans that are invisible or have no width are passed over without a draw call.
        if (c.a <= 0.0f || x1 <= x0) continue;
        SDL_SetTextureColorMod(text->texture, Channel(c.r), Channel(c.g), Channel(c.b));
        SDL_SetTextureAlphaMod(text->texture, Channel(c.a));
        const SDL_Rect src{x0, 0, x1 - x0, text->height};
        const SDL_FRect dst{topLeft.x + static_cast<float>(x0), topLeft.y, static_cast<float>(x1 - x0),
                            static_cast<float>(text->height)};
        SDL_RenderCopyF(renderer_, text->texture, &src, &dst);
        ++stats_.drawCalls;
    }
}

// Splits at line breaks first, then at spaces where a paragraph is too wide. The condition lets an
// empty last paragraph through: "a\n" gives "a" and an empty line, and an empty string gives one
// empty line.
std::vector<std::string> Renderer::WrapLines(const std::string& utf8, float width, const TextFormat& f) {
    std::vector<std::string> lines;
    auto measure = [&](const std::string& s) { return fonts().MeasureWidth(f.fontPath, f.size, f.style, s); };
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
                // Two spaces in a row give an empty word, which adds its space to a line already
                // begun. At the start of a line it adds nothing, so a wrapped paragraph loses its
                // leading spaces.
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
                            // The first character is taken even if it is wider than the line.
                            // Otherwise the cut could stay at 0 and the loop would not end.
                            if (cut > 0 && measure(word.substr(0, cut + n)) > width) break;
                            cut += n;
                        }
                        lines.push_back(word.substr(0, cut));
                        word.erase(0, cut);
                    }
                    // What is left of the word opens the next line, and further words may join it.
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

// Returns the box the lines take up, empty when nothing fits. Lines go through DrawTextRun, so the
// same call works while probing.
RectF Renderer::DrawText(const std::string& utf8, const RectF& rect, const TextFormat& f, Color color) {
    if (utf8.empty() || f.size <= 0) return {};
    std::vector<std::string> lines = WrapLines(utf8, rect.w, f);
    const float lineHeight = fonts().LineHeight(f.fontPath, f.size) * f.lineSpacing;
    if (lineHeight <= 0) return {};
    if (!f.verticalOverflow) {
        // The small margin forgives float rounding: a height of 41.995 with lines of 14 still
        // holds 3 lines, where a plain floor would give 2. Lines are dropped from the end, before
        // alignment, so the kept ones are aligned as a block.
        const auto fit = static_cast<std::size_t>(std::max(0.0f, std::floor((rect.h + 0.01f) / lineHeight)));
        if (lines.size() > fit) lines.resize(fit);
    }
    if (lines.empty()) return {};
    const float total = lineHeight * static_cast<float>(lines.size());
    float y = rect.y;
    // Example: a rectangle at y = 10, 100 high, with 60 of text starts at 30. With overflow
    // allowed the text can be taller than the rectangle and then starts above it.
    if (f.vAlign == VAlign::Middle) y = rect.y + (rect.h - total) / 2;
    if (f.vAlign == VAlign::Bottom) y = rect.bottom() - total;
    // Starts at the right edge with no width, so the first line that has a width sets both sides.
    RectF used{rect.right(), y, 0, total};
    float usedRight = rect.x;
    for (const std::string& line : lines) {
        const float w = fonts().MeasureWidth(f.fontPath, f.size, f.style, line);
        float x = rect.x;
        if (f.hAlign == HAlign::Center) x = rect.x + (rect.w - w) / 2;
        if (f.hAlign == HAlign::Right) x = rect.right() - w;
        // Whole-pixel positions put the pixels of the text's texture on output pixels.
        DrawTextRun(line, {std::round(x), std::round(y)}, f.fontPath, f.size, f.style, color);
        // Empty lines count in the height but do not widen the box.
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
    // The stack holds intersections, so a nested clip can only shrink: (0, 0, 100, 100) and then
    // (50, 50, 100, 100) leaves (50, 50, 50, 50). Popping needs no new calculation.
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
    return emptyClip_ || (!clips_.empty() && clips_.back().empty());
}

void Renderer::ApplyClip() {
    // A probe keeps its clips in clips_ alone and leaves SDL's state as it is.
    if (probing_) return;
    emptyClip_ = false;
    if (clips_.empty() && !redrawn_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    int x0 = 0, y0 = 0, x1 = width(), y1 = height();
    if (!clips_.empty()) {
        const RectF& c = clips_.back();
        // SDL keeps its former rectangle here, and ClippedAway stops the drawing by looking at the
        // stack.
        if (c.empty()) return;  // nothing is drawn while the clip is empty
        x0 = static_cast<int>(std::lround(c.x));
        y0 = static_cast<int>(std::lround(c.y));
        x1 = static_cast<int>(std::lround(c.right()));
        y1 = static_cast<int>(std::lround(c.bottom()));
    }
    if (redrawn_) {
        // A partial frame draws nothing outside the area it draws again.
        x0 = std::max(x0, static_cast<int>(redrawn_->x));
        y0 = std::max(y0, static_cast<int>(redrawn_->y));
        x1 = std::min(x1, static_cast<int>(redrawn_->right()));
        y1 = std::min(y1, static_cast<int>(redrawn_->bottom()));
    }
    // An empty rectangle is not given to SDL, which may take it for no clip at all.
    emptyClip_ = x1 <= x0 || y1 <= y0;
    if (emptyClip_) return;
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Renderer::PushAlpha(float a) {
    // The old product is saved, not divided back out on PopAlpha, which an alpha of 0 would make
    // impossible. Pushing 0.5 twice gives 0.25.
    alphas_.push_back(alpha_);
    alpha_ *= std::clamp(a, 0.0f, 1.0f);
}

void Renderer::PopAlpha() {
    // A pop without a push changes nothing.
    if (alphas_.empty()) return;
    alpha_ = alphas_.back();
    alphas_.pop_back();
}

Rgba8 Renderer::ReadPixel(int x, int y) const {
    // Outside the output the result is all zeros, the same as a fully transparent black pixel.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
    Uint32 value = 0;
    if (surface_) {
        // Drawing still queued is not in the surface's memory yet.
        SDL_RenderFlush(renderer_);
        const auto* row =
            static_cast<const Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    } else {
        const SDL_Rect r{x, y, 1, 1};
        if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &value, 4) != 0) return {};
    }
    // Both ways above deliver ARGB8888, a 32-bit value 0xAARRGGBB, so the same shifts serve them.
    return {static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
            static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 24) & 0xFF)};
}

std::shared_ptr<Bitmap> Renderer::ReadFrame() const {
    const int w = width(), h = height();
    auto out = std::make_shared<Bitmap>(w, h);
    if (w <= 0 || h <= 0) return out;
    if (surface_) {
        SDL_RenderFlush(renderer_);
        // SDL_PIXELFORMAT_RGBA32 means the bytes R, G, B, A in memory on either byte order, which
        // is the layout a Bitmap has.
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
    // The surface borrows the frame's pixels, so frame must live until it is freed.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(frame->rgba.data(), frame->width, frame->height, 32,
                                                        frame->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    std::error_code ec;
    const std::filesystem::path target(path);
    // An error here is not reported on its own; writing the file then fails and is logged.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // The picture is written beside its target and then renamed, so a failed write does not leave
    // half a file under the real name or spoil an older one.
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
        // Logged before the removal, which overwrites ec.
        Log::Error("[Render] cannot write " + path + ": " + ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine::render
