/*
 * Play requests for pad samples pass a per-frame check before they reach the wrapped manager, and
 * that manager's events are raised again on this object. Four of the five subscriptions relay at
 * once, while state changes are gathered in _lastStatesOfFrame and sent by a single end-of-frame
 * routine. The check fills _closedGroups, and the hook registered in Awake empties it, so the play
 * path depends on Awake having run. A manager must be set before the first forwarded call, because
 * Inner throws without one.
 */
#include "pad/sample_manager/DebounceSampleManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Exception.h"

namespace StompwellScripts::Sample {

DebounceSampleManager::~DebounceSampleManager() {
    Unsubscribe();
}

// Nothing else empties _closedGroups, so without this hook a group closed once would stay closed.
void DebounceSampleManager::Awake() {
    // After the frame's input, updates and update-phase routines; before its end-of-frame work.
    _postUpdateHook =
        engine::Engine::Current().AddHook(engine::FrameHook::PostUpdate, [this] { _closedGroups.clear(); });
}

void DebounceSampleManager::OnDestroy() {
    // Zero means that no hook is registered, which also makes a second call harmless. The engine
    // may already be gone at teardown, hence the check before it is asked for.
    if (_postUpdateHook != 0 && engine::Engine::HasCurrent())
        engine::Engine::Current().RemoveHook(_postUpdateHook);
    _postUpdateHook = 0;
    _lastStatesOfFrame.clear();
}

ISampleManager& DebounceSampleManager::Inner() const {
    // The assert stops a debug build at the faulty call; where asserts are compiled out, the
    // exception takes over.
    assert(_sampleManager != nullptr && "the sample manager is used before SetSampleManager");
    if (_sampleManager == nullptr) throw engine::InvalidOperationException("The sample manager is not set");
    return *_sampleManager;
}

void DebounceSampleManager::Unsubscribe() {
    for (engine::Subscription& subscription : _subscriptions) subscription.Reset();
}

void DebounceSampleManager::SetSampleManager(ISampleManager* sampleManager) {
    if (sampleManager == _sampleManager) return;
    // The old handlers go before the pointer changes, so no event of the previous manager arrives
    // once the new one is in place. Passing null ends here with the front detached.
    Unsubscribe();
    _sampleManager = sampleManager;
    if (_sampleManager == nullptr) return;
    // Relayed at once; nothing is raised on an event without subscribers.
    _subscriptions[0] = _sampleManager->CurrentSamplePackIdChangedEvent.Scoped([this](const std::string& id) {
        if (!CurrentSamplePackIdChangedEvent.Empty()) CurrentSamplePackIdChangedEvent.Raise(id);
    });
    _subscriptions[1] = _sampleManager->SampleStateChangedEvent.Scoped(
        [this](PadSample* pad, SampleState state) { OnInnerStateChanged(pad, state); });
    _subscriptions[2] = _sampleManager->PadSamplePlayingEvent.Scoped([this](PadSample* pad) {
        if (!PadSamplePlayingEvent.Empty()) PadSamplePlayingEvent.Raise(pad);
    });
    _subscriptions[3] = _sampleManager->PadSampleStoppedEvent.Scoped([this](PadSample* pad) {
        if (!PadSampleStoppedEvent.Empty()) PadSampleStoppedEvent.Raise(pad);
    });
    _subscriptions[4] =
        _sampleManager->OnNewSamplePackStateChangedEvent.Scoped([this](const std::string& id) {
            if (!OnNewSamplePackStateChangedEvent.Empty()) OnNewSamplePackStateChangedEvent.Raise(id);
        });
}

void DebounceSampleManager::AdoptSampleManager(std::unique_ptr<ISampleManager> sampleManager) {
    // The handlers move to the new manager while the previously owned one is still alive. The
    // assignment below destroys that one, so it has to come second.
    SetSampleManager(sampleManager.get());
    _ownedSampleManager = std::move(sampleManager);
}

void DebounceSampleManager::PlaySample(const ISample& sample) {
    if (PassesFrameRule(sample)) Inner().PlaySample(sample);
}

void DebounceSampleManager::PlaySampleAfter(const ISample& sample, float delaySeconds) {
    // The rule counts the frame of this call, not the later moment at which the delayed sound
    // starts.
    if (PassesFrameRule(sample)) Inner().PlaySampleAfter(sample, delaySeconds);
}

bool DebounceSampleManager::PassesFrameRule(const ISample& sample) {
    // Called only for its check: without a manager it throws before an event is raised or a group
    // is closed.
    Inner();
    if (auto* pad = dynamic_cast<const PadSample*>(&sample)) {
        // Told before the same-frame rule: the lesson engine counts a press the rule drops.
        if (!PadSampleAskedToPlayEvent.Empty()) PadSampleAskedToPlayEvent.Raise(const_cast<PadSample*>(pad));
        // Say pads 1, 2 and 3 share a group and only pad 2 interrupts it. Pressed in that order
        // within one frame, 1 and 2 pass, 2 closes the group and 3 is dropped. A second press of 2
        // would be dropped too, while pads of other groups still pass.
        if (std::find(_closedGroups.begin(), _closedGroups.end(), pad->Group) != _closedGroups.end())
            return false;
        if (pad->ShouldStopOtherSampleWithinSameGroup) _closedGroups.push_back(pad->Group);
    }
    return true;
}

void DebounceSampleManager::OnInnerStateChanged(PadSample* padSample, SampleState state) {
    if (!_delivery.IsRunning()) _lastStatesOfFrame.clear();  // left by a delivery that was stopped
    auto it = std::find_if(_lastStatesOfFrame.begin(), _lastStatesOfFrame.end(),
                           [padSample](const auto& entry) { return entry.first == padSample; });
    if (it != _lastStatesOfFrame.end()) {
        // The entry keeps its place and only its state changes: A on, B off, A off is delivered as
        // A off, then B off.
        it->second = state;
        return;
    }
    _lastStatesOfFrame.emplace_back(padSample, state);
    // One delivery serves every pad entered in this frame.
    if (!_delivery.IsRunning()) {
        _delivery = StartRoutine(DeliverStatesAtEndOfFrame());
        if (!_delivery.IsRunning()) _lastStatesOfFrame.clear();  // an inactive front announces nothing
    }
}

engine::Routine DebounceSampleManager::DeliverStatesAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame{};
    // Taken out first: a subscriber that sets a state starts the next batch instead of
    // changing this one.
    std::vector<std::pair<PadSample*, SampleState>> batch;
    batch.swap(_lastStatesOfFrame);
    // The handle is cleared before raising, so a state set by a subscriber finds no running
    // delivery and starts a new routine for the list that was just emptied.
    _delivery = {};
    if (SampleStateChangedEvent.Empty()) co_return;
    for (const auto& [pad, state] : batch) SampleStateChangedEvent.Raise(pad, state);
}

}  // namespace StompwellScripts::Sample
