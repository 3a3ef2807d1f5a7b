/*
 * Routes a back key press to registered listeners until one of them handles it. Update polls for
 * the key, OnBackKeyDown first offers it to a native dialog and then to a covering layer, and
 * failing both it starts the delayed Dispatch, which ends in DispatchNow. The lists hold weak
 * handles, so registering here does not extend a listener's life.
 */
#include "shell/screens/GlobalInputManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "foundation/base/Precondition.h"
#include "platform/os/NativeAlertDialog.h"

namespace GlobalInput {

void GlobalInputManagerImpl::Awake() {
    _onBackPressedListeners[Priority::Quit];
    _onBackPressedListeners[Priority::NavigationBack];
    _onBackPressedListeners[Priority::Pause];
}

bool GlobalInputManagerImpl::Holds(const std::vector<Handle>& list, const OnBackPressedListener* listener) {
    return std::any_of(list.begin(), list.end(), [&](const Handle& h) {
        auto alive = h.lock();
        return alive && *alive == listener;
    });
}

bool GlobalInputManagerImpl::AddOnBackPressedListeners(OnBackPressedListener* listener, Priority priority) {
    Orvix::Kit::BaseKit::Utils::Precondition::CheckNotNull(listener);
    auto& list = _onBackPressedListeners[priority];
    // Dead handles are swept on each add, so lists do not grow with listeners that were destroyed
    // without being removed.
    std::erase_if(list, [](const Handle& h) { return h.expired(); });
    if (Holds(list, listener)) return false;
    if (priority == Priority::NavigationBack)
        list.insert(list.begin(), listener->handle_);
    else
        list.push_back(listener->handle_);
    return true;
}

bool GlobalInputManagerImpl::RemoveOnBackPressedListeners(OnBackPressedListener* listener) {
    if (listener == nullptr) return false;
    bool removed = false;
    for (Priority p : {Priority::Quit, Priority::NavigationBack, Priority::Pause}) {
        auto& list = _onBackPressedListeners[p];
        const auto before = list.size();
        std::erase_if(list, [&](const Handle& h) {
            auto alive = h.lock();
            return alive && *alive == listener;
        });
        // Compared before the sweep of expired handles below, so dropping dead entries does not
        // count as removing this listener.
        removed |= list.size() != before;
        std::erase_if(list, [](const Handle& h) { return h.expired(); });
    }
    return removed;
}

std::size_t GlobalInputManagerImpl::ListenerCount(Priority priority) const {
    auto it = _onBackPressedListeners.find(priority);
    if (it == _onBackPressedListeners.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const Handle& h) { return !h.expired(); }));
}

void GlobalInputManagerImpl::Update() {
    if (engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Escape)) OnBackKeyDown();
}

void GlobalInputManagerImpl::OnBackKeyDown() {
    // A native dialog that is up takes the key before the app's listeners, as on a phone.
    if (Orvix::Platform::Os::NativeAlertDialog::DismissShownLast()) return;
    if (_covered && _covered()) return;
    // Restarting the routine merges quick presses: with presses at 0 s and 0.1 s the first wait is
    // stopped, and one dispatch runs at about 0.35 s.
    _dispatch.Stop();
    _dispatch = StartRoutine(Dispatch());
}

engine::Routine GlobalInputManagerImpl::Dispatch() {
    co_await engine::WaitForSeconds(kDispatchDelaySeconds);
    DispatchNow();
}

void GlobalInputManagerImpl::DispatchNow() {
    // Asks in the reverse of the enum values, so a Quit listener hears the key only when no Pause
    // or NavigationBack listener handled it.
    for (Priority p : {Priority::Pause, Priority::NavigationBack, Priority::Quit}) {
        // A copy: listeners join and leave the lists while they answer.
        const std::vector<Handle> snapshot = _onBackPressedListeners[p];
        for (const Handle& h : snapshot) {
            // The snapshot holds weak handles too, so a listener destroyed by an earlier answer
            // fails to lock and is skipped.
            auto alive = h.lock();
            if (!alive) continue;
            if ((*alive)->OnBackPressed()) return;
        }
    }
}

}  // namespace GlobalInput
