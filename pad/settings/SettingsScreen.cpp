/*
 * Builds the settings screen's object tree in code and connects its switches and link buttons to
 * the haptics, audio and sample services. Build lays out the rows and passes the collected
 * references to the behaviour, whose Awake creates the presenter. The presenter fills in the view
 * from its constructor, and only then are the controls bound to it. After that a change travels
 * from control to presenter to service, and showing the screen copies the services' state back to
 * the switches. The presenter holds raw pointers to the view and the services, so they must
 * outlive it.
 */
#include "pad/settings/SettingsScreen.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/kit/Build.h"
#include "foundation/base/Precondition.h"
#include "platform/os/Browser.h"
#include "shell/config/ApplicationConstants.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::SettingsScreen {

using Orvix::Kit::BaseKit::Utils::Precondition;

// ---------------------------------------------------------------------------------------------
// Presenter

SettingsScreenPresenter::SettingsScreenPresenter(SettingsScreenContract::View* view,
                                                 Haptics::HapticsManager* hapticsManager,
                                                 Sample::ISampleManager* sampleManager,
                                                 Audio::EngineAudioManager* audioManager, SettingsLinks links)
    : _view(view),
      _hapticsManager(hapticsManager),
      _sampleManager(sampleManager),
      _audioManager(audioManager),
      _links(std::move(links)) {
    // The checks come before the first call on the view, so a missing service stops construction
    // with nothing yet written to the screen.
    Precondition::CheckNotNull(_view);
    Precondition::CheckNotNull(_hapticsManager);
    Precondition::CheckNotNull(_sampleManager);
    Precondition::CheckNotNull(_audioManager);
    _view->SetVersionNumber(engine::Application::version());
    _view->SetHapticToggleVisibilityState(_hapticsManager->AreHapticsExpected());
    // Awake binds the controls only after this constructor returns, so setting the switches to the
    // stored state here cannot come back as a user's change and cause a click or a haptic.
    UpdateSettingsToggles();
}

void SettingsScreenPresenter::UpdateSettingsToggles() {
    _view->ToggleHaptic(_hapticsManager->AreHapticsEnabled());
    _view->ToggleSoundFx(_audioManager->UISourceEnabled());
}

// Reads the services again when the screen appears, so a setting changed elsewhere in the meantime
// does not leave a switch stale. Other visibility states need no work.
void SettingsScreenPresenter::OnViewVisibilityChanged(Visibility visibility) {
    if (visibility == Visibility::Shown) UpdateSettingsToggles();
}

// The state is stored before the impact is requested, so the confirmation is made under the new
// setting; in the reverse order it would be requested while haptics are still disabled. Turning
// the switch off gives no feedback.
void SettingsScreenPresenter::OnToggleHaptic(bool state) {
    _hapticsManager->SetEnabled(state);
    if (state) _hapticsManager->Haptic(platform::os::HapticType::LightImpact);
}

// Same order as for haptics: UI sounds are enabled first, then the click is played as proof that
// they are on.
void SettingsScreenPresenter::OnToggleSoundFx(bool state) {
    _audioManager->SetUISoundsState(state);
    if (state) _sampleManager->PlaySample(Audio::ApplicationSoundUI::TapBarClick);
}

// An empty address is logged and goes no further. The opener is tested as well, because calling an
// empty std::function throws std::bad_function_call.
void SettingsScreenPresenter::Open(const std::string& url) const {
    if (url.empty()) {
        engine::Log::Error("[Settings] no address is configured for this link");
        return;
    }
    if (_links.open) _links.open(url);
}

// Reads the Production and WorldWide values whatever the build. A key without a value becomes an
// empty address, which the presenter's Open reports when the button is pressed.
SettingsLinks ConfiguredLinks() {
    using Orvix::Kit::BaseKit::ConfigDistribution;
    using Orvix::Kit::BaseKit::ConfigEnvironment;
    const auto& config = ApplicationPackage::ApplicationConstants::Config();
    auto url = [&config](std::string_view key) {
        return config.Find(ConfigEnvironment::Production, ConfigDistribution::WorldWide, key).value_or("");
    };
    // Aggregate initialisation: the order must match the fields of SettingsLinks. All four
    // addresses are strings, so swapping two would still compile and send a button to the wrong
    // page.
    return {url("terms_of_service_url"), url("facebook_url"), url("instagram_url"), url("tiktok_url"),
            [](const std::string& address) { platform::os::Browser::Open(address); }};
}

// ---------------------------------------------------------------------------------------------
// View

SettingsScreenBehaviour::SettingsScreenBehaviour(Refs refs) : _refs(refs) {
    _screenName = Common::ScreenNavigationEnum::SettingsScreen;
}

void SettingsScreenBehaviour::Awake() {
    ScreenBehaviour::Awake();
    // This is a local copy, so moving the links out of it below leaves the installed set intact
    // for the next screen. With no set installed the pointers are null and the presenter's
    // constructor throws.
    SettingsScreenServices s =
        SettingsScreenServices::Ready() ? SettingsScreenServices::Get() : SettingsScreenServices{};
    _presenter = std::make_unique<SettingsScreenPresenter>(this, s.hapticsManager, s.sampleManager,
                                                           s.audioManager, std::move(s.links));
    // The handlers capture this raw pointer, not the behaviour. It stays valid as long as
    // _presenter does, which is why OnDestroy has to end the subscriptions.
    SettingsScreenPresenter* presenter = _presenter.get();
    _visibilityHandler = ScopedVisibilityChanged([presenter](const Screen::ScreenVisibilityData& data) {
        presenter->OnViewVisibilityChanged(data.visibility);
    });
    Bind(_refs._soundToggle, &engine::ui::Toggle::onValueChanged,
         [presenter](bool on) { presenter->OnToggleSoundFx(on); });
    Bind(_refs._hapticToggle, &engine::ui::Toggle::onValueChanged,
         [presenter](bool on) { presenter->OnToggleHaptic(on); });
    Bind(_refs._termsOfServiceButton, &engine::ui::Button::onClick,
         [presenter] { presenter->OnTermsOfServiceButtonClicked(); });
    Bind(_refs._facebookButton, &engine::ui::Button::onClick,
         [presenter] { presenter->OnFacebookButtonClicked(); });
    Bind(_refs._instagramButton, &engine::ui::Button::onClick,
         [presenter] { presenter->OnInstagramButtonClicked(); });
    Bind(_refs._tikTokButton, &engine::ui::Button::onClick,
         [presenter] { presenter->OnTikTokButtonClicked(); });
}

// A control moved out of the screen's tree can outlive the screen. Dropping the subscriptions
// here, while the presenter still exists, keeps a later event from reaching a deleted one.
void SettingsScreenBehaviour::OnDestroy() {
    _visibilityHandler.Reset();
    _bindings.clear();
}

void SettingsScreenBehaviour::SetVersionNumber(const std::string& version) {
    _refs._applicationVersionLabel->SetText("v" + version);
}

// The row goes together with the divider below it, so a single divider remains between the sounds
// row and the terms row.
void SettingsScreenBehaviour::SetHapticToggleVisibilityState(bool state) {
    _refs._hapticRow->SetActive(state);
    _refs._hapticToggleDivider->SetActive(state);
}

void SettingsScreenBehaviour::ToggleHaptic(bool state) {
    _refs._hapticToggle->SetIsOn(state);
}
void SettingsScreenBehaviour::ToggleSoundFx(bool state) {
    _refs._soundToggle->SetIsOn(state);
}

// ---------------------------------------------------------------------------------------------
// Template

namespace {

using namespace engine::ui;
using namespace engine::ui::kit;

constexpr Color kBackdrop{0.08f, 0.07f, 0.14f, 1};
constexpr Color kSwitchOn{1.00f, 0.42f, 0.21f, 1};  // the drum pads' orange
constexpr Color kSwitchOff{1, 1, 1, 0.18f};
constexpr float kRowHeight = 170;
// BuildSwitch derives the knob's margin from these: (84 - 68) / 2 = 8. The capsule sprite there
// repeats the 84 as a literal, so a new height has to be changed in both places.
constexpr float kSwitchWidth = 150, kSwitchHeight = 84, kKnob = 68;

// The height is only a preference on the LayoutElement; the list's layout group places the rows,
// in the order they are created.
RectTransform* Row(const std::string& name, RectTransform* list, float height = kRowHeight) {
    RectTransform* row = CreateRect(name, list);
    row->gameObject().AddComponent<LayoutElement>()->preferredHeightValue = height;
    return row;
}

RectTransform* Divider(RectTransform* list) {
    RectTransform* row = Row("Divider", list, 3);
    Picture(row->gameObject(), "", {1, 1, 1, 0.1f});
    return row;
}

// A switch: a capsule that turns orange when on, with its knob sliding to the on side.
Toggle* BuildSwitch(RectTransform* row) {
    RectTransform* track = Span("Switch", row, {1, 0.5f}, {1, 0.5f}, {kSwitchWidth, kSwitchHeight});
    // Anchor and pivot both sit on the right edge, so the track ends flush with the row and its
    // width extends inwards.
    track->SetPivot({1, 0.5f});
    const auto capsule = engine::render::SpriteFactory::RoundedRect(84, 84, 41);
    Image* trackImage = Picture(track->gameObject(), engine::render::MakeUiSprite(capsule, "settings_switch"),
                                kSwitchOff, true);
    // Sliced drawing keeps the round ends in shape while the 84-wide sprite is stretched to the
    // track's 150.
    trackImage->SetType(Image::Type::Sliced);
    RectTransform* knob = Span("Knob", track, {0, 0.5f}, {0, 0.5f}, {kKnob, kKnob});
    Picture(knob->gameObject(), engine::render::AppSprite("circle"), Color::white());
    auto* toggle = track->gameObject().AddComponent<Toggle>();
    toggle->SetTargetGraphic(trackImage);
    // The toggle's event keeps the handler below, so it holds weak references and skips a picture
    // or knob that has already been destroyed.
    engine::WeakRef<Image> weakTrack(trackImage);
    engine::WeakRef<RectTransform> weakKnob(knob);
    auto show = [weakTrack, weakKnob](bool on) {
        if (Image* t = weakTrack.Get()) t->SetColor(on ? kSwitchOn : kSwitchOff);
        if (RectTransform* k = weakKnob.Get()) {
            const float margin = (kSwitchHeight - kKnob) / 2;
            // Anchor and pivot switch sides together, so the margin is measured from the end where
            // the knob rests. On a track 150 wide the knob covers 8 to 76 when off and 74 to 142
            // when on.
            k->SetAnchors({on ? 1.0f : 0.0f, 0.5f}, {on ? 1.0f : 0.0f, 0.5f});
            k->SetPivot({on ? 1.0f : 0.0f, 0.5f});
            k->SetAnchoredPosition({on ? -margin : margin, 0});
        }
    };
    // Painted once by hand, because otherwise the look is updated only when the event fires.
    show(false);
    // This subscription is not among the screen's _bindings, so clearing those leaves the switch's
    // look attached to its toggle.
    toggle->onValueChanged.Subscribe(show);
    return toggle;
}

// rowOut is optional: it returns the whole row for a caller that has to hide it, and may be null.
Toggle* SwitchRow(RectTransform* list, const std::string& name, const std::string& key,
                  engine::GameObject** rowOut) {
    RectTransform* row = Row(name, list);
    // The label is 190 narrower than the row (150 for the switch, 40 of gap) and shifted left by
    // 95, so its left edge stays on the row's edge and the text ends before the switch.
    i18n::Translated(
        Label(Span("Label", row, {0, 0}, {1, 1}, {-kSwitchWidth - 40, 0}, {-(kSwitchWidth + 40) / 2, 0})
                  ->gameObject(),
              56, Color::white(), TextAnchor::MiddleLeft),
        key);
    if (rowOut) *rowOut = &row->gameObject();
    return BuildSwitch(row);
}

Button* LinkRow(RectTransform* list, const std::string& key) {
    RectTransform* row = Row("TermsOfService", list);
    // A picture with alpha 0 spans the row and serves as the button's graphic, so the whole row is
    // the button while the backdrop shows through.
    Image* hit = Picture(row->gameObject(), "", {1, 1, 1, 0}, true);
    i18n::Translated(
        Label(Span("Label", row, {0, 0}, {1, 1})->gameObject(), 56, Color::white(), TextAnchor::MiddleLeft),
        key);
    Label(Span("Chevron", row, {0, 0}, {1, 1})->gameObject(), 72, {1, 1, 1, 0.5f}, TextAnchor::MiddleRight)
        ->SetText("\u203A");
    return Clickable(row->gameObject(), hit);
}

Button* SocialButton(RectTransform* strip, int index, const std::string& name, Color color) {
    // For a strip of width W each button is W/3 - 20 wide, and the shifts are -10, 0 and 10. The
    // first covers 0 to W/3 - 20, the second starts at W/3 + 10, and the third ends at W.
    const float from = static_cast<float>(index) / 3, to = static_cast<float>(index + 1) / 3;
    // Three equal buttons 30 apart, flush with the rows' edges.
    RectTransform* rect =
        Span(name, strip, {from, 0}, {to, 1}, {-20, 0}, {10.0f * static_cast<float>(index) - 10, 0});
    Image* image = Picture(rect->gameObject(), "rounded_rect", color, true);
    // The name is both the object's name and the caption. It is set directly, so it does not go
    // through translation like the other labels.
    Label(Span("Label", rect, {0, 0}, {1, 1})->gameObject(), 46, Color::white(), TextAnchor::MiddleCenter,
          true)
        ->SetText(name);
    return Clickable(rect->gameObject(), image);
}

}  // namespace

// Every field of Refs must be set before Finish, since the behaviour takes them by value and its
// methods use them without null checks.
SettingsScreenBehaviour* SettingsScreenBehaviour::Build(engine::GameObject* parent) {
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 100);
    Picture(*s.content, "", kBackdrop, true);
    RectTransform* content = &RectTransform::Of(*s.content);
    i18n::Translated(Label(Span("Title", content, {0, 1}, {1, 1}, {0, 150}, {0, -170})->gameObject(), 84,
                           Color::white(), TextAnchor::MiddleCenter, true),
                     "settings_title");

    // The list starts 330 below the top, clear of the title, ends at 12% of the height and leaves
    // 60 on either side.
    RectTransform* list = Span("Rows", content, {0, 0.12f}, {1, 1}, {-120, -330}, {0, -165});
    auto* layout = list->gameObject().AddComponent<VerticalLayoutGroup>();
    // Rows keep their preferred heights instead of sharing out the spare space. Those heights add
    // up to 969, or 796 when the haptics row and its divider are hidden.
    layout->childForceExpandHeight = false;
    Refs refs;
    refs._soundToggle = SwitchRow(list, "UISounds", "settings_ui_sounds", nullptr);
    Divider(list);
    refs._hapticToggle = SwitchRow(list, "Haptics", "settings_haptics", &refs._hapticRow);
    refs._hapticToggleDivider = &Divider(list)->gameObject();
    refs._termsOfServiceButton = LinkRow(list, "settings_terms_of_service");
    Divider(list);
    Row("Gap", list, 60);
    i18n::Translated(
        Label(Row("FollowUs", list, 90)->gameObject(), 44, {1, 1, 1, 0.6f}, TextAnchor::MiddleLeft),
        "settings_follow_us");
    RectTransform* strip = Row("SocialPages", list, 140);
    refs._facebookButton = SocialButton(strip, 0, "Facebook", {0.23f, 0.35f, 0.62f, 1});
    refs._instagramButton = SocialButton(strip, 1, "Instagram", {0.80f, 0.30f, 1.00f, 1});
    refs._tikTokButton = SocialButton(strip, 2, "TikTok", {0.16f, 0.18f, 0.26f, 1});

    // Under the links rather than at the bottom, where the tab bar lies over the screen.
    Row("VersionGap", list, 80);
    // Left without text here; the presenter's constructor supplies it through SetVersionNumber.
    refs._applicationVersionLabel = Label(Row("Version", list, 80)->gameObject(), 44, {1, 1, 1, 0.5f});
    return s.Finish<SettingsScreenBehaviour>(refs);
}

// Registering builds nothing yet: the tree is created when the stored function is called with a
// parent.
void SettingsScreenBehaviour::RegisterTemplate() {
    engine::Templates::Register(TemplateName,
                                [](engine::GameObject* parent) { return &Build(parent)->gameObject(); });
}

}  // namespace StompwellScripts::SettingsScreen
