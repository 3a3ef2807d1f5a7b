#pragma once
// Drawable UI elements. A graphic has a colour, a tint that selectables cross-fade, and takes
// part in raycasting when it is a raycast target. The renderer reads the draw list the canvas
// builds (Canvas::BuildDrawList) and the fields below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/UIBehaviour.h"

namespace engine::ui {

class Canvas;

class Graphic : public UIBehaviour {
public:
    Color color() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    void SetAlpha(float a) { color_.a = a; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) { raycastTarget_ = v; }

    // The tint laid over the colour by transitions, at this moment of its cross-fade.
    Color tint() const;
    // Fades the tint to the target colour over the duration (0: at once), on the scaled or the
    // unscaled clock; without useAlpha the tint's alpha stays.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    bool crossFading() const;

    // Colour as drawn, before canvas-group alpha.
    Color drawColor() const { return color_ * tint(); }

    // Whether the screen point hits this graphic (inside its rectangle).
    virtual bool Raycast(Vector2 screenPoint) const;

    // The nearest enabled canvas above or on this object.
    Canvas* canvas() const;

protected:
    void CopyGraphic(const Graphic& from);

private:
    double Now(bool unscaled) const;

    Color color_ = Color::white();
    bool raycastTarget_ = true;
    Color fadeFrom_ = Color::white();
    Color fadeTo_ = Color::white();
    double fadeStart_ = 0.0;
    float fadeDuration_ = 0.0f;
    bool fadeUnscaled_ = false;
};

// Pixels in memory; the renderer uploads them. Decoding files is the platform's job.
struct Texture2D {
    int width = 0;
    int height = 0;
    std::string name;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, may be empty for a placeholder
    // Bumped whenever the pixels change, so a renderer knows to upload again.
    std::uint64_t revision = 0;
};

struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;                  // in texture pixels
    Vector2 pivot{0.5f, 0.5f};  // fraction of the rect
    float pixelsPerUnit = 100.0f;
    // Slicing borders in pixels: left, bottom, right, top.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
};

// A picture drawn over an image's colour the way the server-driven screens' shaders draw it:
// stretched, fitted inside or filling the rectangle, multiplied by a tint, with corners rounded
// by a fraction of half the shorter side and a border whose width is a fraction of the shorter
// side. An image with a material draws its colour with the same corners.
struct ImageMaterial {
    enum class Fit : std::uint8_t { Stretch, Fit, Fill };
    Fit fit = Fit::Stretch;
    std::shared_ptr<Texture2D> mainTex;
    Color tint = Color::clear();
    float cornerRadius = 0;  // 0 to 1
    Color borderColor = Color::clear();
    float borderWidth = 0;
    float aspectRatio = 1;
};

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type : std::uint8_t { Simple, Sliced, Tiled, Filled };
    enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // Horizontal: Left 0, Right 1. Vertical: Bottom 0, Top 1. Radial: Bottom 0, Right 1, Top 2, Left 3.
    using FillOrigin = int;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Type type() const { return type_; }
    void SetType(Type t) { type_ = t; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    FillOrigin fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin o) { fillOrigin_ = o; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v) { fillAmount_ = Clamp01(v); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v) { fillCenter_ = v; }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    // Shared with clones, as a material asset is.
    const std::shared_ptr<ImageMaterial>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<ImageMaterial> m) { material_ = std::move(m); }

    // The part of the rectangle a horizontal or vertical fill covers, in local space; for the
    // other types the whole rectangle. Radial fills are an angle the renderer sweeps.
    Rect FilledLocalRect() const;
    // For filled radial images: whether a local point lies in the swept part.
    bool InRadialFill(Vector2 local) const;

    float preferredWidth() const override;
    float preferredHeight() const override;

    engine::Component* CloneOnto(engine::GameObject& target) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    FillOrigin fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    std::shared_ptr<ImageMaterial> material_;
};

}  // namespace engine::ui
