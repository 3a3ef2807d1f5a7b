#pragma once
// The back-key dispatcher: the platform's back key goes to one listener chosen by priority,
// a quarter of a second after the last press.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace GlobalInput {

class OnBackPressedListener {
public:
    OnBackPressedListener() : handle_(std::make_shared<OnBackPressedListener*>(this)) {}
    // A listener that dies still listed is skipped and dropped: dispatchers hold its handle.
    virtual ~OnBackPressedListener() = default;
    OnBackPressedListener(const OnBackPressedListener&) = delete;
    OnBackPressedListener& operator=(const OnBackPressedListener&) = delete;

    // True when the listener handled the key.
    virtual bool OnBackPressed() = 0;

private:
    friend class GlobalInputManagerImpl;
    std::shared_ptr<OnBackPressedListener*> handle_;
};

class GlobalInputManager {
public:
    enum class Priority { Quit = 0, NavigationBack = 1, Pause = 2 };

    virtual ~GlobalInputManager() = default;
    // False when the listener is already in that priority's list. NavigationBack listeners go to
    // the front of their list (the latest screen answers first), the others to the back.
    virtual bool AddOnBackPressedListeners(OnBackPressedListener* listener, Priority priority) = 0;
    // Removes the listener from every list it sits in; false when none held it.
    virtual bool RemoveOnBackPressedListeners(OnBackPressedListener* listener) = 0;
};

class GlobalInputManagerImpl : public engine::Behaviour, public GlobalInputManager {
public:
    using Priority = GlobalInputManager::Priority;
    static constexpr double kDispatchDelaySeconds = 0.25;

    bool AddOnBackPressedListeners(OnBackPressedListener* listener, Priority priority) override;
    bool RemoveOnBackPressedListeners(OnBackPressedListener* listener) override;

    // What a back key press does (the frame calls it when the key went down): a native dialog
    // that is up closes; while the app is covered nothing happens; or else a dispatch starts.
    void OnBackKeyDown();
    // While `covered` holds, a layer over the whole app (a full-screen advert) takes the back
    // key, as that layer's own screen does on a phone. Empty: nothing covers the app.
    void SetCoveredWhile(std::function<bool()> covered) { _covered = std::move(covered); }
    std::size_t ListenerCount(Priority priority) const;

protected:
    void Awake() override;
    void Update() override;

private:
    using Handle = std::weak_ptr<OnBackPressedListener*>;
    engine::Routine Dispatch();
    void DispatchNow();
    static bool Holds(const std::vector<Handle>& list, const OnBackPressedListener* listener);

    std::map<Priority, std::vector<Handle>> _onBackPressedListeners;
    engine::RoutineHandle _dispatch;
    std::function<bool()> _covered;
};

}  // namespace GlobalInput
