#pragma once
// Copying live UI objects: every UI component can copy itself onto another object, and
// Instantiate deep-copies an object tree under a new parent. References that point inside the
// copied tree (a button's target graphic, a scroll view's content) are redirected to the copies;
// run-time listeners are not copied.
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace engine::ui {

using CloneMap = std::unordered_map<const engine::Object*, engine::Object*>;

class Cloneable {
public:
    virtual ~Cloneable() = default;
    // Adds a copy of this component to the target (which is inactive while copying).
    virtual engine::Component* CloneOnto(engine::GameObject& target) const = 0;
    // Redirects references to objects of the original tree to their copies.
    virtual void RemapReferences(const CloneMap& /*map*/) {}
};

// Looks a pointer up in the clone map; pointers outside the copied tree stay as they are.
template <class T>
T* Remapped(const CloneMap& map, T* p) {
    if (!p) return p;
    auto it = map.find(p);
    return it == map.end() ? p : static_cast<T*>(it->second);
}

// Deep copy of `original` under `parent` (nullptr: a root of the active scene). With
// worldPositionStays the copy keeps the original's screen position under its new parent,
// otherwise it keeps its local layout. Components that are not Cloneable are left out.
engine::GameObject* Instantiate(const engine::GameObject& original, engine::GameObject* parent,
                                bool worldPositionStays = false);

}  // namespace engine::ui
