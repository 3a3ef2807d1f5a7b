#pragma once
// Components live on a GameObject. A Behaviour is a component with an enabled flag, the
// lifecycle hooks and routines.
//
// Lifecycle, in order: Awake (once, when the object is first active in the hierarchy),
// OnEnable (each time it becomes enabled and active), Start (once, before its first Update, at
// the start of the next frame phase that runs starts), Update and LateUpdate (every frame while
// enabled and active), OnDisable, OnDestroy (once, if Awake ran). OnApplicationFocus and
// OnApplicationPause reach every enabled, active behaviour.
//
// An exception thrown by a hook is caught by the engine and logged; it ends only that call.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Engine;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    const std::string& name() const;

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Engine;
    friend class Behaviour;
    virtual bool IsBehaviour() const { return false; }
    GameObject* gameObject_ = nullptr;
    bool awakened_ = false;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine hosted by this behaviour; it runs its first step before this returns.
    // A routine cannot start on an object that is not active: that is logged and the empty
    // handle returned.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle) { handle.Stop(); }
    void StopAllRoutines();
    std::size_t RunningRoutineCount() const { return routines_.size(); }

protected:
    Behaviour() = default;
    virtual void OnEnable() {}
    virtual void Start() {}
    // Not overriding Update or LateUpdate keeps the behaviour out of those loops (the base
    // versions take it out on their first call); do not call the base from an override.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    bool IsBehaviour() const override { return true; }

    bool enabled_ = true;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not yet
    bool wantsUpdate_ = true;
    bool wantsLateUpdate_ = true;
    std::size_t updateSlot_ = npos;
    std::size_t lateSlot_ = npos;
    std::size_t startSlot_ = npos;
    std::vector<RoutineRecord*> routines_;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

}  // namespace engine
