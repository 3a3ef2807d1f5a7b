/*
 * Lays out the UI under root canvases and flattens it into one sorted list of draw items. An
 * enabled canvas enters a shared registry and adds a PostUpdate hook; while it is a root, the hook
 * fits its rectangle to the screen, using the scaler's factor, and runs the layout. BuildDrawList
 * later walks down from the enabled roots, passing clip, group alpha, raycast blocking and sorting
 * order to the children, and gathers items in batches that are sorted at the end. It runs no
 * layout itself, so it reads the rectangles as the last update left them.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine::ui {
namespace {

// Holds canvases from OnEnable to OnDisable without owning them. They stand in the order they were
// enabled, which also settles ties between roots of equal sorting order.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

Canvas* EnabledCanvasOn(const engine::GameObject& o) {
    // Most objects have no canvas, and most canvases are enabled: no list is made for them.
    Canvas* first = o.GetComponent<Canvas>();
    // A null result here means no canvas at all; the null at the end means there are some but none
    // is enabled. Walk tells the two apart.
    if (!first || first->isActiveAndEnabled()) return first;
    for (auto* c : o.GetComponents<Canvas>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

// What an object takes over from those above it. Walk receives it by value, so changes reach the
// object's descendants but not its siblings.
struct WalkState {
    std::optional<Rect> clip;
    float alpha = 1.0f;
    bool raycasts = true;
    int sortingOrder = 0;
};

// Items that move together when sorted: one batch for a root canvas and one for each active nested
// canvas that overrides sorting.
struct Batch {
    int sortingOrder = 0;
    std::vector<DrawItem> items;
};

// `above` is the placement of the object's parent rectangle, null when the parent has none; a
// root canvas's own is found from its ancestors (`top`).
void Walk(const engine::GameObject& o, WalkState st, std::size_t batch, std::vector<Batch>& batches,
          const RectTransform::Placement* above, bool top = false) {
    if (!o.activeInHierarchy()) return;
    // Nested groups multiply: 0.5 inside 0.5 gives 0.25. If the inner one ignores its parents, its
    // own 0.5 replaces the product and its raycast flag replaces the inherited one.
    for (const auto* g : o.GetComponents<CanvasGroup>()) {
        if (!g->isActiveAndEnabled()) continue;
        if (g->ignoreParentGroups) {
            st.alpha = g->alpha();
            st.raycasts = g->blocksRaycasts;
        } else {
            st.alpha *= g->alpha();
            st.raycasts = st.raycasts && g->blocksRaycasts;
        }
    }
    bool hidesOwnGraphic = false;
    for (const auto* m : o.GetComponents<Mask>())
        if (m->isActiveAndEnabled() && !m->showMaskGraphic) hidesOwnGraphic = true;
    std::optional<RectTransform::Placement> placed;
    if (auto* rect = o.GetComponent<RectTransform>()) {
        placed = top ? rect->placement() : rect->PlacementUnder(above);
        const std::array<Vector2, 4> corners = RectTransform::WorldCorners(*placed);
        for (auto* g : o.GetComponents<Graphic>()) {
            if (!g->isActiveAndEnabled()) continue;
            DrawItem item;
            item.graphic = g;
            item.corners = corners;
            item.color = g->drawColor();
            // The group alpha is already in the colour here: 0.8 under a group of 0.5 becomes 0.4.
            // The 0.5 is also kept by itself in groupAlpha, so it must not be multiplied in again.
            item.color.a *= st.alpha;
            item.groupAlpha = st.alpha;
            item.clip = st.clip;
            // A graphic hidden by its mask stays in the list with its corners and raycast flag;
            // just its visibility is cleared.
            item.visible = !hidesOwnGraphic;
            item.raycastable = g->raycastTarget() && st.raycasts;
            item.sortingOrder = st.sortingOrder;
            batches[batch].items.push_back(item);
        }
        // Read after the object's own graphics were added, so a rectangle mask clips the children
        // but not its own object. Nested masks narrow the clip to their common area.
        for (const auto* m : o.GetComponents<RectMask2D>()) {
            if (!m->isActiveAndEnabled()) continue;
            const Rect r = RectTransform::Bounds(corners);
            st.clip = st.clip ? st.clip->Intersect(r) : r;
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const engine::GameObject& child = *o.GetChild(i);
        Canvas* own = EnabledCanvasOn(child);
        // A disabled canvas hides all it holds, as it does at the top.
        if (!own && child.GetComponent<Canvas>()) continue;
        if (own && own->overrideSorting() && child.activeInHierarchy()) {
            // The nested canvas keeps the inherited clip and alpha but sorts against every batch,
            // not just within its root. With order 5 under a root of order 0, it comes after
            // another root of order 3.
            WalkState inner = st;
            inner.sortingOrder = own->sortingOrder();
            // Growing the vector can move the batches, so Walk is given an index rather than a
            // reference.
            batches.push_back({own->sortingOrder(), {}});
            Walk(child, inner, batches.size() - 1, batches, placed ? &*placed : nullptr);
        } else {
            Walk(child, st, batch, batches, placed ? &*placed : nullptr);
        }
    }
}

}  // namespace

// The reference is live: enabling or disabling a canvas changes the list, so a loop that may cause
// either needs a copy, as in ForceUpdateCanvases.
const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

void Canvas::OnEnable() {
    Registry().push_back(this);
    // The hook captures this, so OnDisable has to remove it. Whether the canvas is a root is asked
    // on each run because it can be moved under another one while enabled.
    hook_ = engine::Engine::Current().AddHook(engine::FrameHook::PostUpdate, [this] {
        if (isRootCanvas()) UpdateRoot();
    });
    // Gives a root its size and layout at once instead of at the next PostUpdate.
    if (isRootCanvas()) UpdateRoot();
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
    // The engine may already be gone when a canvas is disabled during shutdown. Zero in hook_
    // means no hook is held.
    if (hook_ && engine::Engine::HasCurrent()) engine::Engine::Current().RemoveHook(hook_);
    hook_ = 0;
}

namespace {
// A canvas under another one, enabled or not, is drawn with it: a disabled outer canvas hides
// the canvases inside it too, rather than leaving each to draw alone over the whole screen.
Canvas* CanvasOn(const engine::GameObject& o) {
    Canvas* enabled = EnabledCanvasOn(o);
    return enabled ? enabled : o.GetComponent<Canvas>();
}
}  // namespace

// True when no ancestor object has a canvas. The answer is stored with the hierarchy generation it
// was found under and looked up again once that number changes.
bool Canvas::isRootCanvas() const {
    // Asked by every canvas every frame; what it finds stands while the hierarchy does.
    if (rootStamp_ == engine::GameObject::HierarchyGeneration()) return root_;
    root_ = true;
    for (const engine::GameObject* p = gameObject().parent(); p && root_; p = p->parent())
        if (CanvasOn(*p)) root_ = false;
    rootStamp_ = engine::GameObject::HierarchyGeneration();
    return root_;
}

// Keeps the last canvas met on the way up, so the topmost wins. It can be a disabled one, and is
// this canvas itself when there is none above.
Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (const engine::GameObject* p = gameObject().parent(); p; p = p->parent())
        if (Canvas* c = CanvasOn(*p)) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    // A nested canvas reports its root's factor, so its own scaler has no say.
    if (!isRootCanvas()) return const_cast<Canvas*>(this)->rootCanvas()->scaleFactor();
    // Asked every frame: the usual single scaler is found without making a list.
    const auto* first = gameObject().GetComponent<CanvasScaler>();
    if (!first) return scaleFactor_;
    if (first->isActiveAndEnabled()) return first->ComputeScaleFactor();
    for (const auto* s : gameObject().GetComponents<CanvasScaler>())
        if (s->isActiveAndEnabled()) return s->ComputeScaleFactor();
    return scaleFactor_;
}

// Fits a root that is not in world space to the screen. At 1920 by 1080 with a factor of 2, the
// size becomes 960 by 540 units, scaled by 2 and centred at (960, 540). A world-space canvas keeps
// its rectangle and is just laid out.
void Canvas::UpdateRoot() {
    if (renderMode_ != RenderMode::WorldSpace) {
        RectTransform& r = rectTransform();
        const float s = scaleFactor();
        const auto w = static_cast<float>(Screen::width());
        const auto h = static_cast<float>(Screen::height());
        // Both anchors sit on one point so that the size delta below is the whole size rather than
        // an addition to a parent's.
        if (r.anchorMin() != Vector2{} || r.anchorMax() != Vector2{}) r.SetAnchors({0, 0}, {0, 0});
        r.SetPivot({0.5f, 0.5f});
        r.SetLocalScale({s, s, 1});
        r.SetSizeDelta({w / s, h / s});
        r.SetPosition({w / 2, h / 2});
    }
    layout_.Run(rectTransform());
}

void Canvas::ForceUpdateCanvases() {
    // Weak references to a copy of the registry keep the loop valid if an update destroys,
    // disables or adds canvases; the state is checked again just before each use.
    std::vector<engine::WeakRef<Canvas>> all(Registry().begin(), Registry().end());
    for (auto& ref : all)
        if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) c->UpdateRoot();
}

std::vector<DrawItem> Canvas::BuildDrawList() {
    std::vector<Batch> batches;
    for (Canvas* c : Registry()) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        WalkState st;
        st.sortingOrder = c->sortingOrder();
        batches.push_back({c->sortingOrder(), {}});
        Walk(c->gameObject(), st, batches.size() - 1, batches, nullptr, true);
    }
    // The sort is stable, so equal orders stay as they were made. If a root holds A, a nested
    // overriding canvas B of the same order, then C, the list is A, C, B, because B's batch
    // follows the root's.
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Batch& a, const Batch& b) { return a.sortingOrder < b.sortingOrder; });
    std::vector<DrawItem> out;
    for (auto& b : batches) out.insert(out.end(), b.items.begin(), b.items.end());
    return out;
}

// Copies the settings but not the hook, the stored root answer or the layout state, which belong
// to one instance.
engine::Component* Canvas::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Canvas>();
    c->CopyBase(*this);
    c->renderMode_ = renderMode_;
    c->overrideSorting_ = overrideSorting_;
    c->sortingOrder_ = sortingOrder_;
    c->scaleFactor_ = scaleFactor_;
    return c;
}

// ----- scaler

void CanvasScaler::SetReferenceResolution(Vector2 v) {
    referenceResolution_ = v;
    // Applies the new resolution to a root at once. The scaler's plain fields have no such step
    // and take effect at the next update.
    if (auto* c = gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->isRootCanvas())
        c->UpdateRoot();
}

// Gives screen pixels per canvas unit; UpdateRoot divides the screen size by it.
float CanvasScaler::ComputeScaleFactor() const {
    const auto w = static_cast<float>(Screen::width());
    const auto h = static_cast<float>(Screen::height());
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor > 0 ? scaleFactor : 1.0f;
        case ScaleMode::ConstantPhysicalSize:
            return Screen::dpi() > 0 ? Screen::dpi() / 72.0f : 1.0f;
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // A zero or negative reference side counts as 1, which avoids a division by zero.
    const float rx = referenceResolution_.x > 0 ? referenceResolution_.x : 1.0f;
    const float ry = referenceResolution_.y > 0 ? referenceResolution_.y : 1.0f;
    switch (screenMatchMode) {
        // For a 1600 by 900 screen and an 800 by 600 reference the ratios are 2 and 1.5. Expand
        // takes 1.5, so the canvas is at least the reference size both ways; Shrink takes 2,
        // giving 800 by 450.
        case ScreenMatchMode::Expand:
            return std::min(w / rx, h / ry);
        case ScreenMatchMode::Shrink:
            return std::max(w / rx, h / ry);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending logarithms treats doubling and halving as equal and opposite: ratios 2 and 0.5 at a
    // match of 0.5 give 1, where a plain average gives 1.25. A match of 0 follows the width, 1 the
    // height.
    const float logW = std::log2(w / rx);
    const float logH = std::log2(h / ry);
    return std::pow(2.0f, Lerp(logW, logH, Clamp01(matchWidthOrHeight)));
}

engine::Component* CanvasScaler::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<CanvasScaler>();
    c->CopyBase(*this);
    c->uiScaleMode = uiScaleMode;
    c->screenMatchMode = screenMatchMode;
    c->matchWidthOrHeight = matchWidthOrHeight;
    c->scaleFactor = scaleFactor;
    c->referencePixelsPerUnit = referencePixelsPerUnit;
    c->referenceResolution_ = referenceResolution_;
    return c;
}

// ----- groups and masks

float CanvasGroup::EffectiveAlpha(const engine::GameObject& object) {
    // Multiplies enabled groups from the object upwards, ending after the first object with one
    // that ignores its parents. That object's groups still count: 0.5, then an ignoring 0.8, gives
    // 0.4 whatever lies above.
    float alpha = 1.0f;
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            alpha *= g->alpha();
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return alpha;
}

// One enabled group that is not interactable is enough to refuse, unless it lies above an object
// whose group ignores its parents. With no groups the answer is true.
bool CanvasGroup::AllowsInteraction(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!g->interactable) return false;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

// Climbs as AllowsInteraction does, for a single object; Walk carries the same flag downwards for
// a whole tree.
bool CanvasGroup::AllowsRaycasts(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (const auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!g->blocksRaycasts) return false;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

engine::Component* CanvasGroup::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<CanvasGroup>();
    c->CopyBase(*this);
    c->alpha_ = alpha_;
    c->interactable = interactable;
    c->blocksRaycasts = blocksRaycasts;
    c->ignoreParentGroups = ignoreParentGroups;
    return c;
}

engine::Component* RectMask2D::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<RectMask2D>();
    c->CopyBase(*this);
    return c;
}

engine::Component* Mask::CloneOnto(engine::GameObject& target) const {
    auto* c = target.AddComponent<Mask>();
    c->CopyBase(*this);
    c->showMaskGraphic = showMaskGraphic;
    return c;
}

engine::GameObject* CreateOverlayCanvas(const std::string& name, engine::GameObject* parent, int sortingOrder,
                                        Vector2 reference) {
    engine::GameObject* root = CreateUIObject(name, parent);
    RectTransform& rect = RectTransform::Of(*root);
    // Stretches the rectangle over its parent, which matters when the canvas is nested; as a root,
    // UpdateRoot replaces these values.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    Canvas* canvas = root->AddComponent<Canvas>();
    // Matters just for a nested canvas, which otherwise joins its parent's batch; a root's sorting
    // order is used either way.
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(sortingOrder);
    CanvasScaler* scaler = root->AddComponent<CanvasScaler>();
    // The mode is set first because SetReferenceResolution may update the canvas immediately,
    // using the mode it finds.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->SetReferenceResolution(reference);
    return root;
}

}  // namespace engine::ui
