#pragma once
// The set of services that the components of one kind of screen take. A scene's composition root
// installs the set once its services are built and takes it back before they go; tests put
// their own set over it. Components wait for Ready(), then take Get().
#include <string>
#include <typeinfo>

#include "engine/core/Exception.h"

namespace engine {

template <class Set>
class SceneServices {
public:
    static bool Ready() { return Find() != nullptr; }
    // The tests' set, else the installed one; throws engine::Exception when there is neither.
    static Set& Get() {
        if (Set* set = Find()) return *set;
        throw Exception(std::string("no scene has installed its ") + typeid(Set).name());
    }
    static Set* Find() { return OverrideSlot() ? OverrideSlot() : InstalledSlot(); }
    // The composition root: the set, which outlives its installation; nullptr takes it back.
    static void Install(Set* set) { InstalledSlot() = set; }
    // Tests: the set every component takes while it is there; nullptr goes back to the installed one.
    static void Override(Set* set) { OverrideSlot() = set; }

private:
    static Set*& InstalledSlot() {
        static Set* set = nullptr;
        return set;
    }
    static Set*& OverrideSlot() {
        static Set* set = nullptr;
        return set;
    }
};

}  // namespace engine
