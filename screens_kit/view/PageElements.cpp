/*
 * Turns element descriptions into live UI components and runs them. CreateElement makes the object
 * of a given kind, and its Setup then reads the JSON parameters. Each kind calls View::Setup
 * first, which makes the material, border, opacity and animator that the kind adjusts or replaces.
 * Show and hide notices start and rest animations, videos and host messages. Pictures and clips
 * come from one shared bundle, which AssetsHelper must load beforehand. ButtonView turns a press
 * into ActionsManager requests and host events and picks the target page by the account's state.
 */
#include "screens_kit/view/PageElements.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <locale>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Utf8.h"
#include "engine/io/Assets.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Screen.h"
#include "platform/os/Browser.h"
#include "platform/video/VideoPlayer.h"
#include "screens_kit/view/ActionsManager.h"
#include "screens_kit/view/PageController.h"
#include "screens_kit/view/Slides.h"

namespace Orvix::Kit::DynamicView {

namespace ui = engine::ui;
namespace fs = std::filesystem;
using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

namespace {

const engine::Logger kLog("DynamicView");

// A missing key, a value of another type and parameters that are no JSON object all give nullopt.
// A wrongly typed value in a page therefore acts like an absent one and does not throw; Number
// follows the same rule with its fallback.
std::optional<std::string> Text(const json& p, const char* key) {
    auto it = p.find(key);
    if (it == p.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
double Number(const json& p, const char* key, double fallback = 0) {
    auto it = p.find(key);
    return it != p.end() && it->is_number() ? it->get<double>() : fallback;
}

ui::Color ToUi(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
// Absent text and text that is not a colour give the same nullopt, so callers choose one default
// for both.
std::optional<ui::Color> ParseColor(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto c = ParseHtmlColor(*text);
    if (!c) return std::nullopt;
    return ToUi(*c);
}

// A child stretched over its parent.
ui::RectTransform& Stretched(const std::string& name, ui::RectTransform& parent) {
    ui::RectTransform* r = ui::CreateRect(name, &parent);
    r->SetAnchors({0, 0}, {1, 1});
    r->SetOffsetMin({0, 0});
    r->SetOffsetMax({0, 0});
    return *r;
}

struct Bundle {
    fs::path folder;
    std::map<std::string, std::shared_ptr<ui::Texture2D>> images;
};
// One bundle serves the whole process, and nullopt means that none is loaded. Its picture cache
// lives as long as the bundle, but the textures are shared pointers, so elements on screen keep
// theirs after an unload.
std::optional<Bundle>& TheBundle() {
    static std::optional<Bundle> bundle;
    return bundle;
}

// A file that cannot be opened gives null without a log entry; one that opens but does not decode
// is logged.
std::shared_ptr<ui::Texture2D> LoadPng(const fs::path& path) {
    auto bytes = engine::io::File::ReadAllBytes(path.string());
    if (!bytes) return nullptr;
    auto texture = std::make_shared<ui::Texture2D>();
    std::string error;
    if (!engine::render::LoadImageInto(*texture, *bytes, &error)) {
        kLog.Error("picture " + path.filename().string() + " cannot be read: " + error);
        return nullptr;
    }
    texture->name = path.stem().string();
    return texture;
}

// The label and text-field font rules.
TextLook ReadLook(const json& p, const ViewElementsAsset& assets, int fontSize) {
    TextLook look;
    look.fontSize = fontSize;
    const auto alignment = Text(p, "alignment");
    look.alignment = alignment == "right"    ? ui::TextAnchor::MiddleRight
                     : alignment == "center" ? ui::TextAnchor::MiddleCenter
                                             : ui::TextAnchor::MiddleLeft;
    const auto type = Text(p, "fontType");
    // The regular weight is the fallback. The branches below replace it only when they find a
    // font, so an unknown weight or font name leaves the text in this one.
    look.font = assets.WeightFont("regular");
    if (type == "system") {
        // A style wins over a weight: when both are given, the weight is not read.
        if (auto style = Text(p, "systemFontStyle")) {
            look.style = *style == "bold"     ? ui::FontStyle::Bold
                         : *style == "italic" ? ui::FontStyle::Italic
                                              : ui::FontStyle::Normal;
        } else if (auto weight = Text(p, "systemFontWeight")) {
            if (auto font = assets.WeightFont(*weight)) look.font = font;
            look.styleFromWeight = true;
        }
    } else if (type == "other") {
        std::string name = Text(p, "otherFontName").value_or("");
        // The part after the first dash gives the style and the part before it the family:
        // "Serif-BoldOblique" asks for the font "Serif" in BoldAndItalic. A name without a dash is
        // looked up whole and keeps the default style.
        if (auto dash = name.find('-'); dash != std::string::npos) {
            const std::string style = name.substr(dash + 1);
            const bool bold = style.find("Bold") != std::string::npos;
            const bool italic =
                style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
            look.style = bold && italic ? ui::FontStyle::BoldAndItalic
                         : bold         ? ui::FontStyle::Bold
                         : italic       ? ui::FontStyle::Italic
                                        : ui::FontStyle::Normal;
            name = name.substr(0, dash);
        }
        if (auto font = assets.SystemFont(name)) look.font = font;
    }
    return look;
}

void Apply(ui::Text& text, const TextLook& look, bool withStyle = true) {
    text.SetFontSize(look.fontSize);
    text.SetAlignment(look.alignment);
    text.SetFont(look.font);
    if (withStyle) text.SetFontStyle(look.style);
}

// Pictures of the checkbox when the page names none: an empty and a ticked box.
std::shared_ptr<ui::Texture2D> BoxTexture(bool ticked) {
    constexpr int n = 48;
    auto t = std::make_shared<ui::Texture2D>();
    t->width = t->height = n;
    t->name = ticked ? "box_on" : "box_off";
    t->rgba.assign(n * n * 4, 0);
    auto put = [&](int x, int y) {
        // Writes outside the square are dropped, so the strokes below need no clipping of their
        // own.
        if (x < 0 || y < 0 || x >= n || y >= n) return;
        std::fill_n(t->rgba.begin() + (y * n + x) * 4, 4, std::uint8_t{255});
    };
    // Draws the frame, four pixels thick, by walking along the four sides at once.
    for (int i = 0; i < n; ++i)
        for (int w = 0; w < 4; ++w) put(i, w), put(i, n - 1 - w), put(w, i), put(n - 1 - w, i);
    // The tick is two diagonal strokes, five pixels high at each column. The short one runs down
    // from (10, 24) to (19, 33), and the long one goes up from there to (46, 6).
    if (ticked)
        for (int i = 0; i < 28; ++i)
            for (int w = -2; w <= 2; ++w) {
                if (i < 10) put(10 + i, 24 + i + w);
                put(19 + i, 33 - i + w);
            }
    return t;
}

// A dark picture with a play sign, for a clip that has nothing to show.
std::shared_ptr<ui::Texture2D> VideoPlaceholder() {
    constexpr int w = 160, h = 90;
    auto t = std::make_shared<ui::Texture2D>();
    t->width = w;
    t->height = h;
    t->name = "video_placeholder";
    t->rgba.resize(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A play triangle in the middle.
            const int dx = x - 68, dy = std::abs(y - 45);
            // The half height shrinks with each column: at dx = 0 it is 17, so 33 rows are lit,
            // and at dx = 29 it is 17 - 16 = 1, which leaves only the middle row. The tip
            // therefore points right.
            const bool sign = dx >= 0 && dx < 30 && dy < 17 - dx * 17 / 30;
            const std::uint8_t v = sign ? 230 : 30;
            std::uint8_t* px = &t->rgba[(y * w + x) * 4];
            px[0] = v;
            px[1] = v;
            px[2] = sign ? 230 : 40;
            px[3] = 255;
        }
    return t;
}

// A clip given as its first frame alone: shows that picture and keeps the playing time, so loop
// counts and resuming behave as they would.
class StillPlayer final : public VideoPlayer {
public:
    void SetClip(const VideoClip& clip) override {
        _picture = clip.poster ? clip.poster : VideoPlaceholder();
    }
    std::shared_ptr<ui::Texture2D> Picture() const override { return _picture; }
    void Prepare() override {}
    // The start is set back by the time already played: paused at 2 s and resumed when the clock
    // reads 10, it is 8, so at 13 the clip stands at 5 s. A second Play while playing must not do
    // this again, or the time would jump back.
    void Play() override {
        if (!_playing) _startedAt = engine::Time::timeAsDouble() - _time;
        _playing = true;
    }
    void Pause() override {
        _time = Time();
        _playing = false;
    }
    double Time() const override { return _playing ? engine::Time::timeAsDouble() - _startedAt : _time; }
    // Both values are set so that the new position holds whether the clip is playing or paused.
    void Seek(double seconds) override {
        _time = seconds;
        _startedAt = engine::Time::timeAsDouble() - seconds;
    }
    bool IsLooping() const override { return _looping; }
    void SetLooping(bool looping) override { _looping = looping; }
    bool IsPlaying() const override { return _playing; }

private:
    std::shared_ptr<ui::Texture2D> _picture;
    double _time = 0, _startedAt = 0;
    bool _playing = false, _looping = true;
};

// Decodes the clip's file on the video player's worker into its texture, of the clip's size. Play
// and seek asked before the clip is open are kept and applied once its first frame is in; a clip
// that does not decode is logged and shows its first-frame picture, or the stand-in.
class ClipPlayer final : public VideoPlayer {
public:
    // Looping is the default, and VideoView switches it off only when the page asks for a single
    // run. The decoder's end signal is passed on as this player's own, so VideoView can count runs
    // without knowing the decoder.
    ClipPlayer() {
        _player.SetLooping(true);
        _end = _player.LoopPointReached.Scoped([this] { loopPointReached.Raise(); });
    }
    void SetClip(const VideoClip& clip) override {
        _clip = clip;
        _stillPicture = clip.poster ? clip.poster : VideoPlaceholder();
    }
    // The first-frame picture, when the bundle has one, shows until the decoder's first frame.
    std::shared_ptr<ui::Texture2D> Picture() const override {
        if (_player.isPrepared()) return _player.texture();
        return _player.failed() || _clip.poster ? _stillPicture : _player.texture();
    }
    void Prepare() override { _player.Prepare(_clip.path); }
    void Update(double deltaSeconds) override {
        // The state before the update is kept so that the part below runs once, in the frame where
        // the clip opens or fails. Running it each frame would seek back again and again and log
        // the error endlessly.
        const bool wasOpen = _player.isPrepared() || _player.failed();
        _player.Update(deltaSeconds);
        if (wasOpen) return;
        if (_player.failed()) {
            kLog.Error("Video cannot be played (" + _clip.name + "): " + _player.error());
        } else if (_player.isPrepared()) {
            if (_seek && *_seek > 0) _player.Seek(*_seek);
            if (_wantsPlay) _player.Play();
        }
    }
    void Play() override {
        _wantsPlay = true;
        _player.Play();
    }
    void Pause() override {
        _wantsPlay = false;
        _player.Pause();
    }
    // Before the clip is open this gives the position asked for, so a slide hidden early saves
    // that position and not zero.
    double Time() const override { return _player.isPrepared() ? _player.time() : _seek.value_or(0); }
    void Seek(double seconds) override {
        if (_player.isPrepared())
            _player.Seek(seconds);
        else
            _seek = seconds;
    }
    bool IsLooping() const override { return _player.isLooping(); }
    void SetLooping(bool looping) override { _player.SetLooping(looping); }
    // A Play that waits for the clip to open already counts as playing.
    bool IsPlaying() const override { return _player.isPrepared() ? _player.isPlaying() : _wantsPlay; }

private:
    VideoClip _clip;
    std::shared_ptr<ui::Texture2D> _stillPicture;
    platform::video::VideoPlayer _player;
    std::optional<double> _seek;
    bool _wantsPlay = false;
    // Declared after _player and so destroyed before it: the subscription ends while the decoder
    // it belongs to still exists.
    engine::Subscription _end;
};

}  // namespace

// ---- assets -------------------------------------------------------------------------------

namespace {

// A square picture drawn from a shape given in unit coordinates (y down), 4 x 4 samples a pixel
// for smooth edges; colourOf gives the colour where the shape covers.
std::shared_ptr<ui::Texture2D> DrawShape(const char* name, int size,
                                         const std::function<bool(float, float)>& covers,
                                         const std::function<ui::Color(float, float)>& colourOf) {
    auto t = std::make_shared<ui::Texture2D>();
    t->width = t->height = size;
    t->name = name;
    t->rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    constexpr int n = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Counts how many of the 16 sample points in the pixel are covered. The count scales
            // the opacity: with 8 hits an opaque colour gets the alpha 255 * 8 / 16, stored as
            // 127. The colour itself is asked once, at the pixel's centre.
            int hits = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                    hits += covers((x + (sx + 0.5f) / n) / size, (y + (sy + 0.5f) / n) / size) ? 1 : 0;
            if (!hits) continue;
            const ui::Color c = colourOf((x + 0.5f) / size, (y + 0.5f) / size);
            std::uint8_t* px = &t->rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            px[0] = static_cast<std::uint8_t>(c.r * 255);
            px[1] = static_cast<std::uint8_t>(c.g * 255);
            px[2] = static_cast<std::uint8_t>(c.b * 255);
            px[3] = static_cast<std::uint8_t>(c.a * 255 * hits / (n * n));
        }
    return t;
}

bool InCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
// Turns the point into the ellipse's own axes and tests it there. As y grows downwards, a positive
// angle turns the ellipse clockwise on screen, so -45 makes its long axis rise to the right.
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry, float degrees) {
    const float a = degrees * 3.14159265f / 180, dx = x - cx, dy = y - cy;
    const float u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
    return u * u / (rx * rx) + v * v / (ry * ry) <= 1;
}

bool InAppleLogo(float x, float y) {
    const bool body = InCircle(x, y, 0.33f, 0.56f, 0.24f) || InCircle(x, y, 0.67f, 0.56f, 0.24f) ||
                      InEllipse(x, y, 0.5f, 0.68f, 0.3f, 0.26f, 0);
    const bool bite = InCircle(x, y, 0.95f, 0.5f, 0.15f);
    const bool notch = InCircle(x, y, 0.5f, 0.99f, 0.08f);
    const bool leaf = InEllipse(x, y, 0.6f, 0.16f, 0.13f, 0.06f, -45);
    // The bite and the notch are cut from the body alone, so neither can take a piece out of the
    // leaf.
    return (body && !bite && !notch) || leaf;
}

bool InFacebookF(float x, float y) {
    const bool stem = x >= 0.46f && x <= 0.6f && y >= 0.36f;
    const bool bar = x >= 0.34f && x <= 0.72f && y >= 0.46f && y <= 0.57f;
    // The top curls right from the stem.
    const float d2 = (x - 0.74f) * (x - 0.74f) + (y - 0.36f) * (y - 0.36f);
    // A quarter ring around (0.74, 0.36) with radii 0.14 and 0.28. It joins its neighbours
    // exactly: at the left it spans x from 0.46 to 0.60, the width of the stem, and at the top y
    // from 0.08 to 0.22, the height of the cap.
    const bool curl = x <= 0.74f && y <= 0.36f && d2 <= 0.28f * 0.28f && d2 >= 0.14f * 0.14f;
    const bool cap = x >= 0.74f && x <= 0.79f && y >= 0.08f && y <= 0.22f;
    return stem || bar || curl || cap;
}

}  // namespace

std::shared_ptr<ui::Texture2D> ViewElementsAsset::DrawnAppleLogo() {
    // Drawn on first use and then shared by the buttons that show it, because 16 samples for each
    // of 256 x 256 pixels are too much to repeat for every button.
    static const auto logo =
        DrawShape("apple_sign_in", 256, InAppleLogo, [](float, float) { return ui::Color::white(); });
    return logo;
}

std::shared_ptr<ui::Texture2D> ViewElementsAsset::DrawnFacebookLogo() {
    static const auto logo = DrawShape(
        "facebook_sign_in", 256, [](float x, float y) { return InCircle(x, y, 0.5f, 0.5f, 0.5f); },
        [](float x, float y) {
            // The letter is a matter of colour only. The covered shape is the full disc, so the
            // edges of the letter are not smoothed as the rim of the disc is.
            return InFacebookF(x, y) ? ui::Color::white()
                                     : ui::Color{0x18 / 255.0f, 0x77 / 255.0f, 0xF2 / 255.0f, 1};
        });
    return logo;
}

std::shared_ptr<ui::Font> ViewElementsAsset::WeightFont(const std::string& weight) const {
    static const char* weights[] = {"ultralight", "thin", "light", "regular", "medium",
                                    "semibold",   "bold", "heavy", "black"};
    // Only these nine names pass, so the cache below holds nine fonts at most and free text from a
    // page does not get into the font pattern. Null tells ReadLook to keep its fallback.
    if (std::find_if(std::begin(weights), std::end(weights), [&](const char* w) { return weight == w; }) ==
        std::end(weights))
        return nullptr;
    static std::map<std::string, std::shared_ptr<ui::Font>> fonts;
    // Each weight is looked up in the system once; later calls share the font.
    auto& font = fonts[weight];
    if (!font)
        font = std::make_shared<ui::Font>(
            ui::Font{weight, engine::render::FontLibrary::FindSystemFont("sans-serif:" + weight)});
    return font;
}

// Null stands for an empty or refused name and for a font that is not found; ReadLook then stays
// with the regular font. A found font is made anew on each call, unlike those of WeightFont.
std::shared_ptr<ui::Font> ViewElementsAsset::SystemFont(const std::string& name) const {
    if (name.empty()) return nullptr;
    // fontconfig patterns use ':' and ',' as separators; a name from a page cannot add any.
    if (name.find_first_of(":,=\\") != std::string::npos) return nullptr;
    const std::string path = engine::render::FontLibrary::FindSystemFont(name);
    if (path.empty()) return nullptr;
    return std::make_shared<ui::Font>(ui::Font{name, path});
}

bool AssetsHelper::LoadBundle(const std::string& folder) {
    std::string path = folder;
    // An empty folder means that the asset roots are searched in order, and the first one that
    // holds the bundle wins.
    if (path.empty())
        for (const auto& root : engine::io::Paths::assetRoots())
            if (fs::is_directory(root / "DynamicViewAssetBundles" / "dynamicviewbundle")) {
                path = (root / "DynamicViewAssetBundles" / "dynamicviewbundle").string();
                break;
            }
    if (path.empty() || !fs::is_directory(path)) {
        kLog.Error("the screens asset bundle is missing");
        // A failed load also drops the bundle that was there before, so after false no picture can
        // be had.
        TheBundle().reset();
        return false;
    }
    // The new bundle starts with an empty cache, so pictures are read again even when the same
    // folder is loaded twice.
    TheBundle() = Bundle{path, {}};
    return true;
}

void AssetsHelper::UnloadBundle() {
    TheBundle().reset();
}

std::shared_ptr<ui::Texture2D> AssetsHelper::GetImageByName(const std::string& name) {
    auto& bundle = TheBundle();
    if (!bundle) {
        kLog.Error("Asset Bundle is not ready to deliver images");
        return nullptr;
    }
    if (name.empty()) {
        kLog.Error("Can't search image with a NullOrEmpty name");
        return nullptr;
    }
    // The name comes from the page and becomes part of a path, so anything but a plain file name
    // is turned down before the disk is touched.
    if (!engine::io::File::IsPlainName(name)) return nullptr;
    // The entry is made before the file is read and stays when the read fails. A missing or broken
    // picture is thus cached as null and not tried again until the bundle is loaded anew.
    auto [it, added] = bundle->images.try_emplace(name);
    if (added) it->second = LoadPng(bundle->folder / (name + ".png"));
    return it->second;
}

std::optional<VideoClip> AssetsHelper::GetVideoByName(const std::string& name) {
    auto& bundle = TheBundle();
    if (!bundle) return std::nullopt;
    if (name.empty()) {
        kLog.Error("Can't search video with a NullOrEmpty name");
        return std::nullopt;
    }
    // Drops the extension the page gives, since the bundle decides which file type exists:
    // "intro.mp4" and "intro" both look for "intro". Without a dot rfind gives npos and the name
    // stays whole.
    const std::string clip = name.substr(0, name.rfind('.'));
    if (!engine::io::File::IsPlainName(clip)) return std::nullopt;
    VideoClip found{clip, "", 0, 0, nullptr};
    // The search does not stop at a hit, so when several types exist the last one in the list is
    // taken.
    for (const char* ext : {".mp4", ".webm", ".mkv"})
        if (fs::exists(bundle->folder / (clip + ext))) found.path = (bundle->folder / (clip + ext)).string();
    // A clip may come as its first frame alone: the player shows that picture.
    if (fs::exists(bundle->folder / (clip + ".png")) && (found.poster = GetImageByName(clip))) {
        // The size is known here only through the first-frame picture; a clip without one is
        // returned with 0 x 0.
        found.width = found.poster->width;
        found.height = found.poster->height;
    }
    if (found.path.empty() && !found.poster) return std::nullopt;
    return found;
}

// ---- View ---------------------------------------------------------------------------------

ImageMaterialFit View::FitOf(const std::optional<std::string>& contentMode) {
    // Both missing and unknown modes end in Stretch.
    if (contentMode == "scaleAspectFit") return ImageMaterialFit::Fit;
    if (contentMode == "scaleAspectFill") return ImageMaterialFit::Fill;
    return ImageMaterialFit::Stretch;
}

ui::RectTransform& View::rectTransform() const {
    return ui::RectTransform::Of(gameObject());
}
// Dereferenced without a test: the object must already have its Image, which CreateElement adds
// before the view. The same holds for the CanvasGroup in the next method.
ui::Image& View::image() const {
    return *gameObject().GetComponent<ui::Image>();
}
ui::CanvasGroup& View::canvasGroup() const {
    return *gameObject().GetComponent<ui::CanvasGroup>();
}

// Makes a fresh material that takes over the border of the present one. Kinds that swap the
// material after View::Setup thus keep the border colour read there. A negative radius becomes 0.
std::shared_ptr<ui::ImageMaterial> View::NewMaterial(ImageMaterialFit fit, double cornerRadius) const {
    auto material = std::make_shared<ui::ImageMaterial>();
    material->fit = fit;
    material->cornerRadius = cornerRadius > 0 ? static_cast<float>(cornerRadius) : 0.0f;
    if (_material) {
        material->borderColor = _material->borderColor;
        material->borderWidth = _material->borderWidth;
    }
    return material;
}

// Runs before the kind's own setup, which relies on _material being there. The width is kept in
// page units in _borderWidth, because the material needs it as a share of the size, and that is
// worked out again on each resize.
bool View::Setup(const ViewDescription& view, const ViewElementsAsset&, int slideIdx) {
    const ViewParameters& p = view.viewParameters;
    slideIndex = slideIdx;
    _borderWidth = static_cast<float>(p.borderWidth);
    _material = NewMaterial(ImageMaterialFit::Stretch, p.cornerRadius);
    const auto border = ParseColor(p.borderColor);
    // The border colour is taken only for widths above 0.5, and its opacity is multiplied by the
    // element's: a border of alpha 0.8 on an element of 0.5 gets 0.4.
    if (border && _borderWidth > 0.5f)
        _material->borderColor = {border->r, border->g, border->b, border->a * static_cast<float>(p.alpha)};
    image().SetMaterial(_material);
    if (auto background = ParseColor(p.backgroundColor)) image().SetColor(*background);
    _baseAlpha = static_cast<float>(p.alpha);
    SetOpacity(_baseAlpha);
    if (!p.animations.empty()) _animator = std::make_unique<ElementAnimator>(*this, *this, p.animations);
    RefreshBorderWidth();
    return true;
}

// The material takes the border as a fraction of the shorter side: width 2 at scale 3 on a 300 x
// 150 element gives 6 / 150 = 0.04. Before layout the size may be zero; then the width is 0 and
// the aspect ratio is left alone, which avoids a division by zero.
void View::RefreshBorderWidth() {
    const ui::Vector2 size = rectTransform().size();
    _lastSize = size;
    const float shorter = std::min(size.x, size.y);
    const float width = shorter > 0 ? _borderWidth * GetScaleFactor() / shorter : 0;
    if (size.y > 0) _material->aspectRatio = size.x / size.y;
    _material->borderWidth = width;
    // The image may show a material other than _material; it then needs the same values, or its
    // border would keep the old size.
    if (auto* own = image().material().get(); own && own != _material.get()) {
        own->borderWidth = width;
        own->borderColor = _material->borderColor;
        if (size.y > 0) own->aspectRatio = size.x / size.y;
    }
}

void View::Update() {
    // A resize sends no notice here, so the size is compared each frame and the border worked out
    // only after a change. The first test covers frames before Setup, when there is no material.
    if (_material && rectTransform().size() != _lastSize) RefreshBorderWidth();
}

// Starts the animations unless some are running already. OnViewDidShow makes the same test, so the
// pair of notices does not start them twice.
void View::OnViewWillShow() {
    _viewDidShow = false;
    if (_animator && !_animator->HasRoutines()) _animator->StartOwnAnimations();
}

void View::OnViewDidShow() {
    _viewDidShow = true;
    if (_animator && !_animator->HasRoutines()) _animator->StartOwnAnimations();
}

// Puts the element back to its described pose, whatever point an animation had reached, so the
// next showing starts from the same place. The opacity returns to the page's value, not to 1.
void View::OnViewDidHide() {
    if (_animator) _animator->OnViewDidHide();
    SetOffset({0, 0});
    SetScale(1);
    SetRotation(0);
    SetOpacity(_baseAlpha);
}

// Gives animations the screen size in pixels and the element's place as fractions of its parent,
// from which they can work out distances such as the way off the screen.
SlideGeometry View::Geometry() const {
    const ui::RectTransform& r = rectTransform();
    return {static_cast<float>(ui::Screen::width()),
            static_cast<float>(ui::Screen::height()),
            r.anchorMin().x,
            r.anchorMin().y,
            r.anchorMax().x,
            r.anchorMax().y,
            GetScaleFactor()};
}

void View::SetOpacity(float opacity) {
    canvasGroup().SetAlpha(opacity);
}
Offset View::GetOffset() const {
    const ui::Vector2 o = rectTransform().offsetMin();
    return {o.x, o.y};
}
// Both corners get the same offset, so the element moves without changing its size. GetOffset can
// therefore read just one of them.
void View::SetOffset(Offset offset) {
    rectTransform().SetOffsetMin({offset.x, offset.y});
    rectTransform().SetOffsetMax({offset.x, offset.y});
}
void View::SetScale(float scale) {
    rectTransform().SetLocalScale({scale, scale, 1});
}
void View::SetRotation(float degrees) {
    rectTransform().SetLocalRotation(-degrees);
}

// ---- labels and text fields ---------------------------------------------------------------

std::string Capitalize(const std::string& text, const std::optional<std::string>& capitalization) {
    // An absent value differs from all three names and so returns the text untouched, as an
    // unknown one does.
    if (capitalization != "uppercase" && capitalization != "lowercase" && capitalization != "capitalized")
        return text;
    // Case is mapped per character with the C library's wide-character tables, which cover
    // accented Latin letters ("été" -> "ÉTÉ") under a UTF-8 locale.
    static const std::locale utf8 = [] {
        try {
            // The constructor throws when the system lacks this locale. The classic one always
            // exists, but is not sure to map accented letters.
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(utf8);
    std::string out;
    bool start = true;
    for (char32_t c : engine::DecodeUtf8Lenient(text)) {
        const auto w = static_cast<wchar_t>(c);
        wchar_t mapped = w;
        if (capitalization == "uppercase") mapped = ctype.toupper(w);
        if (capitalization == "lowercase") mapped = ctype.tolower(w);
        if (capitalization == "capitalized") mapped = start ? ctype.toupper(w) : ctype.tolower(w);
        // The next character starts a word only after white space: "jean-paul DURAND" becomes
        // "Jean-paul Durand". The test uses the original character, not the mapped one.
        start = ctype.is(std::ctype_base::space, w);
        engine::AppendUtf8(out, static_cast<char32_t>(mapped));
    }
    return out;
}

bool TextView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    const json& p = view.typeParameters;
    _text = Stretched("Text", rectTransform()).gameObject().AddComponent<ui::Text>();
    _text->SetRaycastTarget(false);
    _text->SetText(Capitalize(Text(p, "text").value_or(""), Text(p, "capitalization")));
    // The size is scaled and then rounded up, so a fraction does not make the text smaller than
    // asked: 14 at scale 1.3 is 18.2 and gives 19.
    Apply(*_text, ReadLook(p, assets, static_cast<int>(std::ceil(GetScaleFactor() * Number(p, "fontSize")))));
    _text->SetColor(ui::Color::black());
    // Text is black both without a colour and with one that cannot be read.
    if (p.contains("fontColor"))
        _text->SetColor(ParseColor(Text(p, "fontColor")).value_or(ui::Color::black()));
    if (auto name = Text(p, "imageName"); name && !name->empty()) {
        _material->mainTex = AssetsHelper::GetImageByName(*name);
        _material->tint = ui::Color::white();
    }
    if (auto it = p.find("isUnderlined"); it != p.end() && it->is_boolean())
        _shouldUnderline = it->get<bool>();
    // Touches pass through labels to what lies below.
    canvasGroup().blocksRaycasts = false;
    _underline = ui::CreateRect("Underline", &rectTransform())->gameObject().AddComponent<ui::Image>();
    _underline->SetRaycastTarget(false);
    _underline->gameObject().SetActive(false);
    // On an inactive slide the routine is not started here; OnEnable does it when the slide is
    // first switched on. The flag keeps the two from both starting it.
    if (isActiveAndEnabled() && !_underlineStarted) {
        _underlineStarted = true;
        StartRoutine(Underline());
    }
    return true;
}

void TextView::OnEnable() {
    // OnEnable can come before Setup, when the component is added to an active object; _text is
    // still null then and Setup starts the routine itself.
    if (_text && !_underlined && !_underlineStarted) {
        _underlineStarted = true;
        StartRoutine(Underline());
    }
}

engine::Routine TextView::Underline() {
    // Laid out text is known once the canvas has had a frame.
    co_await engine::WaitForNextFrame{};
    // Cleared as soon as the wait is over, so that a label whose text gave no glyphs this time can
    // try again the next time it is enabled.
    _underlineStarted = false;
    if (_shouldUnderline != true || _underlined) co_return;
    const auto glyphs = _text->LayoutGlyphs();
    if (glyphs.empty()) co_return;
    float top = glyphs.front().box.yMax(), bottom = glyphs.front().box.yMin();
    for (const auto& g : glyphs) {
        // A glyph wholly above or below the line seen so far, by more than half a unit, belongs to
        // another line. One bar cannot underline that, so the label stays without.
        if (g.box.yMax() < bottom - 0.5f || g.box.yMin() > top + 0.5f) {
            kLog.Warning("Underline for multi-line text is not supported yet");
            co_return;
        }
        top = std::max(top, g.box.yMax());
    }
    const float left = glyphs.front().box.xMin(), right = glyphs.back().box.xMax();
    // A tenth of the font size, but at least one unit: size 30 gives a bar of 3, and size 8 still
    // gives 1.
    const float height = std::max(1.0f, static_cast<float>(_text->fontSize()) * 0.1f);
    ui::RectTransform& bar = ui::RectTransform::Of(_underline->gameObject());
    const ui::Rect local = _text->rectTransform().rect();
    bar.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    bar.SetPivot({0, 1});
    bar.SetSizeDelta({right - left, height});
    // The bar is anchored to the centre of the label and hangs from its own top left corner, so
    // the glyph position is taken relative to the centre of the text's rectangle. It sits a fifth
    // of its height below the glyphs, 0.6 for a bar of 3.
    bar.SetAnchoredPosition({left - local.center().x, bottom - local.center().y - height * 0.2f});
    _underline->SetColor(_text->color());
    _underline->gameObject().SetActive(true);
    _underlined = true;
}

// Puts two texts in the same area, what is typed and the hint, and leaves it to the InputField to
// switch between them. Fields that are not passwords are treated as e-mail addresses.
bool TextFieldView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    const json& p = view.typeParameters;
    _style = Text(p, "textfield_style") == "password" ? Style::Password : Style::PlainText;
    ui::RectTransform& area = Stretched("Text Area", rectTransform());
    // Keeps the text 24 units away from the left and right edges.
    area.SetOffsetMin({24, 0});
    area.SetOffsetMax({-24, 0});
    _placeholder = Stretched("Placeholder", area).gameObject().AddComponent<ui::Text>();
    auto* typed = Stretched("Text", area).gameObject().AddComponent<ui::Text>();
    _placeholder->SetRaycastTarget(false);
    typed->SetRaycastTarget(false);
    _field = gameObject().AddComponent<ui::InputField>();
    _field->SetTargetGraphic(&image());
    _field->SetTextComponent(typed);
    _field->SetPlaceholder(_placeholder);
    _field->contentType = _style == Style::Password ? ui::InputField::ContentType::Password
                                                    : ui::InputField::ContentType::EmailAddress;
    _placeholder->SetText(Capitalize(Text(p, "text").value_or(""), Text(p, "capitalization")));
    const TextLook look = ReadLook(p, assets, static_cast<int>(Number(p, "fontSize")));
    Apply(*typed, look);
    // When the page chose the font by weight, the hint's font style is left as it is and only the
    // typed text gets one.
    Apply(*_placeholder, look, !look.styleFromWeight);
    ui::Color color = ui::Color::black();
    if (p.contains("fontColor")) color = ParseColor(Text(p, "fontColor")).value_or(ui::Color::black());
    typed->SetColor(color);
    // The hint has the text's colour at half its opacity, which tells it apart from typed text.
    _placeholder->SetColor({color.r, color.g, color.b, color.a * 0.5f});
    if (auto name = Text(p, "imageName"); name && !name->empty()) {
        _material->mainTex = AssetsHelper::GetImageByName(*name);
        _material->tint = ui::Color::white();
    }
    return true;
}

// ---- pictures -----------------------------------------------------------------------------

bool ImageView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    const json& p = view.typeParameters;
    // The material of View::Setup is replaced to get the page's fit mode. NewMaterial carries the
    // border over, and RefreshBorderWidth at the end must follow the swap to give the new material
    // its width and aspect ratio.
    auto material = NewMaterial(FitOf(Text(p, "contentMode")), view.viewParameters.cornerRadius);
    const float alpha = static_cast<float>(view.viewParameters.alpha);
    const auto tint = ParseColor(Text(p, "tintColor"));
    material->tint = tint ? ui::Color{tint->r, tint->g, tint->b, tint->a * alpha} : ui::Color{1, 1, 1, alpha};
    if (auto name = Text(p, "imageName"); name && !name->empty())
        material->mainTex = AssetsHelper::GetImageByName(*name);
    _material = material;
    image().SetMaterial(material);
    RefreshBorderWidth();
    return true;
}

// False means that the element cannot be shown, because videos are off or the clip is missing. A
// video without a file name is accepted and has no player, which is why the other methods test
// _player first.
bool VideoView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    if (!assets.useAndroidVideos) return false;
    const json& p = view.typeParameters;
    auto material = NewMaterial(FitOf(Text(p, "contentMode")), view.viewParameters.cornerRadius);
    if (p.contains("tintColor"))
        material->tint = ParseColor(Text(p, "tintColor")).value_or(ui::Color::white());
    _material = material;
    image().SetMaterial(material);
    RefreshBorderWidth();
    const auto name = Text(p, "videoFileName");
    if (!name || name->empty()) return true;
    const auto clip = AssetsHelper::GetVideoByName(*name);
    if (!clip) {
        kLog.Error("Video not found (" + *name + ")");
        return false;
    }
    // A player factory in the assets comes first. Otherwise a clip with a file gets the decoder
    // and one that has only its first frame gets StillPlayer.
    if (assets.videoPlayers)
        _player = assets.videoPlayers();
    else if (!clip->path.empty())
        _player = std::make_unique<ClipPlayer>();
    else
        _player = std::make_unique<StillPlayer>();
    _player->SetClip(*clip);
    material->mainTex = _player->Picture();
    // Only now is there a picture to show, so white is set here when the page gives no tint; a
    // tint from the page was applied above and is kept.
    if (!p.contains("tintColor")) material->tint = ui::Color::white();
    _videoTime = 0;
    _player->Prepare();
    // A missing value counts as -1 and leaves the player's looping as it is; 0 plays once. A
    // positive number keeps looping on and pauses at the last end: with 2, the first end makes the
    // count 1 and the second makes it 2, which stops the clip.
    const int loop = static_cast<int>(Number(p, "loop", -1));
    if (loop == 0) _player->SetLooping(false);
    if (loop > 0) {
        _maxLoops = loop;
        _player->loopPointReached.Subscribe([this] {
            if (++_currentLoop >= _maxLoops) _player->Pause();
        });
    }
    return true;
}

// Goes on from the position saved when the slide was hidden, but counts the runs from zero again.
void VideoView::OnViewDidShow() {
    View::OnViewDidShow();
    if (!_player) return;
    _currentLoop = 0;
    _player->Seek(_videoTime);
    _player->Play();
}

void VideoView::Update() {
    View::Update();
    if (!_player) return;
    _player->Update(engine::Time::deltaTime());
    // The picture is the decoder's texture, or a stand-in once the clip fails to open.
    if (auto picture = _player->Picture(); picture != _material->mainTex) _material->mainTex = picture;
}

// Saves the position for the next showing and stops the clip, so a hidden slide does not go on
// playing.
void VideoView::OnViewDidHide() {
    View::OnViewDidHide();
    if (!_player) return;
    _videoTime = _player->Time();
    _player->Pause();
}

// ---- controls -----------------------------------------------------------------------------

bool CheckboxView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    const json& p = view.typeParameters;
    auto material = NewMaterial(ImageMaterialFit::Fit, view.viewParameters.cornerRadius);
    material->tint = {1, 1, 1, static_cast<float>(view.viewParameters.alpha)};
    // The drawn boxes go in first and are replaced only by a picture that loads, so each state has
    // something to show even when the page names a picture the bundle lacks.
    _texOff = BoxTexture(false);
    _texOn = BoxTexture(true);
    if (auto name = Text(p, "imageUnselected"); name && !name->empty())
        if (auto t = AssetsHelper::GetImageByName(*name)) _texOff = t;
    if (auto name = Text(p, "imageSelected"); name && !name->empty())
        if (auto t = AssetsHelper::GetImageByName(*name)) _texOn = t;
    material->mainTex = _texOff;
    _material = material;
    image().SetMaterial(material);
    RefreshBorderWidth();
    _toggle = gameObject().AddComponent<ui::Toggle>();
    _toggle->SetTargetGraphic(&image());
    // The box starts unticked, so a consent is false until the user gives it. The handler is bound
    // after this, and the first picture is set by hand above.
    _toggle->SetIsOnWithoutNotify(false);
    _toggle->onValueChanged.Subscribe([this](bool on) { OnValueChanged(on); });
    return true;
}

void CheckboxView::OnValueChanged(bool value) {
    _material->mainTex = value ? _texOn : _texOff;
}
// False also before Setup, when there is no toggle yet.
bool CheckboxView::GetValue() const {
    return _toggle && _toggle->isOn();
}

// ---- buttons ------------------------------------------------------------------------------

namespace {

using Variant = ButtonView::Variant;

// True when the account's state makes no difference to the target. Callers then go on at once and
// spare the request for the e-mail status.
bool AllSame(const ButtonView::Kinds& kinds, const ButtonView::Names& names) {
    for (std::size_t i = 1; i < ButtonView::kVariants; ++i)
        if (kinds[i] != kinds[0] || names[i] != names[0]) return false;
    return true;
}

std::string OneMember(const char* key, const std::string& value) {
    ordered_json body;
    body[key] = value;
    return body.dump();
}

// Keeps what a URL query may hold as it is and escapes the rest.
std::string PercentEncoded(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Works on bytes, so a letter of several bytes becomes several escapes: a blank gives
        // "%20" and "é" in UTF-8 gives "%C3%A9". The unsigned type matters, because isalnum may
        // not be given negative values.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

ButtonView::ActionType ButtonView::ActionFromName(const std::string& name) {
    static const std::map<std::string, ActionType> actions = {{"leave", ActionType::close},
                                                              {"return_app", ActionType::return_app},
                                                              {"open_store", ActionType::openStore},
                                                              {"app_action", ActionType::appAction},
                                                              {"open_view", ActionType::open_view},
                                                              {"open_url", ActionType::open_url},
                                                              {"login", ActionType::login},
                                                              {"register", ActionType::register_},
                                                              {"apple_sign_in", ActionType::appleSignIn},
                                                              {"facebook_sign_in", ActionType::fbSignIn}};
    auto it = actions.find(name);
    // An absent or unknown action moves to the next slide, so such a button still does something.
    return it == actions.end() ? ActionType::next : it->second;
}

const char* ButtonView::ActionKind(ActionType action) {
    // Indexed by the value of the action, so the order must match the ActionType enum; a new
    // action needs its name at the same place here.
    static constexpr const char* kinds[] = {"next",      "close",       "return_app", "openStore",
                                            "appAction", "open_view",   "open_url",   "login",
                                            "register",  "appleSignIn", "fbSignIn"};
    return kinds[static_cast<std::size_t>(action)];
}

DynamicViewType ButtonView::GetTypeFromString(const std::string& value) {
    static const std::map<std::string, DynamicViewType> kinds = {
        {"", DynamicViewType::None},
        {"onboarding", DynamicViewType::Onboarding},
        {"store", DynamicViewType::Store},
        {"splash", DynamicViewType::Splash},
        {"popup", DynamicViewType::Popup},
        {"appGallery", DynamicViewType::AppGallery},
        {"subscriptionOnboarding", DynamicViewType::SubscriptionOnboarding}};
    auto it = kinds.find(value);
    // A word that is no known kind is taken as the name of a custom page. The empty text means no
    // page at all.
    return it == kinds.end() ? DynamicViewType::Custom : it->second;
}

std::string ButtonView::GetStringFromType(DynamicViewType value,
                                          const std::optional<std::string>& customViewName) {
    switch (value) {
        case DynamicViewType::Onboarding:
            return "onboarding";
        case DynamicViewType::Store:
            return "store";
        case DynamicViewType::Splash:
            return "splash";
        case DynamicViewType::Popup:
            return "popup";
        case DynamicViewType::AppGallery:
            return "appGallery";
        case DynamicViewType::SubscriptionOnboarding:
            return "subscription_onboarding";
        case DynamicViewType::Custom:
            return customViewName.value_or("");
        default:
            return "unknown";
    }
}

// An account that is not registered gets the base target whatever the second flag says.
ButtonView::Variant ButtonView::VariantFor(bool registered, bool validated) {
    if (!registered) return Base;
    return validated ? RegisteredSubscribed : RegisteredUnvalidatedSubscribed;
}

// Reads one account-state target. A missing or empty one takes over the base kind and the base
// name, so readFamily must have filled in the base first. A known kind comes back without a name,
// and other text becomes the name of a custom page.
ButtonView::ParsedParam ButtonView::ParseViewParam(const ViewDescription& view, const std::string& key,
                                                   DynamicViewType defaultAction) const {
    const auto text = Text(view.typeParameters, key.c_str());
    if (!text || text->empty()) return {_customViewNames[Base], defaultAction};
    const DynamicViewType kind = GetTypeFromString(*text);
    return {kind == DynamicViewType::Custom ? text : std::nullopt, kind};
}

bool ButtonView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    const json& p = view.typeParameters;
    if (auto name = Text(p, "imageName"); name && !name->empty()) {
        _material->mainTex = AssetsHelper::GetImageByName(*name);
        _material->tint = ui::Color::white();
    }
    _action = ActionFromName(Text(p, "action").value_or(""));
    if (_action == ActionType::appleSignIn && p.contains("actionParameter")) SetAppleIcon(view, assets);
    if (_action == ActionType::fbSignIn && Text(p, "actionParameter") != "custom")
        SetFacebookIcon(view, assets);
    if (p.contains("actionParameter")) _actionParameter = Text(p, "actionParameter");
    if (auto it = p.find("insert_tracking"); it != p.end() && it->is_boolean())
        _insertTracking = it->get<bool>();

    // One family of targets: the base key, then its account-state variants defaulting to it.
    auto readFamily = [&](const char* base, const std::array<const char*, 4>& variants, Kinds& kinds) {
        // Without the base key the base kind and name keep the values they had. That is what lets
        // a second call for the same button build on the names of the first.
        if (auto target = Text(p, base)) {
            kinds[Base] = GetTypeFromString(*target);
            if (kinds[Base] == DynamicViewType::Custom) _customViewNames[Base] = *target;
        }
        // The variants start at index 1, one behind their keys, and the key array bounds kVariants
        // at 5. With "next_action" set to "offer" and "next_action_registered_subscribed" to
        // "store", index 3 becomes the store without a name and the other three take over the
        // custom page "offer".
        for (std::size_t i = 1; i < kVariants; ++i) {
            ParsedParam parsed = ParseViewParam(view, variants[i - 1], kinds[Base]);
            kinds[i] = parsed.ActionType;
            _customViewNames[i] = std::move(parsed.CustomViewName);
        }
    };
    readFamily("next_action",
               {"next_action_registered", "next_action_registered_unvalidated",
                "next_action_registered_subscribed", "next_action_registered_unvalidated_subscribed"},
               _nextActions);
    // Read last: an open_view button's page names replace those of its sign-in targets.
    if (_action == ActionType::open_view)
        readFamily("view_to_open",
                   {"view_registered_to_open", "view_registered_unvalidated_to_open",
                    "view_registered_subscribed_to_open", "view_registered_unvalidated_subscribed_to_open"},
                   _viewsToOpen);

    _button = gameObject().AddComponent<ui::Button>();
    _button->SetTargetGraphic(&image());
    return true;
}

// Presses are bound here and not in Setup, so Setup must have made the button before Start runs.
void ButtonView::Start() {
    if (_button) _button->onClick.Subscribe([this] { OnButtonClick(); });
}

// Replaces the material of View::Setup, so a picture named by the page gives way to the logo. Only
// the parameter "custom" keeps the page's own look.
void ButtonView::SetFacebookIcon(const ViewDescription& view, const ViewElementsAsset& assets) {
    auto material = NewMaterial(ImageMaterialFit::Fit, view.viewParameters.cornerRadius);
    material->mainTex = assets.FBSignInTexture();
    material->tint = ui::Color::white();
    _material = material;
    image().SetMaterial(material);
    RefreshBorderWidth();
}

void ButtonView::SetAppleIcon(const ViewDescription& view, const ViewElementsAsset& assets) {
    auto material = NewMaterial(ImageMaterialFit::Fit, view.viewParameters.cornerRadius);
    const std::string style = Text(view.typeParameters, "actionParameter").value_or("");
    if (style == "black" || style == "white" || style == "white_outline") {
        const bool dark = style == "black";
        // The logo is a white shape, so the tint gives it its colour: white on the black button
        // and black on the two white ones.
        image().SetColor(dark ? ui::Color::black() : ui::Color::white());
        material->mainTex = assets.appleSignInTexture();
        material->tint = dark ? ui::Color::white() : ui::Color::black();
        _borderWidth = style == "white_outline" ? 1.0f : 0.0f;
        // The outline of a white button is black unless the page gives its own colour.
        if (style == "white_outline" && material->borderColor.a <= 0)
            material->borderColor = ui::Color::black();
    }
    _material = material;
    image().SetMaterial(material);
    RefreshBorderWidth();
}

PageHost* ButtonView::Host() const {
    return manager ? manager->host : nullptr;
}

std::string ButtonView::GetCurrentViewName() const {
    if (!manager) return DynamicViewTypeName(DynamicViewType::None);
    return manager->type == DynamicViewType::Custom ? manager->customViewName
                                                    : DynamicViewTypeName(manager->type);
}

// Copies all that the event needs out of the page at the moment of the press, since the event may
// be sent after the page has closed. The host is kept as a plain pointer and has to outlive that
// answer.
ButtonView::Press ButtonView::PressOf(ActionType action) const {
    return {Host(), manager ? manager->source : std::string(), GetCurrentViewName(), ActionKind(action)};
}

void ButtonView::Press::Send(const std::string& content) const {
    if (!host) return;
    ordered_json event;
    event["source"] = source;
    event["current"] = current;
    event["button_kind"] = kind;
    event["button_content"] = content;
    host->SendEvent("button_pressed", event.dump());
}

std::string ButtonView::GetButtonContentForEvent(ActionType action,
                                                 const std::optional<std::string>& viewName) const {
    switch (action) {
        case ActionType::next: {
            const ScrollView* pager = manager ? manager->scrollView() : nullptr;
            // Positions count from 0 and travel as text. On slide 1 of 3 this gives "1" and "2";
            // on the last one, slide 2, the next position is "-1". Without a pager the button's
            // own slide is used and the next is "-1" as well.
            const int step = pager ? pager->CurrentSlideIdx() : slideIndex;
            const int count = pager ? static_cast<int>(pager->SlideCount()) : 0;
            ordered_json body;
            body["step_position"] = std::to_string(step);
            body["next_position"] = std::to_string(step + 1 < count ? step + 1 : -1);
            return body.dump();
        }
        case ActionType::open_view:
            return OneMember("next", viewName.value_or(DynamicViewTypeName(_viewsToOpen[Base])));
        case ActionType::open_url:
            return OneMember("url", viewName.value_or(""));
        default:
            return "";
    }
}

void ButtonView::SendEvent(ActionType actionType, const std::optional<std::string>& viewName) {
    PressOf(actionType).Send(GetButtonContentForEvent(actionType, viewName));
}

// Leaving an onboarding for another page counts as skipping it. The page controller answers this
// request with a close event; other kinds of page raise nothing.
void ButtonView::NewViewOpened() {
    if (!manager || !actionsManager) return;
    if (manager->type == DynamicViewType::Onboarding ||
        manager->type == DynamicViewType::SubscriptionOnboarding)
        actionsManager->onOnboardingSkipRequested.Raise();
}

// The actions that stay within the app's flow send their event first and then act, while the page
// is still there to be described. The sign-in actions send none here; GetNextView sends theirs
// once it is asked for the next page.
void ButtonView::OnButtonClick() {
    if (manager && manager->scrollView() && manager->scrollView()->ButtonsDisabled()) return;
    if (!actionsManager) return;
    ActionsManager& hub = *actionsManager;
    engine::WeakRef<ButtonView> self(this);
    // The page controller runs the sign-in and hands back where to go on.
    const ActionsManager::ContinuationHandler resolver = [self](ActionsManager::NextViewCallback proceed) {
        if (self) self->GoToNextView(std::move(proceed));
    };
    switch (_action) {
        case ActionType::next:
            SendEvent(_action, std::nullopt);
            hub.onNext();
            break;
        case ActionType::close:
            SendEvent(_action, std::nullopt);
            hub.onExit(true);
            break;
        case ActionType::return_app:
            SendEvent(_action, std::nullopt);
            hub.onReturnToApp(true);
            break;
        case ActionType::openStore:
            SendEvent(_action, std::nullopt);
            if (PageHost* page = Host()) page->DisplayView(DynamicViewType::Store, "POPUP_STORE", "");
            break;
        case ActionType::appAction: {
            SendEvent(_action, std::nullopt);
            // The host is captured apart from self so that it hears of the result even if the
            // button is gone by then. Only closing the page needs the button.
            hub.onAppAction([self, host = Host()](bool success, const std::string& error) {
                if (!success) {
                    if (host) host->ShowAlert("Error", error);
                    return;
                }
                if (host)
                    host->SendEvent("popup_store_dismiss",
                                    R"({"reason":"USER_ACTION_COMPLETED","value":""})");
                // False asks for no close event, because the one above has just been sent with its
                // own reason.
                if (self && self->actionsManager) self->actionsManager->onExit(false);
            });
            break;
        }
        case ActionType::open_view:
            OpenView();
            break;
        case ActionType::open_url:
            OpenUrl();
            break;
        case ActionType::login:
            hub.onLogin(resolver);
            break;
        case ActionType::register_:
            hub.onRegister(resolver);
            break;
        case ActionType::appleSignIn:
            hub.onAppleLogin(resolver);
            break;
        case ActionType::fbSignIn:
            hub.onFBLogin(resolver);
            break;
    }
}

void ButtonView::OpenView() {
    static constexpr const char* kSource = "DYNAMIC_VIEW";
    // One target for all accounts: open it straight away. The skip request goes first, so an
    // onboarding's close event comes before the button's event.
    if (AllSame(_viewsToOpen, _customViewNames)) {
        NewViewOpened();
        SendEvent(ActionType::open_view, DynamicViewTypeName(_viewsToOpen[Base]));
        if (PageHost* page = Host())
            page->DisplayView(_viewsToOpen[Base], kSource, _customViewNames[Base].value_or(""));
        return;
    }
    // The account answers later, maybe after the page has closed: the service still hears of it.
    engine::WeakRef<ButtonView> self(this);
    // OnButtonClick has already tested actionsManager. The targets and names are copied into the
    // callback, so it can finish without the button.
    actionsManager->onMailStatus([self, press = PressOf(ActionType::open_view), kinds = _viewsToOpen,
                                  names = _customViewNames](bool registered, bool validated) {
        if (self) self->NewViewOpened();
        const Variant v = VariantFor(registered, validated);
        const bool customBase = kinds[Base] == DynamicViewType::Custom;
        press.Send(OneMember("next", customBase && names[v] ? *names[v] : DynamicViewTypeName(kinds[v])));
        if (press.host) press.host->DisplayView(kinds[v], kSource, names[v].value_or(""));
    });
}

// Finds where to go after a sign-in and hands it to the callback. With one target for all accounts
// the callback runs before this returns; otherwise it runs when the e-mail status arrives, so a
// caller must be ready for both. Without an ActionsManager a state-dependent target is not looked
// up and the callback is not called.
void ButtonView::GetNextView(ActionType action, ActionsManager::NextViewCallback callback) {
    if (AllSame(_nextActions, _customViewNames)) {
        SendEvent(action, std::nullopt);
        if (callback) callback(_nextActions[Base], _customViewNames[Base].value_or(""));
        return;
    }
    if (!actionsManager) return;
    actionsManager->onMailStatus([press = PressOf(action),
                                  content = GetButtonContentForEvent(action, std::nullopt),
                                  kinds = _nextActions, names = _customViewNames,
                                  callback = std::move(callback)](bool registered, bool validated) {
        press.Send(content);
        const Variant v = VariantFor(registered, validated);
        if (callback) callback(kinds[v], names[v].value_or(""));
    });
}

std::string ButtonView::TrackedLink(const std::string& link) const {
    PageHost* page = Host();
    const std::string installation = page ? page->InstallationId() : std::string();
    // An empty installation id also covers the case without a host, so page is not null below this
    // line.
    if (!_insertTracking || link.empty() || installation.empty()) return link;
    const std::string app = PercentEncoded(page->ApplicationIdentifier());
    const std::string pageName =
        GetStringFromType(manager ? manager->type : DynamicViewType::None,
                          manager ? std::optional(manager->customViewName) : std::nullopt);
    // A link that has a query already goes on with "&"; a fragment stays last.
    const std::size_t fragment = std::min(link.find('#'), link.size());
    const std::string address = link.substr(0, fragment);
    return address + (address.find('?') == std::string::npos ? "?" : "&") +
           "pid=cross_promo&af_adset=dynamic_view&af_adset_id=dynamic_view&af_c_id=" + app + "&c=" + app +
           "&af_sub1=" + PercentEncoded(installation) + "&af_ad=" + PercentEncoded(pageName) +
           link.substr(fragment);
}

void ButtonView::OpenUrl() {
    const std::string link = TrackedLink(_actionParameter.value_or(""));
    // Two events go out, one for links alone and the general button event. Both carry the link as
    // it will be opened, parameters included, and both are sent even when it is empty.
    if (PageHost* page = Host()) page->SendEvent("open_url_button_clicked", OneMember("url", link));
    SendEvent(ActionType::open_url, link);
    if (link.empty()) {
        kLog.Warning("a link button without a link opens nothing");
        return;
    }
    // Only http and https links are opened; the browser logs and refuses anything else.
    platform::os::Browser::Open(link);
}

// ---- slide indicator and custom elements --------------------------------------------------

bool SlideIndicatorView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    _material->tint = ui::Color::clear();
    image().SetColor(ui::Color::clear());
    const json& p = view.typeParameters;
    if (auto style = Text(p, "style")) _baseColor = *style == "dark" ? 0.0f : 1.0f;
    ScrollView* pager = manager ? manager->scrollView() : nullptr;
    // Counted once, here: the pager must have its slides by now, and slides added later get no
    // dot.
    const int n = pager ? static_cast<int>(pager->slides.size()) : 0;
    const ui::RectTransform& r = rectTransform();
    const float w = (r.anchorMax().x - r.anchorMin().x) * static_cast<float>(ui::Screen::width());
    const float h = (r.anchorMax().y - r.anchorMin().y) * static_cast<float>(ui::Screen::height());
    // The height of the element as a fraction of its width. A dot that spans this much of the
    // width is as wide as it is high, so it comes out round.
    const float g = w > 0 ? h / w : 0;
    // The n dots with gaps of the same width take up (2n - 1) * g, centred on the middle. For 3
    // dots and g = 0.02 the row starts at 0.5 - 2.5 * 0.02 = 0.45, and the dots begin at 0.45,
    // 0.49 and 0.53.
    float left = 0.5f - (2.0f * static_cast<float>(n) - 1.0f) / 2.0f * g;
    for (int i = 0; i < n; ++i) {
        ui::RectTransform* dot = ui::CreateRect("Dot " + std::to_string(i), &rectTransform());
        dot->SetAnchors({left, 0}, {left + g, 1});
        dot->SetOffsetMin({0, 0});
        dot->SetOffsetMax({0, 0});
        auto* image = dot->gameObject().AddComponent<ui::Image>();
        image->SetRaycastTarget(false);
        auto material = std::make_shared<ui::ImageMaterial>();
        material->cornerRadius = 1;
        image->SetMaterial(material);
        image->SetColor({_baseColor, _baseColor, _baseColor, i == 0 ? 1.0f : 0.5f});
        _dots.push_back(image);
        left += 2 * g;
    }
    if (pager)
        _subscription =
            pager->OnSlideDidShow.Subscribe([this](int index) { ScrollView_OnSlideDidShow(index); });
    return true;
}

// The dot of the shown slide is opaque and the others are at half opacity, as Setup leaves them
// for slide 0.
void SlideIndicatorView::ScrollView_OnSlideDidShow(int index) {
    for (std::size_t i = 0; i < _dots.size(); ++i)
        _dots[i]->SetAlpha(static_cast<int>(i) == index ? 1.0f : 0.5f);
}

// The handler holds a plain this, so it must be taken off the pager before the indicator goes.
void SlideIndicatorView::OnDestroy() {
    if (_subscription && manager && manager->scrollView())
        manager->scrollView()->OnSlideDidShow.Unsubscribe(_subscription);
}

bool CustomView::Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) {
    View::Setup(view, assets, slideIdx);
    _id = Text(view.typeParameters, "id").value_or("no id found");
    // The host hears of the element once its id is known and before it is first shown, so it can
    // prepare the content. Without a host the element stays empty.
    if (host) host->SendCustomViewInstantiated(*this);
    return true;
}

void CustomView::OnViewWillShow() {
    View::OnViewWillShow();
    if (host) host->SendCustomViewWillBeDisplayed(*this);
}
void CustomView::OnViewDidShow() {
    View::OnViewDidShow();
    if (host) host->SendCustomViewDisplayed(*this);
}
void CustomView::OnViewDidHide() {
    View::OnViewDidHide();
    if (host) host->SendCustomViewHide(*this);
}
// Only asks; the page controller ignores the call when this element is not on screen.
void CustomView::GoToNextView() {
    if (manager) manager->ForceNextSlideIfCustom(*this);
}

// ---- building -----------------------------------------------------------------------------

View* CreateElement(const std::string& kind, ui::RectTransform& parent) {
    // Unknown kinds give null before any object is made, so nothing is left behind in the parent.
    if (!IsKnownViewType(kind)) return nullptr;
    ui::RectTransform& rect = Stretched(kind, parent);
    // The picture and the opacity group come before the view component, because View reaches both
    // without a test. The clear colour keeps the element invisible until Setup gives it a
    // background or a picture.
    auto* image = rect.gameObject().AddComponent<ui::Image>();
    image->SetColor(ui::Color::clear());
    rect.gameObject().AddComponent<ui::CanvasGroup>();
    if (kind == "label") return rect.gameObject().AddComponent<TextView>();
    if (kind == "textfield") return rect.gameObject().AddComponent<TextFieldView>();
    if (kind == "image") return rect.gameObject().AddComponent<ImageView>();
    if (kind == "video") return rect.gameObject().AddComponent<VideoView>();
    if (kind == "checkbox") return rect.gameObject().AddComponent<CheckboxView>();
    if (kind == "button") return rect.gameObject().AddComponent<ButtonView>();
    if (kind == "slideIndicator") return rect.gameObject().AddComponent<SlideIndicatorView>();
    if (kind == "customView") return rect.gameObject().AddComponent<CustomView>();
    // A known kind without a class of its own becomes a plain view, a coloured area that lets
    // touches through to what lies below.
    image->SetRaycastTarget(false);
    return rect.gameObject().AddComponent<View>();
}

}  // namespace Orvix::Kit::DynamicView
