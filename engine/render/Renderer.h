#pragma once
// Draws quads, images (simple, sliced, tiled, filled) and text with SDL2, into a window or into
// an off-screen surface that needs no display. Images and text are uploaded once and kept
// while their owner lives and stays unchanged; what goes unused for a while is let go.
// Clip rectangles and alpha nest as stacks. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/FillGeometry.h"
#include "engine/render/RenderTypes.h"

struct SDL_Color;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine::render {

class FontLibrary;

class Renderer {
public:
    struct Stats {
        long imageUploads = 0;  // textures made from pixels
        long textRenders = 0;   // text runs drawn by SDL_ttf into a new texture
        int cachedImages = 0;
        int cachedTexts = 0;
        long drawCalls = 0;  // in the current frame
        RectF redrawn;       // the area the current frame draws
    };

    // Off-screen: an SDL software renderer on a surface of the given size.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height);
    // On a window: a hardware renderer when there is one, else the software one.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool offscreen() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    // Off-screen only: a new surface of that size (the caches stay).
    bool ResizeOffscreen(int width, int height);

    // Starts a frame: clears to the colour, empties the clip and alpha stacks and lets go of
    // uploads nobody used for a while.
    void BeginFrame(Color clear);
    // Starts a frame of what the probe just ended saw. An off-screen target keeps its pixels, so
    // when the last frame begun this way is still what it shows, only the area where the two
    // frames' drawing calls differ is cleared and drawn again (drawing outside it is clipped
    // away); otherwise the whole frame is. Returns the area drawn again.
    RectF BeginProbedFrame(Color clear);
    // What the target shows is no longer the last frame drawn (a window exposed): the next
    // probed frame is drawn whole.
    void ForgetShown() { shownValid_ = false; }
    // Shows the frame on a window; off-screen it only finishes the drawing.
    void EndFrame();

    // A probe instead of a frame: until EndProbe, drawing calls reach neither SDL nor the
    // caches, and only fold what they would show into a fingerprint, which EndProbe returns.
    // Two probes with the same fingerprint would draw the same pixels.
    void BeginProbe(Color clear);
    std::uint64_t EndProbe();
    bool probing() const { return probing_; }

    void FillRect(const RectF& rect, Color color);
    void FillQuad(const Quad& quad, Color color);
    // An image (or, without one, the colour alone) over the quad with the style's kind.
    void DrawImage(const ImageRef& image, const Quad& quad, Color tint, const ImageStyle& style = {});
    // A picture in a rectangle with round corners and an optional border drawn over its edge
    // (screen cards and buttons built from server-driven pages).
    void DrawRounded(const ImageRef& image, const Quad& quad, Color tint, const RoundedStyle& style);
    // A mesh in the quad's unit square, textured from the image's source rectangle.
    void DrawMesh(const ImageRef& image, const std::optional<RectF>& source, const Quad& quad,
                  const Mesh& mesh, Color tint);

    // Text laid out in the rectangle: lines broken at '\n' and, with wrap, between words; then
    // aligned. Returns the rectangle the lines took (empty when nothing was drawn).
    RectF DrawText(const std::string& utf8, const RectF& rect, const TextFormat& format, Color color);
    // One run of text with its top-left corner at the point, in one style and colour.
    void DrawTextRun(const std::string& utf8, Point topLeft, const std::string& fontPath, float pixelSize,
                     TextStyle style, Color color);
    // A part of a run in a colour of its own, from a byte offset of the run to the next part.
    struct TextSpan {
        std::size_t from = 0;
        Color color;
    };
    // One run in one style whose parts differ in colour only: its letters stand where one line of
    // text in one colour puts them, and each part takes its colour.
    void DrawTextRun(const std::string& utf8, Point topLeft, const std::string& fontPath, float pixelSize,
                     TextStyle style, std::span<const TextSpan> spans);
    // The lines DrawText would draw, for measuring.
    std::vector<std::string> WrapLines(const std::string& utf8, float width, const TextFormat& format);

    // Drawing is limited to the intersection of every pushed rectangle.
    void PushClip(const RectF& rect);
    void PopClip();
    std::optional<RectF> clip() const;
    // Every colour is multiplied by the product of the pushed alphas.
    void PushAlpha(float alpha);
    void PopAlpha();
    float alpha() const { return alpha_; }

    // What was drawn: one pixel, the whole frame, or the frame as a PNG file (written beside
    // the path and renamed, so a reader never sees half a file).
    Rgba8 ReadPixel(int x, int y) const;
    std::shared_ptr<Bitmap> ReadFrame() const;
    bool SavePng(const std::string& path) const;

    const Stats& stats() const { return stats_; }
    SDL_Renderer* sdl() const { return renderer_; }
    FontLibrary& fonts() const;
    // Frames an upload may go unused before it is let go.
    int keepUnusedFrames = 120;

private:
    Renderer() = default;
    // A part of an upload stretched once to the size it is drawn at: drawn again, it is copied
    // pixel for pixel instead of being scaled anew each frame.
    struct StretchKey {
        int x = 0, y = 0, w = 0, h = 0;  // the source part
        int drawnW = 0, drawnH = 0;
        auto operator<=>(const StretchKey&) const = default;
    };
    struct Stretched {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    struct CachedImage {
        std::weak_ptr<const void> owner;
        std::uint64_t revision = 0;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        std::map<StretchKey, Stretched> stretched;
        std::optional<bool> columnsAlike;  // every row one colour; found when first asked
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        // Where the letter at a byte offset begins in the texture, for runs drawn in parts.
        std::vector<std::pair<std::size_t, int>> starts;
    };
    using TextKey = std::tuple<std::string, int, int, std::string>;
    // One drawing call a probe saw: what it shows, and the pixels it may touch.
    struct ProbedCall {
        std::uint64_t hash = 0;
        RectF bounds;
    };

    CachedImage* UploadFor(const ImageRef& image);
    SDL_Texture* StretchedFor(CachedImage& upload, const ImageRef& image, const StretchKey& key);
    SDL_Texture* StretchInto(SDL_Renderer* renderer, SDL_Surface& source, const SDL_Rect& from, int width,
                             int height);
    static bool ColumnsAlike(CachedImage& upload, const ImageRef& image);
    bool DrawRowsIfKnown(CachedImage* upload, const ImageRef& image, const SDL_Rect& from,
                         const SDL_Rect& dst, const SDL_Color& color);
    bool ColumnReady();
    static void Release(CachedImage& upload);
    CachedText* TextFor(const std::string& utf8, const std::string& fontPath, float pixelSize,
                        TextStyle style);
    void StartFrame();
    void ApplyClip();
    std::optional<RectF> ChangedArea() const;
    int LetterStart(CachedText& text, const std::string& utf8, std::size_t at, const std::string& fontPath,
                    float pixelSize, TextStyle style);
    RectF TextBounds(const std::string& utf8, Point topLeft, const std::string& fontPath, float pixelSize,
                     TextStyle style);
    void BeginCall();
    void EndCall(const RectF& bounds, bool final = false);
    bool ClippedAway() const;
    void Sweep();
    void Fold(const void* bytes, std::size_t size);
    template <class T>
    void Fold(const T& value) {
        Fold(&value, sizeof value);
    }
    void FoldClip();
    void FoldDraw(std::uint8_t kind, const ImageRef& image, const Quad& quad, Color tint);
    void FoldSampledPixels(const ImageRef& image);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::map<const void*, CachedImage> images_;
    std::map<TextKey, CachedText> texts_;
    std::vector<RectF> clips_;
    std::vector<float> alphas_;
    float alpha_ = 1.0f;
    std::uint64_t frame_ = 0;
    Stats stats_;
    bool reportedOversize_ = false;
    bool probing_ = false;
    std::uint64_t fingerprint_ = 0;
    std::uint64_t callHash_ = 0;  // of the drawing call being probed
    // The calls of the last probe, and those of the frame the target shows.
    std::vector<ProbedCall> probed_, shown_;
    std::uint64_t probedHeader_ = 0, shownHeader_ = 0;  // clear colour and size
    bool probedValid_ = false, shownValid_ = false;
    std::optional<RectF> redrawn_;  // the area a partial frame draws again
    bool emptyClip_ = false;        // the clip in force leaves nothing to draw
    // Off-screen, while every call of the frame so far has left each row of the target in one
    // colour: that colour, row by row (empty when not known).
    std::vector<std::uint32_t> rows_;
    // A target a few pixels wide and as high as the frame, where such a call is drawn first.
    SDL_Surface* column_ = nullptr;
    SDL_Renderer* columnRenderer_ = nullptr;
};

}  // namespace engine::render
