#pragma once
// Adds the analytics app-instance id to every event once it is known. The id survives restarts
// in the settings store ("faii_cache"; "void" means none); until the first fetch of the first
// run, events go without the column and the interceptor logs why, once.
#include <memory>
#include <optional>
#include <string>

#include "foundation/eventkit/Event.h"

namespace StompwellScripts::Event {

class FirebaseInterceptor final : public Orvix::Kit::EventKit::EventInterceptor {
public:
    static constexpr const char* FirebaseEventColumnName = "firebase_app_instance_id";
    static constexpr const char* CacheKey = "faii_cache";
    static constexpr const char* CacheDefault = "void";

    FirebaseInterceptor();
    ~FirebaseInterceptor() override;

    // Asks for the id; the answer is handled on the main thread. A failed fetch keeps the old id.
    void FetchId();
    void Intercept(Orvix::Kit::EventKit::Event::Builder& builder) override;
    const std::optional<std::string>& id() const { return _id; }

private:
    void HandleFetchedId(const std::string& id);
    std::optional<std::string> _id;
    Orvix::Kit::EventKit::SharedText _column;  // the id as every event shares it
    bool _missingLogged = false;
    std::shared_ptr<FirebaseInterceptor*> _self = std::make_shared<FirebaseInterceptor*>(this);
};

}  // namespace StompwellScripts::Event
