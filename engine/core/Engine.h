#pragma once
// The engine: owns the scenes, the frame clock, the routine scheduler and the main-thread
// queue, and runs one frame at a time. One engine is current per process; tests make their
// own with a manual clock.
//
// The order of one frame is fixed; later systems rely on it:
//   1. Time        the clock moves on; frameCount goes up
//   2. Input       main-thread actions are drained, then Input hooks (event system, host input)
//   3. Scenes      scene loads and unloads asked for since the last frame are carried out
//   4. Start       Start of every behaviour enabled since the last frame
//   5. Update      Update of every live behaviour, in the order they became live
//   6. Routines    Routines hooks run first (what arrived since the Input phase, such as an
//                  HTTP answer, is taken in), then routines waiting on the next frame, a time or
//                  a predicate are resumed; a predicate that a routine resumed after it made
//                  true goes on in this frame
//   7. LateUpdate  scene loads and unloads asked for in phases 3 to 6 are carried out, and when
//                  there were any, Start of what was made live since phase 4 runs (so the frame
//                  drawn shows them, started); then LateUpdate of live behaviours, then
//                  PostUpdate hooks
//   8. EndOfFrame  routines waiting on the end of the frame are resumed; the scene loads and
//                  unloads they ask for are carried out the same way (a routine that asked for a
//                  load in phase 6 finds it done here)
//   9. Render      Render hooks draw the frame
//  10. Cleanup     destroyed objects are freed
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

class Behaviour;
class GameObject;
class Component;

enum class FramePhase : std::uint8_t {
    Time = 1,
    Input,
    Scenes,
    Start,
    Update,
    Routines,
    LateUpdate,
    EndOfFrame,
    Render,
    Cleanup,
    Idle,  // between frames
};

enum class FrameHook : std::uint8_t { Input, Routines, PostUpdate, Render };

class Engine {
public:
    // With no clock given, the engine runs on a manual clock that tests step.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    void RunFrame();
    // Manual clock only: advances it by the given seconds and runs one frame.
    void Step(double seconds = 1.0 / 60.0);
    void StepFrames(int frames, double secondsPerFrame = 1.0 / 60.0);
    ManualClock* manualClock() const { return manualClock_; }

    const TimeState& time() const { return time_; }
    TimeState& mutableTime() { return time_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    FramePhase phase() const { return phase_; }

    int AddHook(FrameHook hook, std::function<void()> fn);
    void RemoveHook(int id);

    // Focus and pause from the host; reach every enabled, active behaviour.
    void SetApplicationFocus(bool hasFocus);
    void SetApplicationPause(bool paused);
    bool hasFocus() const { return hasFocus_; }
    bool isPaused() const { return paused_; }
    Event<bool> focusChanged;
    Event<bool> pauseChanged;

    // Waking for work: while on, the hosts on the real clock run the next frame as soon as
    // there is work for it (WorkPending) instead of waiting for its tick. Off, they keep their
    // pace whatever is queued.
    void SetWakeForWork(bool on) { wakeForWork_ = on; }
    bool wakesForWork() const { return wakeForWork_; }
    // A main-thread action queued, a scene load or unload asked for, a routine whose awaited
    // condition now holds (an answer taken in late in the last frame), or a wake check that has
    // something (such as an answer arrived for a transfer in flight).
    bool WorkPending() const;
    // Wake checks are asked between frames, while the hosts wait; each answers at once.
    int AddWakeCheck(std::function<bool()> check);
    void RemoveWakeCheck(int id);

    // Quitting: raised once; the host then stops its loop.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    Event<> quitting;

    int targetFrameRate = 60;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class SceneManager;

    void BecameLive(Behaviour& b);
    void LeftLive(Behaviour& b);
    void DropFromUpdates(Behaviour& b, bool late);
    void Graveyard(std::unique_ptr<GameObject> object);
    void Graveyard(std::unique_ptr<Component> component);
    void Graveyard(std::unique_ptr<Scene> scene);
    void FreeGraveyard();
    void RunStarts();
    void CarryOutSceneChanges();
    void RunUpdates(bool late);
    void RunHooks(FrameHook hook);
    void Broadcast(void (*fn)(Behaviour&, bool), bool value);

    std::unique_ptr<Clock> clock_;
    ManualClock* manualClock_ = nullptr;
    double lastNow_ = 0.0;
    TimeState time_;
    FramePhase phase_ = FramePhase::Idle;
    RoutineScheduler routines_;
    MainThreadQueue mainThread_;
    std::unique_ptr<SceneManager> scenes_;

    std::vector<Behaviour*> starting_;
    std::vector<Behaviour*> updating_;
    std::vector<Behaviour*> lateUpdating_;
    bool updateHoles_ = false;
    bool lateHoles_ = false;
    int updatingDepth_ = 0;

    struct Hook {
        int id;
        FrameHook kind;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::vector<std::pair<int, std::function<bool()>>> wakeChecks_;
    bool wakeForWork_ = false;

    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<std::unique_ptr<Scene>> deadScenes_;

    bool hasFocus_ = true;
    bool paused_ = false;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

// Runs fn, logging an exception instead of letting it through (the engine's policy for hooks,
// handlers and drained callbacks).
template <class F>
void CallSafely(F&& fn, const char* context) {
    try {
        fn();
    } catch (...) {
        Log::Exception(std::current_exception(), context);
    }
}

}  // namespace engine
