#pragma once
// A state machine of clips: named states, bool, trigger, float and int parameters, transitions
// on conditions or at an exit time (switching at once, without blending), clip events calling
// named handlers on the animator's object, and state enter and exit hooks. Tests finish the
// current clip at once with FinishCurrentState().
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine::anim {

class Animator;

struct AnimatorStateInfo {
    int shortNameHash = 0;
    std::string name;
    float normalizedTime = 0;  // laps of the clip so far, fraction included
    float length = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(const std::string& stateName) const { return stateName == name; }
};

// Hooks attached to a state, as state machine behaviours are.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

struct AnimatorCondition {
    enum class Mode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };
    Mode mode = Mode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalised time of the source state
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> motion;
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;
};

struct AnimatorControllerParameter {
    enum class Type : std::uint8_t { Float, Int, Bool, Trigger };
    std::string name;
    Type type = Type::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

class AnimatorController {
public:
    std::string name;
    std::string defaultState;  // the first state added unless set
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorTransition> anyStateTransitions;

    AnimatorState& AddState(const std::string& stateName, std::shared_ptr<AnimationClip> motion = nullptr);
    void AddParameter(const std::string& parameterName, AnimatorControllerParameter::Type type);
    AnimatorTransition& AddTransition(const std::string& from, const std::string& to,
                                      std::vector<AnimatorCondition> conditions = {},
                                      bool hasExitTime = false, float exitTime = 1.0f);
    AnimatorTransition& AddAnyStateTransition(const std::string& to,
                                              std::vector<AnimatorCondition> conditions);
    AnimatorState* FindState(const std::string& stateName);
    AnimatorState* FindState(int hash);
    const std::vector<std::unique_ptr<AnimatorState>>& states() const { return states_; }

private:
    std::vector<std::unique_ptr<AnimatorState>> states_;
};

class Animator : public engine::Behaviour {
public:
    enum class UpdateMode : std::uint8_t { Normal, UnscaledTime };

    static int StringToHash(const std::string& name);

    std::shared_ptr<AnimatorController> runtimeAnimatorController() const { return controller_; }
    // Starts the default state with the parameters at their defaults.
    void SetController(std::shared_ptr<AnimatorController> controller);
    float speed = 1.0f;
    UpdateMode updateMode = UpdateMode::Normal;

    void SetBool(const std::string& name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(const std::string& name) const;
    bool GetBool(int id) const;
    void SetTrigger(const std::string& name);
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name);
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;

    // Jumps to the state at once; an unknown state is logged and ignored.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.0f);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = 0.0f);
    // Back to the default state with the parameters at their defaults.
    void Rebind();

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    const AnimatorState* currentState() const { return current_; }

    // Advances the state machine by the given seconds (the frame does it with its delta time).
    void Tick(float seconds);
    // Runs the current state to the end of its clip (the end of the current lap for a looping
    // clip): the remaining events fire and exit-time transitions are taken.
    void FinishCurrentState();

    engine::Event<const std::string&> stateEntered;
    engine::Event<const std::string&> stateExited;

protected:
    void Update() override;

private:
    struct Value {
        AnimatorControllerParameter::Type type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    Value* Param(const std::string& name);
    const Value* Param(const std::string& name) const;
    std::string NameOf(int id) const;
    void ResetParameters();
    void Enter(AnimatorState& state, float normalizedTime);
    void Advance(float stateSeconds);
    bool ConditionsHold(const std::vector<AnimatorCondition>& conditions) const;
    void ConsumeTriggers(const std::vector<AnimatorCondition>& conditions);
    bool TryTransitions(float prevNormalized, float normalized);
    float StateLength() const;

    std::shared_ptr<AnimatorController> controller_;
    std::map<std::string, Value> params_;
    AnimatorState* current_ = nullptr;
    float time_ = 0;  // seconds into the current state, unwrapped
    float lastEventTime_ = -1;
};

}  // namespace engine::anim
