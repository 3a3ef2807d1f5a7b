/*
 * Queues scene loads and unloads and carries them out in ProcessPending, in the order they were
 * asked for. A load looks up the registered builder, adds a new scene and runs the builder with
 * that scene as the target for parentless objects. An unload empties the scene, picks another
 * active one if needed and hands the scene to the engine's graveyard. The persistent scene stays
 * outside the scene list, so neither lookups nor single loads reach it.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"

namespace engine {

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    // An empty scene from the start, so that there is an active scene before the first load.
    scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
    active_ = scenes_.back().get();
}

SceneManager::~SceneManager() {
    DestroyAll();
}

void SceneManager::DestroyAll() {
    // Queued operations are dropped without being completed. The scenes stay listed, only emptied,
    // so active_ remains valid.
    pending_.clear();
    for (auto& s : scenes_) s->DestroyAll();
    persistent_->DestroyAll();
}

void SceneManager::RegisterScene(int buildIndex, std::string name, Builder builder) {
    // Registering an index again replaces its entry, and a load already queued uses the new one,
    // since the registry is read when the load runs.
    registry_[buildIndex] = {std::move(name), std::move(builder)};
}

AsyncOperationPtr SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    if (!registry_.contains(buildIndex))
        throw ArgumentException("Scene with build index " + std::to_string(buildIndex) + " is not registered",
                                "buildIndex");
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({true, buildIndex, mode, nullptr, op});
    return op;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(int buildIndex) {
    Scene* scene = GetSceneByBuildIndex(buildIndex);
    return scene ? UnloadSceneAsync(*scene) : nullptr;
}

AsyncOperationPtr SceneManager::UnloadSceneAsync(Scene& scene) {
    if (!scene.isLoaded() || &scene == persistent_.get()) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    pending_.push_back({false, scene.buildIndex(), LoadSceneMode::Additive, &scene, op});
    return op;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) const {
    for (const auto& s : scenes_)
        if (s->buildIndex() == buildIndex && s->isLoaded()) return s.get();
    return nullptr;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (const auto& s : scenes_)
        if (s->name() == name && s->isLoaded()) return s.get();
    return nullptr;
}

std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_)
        if (s->isLoaded()) out.push_back(s.get());
    return out;
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->parent()) root = root->parent();
    // Already kept: taking it out and adding it again would only reorder the roots.
    if (&root->scene() == persistent_.get()) return;
    persistent_->AddRoot(root->scene().RemoveRoot(root));
}

void SceneManager::Unload(Scene& scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& p) { return p.get() == &scene; });
    if (it == scenes_.end()) return;
    scene.DestroyAll();
    scene.loaded_ = false;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == &scene) {
        if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>("Untitled", -1));
        active_ = scenes_.front().get();
    }
    sceneUnloaded.Raise(*owned);
    // Destroyed objects keep a pointer to their scene until the frame's cleanup frees them.
    Engine::Current().Graveyard(std::move(owned));
}

bool SceneManager::ProcessPending() {
    if (pending_.empty()) return false;
    std::vector<Pending> batch;
    // Requests made by builders or listeners during this run land in the emptied queue and wait
    // for the next call.
    batch.swap(pending_);
    for (auto& p : batch) {
        if (!p.load) {
            // An earlier operation of the batch may have unloaded the scene, so its pointer is
            // looked for in the list before it is used. The operation completes either way.
            bool present = std::any_of(scenes_.begin(), scenes_.end(),
                                       [&](const auto& s) { return s.get() == p.scene; });
            if (present) Unload(*p.scene);
            p.operation->Complete();
            continue;
        }
        auto& [name, builder] = registry_.at(p.buildIndex);
        if (p.mode == LoadSceneMode::Single) {
            std::vector<Scene*> old;
            for (auto& s : scenes_) old.push_back(s.get());
            auto scene = std::make_unique<Scene>(name, p.buildIndex);
            Scene* raw = scene.get();
            // Added before the old ones go, so the list does not run empty and Unload makes no
            // "Untitled" scene: with A and B loaded, loading C gives A, B, C and then C alone.
            scenes_.push_back(std::move(scene));
            active_ = raw;
            for (Scene* s : old) Unload(*s);
        } else {
            scenes_.push_back(std::make_unique<Scene>(name, p.buildIndex));
        }
        Scene& scene = *scenes_.back();
        Scene* previous = building_;
        building_ = &scene;
        CallSafely([&] { builder(scene); }, "Scene build");
        // Restored before sceneLoaded is raised, so parentless objects made by listeners go to the
        // previous target or the active scene, which after an additive load is not the new one.
        building_ = previous;
        sceneLoaded.Raise(scene);
        p.operation->Complete();
    }
    return true;
}

}  // namespace engine
