/*
 * Keeps one process-wide identifier and a list of callbacks waiting for it. The first request asks
 * the platform, later ones join the list, and the answer is posted to the main thread, where it is
 * stored and handed to all who wait. The state has no lock, so callers belong on the main thread
 * too.
 */
#include "foundation/eventkit/AdvertisingIdUtils.h"

#include <vector>

#include "engine/core/Engine.h"
#include "platform/sdk/Sdks.h"

namespace Orvix::Kit::EventKit {

namespace {
struct State {
    std::optional<std::string> id;
    bool asked = false;
    std::vector<std::function<void(const std::string&)>> waiting;
    unsigned generation = 0;
};
State& Shared() {
    static State state;
    return state;
}
}  // namespace

const std::optional<std::string>& AdvertisingIdUtils::Known() {
    return Shared().id;
}

void AdvertisingIdUtils::Reset() {
    State& state = Shared();
    state.id.reset();
    state.asked = false;
    state.waiting.clear();
    ++state.generation;
}

void AdvertisingIdUtils::GetAsyncAdvertisingId(std::function<void(const std::string&)> callback) {
    State& state = Shared();
    if (state.id) {
        if (callback) callback(*state.id);
        return;
    }
    if (callback) state.waiting.push_back(std::move(callback));
    if (state.asked) return;
    state.asked = true;
    engine::MainThreadQueue& mainThread = engine::Engine::Current().mainThread();
    const unsigned generation = state.generation;
    platform::sdk::AdvertisingId::Shared().RequestAdvertisingIdentifierAsync(
        [&mainThread, generation](const std::string& id, bool /*trackingEnabled*/,
                                  const std::string& /*error*/) {
            mainThread.Post([id, generation] {
                State& s = Shared();
                // Reset raised the generation since this request: an answer that captured 0 is
                // dropped once the state is at 1.
                if (s.generation != generation) return;
                s.id = id;
                // Moved out first, so a callback that calls Reset cannot clear the list being
                // walked.
                auto waiting = std::move(s.waiting);
                s.waiting.clear();
                for (auto& cb : waiting) cb(id);
            });
        });
}

}  // namespace Orvix::Kit::EventKit
