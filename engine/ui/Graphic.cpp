/*
 * Works out the cross-fade tint of graphics, finds the canvas they belong to, and tells which part
 * of an image is filled or hit. A fade is not stepped frame by frame: CrossFadeColor stores its
 * end colours, start time and clock, and tint() computes the colour from them when asked. Image
 * adds its fill geometry and preferred size on top of the rectangle it gets from its
 * RectTransform.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

double Graphic::Now(bool unscaled) const {
    if (!engine::Engine::HasCurrent()) return 0.0;
    const auto& t = engine::Engine::Current().time();
    return unscaled ? t.unscaledTime : t.time;
}

Color Graphic::tint() const {
    // Also covers a graphic that has not faded yet, and keeps the division below from dividing by
    // zero.
    if (fadeDuration_ <= 0.0f) return fadeTo_;
    const double t = (Now(fadeUnscaled_) - fadeStart_) / fadeDuration_;
    return Color::Lerp(fadeFrom_, fadeTo_, static_cast<float>(t));
}

bool Graphic::crossFading() const {
    return fadeDuration_ > 0.0f && Now(fadeUnscaled_) - fadeStart_ < fadeDuration_;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Read before the fade fields are overwritten, so a fade begun in the middle of another goes
    // on from the colour now showing. Halfway through an alpha fade from 1 to 0, the new one
    // starts at 0.5.
    const Color current = tint();
    Color to = target;
    if (!useAlpha) to.a = current.a;
    fadeFrom_ = current;
    fadeTo_ = to;
    fadeUnscaled_ = ignoreTimeScale;
    // The start must come from the clock that fadeUnscaled_ selects, since tint() subtracts it
    // from that same clock.
    fadeStart_ = Now(ignoreTimeScale);
    fadeDuration_ = duration > 0.0f ? duration : 0.0f;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Takes red, green and blue as they are now, so a colour fade still running stops at its
    // present shade and alpha alone moves on.
    Color to = tint();
    to.a = alpha;
    CrossFadeColor(to, duration, ignoreTimeScale, true);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    return rectTransform().ContainsScreenPoint(screenPoint);
}

Canvas* Graphic::canvas() const {
    for (const engine::GameObject* o = &gameObject(); o; o = o->parent())
        for (auto* c : o->GetComponents<Canvas>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

// The start time is copied too, so a clone made during a fade stays in step with its source.
void Graphic::CopyGraphic(const Graphic& from) {
    CopyBase(from);
    color_ = from.color_;
    raycastTarget_ = from.raycastTarget_;
    fadeFrom_ = from.fadeFrom_;
    fadeTo_ = from.fadeTo_;
    fadeStart_ = from.fadeStart_;
    fadeDuration_ = from.fadeDuration_;
    fadeUnscaled_ = from.fadeUnscaled_;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Rect& rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    // The name has to be read before the next line moves the pointer away.
    if (texture) s->name = texture->name;
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

Rect Image::FilledLocalRect() const {
    const Rect r = rectTransform().rect();
    if (type_ != Type::Filled) return r;
    if (fillMethod_ == FillMethod::Horizontal) {
        // With a width of 200 and an amount of 0.25, w is 50: origin 1 covers the last 50 units,
        // other origins the first 50.
        const float w = r.width * fillAmount_;
        return fillOrigin_ == 1 ? Rect{r.xMax() - w, r.y, w, r.height} : Rect{r.x, r.y, w, r.height};
    }
    if (fillMethod_ == FillMethod::Vertical) {
        const float h = r.height * fillAmount_;
        return fillOrigin_ == 1 ? Rect{r.x, r.yMax() - h, r.width, h} : Rect{r.x, r.y, r.width, h};
    }
    return r;
}

bool Image::InRadialFill(Vector2 local) const {
    const Rect r = rectTransform().rect();
    if (!r.Contains(local)) return false;
    if (type_ != Type::Filled) return true;
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical)
        return FilledLocalRect().Contains(local);
    Vector2 centre;
    float start;  // degrees, counter-clockwise from +x
    float sweep;
    // Keeps the index within the four-entry tables below; 5 becomes 1.
    const int o = fillOrigin_ & 3;
    if (fillMethod_ == FillMethod::Radial360) {
        centre = r.center();
        const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
        start = starts[o];
        sweep = 360;
    } else if (fillMethod_ == FillMethod::Radial180) {
        // Origin 1 is the left edge and 3 the right here, the reverse of the Radial360 table.
        const Vector2 edges[4] = {{r.center().x, r.yMin()},
                                  {r.xMin(), r.center().y},
                                  {r.center().x, r.yMax()},
                                  {r.xMax(), r.center().y}};
        const float starts[4] = {0, 270, 180, 90};  // counter-clockwise sweeps that stay inside the rectangle
        centre = edges[o];
        // A clockwise sweep begins at the far end of the same half circle: from the bottom edge it
        // runs from 180 down to 0.
        start = fillClockwise_ ? starts[o] + 180 : starts[o];
        sweep = 180;
    } else {
        const Vector2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
        const float starts[4] = {0, 270, 180, 90};
        centre = corners[o];
        start = fillClockwise_ ? starts[o] + 90 : starts[o];
        sweep = 90;
    }
    const Vector2 d = local - centre;
    // The pivot point has no angle, so it counts as filled as soon as the amount is above zero.
    if (d.sqrMagnitude() == 0) return fillAmount_ > 0;
    float a = std::atan2(d.y, d.x) * 180.0f / 3.14159265f;
    float delta = fillClockwise_ ? start - a : a - start;
    // fmod keeps the sign of its input, so 360 is added and the remainder taken again: -90 becomes
    // 270. For a clockwise Radial360 from the bottom, a point straight left gives 270 - 180 = 90,
    // just inside an amount of 0.25.
    delta = std::fmod(std::fmod(delta, 360.0f) + 360.0f, 360.0f);
    return delta <= fillAmount_ * sweep;
}

float Image::preferredWidth() const {
    if (!sprite_) return 0;
    // The middle of a sliced or tiled sprite can shrink to nothing, so the borders alone set the
    // size.
    if (type_ == Type::Sliced || type_ == Type::Tiled) return sprite_->borderLeft + sprite_->borderRight;
    return sprite_->rect.width;
}

float Image::preferredHeight() const {
    if (!sprite_) return 0;
    if (type_ == Type::Sliced || type_ == Type::Tiled) return sprite_->borderBottom + sprite_->borderTop;
    return sprite_->rect.height;
}

engine::Component* Image::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Image>();
    c->CopyGraphic(*this);
    c->sprite_ = sprite_;
    c->type_ = type_;
    c->fillMethod_ = fillMethod_;
    c->fillOrigin_ = fillOrigin_;
    c->fillAmount_ = fillAmount_;
    c->fillClockwise_ = fillClockwise_;
    c->fillCenter_ = fillCenter_;
    c->preserveAspect_ = preserveAspect_;
    c->material_ = material_;
    return c;
}

}  // namespace engine::ui
