#pragma once
// Fonts for text drawing: files found through fontconfig (DejaVu Sans by default, at its known
// Debian path when fontconfig has no answer), opened with SDL_ttf once per file, size and
// style and kept. Any thread: one lock serves SDL_ttf to one thread at a time, so that the
// default faces may be searched (FindDefaultFacesInBackground) and the first frames' fonts
// opened and their letters laid out (WarmUpInBackground) on workers while the main thread
// goes on.
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/RenderTypes.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT: SDL_ttf's own declaration
struct SDL_Surface;

namespace engine::render {

class FontLibrary {
public:
    // The process-wide library; SDL_ttf is started on first use.
    static FontLibrary& Shared();

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // A font file matching a fontconfig pattern ("DejaVu Sans:bold", "monospace"), or empty.
    // Any thread.
    static std::string FindSystemFont(const std::string& pattern);
    // Starts the search of the default family's faces on a worker thread, once: reading
    // fontconfig's configuration takes milliseconds that the first text need not wait for
    // when the search starts with the process. The library takes its result at its first use.
    static void FindDefaultFacesInBackground();
    // A face of the default family at a pixel size, and letters to lay out and draw in it.
    struct Warm {
        float pixelSize = 0;
        TextStyle style = TextStyle::Normal;
        std::string letters;
    };
    // Opens those fonts of the shared library on a worker thread and lays out and draws their
    // letters once, so that a first frame finds them ready. Done once the future is.
    static std::shared_future<void> WarmUpInBackground(std::vector<Warm> fonts);
    // The file used when a text names no font.
    const std::string& defaultFontPath() const;

    // The text drawn white in the font for a file (empty: the default), a size in pixels and a
    // style: a bold or italic face of the default family when the system has one, else the
    // style drawn by SDL_ttf. nullptr when the file cannot be opened (logged once per file) or
    // SDL_ttf draws nothing; the caller frees the surface.
    SDL_Surface* DrawWhite(const std::string& path, float pixelSize, TextStyle style,
                           const std::string& utf8);
    // Whether that font opens.
    bool Opens(const std::string& path, float pixelSize, TextStyle style);

    // Metrics in pixels; 0 when the font cannot be opened.
    float Advance(const std::string& path, float pixelSize, TextStyle style, char32_t glyph);
    float LineHeight(const std::string& path, float pixelSize);
    float Ascent(const std::string& path, float pixelSize);
    // Width of a UTF-8 run as SDL_ttf draws it (kerning included).
    float MeasureWidth(const std::string& path, float pixelSize, TextStyle style, const std::string& utf8);

    int openFontCount() const;

    struct Faces {
        std::string regular, bold, italic, boldItalic;
    };

private:
    // With the lock held.
    TTF_Font* Get(const std::string& path, float pixelSize, TextStyle style);
    void WarmUp(const Warm& warm);
    std::string FaceFor(const std::string& path, TextStyle style, bool& synthetic) const;
    // The default faces, waited for at the first call.
    const Faces& faces() const;

    mutable std::optional<Faces> faces_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::map<std::string, bool> failed_;
    bool ttfStarted_ = false;
    mutable std::recursive_mutex mutex_;
};

}  // namespace engine::render
