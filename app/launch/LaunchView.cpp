/*
 * Builds the launch canvas in code and returns the pointers needed later in a LaunchView. The logo
 * can be drawn ahead: PrepareLaunchView works out its pixel size from the screen size alone and
 * draws it on a worker, and the next BuildLaunchView takes the bitmap if its own scaler gives the
 * same size. The two share one static slot without a lock, so they belong on the same thread, with
 * the preparation first. The sizes agree only while both sides use the same reference resolutions
 * and match value.
 */
#include "app/launch/LaunchView.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "engine/core/GameObject.h"
#include "engine/render/AppLogo.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Screen.h"
#include "foundation/base/DeviceManagerImpl.h"

namespace StompwellScripts::Launch {

namespace {

using engine::ui::Color;
using engine::ui::Image;
using engine::ui::RectTransform;

constexpr Color kBackdrop{0.08f, 0.07f, 0.14f, 1};
constexpr float kLogoSize = 540;
constexpr int kTitleSize = 124;
constexpr const char* kTitle = "Orvix Pads";  // the app's name, the same in every language
constexpr engine::ui::Vector2 kPhoneReference{1242.0f, 2208.0f};
// Shared by the real scaler and ScaleOn; if the two differed, the prepared logo could have the
// wrong size and be thrown away.
constexpr float kMatchWidthOrHeight = 0.5f;
constexpr float kBarHeight = 30;
constexpr float kFillInset = 6;

Image* AddImage(RectTransform* rect, std::shared_ptr<engine::ui::Sprite> sprite, Color color) {
    auto* image = rect->gameObject().AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

// Fills the parent less `inset` units on each side. With the anchors on the parent's corners the
// size delta is added to the parent's size, so it is twice the inset: 6 takes 12 off, and the 30
// high bar gets an 18 high fill.
RectTransform* Stretched(const std::string& name, RectTransform* parent, float inset = 0) {
    RectTransform* rect = engine::ui::CreateRect(name, parent);
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({-2 * inset, -2 * inset});
    return rect;
}

// The fill runs from the drums' orange through the lead's purple to the bass's blue.
std::shared_ptr<engine::ui::Sprite> FillSprite() {
    constexpr int kWidth = 256;
    const auto& c = engine::render::kLogoPadColours;
    // The palette keeps these in another order, so index 2 is put between 0 and 1.
    const engine::render::Color stops[] = {c[0], c[2], c[1]};
    auto bitmap = std::make_shared<engine::render::Bitmap>(kWidth, 2);
    for (int x = 0; x < kWidth; ++x) {
        const float t = static_cast<float>(x) / (kWidth - 1) * 2;
        // t runs from 0 to 2 and its whole part picks the pair of stops. At x = 51 it is 0.4, 40%
        // of the way from the first stop to the second. At x = 255 it is exactly 2: without the
        // min, stops[i + 1] would read past the array; with it i is 1 and f is 1, which gives the
        // last stop itself.
        const int i = std::min(1, static_cast<int>(t));
        const float f = t - static_cast<float>(i);
        const auto& a = stops[i];
        const auto& b = stops[i + 1];
        auto channel = [f](float from, float to) {
            return static_cast<std::uint8_t>(std::lround((from + (to - from) * f) * 255.0f));
        };
        for (int y = 0; y < 2; ++y) {
            std::uint8_t* p = bitmap->At(x, y);
            p[0] = channel(a.r, b.r);
            p[1] = channel(a.g, b.g);
            p[2] = channel(a.b, b.b);
            p[3] = 255;
        }
    }
    return engine::render::MakeUiSprite({bitmap, {}}, "launch_fill");
}

void BuildBackdrop(RectTransform* root) {
    AddImage(Stretched("Background", root), nullptr, kBackdrop);
    RectTransform* haze = engine::ui::CreateRect("Haze", root);
    haze->SetAnchors({0, 0.4f}, {1, 1});
    haze->SetSizeDelta({0, 0});
    AddImage(haze, engine::render::AppSprite("gradient_vertical"), {0.42f, 0.24f, 0.72f, 0.32f});
}

bool IsTablet(float width, float height) {
    return Orvix::Kit::BaseKit::Devices::DeviceManagerImpl::RatioOf(width, height) ==
           Orvix::Kit::BaseKit::ScreenRatio::ratio_4_3;
}

// The logo is drawn as many pixels wide as it is shown, so that the first frame copies it as it
// is instead of scaling a larger picture down.
int LogoPixels(float scaleFactor) {
    // An 828 x 1472 screen has a scale of 2/3, which gives 360 pixels. The floor of 8 keeps a tiny
    // scale from asking for an empty bitmap.
    return std::max(8, static_cast<int>(std::lround(kLogoSize * scaleFactor)));
}

// The launch canvas's scale on a screen of that size, as its scaler computes it.
float ScaleOn(int width, int height) {
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const engine::ui::Vector2 reference = IsTablet(w, h) ? kTabletReference : kPhoneReference;
    const float logW = std::log2(w / reference.x), logH = std::log2(h / reference.y);
    // Averaging the logarithms gives the geometric mean of the two ratios: 1242 x 2688 has 1 and
    // 1.217, so the scale is about 1.103. Both sides must be above zero, which the callers check.
    return std::pow(2.0f, logW + (logH - logW) * kMatchWidthOrHeight);
}

struct PreparedLogo {
    int pixels = 0;
    std::future<std::shared_ptr<engine::render::Bitmap>> bitmap;
};

PreparedLogo& Prepared() {
    static PreparedLogo logo;
    return logo;
}

std::shared_ptr<engine::render::Bitmap> TakeLogo(int pixels) {
    auto& prepared = Prepared();
    if (prepared.bitmap.valid()) {
        // Blocks until the worker is done, even if the size then turns out not to match, and
        // empties the future, so a later view draws its own logo.
        auto bitmap = prepared.bitmap.get();
        if (prepared.pixels == pixels) return bitmap;
    }
    return engine::render::DrawAppLogo(pixels);
}

void BuildBrand(RectTransform* root, LaunchView& view) {
    RectTransform* logo = engine::ui::CreateRect("Logo", root);
    logo->SetAnchors({0.5f, 0.6f}, {0.5f, 0.6f});
    logo->SetSizeDelta({kLogoSize, kLogoSize});
    // Needs the scaler's reference and match value already set, which BuildLaunchView does before
    // calling this.
    auto bitmap = TakeLogo(LogoPixels(view.scaler->ComputeScaleFactor()));
    view.logo = AddImage(logo, engine::render::MakeUiSprite({bitmap, {}}, "app_logo"), Color::white());
    view.logo->SetPreserveAspect(true);

    RectTransform* title = engine::ui::CreateRect("Title", root);
    title->SetAnchors({0, 0.6f}, {1, 0.6f});
    title->SetSizeDelta({0, 170});
    // With centred pivots the logo ends 270 below the shared anchor line and the 170 high title
    // starts 305 below it, a gap of 35 units.
    title->SetAnchoredPosition({0, -kLogoSize / 2 - 120});
    view.title = title->gameObject().AddComponent<engine::ui::Text>();
    view.title->SetText(kTitle);
    view.title->SetFontSize(kTitleSize);
    view.title->SetFontStyle(engine::ui::FontStyle::Bold);
    view.title->SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    view.title->horizontalOverflow = engine::ui::Text::HorizontalWrapMode::Overflow;
    view.title->SetColor(Color::white());
    view.title->SetRaycastTarget(false);
}

void BuildBar(RectTransform* root, LaunchView& view) {
    RectTransform* bar = engine::ui::CreateRect("LoaderBar", root);
    bar->SetAnchors({0.18f, 0.16f}, {0.82f, 0.16f});
    bar->SetSizeDelta({0, kBarHeight});
    // A 40 wide capsule is enough: slicing stretches its middle and keeps the rounded ends in
    // shape.
    const engine::render::MadeSprite capsule =
        engine::render::SpriteFactory::RoundedRect(40, static_cast<int>(kBarHeight), kBarHeight / 2 - 1);
    view.track = AddImage(bar, engine::render::MakeUiSprite(capsule, "launch_track"), {1, 1, 1, 0.16f});
    view.track->SetType(Image::Type::Sliced);

    RectTransform* fill = Stretched("LoaderFill", bar, kFillInset);
    view.fill = AddImage(fill, FillSprite(), Color::white());
    view.fill->SetType(Image::Type::Filled);
    view.fill->SetFillMethod(Image::FillMethod::Horizontal);
    view.fill->SetFillAmount(0.0f);

    view.tip = engine::ui::CreateRect("LoaderTip", fill);
    view.tip->SetAnchors({0, 0.5f}, {0, 0.5f});
    view.tip->SetSizeDelta({44, 44});
    AddImage(view.tip, engine::render::AppSprite("circle"), Color::white());
    RectTransform* glow = engine::ui::CreateRect("Glow", view.tip);
    glow->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    glow->SetSizeDelta({84, 84});
    AddImage(glow, engine::render::AppSprite("circle"), {1, 1, 1, 0.18f});
}

}  // namespace

void PrepareLaunchView(int screenWidth, int screenHeight) {
    auto& prepared = Prepared();
    // A drawing not yet taken is kept, even when this call names another screen size.
    if (prepared.bitmap.valid() || screenWidth <= 0 || screenHeight <= 0) return;
    prepared.pixels = LogoPixels(ScaleOn(screenWidth, screenHeight));
    // The size is copied into the lambda, so the worker does not touch the shared slot.
    prepared.bitmap = std::async(std::launch::async,
                                 [pixels = prepared.pixels] { return engine::render::DrawAppLogo(pixels); });
}

std::vector<engine::render::FontLibrary::Warm> LaunchViewFonts(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return {};
    return {{kTitleSize * ScaleOn(screenWidth, screenHeight), engine::render::TextStyle::Bold, kTitle}};
}

LaunchView BuildLaunchView() {
    LaunchView view;
    auto* canvasObject = engine::ui::CreateUIObject("LaunchCanvas", nullptr);
    canvasObject->AddComponent<engine::ui::Canvas>();
    view.scaler = canvasObject->AddComponent<engine::ui::CanvasScaler>();
    view.scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    view.scaler->SetReferenceResolution(kPhoneReference);
    // The launch sets the tablet reference once the root is up; taking it already here keeps a
    // 4:3 screen from showing the phone layout for its first frames.
    if (IsTablet(static_cast<float>(engine::ui::Screen::width()),
                 static_cast<float>(engine::ui::Screen::height())))
        view.scaler->SetReferenceResolution(kTabletReference);
    view.scaler->matchWidthOrHeight = kMatchWidthOrHeight;
    RectTransform* root = &RectTransform::Of(*canvasObject);
    BuildBackdrop(root);
    BuildBrand(root, view);
    BuildBar(root, view);
    return view;
}

}  // namespace StompwellScripts::Launch
