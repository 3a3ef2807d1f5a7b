/*
 * Runs a state machine whose states may each play a clip. The controller holds the states,
 * transitions and parameter defaults; the animator holds the current state, its unwrapped time and
 * its own parameter values. A tick goes through Advance, which poses the object, fires clip
 * events, updates the behaviours and then looks for one transition. State changes pass through
 * Enter, which tells the old state before the new one. Callbacks may destroy the animator or
 * change its state, so code that goes on after them checks both.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::anim {

// ----- controller

AnimatorState& AnimatorController::AddState(const std::string& stateName,
                                            std::shared_ptr<AnimationClip> motion) {
    // States are held by pointer, so the returned reference survives later additions. Names are
    // not checked for duplicates, and FindState returns the first match.
    auto state = std::make_unique<AnimatorState>();
    state->name = stateName;
    state->motion = std::move(motion);
    states_.push_back(std::move(state));
    // The first state added becomes the default until defaultState is set otherwise.
    if (defaultState.empty()) defaultState = stateName;
    return *states_.back();
}

void AnimatorController::AddParameter(const std::string& parameterName,
                                      AnimatorControllerParameter::Type type) {
    AnimatorControllerParameter p;
    p.name = parameterName;
    p.type = type;
    parameters.push_back(p);
}

AnimatorTransition& AnimatorController::AddTransition(const std::string& from, const std::string& to,
                                                      std::vector<AnimatorCondition> conditions,
                                                      bool hasExitTime, float exitTime) {
    AnimatorState* state = FindState(from);
    // An unknown source name creates the state, which also becomes the default if it is the first
    // one.
    if (!state) state = &AddState(from);
    AnimatorTransition t;
    // The destination is stored by name and looked up when the transition is taken, so its state
    // may be added later.
    t.destination = to;
    t.conditions = std::move(conditions);
    t.hasExitTime = hasExitTime;
    t.exitTime = exitTime;
    state->transitions.push_back(std::move(t));
    return state->transitions.back();
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(const std::string& to,
                                                              std::vector<AnimatorCondition> conditions) {
    AnimatorTransition t;
    t.destination = to;
    t.conditions = std::move(conditions);
    anyStateTransitions.push_back(std::move(t));
    return anyStateTransitions.back();
}

AnimatorState* AnimatorController::FindState(const std::string& stateName) {
    for (auto& s : states_)
        if (s->name == stateName) return s.get();
    return nullptr;
}

AnimatorState* AnimatorController::FindState(int hash) {
    for (auto& s : states_)
        if (Animator::StringToHash(s->name) == hash) return s.get();
    return nullptr;
}

// ----- animator

int Animator::StringToHash(const std::string& name) {
    // FNV-1a over the bytes of the name. The unsigned type makes the multiplication wrap on
    // overflow, and the final cast means that ids can be negative.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    // The old state belongs to the controller just let go, so it is forgotten before Rebind and
    // gets no exit callbacks.
    current_ = nullptr;
    Rebind();
}

// Drops the current values and copies the controller's defaults, so parameters added to the
// controller later are not known here until the next Rebind.
void Animator::ResetParameters() {
    params_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->parameters)
        params_[p.name] = Value{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
}

// Restarts from the defaults without exit callbacks, since current_ is null when Enter runs. If
// the default state does not exist there is no current state, and Tick does nothing.
void Animator::Rebind() {
    ResetParameters();
    current_ = nullptr;
    if (!controller_) return;
    if (AnimatorState* s = controller_->FindState(controller_->defaultState)) Enter(*s, 0);
}

// The setters use this lookup, which warns about an unknown name. The const one below stays quiet
// and leaves the getters to return false or 0.
Animator::Value* Animator::Param(const std::string& name) {
    auto it = params_.find(name);
    if (it == params_.end()) {
        engine::Log::Warning("Parameter '" + name + "' does not exist.");
        return nullptr;
    }
    return &it->second;
}

const Animator::Value* Animator::Param(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

// Finds the name by hashing each parameter in turn. An unknown id such as 42 becomes "#42", so the
// setter's warning still shows which id was asked for.
std::string Animator::NameOf(int id) const {
    for (const auto& [name, value] : params_)
        if (StringToHash(name) == id) return name;
    return "#" + std::to_string(id);
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Value* v = Param(name)) v->b = value;
}
void Animator::SetBool(int id, bool value) {
    SetBool(NameOf(id), value);
}
bool Animator::GetBool(const std::string& name) const {
    const Value* v = Param(name);
    return v && v->b;
}
bool Animator::GetBool(int id) const {
    return GetBool(NameOf(id));
}
void Animator::SetTrigger(const std::string& name) {
    // A trigger is a flag that stays up until a transition consumes it or ResetTrigger lowers it.
    if (Value* v = Param(name)) v->b = true;
}
void Animator::SetTrigger(int id) {
    SetTrigger(NameOf(id));
}
void Animator::ResetTrigger(const std::string& name) {
    if (Value* v = Param(name)) v->b = false;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (Value* v = Param(name)) v->f = value;
}
float Animator::GetFloat(const std::string& name) const {
    const Value* v = Param(name);
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (Value* v = Param(name)) v->i = value;
}
int Animator::GetInteger(const std::string& name) const {
    const Value* v = Param(name);
    return v ? v->i : 0;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int stateNameHash, int /*layer*/, float normalizedTime) {
    // The state is looked up by hash, and an unknown one leaves the current state running. Playing
    // the state that is already current exits and enters it again.
    AnimatorState* s = controller_ ? controller_->FindState(stateNameHash) : nullptr;
    if (!s) {
        engine::Log::Warning("Animator.GotoState: State could not be found");
        return;
    }
    Enter(*s, normalizedTime);
}

// A state without a clip, or with an empty one, counts as one second long. That keeps the
// divisions by length valid and makes exit times read as seconds there.
float Animator::StateLength() const {
    if (current_ && current_->motion && current_->motion->length() > 0) return current_->motion->length();
    return 1.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    if (!current_) return info;
    info.name = current_->name;
    info.shortNameHash = StringToHash(current_->name);
    info.length = StateLength();
    // The time is not wrapped: 2.5 in a looping state means halfway through its third lap.
    info.normalizedTime = time_ / info.length;
    info.speed = current_->speed;
    info.loop = current_->motion && current_->motion->isLooping();
    return info;
}

void Animator::Enter(AnimatorState& state, float normalizedTime) {
    engine::WeakRef<Animator> self(this);
    if (AnimatorState* old = current_) {
        // Taken while current_ is still the old state, so the exit callbacks receive the times of
        // the state being left.
        const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
        for (auto& b : old->behaviours)
            engine::CallSafely([&] { b->OnStateExit(*this, info); }, "OnStateExit");
        if (!self) return;
        stateExited.Raise(old->name);
        if (!self) return;
    }
    current_ = &state;
    time_ = normalizedTime * StateLength();
    // Set just before the start so that a clip event at the entry time 0 falls inside the first
    // interval Advance fires.
    lastEventTime_ = time_ - 1e-6f;
    if (state.motion) state.motion->SampleAnimation(gameObject(), WrapClipTime(*state.motion, time_));
    stateEntered.Raise(state.name);
    // A listener may have moved the machine on, and that inner Enter has already called its own
    // state's behaviours; going on would report a state that is no longer current.
    if (!self || current_ != &state) return;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    for (auto& b : state.behaviours)
        engine::CallSafely([&] { b->OnStateEnter(*this, info); }, "OnStateEnter");
}

// All conditions must hold, so an empty list passes and callers treat that case themselves. A
// condition on an unknown parameter fails.
bool Animator::ConditionsHold(const std::vector<AnimatorCondition>& conditions) const {
    for (const auto& c : conditions) {
        const Value* v = Param(c.parameter);
        if (!v) return false;
        using M = AnimatorCondition::Mode;
        // Integers are compared as floats, so the four numeric modes share one path; If and IfNot
        // read the flag instead.
        const float number =
            v->type == AnimatorControllerParameter::Type::Int ? static_cast<float>(v->i) : v->f;
        switch (c.mode) {
            case M::If:
                if (!v->b) return false;
                break;
            case M::IfNot:
                if (v->b) return false;
                break;
            case M::Greater:
                if (!(number > c.threshold)) return false;
                break;
            case M::Less:
                if (!(number < c.threshold)) return false;
                break;
            case M::Equals:
                if (number != c.threshold) return false;
                break;
            case M::NotEqual:
                if (number == c.threshold) return false;
                break;
        }
    }
    return true;
}

void Animator::ConsumeTriggers(const std::vector<AnimatorCondition>& conditions) {
    for (const auto& c : conditions) {
        auto it = params_.find(c.parameter);
        // Only triggers are lowered; a bool used as a condition keeps its value.
        if (it != params_.end() && it->second.type == AnimatorControllerParameter::Type::Trigger)
            it->second.b = false;
    }
}

bool Animator::TryTransitions(float prevNormalized, float normalized) {
    if (!controller_ || !current_) return false;
    auto take = [&](const AnimatorTransition& t) {
        AnimatorState* to = controller_->FindState(t.destination);
        if (!to) return false;
        // Triggers are lowered before Enter, so one that a callback sets during the change stays
        // up for the next check.
        ConsumeTriggers(t.conditions);
        Enter(*to, 0);
        return true;
    };
    // Transitions from any state come before the current state's own, each in list order. The
    // first that qualifies settles the call: if its destination does not exist, no trigger is
    // consumed and no later transition is tried.
    for (const auto& t : controller_->anyStateTransitions) {
        // Without conditions such a transition would be taken at every check, so it is ignored.
        if (t.conditions.empty() || !ConditionsHold(t.conditions)) continue;
        if (!t.canTransitionToSelf && current_->name == t.destination) continue;
        const AnimatorTransition copy = t;
        return take(copy);
    }
    const bool loop = current_->motion && current_->motion->isLooping();
    for (const auto& t : current_->transitions) {
        if (t.hasExitTime) {
            if (normalized < t.exitTime) continue;
            // A looping state offers its exit time once a lap.
            if (loop && !(std::floor(normalized - t.exitTime) > std::floor(prevNormalized - t.exitTime) ||
                          prevNormalized < t.exitTime))
                continue;
        } else if (t.conditions.empty()) {
            continue;
        }
        if (!ConditionsHold(t.conditions)) continue;
        const AnimatorTransition copy = t;
        return take(copy);
    }
    return false;
}

// Takes seconds with the speeds already applied. The pose is set before events and behaviours run,
// so they see the object at the new time, and transitions come last.
void Animator::Advance(float stateSeconds) {
    if (!current_) return;
    engine::WeakRef<Animator> self(this);
    AnimatorState* state = current_;
    const float len = StateLength();
    const float prevNormalized = time_ / len;
    time_ += stateSeconds;
    if (state->motion) {
        const AnimationClip& clip = *state->motion;
        clip.SampleAnimation(gameObject(), WrapClipTime(clip, time_));
        const float from = lastEventTime_;
        // Stored before the events fire, so a handler that enters another state has its own start
        // value left alone.
        lastEventTime_ = time_;
        FireEventsBetween(clip, gameObject(), from, time_);
        if (!self || current_ != state) return;  // a handler moved the machine on
    }
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    for (auto& b : state->behaviours)
        engine::CallSafely([&] { b->OnStateUpdate(*this, info); }, "OnStateUpdate");
    if (!self || current_ != state) return;
    TryTransitions(prevNormalized, time_ / len);
}

void Animator::Tick(float seconds) {
    if (!current_) return;
    // The two speeds multiply: 0.1 seconds at animator speed 2 and state speed 0.5 advances the
    // state by 0.1.
    Advance(seconds * speed * current_->speed);
}

void Animator::FinishCurrentState() {
    if (!current_) return;
    const float len = StateLength();
    const bool loop = current_->motion && current_->motion->isLooping();
    // A looping state runs to the end of its current lap: with length 2 at time 3, the end is 4.
    // The small addition treats a time just short of a lap's end as already there, so a whole
    // further lap is run.
    const float end = loop ? (std::floor(time_ / len + 1e-6f) + 1) * len : len;
    // Speeds are bypassed, since the remainder is already in state time. A state past its end
    // advances by 0, which still updates behaviours and tries transitions.
    Advance(std::max(0.0f, end - time_));
}

void Animator::Update() {
    if (!controller_ || !current_) return;
    const auto& t = engine::Engine::Current().time();
    // The mode only picks which frame delta is used; the speeds in Tick apply to both.
    Tick(static_cast<float>(updateMode == UpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime));
}

}  // namespace engine::anim
