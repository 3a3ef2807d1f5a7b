/*
 * Restores the id from the settings store on construction, refreshes it through an asynchronous
 * fetch and stamps it on each builder passed to Intercept. The id is held both as an optional,
 * which tells whether there is one, and as shared text for events, so the two must be set
 * together.
 */
#include "services/events/FirebaseInterceptor.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "platform/sdk/Sdks.h"

namespace StompwellScripts::Event {

using engine::io::PlayerPrefs;

namespace {
constexpr Orvix::Kit::EventKit::SharedText::Literal kColumn{FirebaseInterceptor::FirebaseEventColumnName};
}  // namespace

FirebaseInterceptor::FirebaseInterceptor() {
    const std::string cached = PlayerPrefs::GetString(CacheKey, CacheDefault);
    // Both the "void" default and an empty text leave _id unset.
    if (cached != CacheDefault && !cached.empty()) {
        _id = cached;
        _column = cached;
    }
}

// A posted answer that finds this null, or can no longer lock the pointer, is dropped instead of
// reaching a destroyed interceptor.
FirebaseInterceptor::~FirebaseInterceptor() {
    *_self = nullptr;
}

void FirebaseInterceptor::FetchId() {
    engine::MainThreadQueue& mainThread = engine::Engine::Current().mainThread();
    std::weak_ptr<FirebaseInterceptor*> self = _self;
    platform::sdk::CrashReporting::Shared().GetAnalyticsInstanceIdAsync([&mainThread, self](std::string id) {
        mainThread.Post([self, id = std::move(id)] {
            if (auto owner = self.lock(); owner && *owner) (*owner)->HandleFetchedId(id);
        });
    });
}

void FirebaseInterceptor::HandleFetchedId(const std::string& id) {
    // Returning before the store is touched is what keeps the old id.
    if (id.empty()) {
        engine::Log::Warning("Firebase Instance Id could not be fetched; keeping the previous one");
        return;
    }
    _id = id;
    _column = id;
    PlayerPrefs::SetString(CacheKey, id);
    PlayerPrefs::Save();
}

void FirebaseInterceptor::Intercept(Orvix::Kit::EventKit::Event::Builder& builder) {
    if (_id) {
        builder.Put(kColumn, _column);
    } else if (!_missingLogged) {
        // Once: every event until the first answer would repeat it.
        _missingLogged = true;
        engine::Log::Warning("Firebase Instance Id could not (yet?) be fetched");
    }
}

}  // namespace StompwellScripts::Event
