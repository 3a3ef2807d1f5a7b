/*
 * Plays one named clip at a time on the object that owns the component. Play enables one state and
 * disables the rest; Tick then moves its time on, applies the pose, fires the clip events passed
 * over and stops a clip that has run out. lastEventTime_ belongs to the whole player, not to a
 * state, so Play and Rewind reset it to match the time they start from.
 */
#include "engine/anim/Animation.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::anim {

void Animation::AddClip(std::shared_ptr<AnimationClip> newClip, const std::string& newName) {
    auto state = std::make_unique<AnimationState>();
    state->name = newName;
    state->clip = std::move(newClip);
    states_[newName] = std::move(state);
}

void Animation::RemoveClip(const std::string& clipName) {
    states_.erase(clipName);
}

AnimationState* Animation::GetState(const std::string& clipName) {
    auto it = states_.find(clipName);
    return it == states_.end() ? nullptr : it->second.get();
}

bool Animation::Play() {
    if (!clip) return false;
    // The clip is matched by pointer, so one added under another name plays through that state;
    // failing that, it is added under its own name, replacing a state already so named.
    for (auto& [name, state] : states_)
        if (state->clip == clip) return Play(name);
    AddClip(clip, clip->name);
    return Play(clip->name);
}

bool Animation::Play(const std::string& clipName) {
    AnimationState* state = GetState(clipName);
    if (!state || !state->clip) return false;
    for (auto& [name, other] : states_)
        if (other.get() != state) other->enabled = false;
    state->enabled = true;
    // Events fire in (from, to], so starting a hair early lets an event at time 0 fire on the
    // first Tick.
    lastEventTime_ = state->time - 1e-6f;
    state->clip->SampleAnimation(gameObject(), state->time);
    return true;
}

void Animation::StopState(AnimationState& state, bool rewindPose) {
    state.enabled = false;
    state.time = 0;
    if (rewindPose && state.clip) state.clip->SampleAnimation(gameObject(), 0);
}

void Animation::Stop() {
    for (auto& [name, state] : states_)
        if (state->enabled) StopState(*state, true);
}

void Animation::Stop(const std::string& clipName) {
    // The pose is rewound only if this clip was playing; otherwise stopping an idle clip would
    // overwrite the pose of the one that plays.
    if (AnimationState* s = GetState(clipName)) StopState(*s, s->enabled);
}

void Animation::Rewind(const std::string& clipName) {
    if (AnimationState* s = GetState(clipName)) {
        s->time = 0;
        lastEventTime_ = -1e-6f;
    }
}

bool Animation::isPlaying() const {
    for (const auto& [name, state] : states_)
        if (state->enabled) return true;
    return false;
}

bool Animation::IsPlaying(const std::string& clipName) const {
    auto it = states_.find(clipName);
    return it != states_.end() && it->second->enabled;
}

void Animation::Sample() {
    for (auto& [name, state] : states_)
        if (state->enabled && state->clip) state->clip->SampleAnimation(gameObject(), state->time);
}

void Animation::Tick(float seconds) {
    AnimationState* playing = nullptr;
    for (auto& [name, state] : states_)
        if (state->enabled) playing = state.get();
    if (!playing || !playing->clip) return;
    engine::WeakRef<Animation> self(this);
    AnimationClip& c = *playing->clip;
    const std::string name = playing->name;
    const float len = c.length();
    const WrapMode mode = playing->effectiveWrapMode();
    const bool loops = mode == WrapMode::Loop || mode == WrapMode::PingPong;
    float running = playing->time + seconds * playing->speed;
    // The running time keeps counting laps for events; the state's time is the clip time.
    const float from = lastEventTime_;
    lastEventTime_ = running;
    const WrapMode saved = c.wrapMode;
    // WrapClipTime and FireEventsBetween read the clip's own mode, so the state's override is lent
    // to the clip and put back afterwards.
    c.wrapMode = loops ? mode : WrapMode::Once;
    c.SampleAnimation(gameObject(), WrapClipTime(c, running));
    FireEventsBetween(c, gameObject(), from, running);
    c.wrapMode = saved;
    // A handler may have destroyed this component, so self is tested before GetState reads a
    // member.
    if (!self || !GetState(name) || !playing->enabled) return;
    if (loops && len > 0) {
        playing->time = running;
        return;
    }
    if (running >= len && mode != WrapMode::ClampForever) {
        // The state is stopped before the event is raised, so a handler that calls Play again is
        // not undone here.
        StopState(*playing, false);
        stopped.Raise(name);
        return;
    }
    playing->time = std::min(running, len);
}

void Animation::Start() {
    if (playAutomatically) Play();
}

void Animation::Update() {
    Tick(static_cast<float>(engine::Engine::Current().time().deltaTime));
}

}  // namespace engine::anim
