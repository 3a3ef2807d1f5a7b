/*
 * Moves ownership of root objects in and out of a scene's list; the destructor destroys whatever
 * is left in it.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    DestroyAll();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

void Scene::AddRoot(std::unique_ptr<GameObject> object) {
    object->scene_ = this;
    object->SetScene(this);
    roots_.push_back(std::move(object));
}

// Returns null when the object is not in this scene's list. A removed object keeps its old scene
// pointer until the next AddRoot sets it.
std::unique_ptr<GameObject> Scene::RemoveRoot(GameObject* object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == object; });
    if (it == roots_.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::DestroyAll() {
    while (!roots_.empty()) {
        // Looked up afresh each turn, since a Destroy call may change the list.
        GameObject* last = roots_.back().get();
        if (last->IsDestroyed()) {
            roots_.pop_back();
            continue;
        }
        GameObject::Destroy(last);
    }
}

}  // namespace engine
