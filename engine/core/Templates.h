#pragma once
// Templates: builder functions registered by name that create an object tree under a parent,
// the way prefabs are instantiated.
#include <functional>
#include <map>
#include <string>

namespace engine {

class GameObject;

class Templates {
public:
    using Builder = std::function<GameObject*(GameObject* parent)>;

    // A later registration under the same name replaces the earlier one.
    static void Register(const std::string& name, Builder builder);
    static bool Has(const std::string& name);
    // Throws ArgumentException for an unknown name.
    static GameObject* Instantiate(const std::string& name, GameObject* parent = nullptr);
    static void Clear();

private:
    static std::map<std::string, Builder>& Registry();
};

}  // namespace engine
