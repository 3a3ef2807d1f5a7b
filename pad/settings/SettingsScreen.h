#pragma once
// The settings screen of the bottom tab bar's Settings tab: the app's version, the UI-sounds and
// haptics switches (the haptics row only where haptics are expected), the terms of service and
// the product's pages on three social networks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/services/EngineAudioManager.h"
#include "engine/core/SceneServices.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "pad/sample_manager/ISampleManager.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/settings/HapticsManager.h"

namespace StompwellScripts::SettingsScreen {

using Visibility = Screen::ScreenBehaviour::Visibility;

struct SettingsScreenContract {
    class View {
    public:
        virtual ~View() = default;
        virtual void SetVersionNumber(const std::string& version) = 0;
        virtual void SetHapticToggleVisibilityState(bool state) = 0;
        virtual void ToggleHaptic(bool state) = 0;
        virtual void ToggleSoundFx(bool state) = 0;
    };
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void OnViewVisibilityChanged(Visibility visibility) = 0;
        virtual void OnToggleHaptic(bool state) = 0;
        virtual void OnToggleSoundFx(bool state) = 0;
        virtual void OnTermsOfServiceButtonClicked() = 0;
        virtual void OnFacebookButtonClicked() = 0;
        virtual void OnInstagramButtonClicked() = 0;
        virtual void OnTikTokButtonClicked() = 0;
    };
};

// The addresses the link buttons open, and the browser that opens them.
struct SettingsLinks {
    std::string termsOfService;
    std::string facebook;
    std::string instagram;
    std::string tikTok;
    std::function<void(const std::string& url)> open;
};

class SettingsScreenPresenter final : public SettingsScreenContract::Presenter {
public:
    // Throws engine::Exception "Object is null" for a missing view or service, in that order.
    SettingsScreenPresenter(SettingsScreenContract::View* view, Haptics::HapticsManager* hapticsManager,
                            Sample::ISampleManager* sampleManager, Audio::EngineAudioManager* audioManager,
                            SettingsLinks links);

    void OnViewVisibilityChanged(Visibility visibility) override;
    void OnToggleHaptic(bool state) override;
    void OnToggleSoundFx(bool state) override;
    void OnTermsOfServiceButtonClicked() override { Open(_links.termsOfService); }
    void OnFacebookButtonClicked() override { Open(_links.facebook); }
    void OnInstagramButtonClicked() override { Open(_links.instagram); }
    void OnTikTokButtonClicked() override { Open(_links.tikTok); }

private:
    void UpdateSettingsToggles();
    void Open(const std::string& url) const;

    SettingsScreenContract::View* _view;
    Haptics::HapticsManager* _hapticsManager;
    Sample::ISampleManager* _sampleManager;
    Audio::EngineAudioManager* _audioManager;
    SettingsLinks _links;
};

// The addresses of the app's configuration ("terms_of_service_url", "facebook_url",
// "instagram_url", "tiktok_url"), opened in the desktop's browser.
SettingsLinks ConfiguredLinks();

// The set of services the screen's presenter works with (the pad scene's composition root
// installs it).
struct SettingsScreenServices : engine::SceneServices<SettingsScreenServices> {
    Haptics::HapticsManager* hapticsManager = nullptr;
    Sample::ISampleManager* sampleManager = nullptr;
    Audio::EngineAudioManager* audioManager = nullptr;
    SettingsLinks links;
};

class SettingsScreenBehaviour final : public Screen::ScreenBehaviour, public SettingsScreenContract::View {
public:
    static constexpr const char* TemplateName = "SettingsScreen";

    // The template's references.
    struct Refs {
        engine::ui::Text* _applicationVersionLabel = nullptr;
        engine::ui::Toggle* _soundToggle = nullptr;
        engine::ui::Toggle* _hapticToggle = nullptr;
        engine::GameObject* _hapticRow = nullptr;  // the haptics label and switch
        engine::GameObject* _hapticToggleDivider = nullptr;
        engine::ui::Button* _termsOfServiceButton = nullptr;
        engine::ui::Button* _facebookButton = nullptr;
        engine::ui::Button* _instagramButton = nullptr;
        engine::ui::Button* _tikTokButton = nullptr;
    };

    explicit SettingsScreenBehaviour(Refs refs);

    void SetVersionNumber(const std::string& version) override;
    void SetHapticToggleVisibilityState(bool state) override;
    void ToggleHaptic(bool state) override;
    void ToggleSoundFx(bool state) override;

    const Refs& refs() const { return _refs; }
    SettingsScreenContract::Presenter* presenter() const { return _presenter.get(); }

    // The screen's tree under the parent, hidden until shown.
    static SettingsScreenBehaviour* Build(engine::GameObject* parent);
    // Makes the screen manager create this screen for the template name.
    static void RegisterTemplate();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Refs _refs;
    std::unique_ptr<SettingsScreenPresenter> _presenter;
    engine::Subscription _visibilityHandler;
    std::vector<engine::Subscription> _bindings;

    // Subscribes the handler to the control's event for as long as the screen keeps it.
    template <class Control, class EventType, class Handler>
    void Bind(Control* control, EventType Control::*event, Handler handler) {
        _bindings.push_back((control->*event).Scoped(std::move(handler)));
    }
};

}  // namespace StompwellScripts::SettingsScreen
