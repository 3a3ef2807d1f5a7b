/*
 * Builds, moves, activates and destroys the object tree. A parent owns its children and a scene
 * owns its roots, so reparenting is a transfer of ownership through Detach. activeInHierarchy_ is
 * a stored result, kept right by calling UpdateActive after a change of activeSelf_ or parent;
 * that walk runs the hooks and, through Activate and Deactivate, tells the engine which behaviours
 * are live. Hooks may change the tree as they run, so state is checked again after them.
 * Destroying marks objects at once but hands their memory to the engine's graveyard.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

GameObject::~GameObject() {
    // Children and components go first while this object is still whole.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    if (parent) {
        if (parent->IsDestroyed())
            throw InvalidOperationException("Cannot create a child of a destroyed object");
        auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), parent->scene_));
        GameObject* raw = object.get();
        raw->parent_ = parent;
        parent->children_.push_back(std::move(object));
        StructureChanged();
        raw->UpdateActive(parent->activeInHierarchy_);
        return raw;
    }
    return Create(std::move(name), Engine::Current().scenes().TargetScene());
}

GameObject* GameObject::Create(std::string name, Scene& scene) {
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), &scene));
    GameObject* raw = object.get();
    scene.AddRoot(std::move(object));
    StructureChanged();
    raw->UpdateActive(true);
    return raw;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    if (IsDestroyed()) throw InvalidOperationException("Cannot add a component to a destroyed object");
    Component& c = *component;
    // The owner is set before Activate, since on an active object Awake and OnEnable run before
    // this returns.
    c.gameObject_ = this;
    found_.clear();
    components_.push_back(std::move(component));
    StructureChanged();
    if (activeInHierarchy_) Activate(c);
}

void GameObject::Activate(Component& c) {
    if (c.IsDestroyed()) return;
    if (!c.awakened_) {
        // Set before the call so that Awake cannot be entered twice. It runs even for a disabled
        // behaviour, as enabled_ is only looked at afterwards.
        c.awakened_ = true;
        CallSafely([&] { c.Awake(); }, "Awake");
        if (c.IsDestroyed() || !activeInHierarchy_) return;
    }
    if (!c.IsBehaviour()) return;
    auto& b = static_cast<Behaviour&>(c);
    if (!b.enabled_ || b.live_) return;
    // This goes up before OnEnable, so a behaviour that disables itself in the hook passes through
    // Deactivate and gets its OnDisable; the engine is then not told it became live.
    b.live_ = true;
    HierarchyChanged();
    CallSafely([&] { b.OnEnable(); }, "OnEnable");
    if (b.live_ && !b.IsDestroyed()) Engine::Current().BecameLive(b);
}

// Does not stop routines itself; UpdateActive and the destroying functions do.
void GameObject::Deactivate(Component& c) {
    if (!c.IsBehaviour()) return;
    auto& b = static_cast<Behaviour&>(c);
    if (!b.live_) return;
    b.live_ = false;
    HierarchyChanged();
    Engine::Current().LeftLive(b);
    CallSafely([&] { b.OnDisable(); }, "OnDisable");
}

namespace {
// What an activation walk visits, pushed by each walk in turn on one stack so that no walk
// allocates once the stack has grown. Hooks may add or destroy components and children while a
// walk runs: each walk keeps the list it started with and re-checks every entry. A destroyed one
// stays readable until the frame's cleanup, which no walk reaches. One stack for the process, as
// the hierarchy is the main thread's: a thread_local one's destructor would be registered under
// the loader's lock, which the launch's first walk would then wait for while libraries open.
std::vector<Object*>& WalkStack() {
    static std::vector<Object*> stack;
    return stack;
}

// The entries a walk pushed, dropped when it ends, however it ends.
class WalkFrame {
public:
    template <class Owned>
    explicit WalkFrame(const std::vector<std::unique_ptr<Owned>>& items)
        : stack_(WalkStack()), base_(stack_.size()) {
        // With 3 entries already on the stack and 2 items, this walk owns slots 3 and 4, and the
        // destructor cuts back to 3. Walks must end in reverse order of starting, as nested calls
        // do.
        for (const auto& item : items) stack_.push_back(item.get());
    }
    ~WalkFrame() { stack_.resize(base_); }
    WalkFrame(const WalkFrame&) = delete;
    WalkFrame& operator=(const WalkFrame&) = delete;
    std::size_t size() const { return stack_.size() - base_; }
    // Read by index: a nested walk may grow the stack and move it.
    template <class T>
    T* at(std::size_t i) const {
        return static_cast<T*>(stack_[base_ + i]);
    }

private:
    std::vector<Object*>& stack_;
    std::size_t base_;
};
}  // namespace

void GameObject::UpdateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // An unchanged result ends the walk, as the children depend only on this value. Under an
    // inactive parent, SetActive(true) stores activeSelf_ but still gives false here; the object
    // comes up when the parent does.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    HierarchyChanged();
    {
        const WalkFrame comps(components_);
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps.at<Component>(i);
            // When a hook flips the object the other way, the nested walk has already dealt with
            // the components, so the rest are skipped.
            if (c->IsDestroyed() || activeInHierarchy_ != now) continue;
            if (now) {
                Activate(*c);
            } else {
                Deactivate(*c);
                if (c->IsBehaviour()) static_cast<Behaviour*>(c)->StopAllRoutines();
            }
        }
    }
    const WalkFrame kids(children_);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        GameObject* child = kids.at<GameObject>(i);
        // Passes the current state rather than now, as a hook may have changed it, and leaves out
        // children moved elsewhere.
        if (!child->IsDestroyed() && child->parent_ == this) child->UpdateActive(activeInHierarchy_);
    }
}

void GameObject::SetActive(bool active) {
    if (IsDestroyed() || activeSelf_ == active) return;
    activeSelf_ = active;
    UpdateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::SetParent(GameObject* parent) {
    if (IsDestroyed()) return;
    if (parent == parent_) return;
    // Both checks come before Detach, so a refused move leaves the tree untouched.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this)
            throw InvalidOperationException("Cannot make an object a child of itself or of its descendant");
    if (parent && parent->IsDestroyed())
        throw InvalidOperationException("Cannot parent to a destroyed object");
    std::unique_ptr<GameObject> self = Detach();
    StructureChanged();
    if (parent) {
        parent_ = parent;
        SetScene(parent->scene_);
        parent->children_.push_back(std::move(self));
        // Runs last, with the object linked in its new place; hooks fire only when the active
        // state changes, so a move between two active parents is silent.
        UpdateActive(parent->activeInHierarchy_);
    } else {
        parent_ = nullptr;
        scene_->AddRoot(std::move(self));
        UpdateActive(true);
    }
}

void GameObject::SetScene(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetScene(scene);
}

// Hands ownership to the caller, who must store it or the object is freed on the spot. scene_ is
// kept, which lets SetParent(nullptr) add the object to the roots of the scene it was in.
std::unique_ptr<GameObject> GameObject::Detach() {
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
        std::unique_ptr<GameObject> self = std::move(*it);
        list.erase(it);
        parent_ = nullptr;
        return self;
    }
    return scene_->RemoveRoot(this);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int from = GetSiblingIndex();
    // Also covers an empty list, for which the clamp below would have an upper bound under its
    // lower one.
    if (from < 0) return;
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    // The index is the final position: moving A to 2 in A, B, C, D erases to B, C, D and inserts
    // to give B, C, A, D.
    list.insert(list.begin() + index, std::move(self));
    HierarchyChanged();
}

GameObject* GameObject::Find(const std::string& childName) const {
    for (const auto& child : children_)
        if (child->name_ == childName) return child.get();
    return nullptr;
}

// Works from the leaves up: children finish before this object's components get OnDestroy. Nothing
// is freed here; ownership stays in children_ and components_ and goes to the graveyard with the
// topmost object.
void GameObject::DestroyTree() {
    std::vector<WeakRef<GameObject>> kids;
    for (auto& child : children_) kids.emplace_back(child.get());
    for (auto& ref : kids)
        if (GameObject* child = ref.Get()) child->DestroyTree();
    std::vector<WeakRef<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c) continue;
        if (c->IsBehaviour()) static_cast<Behaviour*>(c)->StopAllRoutines();
        if (c->awakened_) CallSafely([&] { c->OnDestroy(); }, "OnDestroy");
        c->MarkDestroyed();
    }
    MarkDestroyed();
    StructureChanged();
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    WeakRef<GameObject> ref(object);
    // Deactivating the tree first gives live behaviours their OnDisable before OnDestroy and takes
    // them out of the engine's lists.
    object->UpdateActive(false);
    if (!ref) return;  // a disable hook destroyed it already
    object->DestroyTree();
    Engine::Current().Graveyard(object->Detach());
}

void GameObject::Destroy(Component* component) {
    if (!component || component->IsDestroyed()) return;
    GameObject& owner = *component->gameObject_;
    if (component->IsBehaviour()) {
        auto* b = static_cast<Behaviour*>(component);
        owner.Deactivate(*b);
        b->StopAllRoutines();
    }
    if (component->IsDestroyed()) return;
    if (component->awakened_) CallSafely([&] { component->OnDestroy(); }, "OnDestroy");
    component->MarkDestroyed();
    owner.found_.clear();
    StructureChanged();
    auto& list = owner.components_;
    // Looked up only now, because the hooks above may have changed the list.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == component; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    Engine::Current().Graveyard(std::move(owned));
}

}  // namespace engine
