/*
 * Finds the four faces of the default family, opens fonts through SDL_ttf and answers metric and
 * drawing requests from a cache of open fonts. Those requests go through Get, which has FaceFor
 * turn a path and style into a file and then looks up that file at a whole pixel size. One
 * recursive mutex per library covers the cache and stays locked while a font from Get is in use,
 * because a later Get may close it. The face search runs on a worker once per process, and the
 * first request that needs a face waits for it. Warm-up jobs use the same methods from workers of
 * their own.
 */
#include "engine/render/FontLibrary.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace engine::render {

namespace {

constexpr const char* kDebianDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDebianDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kDebianDejaVuOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
constexpr const char* kDebianDejaVuBoldOblique =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
// More fonts than this open at once and the cache starts over; a UI uses a handful.
constexpr std::size_t kMaxOpenFonts = 96;

// The error_code overload makes a failed check count as a missing file instead of throwing. An
// empty result for a styled face later sends FaceFor to the regular one.
std::string OrFallback(std::string found, const char* fallback) {
    if (!found.empty()) return found;
    std::error_code ec;
    return std::filesystem::exists(fallback, ec) ? std::string(fallback) : std::string();
}

// The whole size SDL_ttf opens: 15.5 gives 16, while 0.3 rounds to 0 and is raised to 1. The
// metrics divide by this value, so it must stay above zero.
int PixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

// Shared by all libraries of the process. g_search is assigned only inside the call_once, so call
// FindDefaultFacesInBackground before get(); the exit handler checks valid() instead.
std::once_flag g_searchStarted;
std::shared_future<FontLibrary::Faces> g_search;

// fontconfig's best match for a pattern, or null; the caller destroys it.
FcPattern* BestMatch(const char* pattern) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!p) return nullptr;
    // Both substitutions must come before FcFontMatch, which expects a pattern completed with the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcPatternDestroy(p);
    return match;
}

// A font matched by family but not by style would be the regular face: only take the face
// when fontconfig says it is the style asked for.
std::string FindStyledFace(const char* pattern, int weight, int slant) {
    std::string path = FontLibrary::FindSystemFont(pattern);
    if (path.empty()) return path;
    // Matched a second time because FindSystemFont returns only the path, while the check needs
    // the weight and slant fontconfig settled on.
    FcPattern* match = BestMatch(pattern);
    if (!match) return {};
    int w = 0, s = 0;
    const bool ok = FcPatternGetInteger(match, FC_WEIGHT, 0, &w) == FcResultMatch &&
                    FcPatternGetInteger(match, FC_SLANT, 0, &s) == FcResultMatch;
    FcPatternDestroy(match);
    if (!ok) return {};
    // Compares bold with bold rather than exact weights: a demibold face passes for a bold
    // request, a regular one does not. Slant works alike, so an italic face satisfies an oblique
    // request.
    if ((weight >= FC_WEIGHT_BOLD) != (w >= FC_WEIGHT_DEMIBOLD)) return {};
    if ((slant != FC_SLANT_ROMAN) != (s != FC_SLANT_ROMAN)) return {};
    return path;
}

// Debian's files are taken where they are, without asking fontconfig, whose start (reading its
// configuration and caches) would hold the first text back; elsewhere fontconfig finds them.
FontLibrary::Faces FindDefaultFaces() {
    std::error_code ec;
    // All four files must be there; if one is missing, every face goes through fontconfig, with
    // these paths left as fallbacks.
    const bool debian = std::filesystem::exists(kDebianDejaVu, ec) &&
                        std::filesystem::exists(kDebianDejaVuBold, ec) &&
                        std::filesystem::exists(kDebianDejaVuOblique, ec) &&
                        std::filesystem::exists(kDebianDejaVuBoldOblique, ec);
    if (debian) return {kDebianDejaVu, kDebianDejaVuBold, kDebianDejaVuOblique, kDebianDejaVuBoldOblique};
    return {OrFallback(FontLibrary::FindSystemFont("DejaVu Sans"), kDebianDejaVu),
            OrFallback(FindStyledFace("DejaVu Sans:bold", FC_WEIGHT_BOLD, FC_SLANT_ROMAN), kDebianDejaVuBold),
            OrFallback(FindStyledFace("DejaVu Sans:oblique", FC_WEIGHT_REGULAR, FC_SLANT_OBLIQUE),
                       kDebianDejaVuOblique),
            OrFallback(FindStyledFace("DejaVu Sans:bold:oblique", FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE),
                       kDebianDejaVuBoldOblique)};
}

}  // namespace

void FontLibrary::FindDefaultFacesInBackground() {
    std::call_once(g_searchStarted,
                   [] { g_search = std::async(std::launch::async, FindDefaultFaces).share(); });
}

// Call with mutex_ held, since it fills faces_ on first use. get() blocks until the worker is
// done; after that the stored copy is returned, so the missing font is logged once per library.
const FontLibrary::Faces& FontLibrary::faces() const {
    if (faces_) return *faces_;
    FindDefaultFacesInBackground();
    faces_ = g_search.get();
    if (faces_->regular.empty())
        Log::Error("[Render] no default font: install fonts-dejavu-core (text will not be drawn)");
    return *faces_;
}

// The reference stays valid after the lock is released, because faces_ is never changed once
// filled.
const std::string& FontLibrary::defaultFontPath() const {
    std::lock_guard lock(mutex_);
    return faces().regular;
}

int FontLibrary::openFontCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(fonts_.size());
}

std::shared_future<void> FontLibrary::WarmUpInBackground(std::vector<Warm> fonts) {
    FindDefaultFacesInBackground();
    // Made here, so that it outlives the worker, which the exit waits for.
    FontLibrary& library = Shared();
    static std::mutex mutex;
    static std::vector<std::shared_future<void>> running;
    std::lock_guard lock(mutex);
    // Registered after the library, the mutex and the list exist, so at exit this handler runs
    // before any of them is destroyed.
    static const bool waitsAtExit = [] {
        std::atexit([] {
            std::lock_guard lock(mutex);
            for (auto& job : running) job.wait();
        });
        return true;
    }();
    (void)waitsAtExit;
    // Each font takes the library's lock separately, so another thread can get in between two
    // fonts of a long list.
    auto job = std::async(std::launch::async, [&library, fonts = std::move(fonts)] {
                   for (const Warm& warm : fonts) library.WarmUp(warm);
               }).share();
    // The kept copy lets the exit handler wait for the job and lets a caller drop its future
    // without blocking on the worker.
    running.push_back(job);
    return job;
}

// What a text's layout and drawing ask of its font first: the font opened, its glyphs'
// advances, its line height, its width as SDL_ttf lays it out, and its letters drawn.
void FontLibrary::WarmUp(const Warm& warm) {
    std::lock_guard lock(mutex_);
    if (!Get("", warm.pixelSize, warm.style) || warm.letters.empty()) return;
    // Line height is read from the Normal style, so warming a bold entry opens two fonts at that
    // size, just as measuring and drawing bold text would.
    LineHeight("", warm.pixelSize);
    for (char32_t c : DecodeUtf8Lenient(warm.letters)) Advance("", warm.pixelSize, warm.style, c);
    MeasureWidth("", warm.pixelSize, warm.style, warm.letters);
    if (SDL_Surface* drawn = DrawWhite("", warm.pixelSize, warm.style, warm.letters)) SDL_FreeSurface(drawn);
}

SDL_Surface* FontLibrary::DrawWhite(const std::string& path, float pixelSize, TextStyle style,
                                    const std::string& utf8) {
    std::lock_guard lock(mutex_);
    TTF_Font* font = Get(path, pixelSize, style);
    return font ? TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
}

bool FontLibrary::Opens(const std::string& path, float pixelSize, TextStyle style) {
    std::lock_guard lock(mutex_);
    return Get(path, pixelSize, style) != nullptr;
}

FontLibrary& FontLibrary::Shared() {
    static FontLibrary library;
    return library;
}

std::string FontLibrary::FindSystemFont(const std::string& pattern) {
    // fontconfig's caches live until FcFini; ending them at exit keeps leak checkers quiet. A
    // search still running on its worker ends first.
    static const bool started = [] {
        if (!FcInit()) return false;
        std::atexit([] {
            if (g_search.valid()) g_search.wait();
            FcFini();
        });
        return true;
    }();
    // A failed FcInit is remembered, so every later search returns empty without trying again.
    if (!started) return {};
    FcPattern* match = BestMatch(pattern.c_str());
    std::string path;
    if (match) {
        FcChar8* file = nullptr;
        // The file string belongs to the match, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    // fontconfig answers from its caches, which can still list a file that has since been removed.
    std::error_code ec;
    if (!path.empty() && !std::filesystem::exists(path, ec)) path.clear();
    return path;
}

FontLibrary::FontLibrary() {
    // SDL_ttf counts its starts: each library starts it once and ends it once, so that one
    // library ending leaves another's fonts open.
    if (TTF_Init() == 0) {
        ttfStarted_ = true;
    } else {
        Log::Error(std::string("[Render] SDL_ttf did not start: ") + TTF_GetError());
    }
}

// Fonts are closed before TTF_Quit, because closing one needs SDL_ttf still running.
FontLibrary::~FontLibrary() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    fonts_.clear();
    if (ttfStarted_) TTF_Quit();
}

// Picks the file and reports in synthetic whether SDL_ttf must imitate the style. A named file
// other than the default regular has no known siblings, so any style on it is synthetic. Naming
// the default regular file acts like an empty path and can reach the real bold or italic face.
std::string FontLibrary::FaceFor(const std::string& path, TextStyle style, bool& synthetic) const {
    synthetic = false;
    const Faces& f = faces();
    if (!path.empty() && path != f.regular) {
        synthetic = style != TextStyle::Normal;
        return path;
    }
    const std::string* face = &f.regular;
    if (style == TextStyle::Bold) face = &f.bold;
    if (style == TextStyle::Italic) face = &f.italic;
    if (style == TextStyle::BoldItalic) face = &f.boldItalic;
    if (face->empty()) {
        synthetic = style != TextStyle::Normal;
        return f.regular;
    }
    return *face;
}

// Returns a font owned by the cache, or nullptr. The pointer holds only until the next Get, which
// may empty the cache, so callers keep the lock while using it and never store it.
TTF_Font* FontLibrary::Get(const std::string& path, float pixelSize, TextStyle style) {
    std::lock_guard lock(mutex_);
    if (!ttfStarted_) return nullptr;
    bool synthetic = false;
    const std::string file = FaceFor(path, style, synthetic);
    if (file.empty()) return nullptr;
    const int px = PixelSize(pixelSize);
    // Only an imitated style enters the key. Bold with its own face is keyed as (bold file, 16,
    // 0), while bold imitated on a named file is (that file, 16, Bold), apart from the same file's
    // plain entry.
    const int styleKey = synthetic ? static_cast<int>(style) : 0;
    const auto key = std::make_tuple(file, px, styleKey);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Failure is remembered per file, not per size, so one failed open stops further attempts and
    // log lines for it. Sizes already open are still found by the lookup above.
    if (failed_.count(file)) return nullptr;
    if (fonts_.size() >= kMaxOpenFonts) {
        for (auto& [k, font] : fonts_) TTF_CloseFont(font);
        fonts_.clear();
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), px);
    if (!font) {
        failed_[file] = true;
        Log::Error("[Render] cannot open font " + file + ": " + TTF_GetError());
        return nullptr;
    }
    int ttfStyle = TTF_STYLE_NORMAL;
    if (synthetic && (style == TextStyle::Bold || style == TextStyle::BoldItalic)) ttfStyle |= TTF_STYLE_BOLD;
    if (synthetic && (style == TextStyle::Italic || style == TextStyle::BoldItalic))
        ttfStyle |= TTF_STYLE_ITALIC;
    TTF_SetFontStyle(font, ttfStyle);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

// With size 15.5 the font is opened at 16, so an advance of 8 comes back as 8 * 15.5 / 16 = 7.75.
// A glyph whose metrics cannot be read counts as 0 wide.
float FontLibrary::Advance(const std::string& path, float pixelSize, TextStyle style, char32_t glyph) {
    std::lock_guard lock(mutex_);
    TTF_Font* font = Get(path, pixelSize, style);
    if (!font) return 0;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, static_cast<Uint32>(glyph), &minx, &maxx, &miny, &maxy, &advance) != 0)
        return 0;
    // The font was opened at a whole pixel size; scale to the size asked for.
    return static_cast<float>(advance) * pixelSize / static_cast<float>(PixelSize(pixelSize));
}

float FontLibrary::LineHeight(const std::string& path, float pixelSize) {
    std::lock_guard lock(mutex_);
    TTF_Font* font = Get(path, pixelSize, TextStyle::Normal);
    if (!font) return 0;
    return static_cast<float>(TTF_FontLineSkip(font)) * pixelSize / static_cast<float>(PixelSize(pixelSize));
}

float FontLibrary::Ascent(const std::string& path, float pixelSize) {
    std::lock_guard lock(mutex_);
    TTF_Font* font = Get(path, pixelSize, TextStyle::Normal);
    if (!font) return 0;
    return static_cast<float>(TTF_FontAscent(font)) * pixelSize / static_cast<float>(PixelSize(pixelSize));
}

// Unlike Advance, the result is not scaled back: it is the width at the rounded size, the one
// DrawWhite renders at.
float FontLibrary::MeasureWidth(const std::string& path, float pixelSize, TextStyle style,
                                const std::string& utf8) {
    std::lock_guard lock(mutex_);
    TTF_Font* font = Get(path, pixelSize, style);
    if (!font || utf8.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

}  // namespace engine::render
