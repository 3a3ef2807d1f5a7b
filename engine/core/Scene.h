/*
 * Holds the root objects by unique_ptr and lends them out as raw pointers, while adding, removing
 * and clearing roots is left to the friend classes.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// One loaded scene: owns its root objects.
class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t rootCount() const { return roots_.size(); }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;
    void AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> RemoveRoot(GameObject* object);
    void DestroyAll();

    std::string name_;
    int buildIndex_;
    // Cleared by SceneManager::Unload only after the roots are destroyed, so code run by their
    // destruction still sees a loaded scene.
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
