/*
 * Runs the frame loop and keeps the bookkeeping it needs. RunFrame moves time on, then takes the
 * phases in a fixed order, stamping the routine scheduler with each one. GameObject reports
 * behaviours through BecameLive and LeftLive, which keep them in the start and update lists; a
 * behaviour stores its own slot there, so leaving is a single write. Lists are walked by index and
 * emptied slots are closed up later, because hooks may change them mid-walk. Destroyed objects
 * wait in the graveyard until Cleanup or the engine's end.
 */
#include "engine/core/Engine.h"

#include <algorithm>

#include "engine/core/Exception.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
constexpr std::size_t npos = static_cast<std::size_t>(-1);
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    if (!clock_) {
        auto manual = std::make_unique<ManualClock>();
        manualClock_ = manual.get();
        clock_ = std::move(manual);
    }
    lastNow_ = clock_->Now();
    time_.realtimeSinceStartup = lastNow_;
    previous_ = g_current;
    // Set before the scene manager is built, so code its constructor runs already finds this
    // engine through Current.
    g_current = this;
    scenes_ = std::make_unique<SceneManager>();
}

// The engine stays current until the last line, since destroying objects and behaviours goes
// through Engine::Current. The second FreeGraveyard takes whatever the scene manager's own
// teardown put there. Restoring previous_ lets engines nest, provided they end in reverse order of
// creation.
Engine::~Engine() {
    scenes_->DestroyAll();
    FreeGraveyard();
    routines_.StopEverything();
    scenes_.reset();
    FreeGraveyard();
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw InvalidOperationException("No engine is running");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

void Engine::Step(double seconds) {
    if (!manualClock_) throw InvalidOperationException("Step needs the manual clock");
    manualClock_->Advance(seconds);
    RunFrame();
}

void Engine::StepFrames(int frames, double secondsPerFrame) {
    for (int i = 0; i < frames; ++i) Step(secondsPerFrame);
}

void Engine::RunFrame() {
    if (phase_ != FramePhase::Idle) throw InvalidOperationException("RunFrame called inside a frame");
    auto enter = [this](FramePhase p) {
        phase_ = p;
        routines_.now = RoutineScheduler::Moment(time_.frameCount, static_cast<std::uint8_t>(p));
    };

    enter(FramePhase::Time);
    const double now = clock_->Now();
    // A clock that went backwards counts as no time passed.
    const double raw = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    time_.realtimeSinceStartup = now;
    // Only the deltas are capped; realtimeSinceStartup keeps the full gap. With a maximum of 0.1
    // and a timeScale of 0.5, a 0.3 second gap gives an unscaled delta of 0.1 and a delta of 0.05.
    time_.unscaledDeltaTime = std::min(raw, time_.maximumDeltaTime);
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.unscaledTime += time_.unscaledDeltaTime;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    // The call to enter stamped the old frameCount, so the moment is set again now that the count
    // has gone up.
    routines_.now = RoutineScheduler::Moment(time_.frameCount, static_cast<std::uint8_t>(FramePhase::Time));

    enter(FramePhase::Input);
    mainThread_.Drain();
    RunHooks(FrameHook::Input);

    enter(FramePhase::Scenes);
    scenes_->ProcessPending();

    enter(FramePhase::Start);
    RunStarts();

    enter(FramePhase::Update);
    RunUpdates(false);

    enter(FramePhase::Routines);
    RunHooks(FrameHook::Routines);
    routines_.ResumeFrameWaits(time_.frameCount, time_.time, time_.realtimeSinceStartup);

    enter(FramePhase::LateUpdate);
    // Loads and unloads asked for by this frame's updates and routines are carried out now, so
    // the frame drawn next shows them.
    CarryOutSceneChanges();
    RunUpdates(true);
    RunHooks(FrameHook::PostUpdate);

    enter(FramePhase::EndOfFrame);
    routines_.ResumeEndOfFrame(time_.frameCount);
    CarryOutSceneChanges();

    enter(FramePhase::Render);
    RunHooks(FrameHook::Render);

    enter(FramePhase::Cleanup);
    FreeGraveyard();

    enter(FramePhase::Idle);
}

void Engine::CarryOutSceneChanges() {
    // What a load made live starts now rather than at the next frame's Start phase, so that a
    // scene loaded during a frame is drawn in it as it will go on: started.
    if (scenes_->ProcessPending()) RunStarts();
}

// A behaviour that has not started waits in starting_ only; RunStarts calls this again after Start
// to put it in the update lists. The npos checks keep it from being listed twice.
void Engine::BecameLive(Behaviour& b) {
    if (!b.started_) {
        if (b.startSlot_ == npos) {
            b.startSlot_ = starting_.size();
            starting_.push_back(&b);
        }
        return;
    }
    if (b.wantsUpdate_ && b.updateSlot_ == npos) {
        b.updateSlot_ = updating_.size();
        updating_.push_back(&b);
    }
    if (b.wantsLateUpdate_ && b.lateSlot_ == npos) {
        b.lateSlot_ = lateUpdating_.size();
        lateUpdating_.push_back(&b);
    }
}

// Slots are set to null, not erased, so the indices held by other behaviours and by a running loop
// stay right. starting_ needs no holes flag because RunStarts clears it whole.
void Engine::LeftLive(Behaviour& b) {
    if (b.startSlot_ != npos) {
        starting_[b.startSlot_] = nullptr;
        b.startSlot_ = npos;
    }
    if (b.updateSlot_ != npos) {
        updating_[b.updateSlot_] = nullptr;
        b.updateSlot_ = npos;
        updateHoles_ = true;
    }
    if (b.lateSlot_ != npos) {
        lateUpdating_[b.lateSlot_] = nullptr;
        b.lateSlot_ = npos;
        lateHoles_ = true;
    }
}

void Engine::RunStarts() {
    // Slots stay valid while a Start runs: one that deactivates another behaviour still waiting
    // for its Start clears that slot, and behaviours made live meanwhile are appended and run too.
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Behaviour* b = starting_[i];
        if (!b) continue;
        starting_[i] = nullptr;
        b->startSlot_ = npos;
        // Set before the call, so a behaviour that is disabled and enabled again inside its own
        // Start does not get a second one. A Start that throws counts as done too.
        b->started_ = true;
        CallSafely([b] { b->Start(); }, "Start");
        if (b->live_ && !b->IsDestroyed()) BecameLive(*b);
    }
    starting_.clear();
}

void Engine::DropFromUpdates(Behaviour& b, bool late) {
    std::size_t& slot = late ? b.lateSlot_ : b.updateSlot_;
    if (slot == npos) return;
    (late ? lateUpdating_ : updating_)[slot] = nullptr;
    slot = npos;
    (late ? lateHoles_ : updateHoles_) = true;
}

void Engine::RunUpdates(bool late) {
    std::vector<Behaviour*>& list = late ? lateUpdating_ : updating_;
    bool& holes = late ? lateHoles_ : updateHoles_;
    // Behaviours listed during the pass land past count and wait for the next one. One that is
    // disabled and enabled again before its turn moves to the end and so misses this pass.
    const std::size_t count = list.size();
    // The try block wraps the whole loop so the common path pays nothing; a throwing hook is
    // logged and the loop goes on after it.
    std::size_t i = 0;
    while (i < count) {
        try {
            if (late) {
                for (; i < count; ++i)
                    if (Behaviour* b = list[i]) b->LateUpdate();
            } else {
                for (; i < count; ++i)
                    if (Behaviour* b = list[i]) b->Update();
            }
        } catch (...) {
            Log::Exception(std::current_exception(), late ? "LateUpdate" : "Update");
            // Steps past the hook that threw; without it the loop would call that same hook again.
            ++i;
        }
    }
    if (!holes) return;
    // Closes the gaps in order and rewrites the slots: A, null, C becomes A, C, and C's slot goes
    // from 2 to 1.
    std::size_t out = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        Behaviour* b = list[k];
        if (!b) continue;
        (late ? b->lateSlot_ : b->updateSlot_) = out;
        list[out++] = b;
    }
    list.resize(out);
    holes = false;
}

int Engine::AddHook(FrameHook hook, std::function<void()> fn) {
    int id = nextHookId_++;
    hooks_.push_back({id, hook, std::move(fn)});
    return id;
}

// Only empties the callable; RunHooks erases the entry after its loop, so a hook may remove itself
// or another mid-run.
void Engine::RemoveHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

bool Engine::WorkPending() const {
    if (!mainThread_.Empty() || scenes_->HasPending() || routines_.AnyPredicateMet()) return true;
    for (const auto& [id, check] : wakeChecks_) {
        bool ready = false;
        // A check that throws leaves ready false, and the remaining checks are still asked.
        CallSafely([&] { ready = check(); }, "Wake check");
        if (ready) return true;
    }
    return false;
}

int Engine::AddWakeCheck(std::function<bool()> check) {
    const int id = nextHookId_++;
    wakeChecks_.emplace_back(id, std::move(check));
    return id;
}

void Engine::RemoveWakeCheck(int id) {
    std::erase_if(wakeChecks_, [id](const auto& entry) { return entry.first == id; });
}

void Engine::RunHooks(FrameHook kind) {
    const std::size_t count = hooks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (hooks_[i].kind != kind || !hooks_[i].fn) continue;
        // Called through a copy, because the hook may add hooks, which can move the vector, or
        // remove itself, which clears the stored callable.
        auto fn = hooks_[i].fn;
        CallSafely(fn, "Frame hook");
    }
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

// Targets are gathered first as weak references, parents before children, and checked again before
// each call, since a hook may disable or destroy behaviours still to come.
void Engine::Broadcast(void (*fn)(Behaviour&, bool), bool value) {
    std::vector<WeakRef<Behaviour>> targets;
    auto collect = [&](auto& self, GameObject& o) -> void {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->live_) targets.emplace_back(b);
        for (std::size_t i = 0; i < o.childCount(); ++i) self(self, *o.GetChild(i));
    };
    for (Scene* s : scenes_->LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects()) collect(collect, *root);
    for (GameObject* root : scenes_->dontDestroyOnLoadScene().GetRootGameObjects()) collect(collect, *root);
    for (auto& ref : targets)
        if (Behaviour* b = ref.Get(); b && b->live_) CallSafely([&] { fn(*b, value); }, "Application hook");
}

void Engine::SetApplicationFocus(bool hasFocus) {
    hasFocus_ = hasFocus;
    Broadcast([](Behaviour& b, bool v) { b.OnApplicationFocus(v); }, hasFocus);
    focusChanged.Raise(hasFocus);
}

void Engine::SetApplicationPause(bool paused) {
    paused_ = paused;
    Broadcast([](Behaviour& b, bool v) { b.OnApplicationPause(v); }, paused);
    pauseChanged.Raise(paused);
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set before raising, so a handler that calls Quit again causes no second raise.
    quitRequested_ = true;
    quitting.Raise();
}

void Engine::Graveyard(std::unique_ptr<GameObject> object) {
    if (object) deadObjects_.push_back(std::move(object));
}
void Engine::Graveyard(std::unique_ptr<Component> component) {
    if (component) deadComponents_.push_back(std::move(component));
}
void Engine::Graveyard(std::unique_ptr<Scene> scene) {
    if (scene) deadScenes_.push_back(std::move(scene));
}

void Engine::FreeGraveyard() {
    // Freeing may run destructors that destroy more; loop until settled.
    while (!deadObjects_.empty() || !deadComponents_.empty() || !deadScenes_.empty()) {
        // Moved into locals first, so destructors that bury more push into the emptied members,
        // not into a vector being cleared.
        auto objects = std::move(deadObjects_);
        auto components = std::move(deadComponents_);
        auto scenes = std::move(deadScenes_);
        deadObjects_.clear();
        deadComponents_.clear();
        deadScenes_.clear();
        objects.clear();
        components.clear();
        scenes.clear();
    }
}

}  // namespace engine
