#pragma once
// Checks once per installation that the system fonts covering Latin and CJK scripts exist, and
// reports a missing one to analytics.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "foundation/base/DeviceManager.h"

namespace StompwellScripts::i18n {

struct FontEvent {
    std::string DeviceTarget;
    std::string DeviceType;
    std::string DeviceVersion;
    std::string DeviceLang;
    std::string DeviceCode;
    bool FallBackFound = false;
    std::optional<std::string> Message;

    // Members in the order above; Message is null until a font is missing.
    std::string ToJson() const;
};

class FontsManager : public engine::Behaviour {
public:
    static constexpr const char* SentEventKey = "FontsManagerSentEvent";
    static constexpr const char* EventType = "fonts_manager_font_not_found";

    // What the check takes from the application root once it is initialised.
    struct Collaborators {
        std::function<bool()> initialized;
        std::function<Orvix::Kit::BaseKit::Devices::DeviceManager*()> deviceManager;
        std::function<void(const std::string& eventType, const std::string& json)> sendEvent;
    };

    explicit FontsManager(Collaborators services);

protected:
    void Start() override;

private:
    engine::Routine Check();
    Collaborators services_;
};

}  // namespace StompwellScripts::i18n
