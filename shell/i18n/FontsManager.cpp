/*
 * Looks for two expected font files among the installed ones and sends an event only if one is
 * missing. Start launches Check as a routine, which waits for the application, gathers the device
 * facts and finally stores a flag that ends later runs at their first step. Leaving early, without
 * a device or in an editor, keeps the flag unset, so the next start tries again.
 */
#include "shell/i18n/FontsManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "platform/android/DeviceFacts.h"

namespace StompwellScripts::i18n {

using Orvix::Kit::BaseKit::Devices::DeviceTarget;

std::string FontEvent::ToJson() const {
    // The ordered type keeps insertion order, where plain nlohmann::json would sort the keys.
    nlohmann::ordered_json j;
    j["DeviceTarget"] = DeviceTarget;
    j["DeviceType"] = DeviceType;
    j["DeviceVersion"] = DeviceVersion;
    j["DeviceLang"] = DeviceLang;
    j["DeviceCode"] = DeviceCode;
    j["FallBackFound"] = FallBackFound;
    j["Message"] = Message ? nlohmann::ordered_json(*Message) : nlohmann::ordered_json(nullptr);
    return j.dump();
}

FontsManager::FontsManager(Collaborators services) : services_(std::move(services)) {}

void FontsManager::Start() {
    StartRoutine(Check());
}

engine::Routine FontsManager::Check() {
    if (engine::io::PlayerPrefs::GetInt(SentEventKey, 0) == 1) co_return;
    // An unset callback counts as not ready, so the routine keeps waiting.
    co_await engine::WaitUntil([this] { return services_.initialized && services_.initialized(); });
    auto* device = services_.deviceManager ? services_.deviceManager() : nullptr;
    if (!device) {
        engine::Log::Error("FontsManager - no device facts; the font check is skipped");
        co_return;
    }
    if (device->IsEditor()) co_return;

    FontEvent event;
    event.DeviceTarget = std::string(ToString(device->GetDeviceTarget()));
    event.DeviceType = device->GetDeviceType();
    event.DeviceVersion = device->GetDeviceVersion();
    event.DeviceLang = device->GetDeviceCountryName();
    event.DeviceCode = device->GetLangCode();

    const bool ios = device->GetDeviceTarget() == DeviceTarget::Ios;
    struct Font {
        const char* file;
        const char* message;
        const char* warning;
    };
    const Font fonts[2] = {
        ios ? Font{"AppleSDGothicNeo.ttc", "  Could not find AppleSDGothicNeo.ttc  ", nullptr}
            : Font{"Roboto-Regular.ttf", "  Could not find Roboto !  ",
                   "FontsManager - Could not find Roboto !"},
        ios ? Font{"PingFang.ttc", "  Could not find PingFang.ttc  ", nullptr}
            : Font{"NotoSansCJK-Regular.ttc", "  Could not find NotoCJK !  ",
                   "FontsManager - Could not find NotoCJK !"},
    };
    const auto installed = platform::android::DeviceFacts::InstalledFonts();
    auto has = [&](std::string_view file) {
        for (const auto& path : installed)
            if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0)
                return true;
        return false;
    };
    bool allFound = true;
    for (const auto& font : fonts) {
        if (has(font.file)) continue;
        allFound = false;
        // Messages are joined, so two missing fonts still make one event.
        event.Message = event.Message.value_or("") + font.message;
        if (font.warning) engine::Log::Warning(font.warning);
    }
    event.FallBackFound = allFound;
    if (!allFound && services_.sendEvent) services_.sendEvent(EventType, event.ToJson());
    // Stored whether or not a font was missing, and after the event, so a run cut short before
    // this point is repeated.
    engine::io::PlayerPrefs::SetInt(SentEventKey, 1);
    engine::io::PlayerPrefs::Save();
}

}  // namespace StompwellScripts::i18n
