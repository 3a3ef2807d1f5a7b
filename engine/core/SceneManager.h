#pragma once
// Scenes registered by build index, loaded and unloaded as asynchronous operations that the
// engine carries out at its next scenes step: in the late phase or at the end of the frame that
// asked, when asked before them, else at the start of the next frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    void RegisterScene(int buildIndex, std::string name, Builder builder);
    bool IsRegistered(int buildIndex) const { return registry_.contains(buildIndex); }

    // Unknown build indexes throw ArgumentException.
    AsyncOperationPtr LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    // Null when no such scene is loaded.
    AsyncOperationPtr UnloadSceneAsync(int buildIndex);
    AsyncOperationPtr UnloadSceneAsync(Scene& scene);

    Scene& GetActiveScene() const { return *active_; }
    void SetActiveScene(Scene& scene) { active_ = &scene; }
    Scene* GetSceneByBuildIndex(int buildIndex) const;
    Scene* GetSceneByName(const std::string& name) const;
    std::vector<Scene*> LoadedScenes() const;
    // The scene that holds objects kept across scene unloads.
    Scene& dontDestroyOnLoadScene() const { return *persistent_; }
    // Moves a root object (or the root of the given object) to the kept scene.
    void DontDestroyOnLoad(GameObject& object);

    // Where GameObject::Create puts parentless objects: the scene being built, else the
    // active scene.
    Scene& TargetScene() const { return building_ ? *building_ : *active_; }

    // While it lives, parentless objects go to `scene`: what a scene's component makes on first
    // use belongs to that scene, whichever scene is active or being built at the time.
    class TargetSceneScope {
    public:
        TargetSceneScope(SceneManager& scenes, Scene& scene) : scenes_(scenes), previous_(scenes.building_) {
            scenes_.building_ = &scene;
        }
        ~TargetSceneScope() { scenes_.building_ = previous_; }
        TargetSceneScope(const TargetSceneScope&) = delete;
        TargetSceneScope& operator=(const TargetSceneScope&) = delete;

    private:
        SceneManager& scenes_;
        Scene* previous_;
    };

    Event<Scene&> sceneLoaded;
    Event<Scene&> sceneUnloaded;

    // Runs the pending operations; called by the engine at least twice per frame. False when
    // there were none.
    bool ProcessPending();
    // Loads or unloads asked for and not yet carried out.
    bool HasPending() const { return !pending_.empty(); }
    void DestroyAll();

private:
    struct Pending {
        bool load;
        int buildIndex;
        LoadSceneMode mode;
        Scene* scene;  // for unloads
        AsyncOperationPtr operation;
    };
    void Unload(Scene& scene);

    std::map<int, std::pair<std::string, Builder>> registry_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;
    std::vector<Pending> pending_;
};

}  // namespace engine
