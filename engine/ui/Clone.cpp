/*
 * Deep-copies a live object tree in two passes. CopyTree builds the new objects and components and
 * records each original and its copy in a map; Instantiate then lets the copied components
 * redirect their references through that map. The root copy stays inactive until references and
 * transform are settled, and only then takes the original's active state.
 */
#include "engine/ui/Clone.h"

#include <cmath>
#include <vector>

#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

engine::GameObject* CopyTree(const engine::GameObject& original, engine::GameObject* parent, CloneMap& map,
                             std::vector<Cloneable*>& made) {
    engine::GameObject* copy = engine::GameObject::Create(original.name(), parent);
    copy->SetActive(false);  // components wake only once the whole tree is copied
    map[&original] = copy;
    for (const auto& c : original.components()) {
        if (c->IsDestroyed()) continue;
        const auto* cloneable = dynamic_cast<const Cloneable*>(c.get());
        if (!cloneable) continue;
        engine::Component* n = cloneable->CloneOnto(*copy);
        if (!n) continue;
        // Components go into the same map as objects, so a reference to either kind can be
        // redirected.
        map[c.get()] = n;
        if (auto* nc = dynamic_cast<Cloneable*>(n)) made.push_back(nc);
    }
    for (std::size_t i = 0; i < original.childCount(); ++i) {
        const engine::GameObject& child = *original.GetChild(i);
        if (child.IsDestroyed()) continue;
        engine::GameObject* childCopy = CopyTree(child, copy, map, made);
        childCopy->SetActive(child.activeSelf());
    }
    return copy;
}

// Length of the transformed x axis, so rotation does not affect it: a = 0, b = 2 gives 2.
float ScaleX(const Matrix2D& m) {
    return std::sqrt(m.a * m.a + m.b * m.b);
}
float ScaleY(const Matrix2D& m) {
    return std::sqrt(m.c * m.c + m.d * m.d);
}

}  // namespace

engine::GameObject* Instantiate(const engine::GameObject& original, engine::GameObject* parent,
                                bool worldPositionStays) {
    CloneMap map;
    std::vector<Cloneable*> made;
    engine::GameObject* root = CopyTree(original, parent, map, made);
    // This waits for the full map because a reference may point to an object copied later than its
    // holder.
    for (Cloneable* c : made) c->RemapReferences(map);
    const auto* from = original.GetComponent<RectTransform>();
    auto* to = root->GetComponent<RectTransform>();
    if (worldPositionStays && from && to) {
        const Matrix2D world = from->localToWorld();
        float psx = 1, psy = 1;
        if (const RectTransform* p = to->parent()) {
            const Matrix2D pm = p->localToWorld();
            psx = ScaleX(pm);
            psy = ScaleY(pm);
        }
        // A world scale of 2 under a parent of scale 4 needs a local scale of 0.5. A parent scale
        // of zero would divide by zero, so the copied local scale is kept.
        if (psx > 0 && psy > 0)
            to->SetLocalScale({ScaleX(world) / psx, ScaleY(world) / psy, to->localScale().z});
        to->SetPosition({world.tx, world.ty});
    }
    root->SetActive(original.activeSelf());
    return root;
}

}  // namespace engine::ui
