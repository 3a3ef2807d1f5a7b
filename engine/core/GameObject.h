#pragma once
// Scene objects: a name, an active flag, a parent, owned children and owned components.
// Objects without a parent are the roots of their scene, which owns them.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    // A new active object under the parent, or a root of the active scene (the scene being
    // built while a scene loads).
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    static GameObject* Create(std::string name, Scene& scene);

    // Destroys at once: OnDisable and OnDestroy run, routines stop, the object leaves its parent
    // and scene; its memory is freed at the end of the frame, so pointers held in the running
    // frame stay valid. WeakRef and IsDestroyed tell it is gone.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    // nullptr makes the object a root of its scene. Fails on a cycle.
    void SetParent(GameObject* parent);
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const { return children_.at(index).get(); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    GameObject* Find(const std::string& childName) const;  // direct child by name
    Scene& scene() const { return *scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        const Found& f = Find<T>();
        return f.as.empty() ? nullptr : static_cast<T*>(const_cast<void*>(f.as.front()));
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        const Found& f = Find<T>();
        std::vector<T*> out;
        out.reserve(f.as.size());
        for (const void* t : f.as) out.push_back(static_cast<T*>(const_cast<void*>(t)));
        return out;
    }

    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Moves on whenever the shape of any hierarchy changes: an object created, moved, reordered,
    // activated, deactivated or destroyed, a component added or destroyed, a behaviour enabled or
    // disabled. A walk may keep what it found while the generation stands.
    static std::uint64_t HierarchyGeneration() { return hierarchyGeneration_; }
    // Moves on only when an object gets another parent or gains or loses a component: what a walk
    // up the tree for a component finds stands while it does.
    static std::uint64_t StructureGeneration() { return structureGeneration_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Behaviour;
    GameObject(std::string name, Scene* scene);

    // The live components of each type looked up: the layout and drawing walks ask every object
    // for the same few types each frame, and a cast over every component costs. Forgotten
    // whenever a component comes or goes.
    struct Found {
        const std::type_info* type = nullptr;
        std::vector<Component*> components;  // in order
        std::vector<const void*> as;         // each as the type asked for
    };
    template <class T>
    const Found& Find() const {
        if (const Found* f = Remembered(typeid(T))) return *f;
        Found fresh{&typeid(T), {}, {}};
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) {
                fresh.components.push_back(c.get());
                fresh.as.push_back(t);
            }
        return Remember(std::move(fresh));
    }
    // nullptr when not looked up, or when one of them was destroyed since.
    const Found* Remembered(const std::type_info& type) const {
        for (const Found& f : found_)
            if (f.type == &type) {
                for (const Component* c : f.components)
                    if (c->IsDestroyed()) return nullptr;
                return &f;
            }
        return nullptr;
    }
    const Found& Remember(Found found) const {
        for (Found& f : found_)
            if (f.type == found.type) return f = std::move(found);
        return found_.emplace_back(std::move(found));
    }

    void Attach(std::unique_ptr<Component> component);
    void UpdateActive(bool parentActive);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void DestroyTree();
    void SetScene(Scene* scene);
    std::unique_ptr<GameObject> Detach();

    std::string name_;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Found> found_;

    static void HierarchyChanged() { ++hierarchyGeneration_; }
    static void StructureChanged() {
        ++structureGeneration_;
        HierarchyChanged();
    }
    static inline std::uint64_t hierarchyGeneration_ = 0;
    static inline std::uint64_t structureGeneration_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
