/*
 * Tells whether the UI would draw the same frame again. Take records the objects behind a draw
 * list, three generation counters and a 64-bit digest of what those objects show; Holds compares
 * the counters and then works out the digest afresh. Scene objects are held by raw pointers, which
 * may be followed only while the hierarchy counter is unchanged, whereas sprites, textures,
 * materials and fonts are kept alive through kept_. Holds changes nothing, so after a difference
 * it keeps answering false until the next Take.
 */
#include "engine/render/UiFrameWatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::render {
namespace {

// Mixes the values read a word at a time.
class Hasher {
public:
    // Plain values: numbers, flags, pointers, colours and rectangles of floats.
    template <class T>
    void Add(const T& value) {
        // The raw bytes are hashed, so a type with padding would bring in bytes that are not part
        // of its value; its members should be added one by one instead.
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        // The last word is filled up with zeros: a 12 byte value is mixed as one full word and one
        // half-empty one.
        for (std::size_t i = 0; i < sizeof value; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + i, std::min<std::size_t>(8, sizeof value - i));
            Mix(word);
        }
    }
    void Add(const std::string& s) {
        // The length goes in first because the tail is padded with zeros; without it, a string and
        // the same string ending in a zero byte could hash alike.
        Mix(s.size());
        std::size_t i = 0;
        for (; i + 8 <= s.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            Mix(word);
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, s.data() + i, s.size() - i);
        Mix(tail);
    }
    std::uint64_t value() const { return hash_; }

private:
    // The result depends on the order of the words. Multiplying carries changes only towards the
    // high bits, and the shift brings them back down for the next word.
    void Mix(std::uint64_t word) {
        hash_ = (hash_ ^ word) * 0x9e3779b97f4a7c15ull;
        hash_ ^= hash_ >> 29;
    }
    std::uint64_t hash_ = 0x243f6a8885a308d3ull;
};

// A picture as the renderer's upload tells pictures apart: by owner (kept alive by the watch, so
// that no other comes at its address), revision and size.
void AddTexture(Hasher& d, const ui::Texture2D* t) {
    // The address is added even when null, so gaining or losing a texture shows. The pixels are
    // not read: a change made in place is noticed only through the revision.
    d.Add(t);
    if (!t) return;
    d.Add(t->width);
    d.Add(t->height);
    d.Add(t->revision);
    d.Add(t->rgba.size());
    d.Add(t->rgba.data());
}

// Has to cover what UiRenderer's DrawImage and DrawMaterial read from the image. If they start to
// use another property, it must be added here, or Holds would miss a change to it.
void AddImage(Hasher& d, const ui::Image& image) {
    d.Add(image.type());
    d.Add(image.fillMethod());
    d.Add(image.fillOrigin());
    d.Add(image.fillAmount());
    d.Add(image.fillClockwise());
    d.Add(image.fillCenter());
    d.Add(image.preserveAspect());
    const ui::Sprite* sprite = image.sprite().get();
    d.Add(sprite);
    if (sprite) {
        AddTexture(d, sprite->texture.get());
        d.Add(sprite->rect);
        d.Add(sprite->pixelsPerUnit);
        d.Add(sprite->borderLeft);
        d.Add(sprite->borderBottom);
        d.Add(sprite->borderRight);
        d.Add(sprite->borderTop);
    }
    const ui::ImageMaterial* material = image.material().get();
    d.Add(material);
    if (material) {
        d.Add(material->fit);
        AddTexture(d, material->mainTex.get());
        d.Add(material->tint);
        d.Add(material->cornerRadius);
        d.Add(material->borderColor);
        d.Add(material->borderWidth);
    }
}

void AddText(Hasher& d, const ui::Text& text) {
    d.Add(text.text());
    const ui::Font* font = text.font().get();
    d.Add(font);
    if (font) {
        d.Add(font->name);
        d.Add(font->path);
    }
    d.Add(text.fontSize());
    d.Add(text.fontStyle());
    d.Add(text.alignment());
    d.Add(text.supportRichText());
    d.Add(text.lineSpacing);
    d.Add(text.horizontalOverflow);
    d.Add(text.verticalOverflow);
}

}  // namespace

void UiFrameWatch::Take(const std::vector<ui::DrawItem>& items) {
    graphics_.clear();
    kept_.clear();
    groups_.clear();
    masks_.clear();
    fields_.clear();
    // scalers_ gets one entry per canvas, null where there is none, because Digest pairs the two
    // lists by index.
    canvases_.assign(ui::Canvas::All().begin(), ui::Canvas::All().end());
    scalers_.clear();
    for (const ui::Canvas* c : canvases_)
        scalers_.push_back(c->gameObject().GetComponent<ui::CanvasScaler>());
    // The groups on a graphic's object and above, each object once; the masks on its own object;
    // the fields that may show a caret after a text.
    std::unordered_set<const engine::GameObject*> visited;
    for (const ui::DrawItem& item : items) {
        if (!item.graphic) continue;
        Drawn drawn{item.graphic, dynamic_cast<const ui::Image*>(item.graphic),
                    dynamic_cast<const ui::Text*>(item.graphic)};
        graphics_.push_back(drawn);
        Keep(drawn);
        const engine::GameObject& own = item.graphic->gameObject();
        for (const ui::Mask* m : own.GetComponents<ui::Mask>()) masks_.push_back(m);
        // Stops at the first object already visited, since its parents were walked then. For two
        // siblings under one panel, the second adds only its own groups.
        for (const engine::GameObject* o = &own; o && visited.insert(o).second; o = o->parent())
            for (const ui::CanvasGroup* g : o->GetComponents<ui::CanvasGroup>()) groups_.push_back(g);
        // This walk goes all the way up every time, without `visited`, because a field must be
        // paired with each text below it.
        if (drawn.text)
            for (const engine::GameObject* o = &own; o; o = o->parent())
                for (const ui::InputField* f : o->GetComponents<ui::InputField>())
                    fields_.emplace_back(f, drawn.text);
    }
    // Several items can share an object and add its mask repeatedly; sorting puts equal pointers
    // side by side so that unique can drop them.
    std::sort(masks_.begin(), masks_.end());
    masks_.erase(std::unique(masks_.begin(), masks_.end()), masks_.end());
    hierarchy_ = engine::GameObject::HierarchyGeneration();
    layout_ = ui::RectTransform::LayoutGeneration();
    metrics_ = ui::FontMetrics::Generation();
    // Comes after the lists are filled, since Digest reads them.
    digest_ = Digest();
    taken_ = true;
}

void UiFrameWatch::Keep(const Drawn& drawn) {
    if (drawn.image) {
        // The texture is kept apart from its sprite, because the sprite may be given another one
        // while the old address is still being compared.
        if (const auto& sprite = drawn.image->sprite()) {
            kept_.push_back(sprite);
            kept_.push_back(sprite->texture);
        }
        if (const auto& material = drawn.image->material()) {
            kept_.push_back(material);
            kept_.push_back(material->mainTex);
        }
    }
    if (drawn.text) kept_.push_back(drawn.text->font());
}

bool UiFrameWatch::Holds() const {
    // The objects taken are looked at only while the hierarchy stands: none of them is gone.
    return taken_ && hierarchy_ == engine::GameObject::HierarchyGeneration() &&
           layout_ == ui::RectTransform::LayoutGeneration() && metrics_ == ui::FontMetrics::Generation() &&
           digest_ == Digest();
}

std::uint64_t UiFrameWatch::Digest() const {
    Hasher d;
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        const ui::Canvas* c = canvases_[i];
        d.Add(c->renderMode());
        d.Add(c->overrideSorting());
        d.Add(c->sortingOrder());
        if (scalers_[i]) d.Add(scalers_[i]->referencePixelsPerUnit);
    }
    for (const ui::CanvasGroup* g : groups_) {
        d.Add(g->alpha());
        d.Add(g->ignoreParentGroups);
    }
    for (const ui::Mask* m : masks_) d.Add(m->showMaskGraphic);
    bool caret = false;
    for (const auto& [field, text] : fields_) {
        // The same conditions as FocusedFieldOf in the renderer, so the digest follows the caret
        // that is really drawn.
        const bool shows =
            field->isActiveAndEnabled() && field->isFocused() && field->textComponent() == text;
        d.Add(shows);
        caret = caret || shows;
    }
    // A caret blinks twice a second, on the real clock.
    if (caret) d.Add(std::fmod(engine::Time::unscaledTime(), 1.0f) < 0.5f);
    for (const Drawn& drawn : graphics_) {
        d.Add(drawn.graphic->color());
        d.Add(drawn.graphic->tint());
        if (drawn.image) AddImage(d, *drawn.image);
        if (drawn.text) AddText(d, *drawn.text);
    }
    return d.value();
}

}  // namespace engine::render
