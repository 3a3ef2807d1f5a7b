#pragma once
// Fonts for text drawing: files found through fontconfig (DejaVu Sans by default, at its known
// Debian path when fontconfig has no answer), opened with SDL_ttf once per file, size and
// style and kept. Main thread only, like the renderer, but for the search of the default
// faces, which may run on a worker from the start (FindDefaultFacesInBackground).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "engine/render/RenderTypes.h"

typedef struct _TTF_Font TTF_Font;  // NOLINT: SDL_ttf's own declaration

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
    // The file used when a text names no font.
    const std::string& defaultFontPath() const;

    // The font for a file (empty: the default), a size in pixels and a style: a bold or italic
    // face of the default family when the system has one, else the style drawn by SDL_ttf.
    // nullptr when the file cannot be opened (logged once per file).
    TTF_Font* Get(const std::string& path, float pixelSize, TextStyle style);

    // Metrics in pixels; 0 when the font cannot be opened.
    float Advance(const std::string& path, float pixelSize, TextStyle style, char32_t glyph);
    float LineHeight(const std::string& path, float pixelSize);
    float Ascent(const std::string& path, float pixelSize);
    // Width of a UTF-8 run as SDL_ttf draws it (kerning included).
    float MeasureWidth(const std::string& path, float pixelSize, TextStyle style, const std::string& utf8);

    int openFontCount() const { return static_cast<int>(fonts_.size()); }

    struct Faces {
        std::string regular, bold, italic, boldItalic;
    };

private:
    std::string FaceFor(const std::string& path, TextStyle style, bool& synthetic) const;
    // The default faces, waited for at the first call.
    const Faces& faces() const;

    mutable std::optional<Faces> faces_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::map<std::string, bool> failed_;
    bool ttfStarted_ = false;
};

}  // namespace engine::render
