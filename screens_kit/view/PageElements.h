#pragma once
// The elements of a server-driven page: a common base that sets up the look (background colour,
// rounded corners, border, opacity) and runs the element's animations as its slide comes and
// goes, and the kinds: labels, text fields, images, videos, checkboxes, buttons, the slide
// indicator, host-filled custom elements and plain views. Elements are built in code on their
// own scene objects (CreateElement) in place of templates.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens_kit/animation/ElementAnimations.h"
#include "screens_kit/page/PageDescription.h"
#include "screens_kit/view/ActionsManager.h"
#include "screens_kit/view/ICustomView.h"

namespace Orvix::Kit::DynamicView {

class DynamicViewManager;
class PageHost;
class CustomView;

using ImageMaterialFit = engine::ui::ImageMaterial::Fit;

// A video clip of the asset bundle.
struct VideoClip {
    std::string name;
    std::string path;
    int width = 0, height = 0;
    // The picture shown before the clip plays (its first frame), when the bundle has one.
    std::shared_ptr<engine::ui::Texture2D> poster;
};

// Plays a clip into the element's picture. The default player decodes the clip's file into a
// texture of the clip's size; a clip given as its first frame alone shows that picture.
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;
    virtual void SetClip(const VideoClip& clip) = 0;
    // May change once the clip is opened (a clip that does not decode shows a stand-in).
    virtual std::shared_ptr<engine::ui::Texture2D> Picture() const = 0;
    // Main thread, once a frame: moves the clock and shows the frame due.
    virtual void Update(double /*deltaSeconds*/) {}
    virtual void Prepare() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual double Time() const = 0;
    virtual void Seek(double seconds) = 0;
    virtual bool IsLooping() const = 0;
    virtual void SetLooping(bool looping) = 0;
    virtual bool IsPlaying() const = 0;
    engine::Event<> loopPointReached;
};

// The kit's fonts, pictures and players, set up with the app's assets.
struct ViewElementsAsset {
    // The platform font of a weight ("ultralight" ... "black"), through fontconfig.
    std::shared_ptr<engine::ui::Font> WeightFont(const std::string& weight) const;
    // A font of the system by name ("Family-BoldItalic"), through fontconfig.
    std::shared_ptr<engine::ui::Font> SystemFont(const std::string& name) const;
    std::function<std::unique_ptr<VideoPlayer>()> videoPlayers;
    bool useAndroidVideos = true;
    // The sign-in buttons' pictures: the Apple logo in white on clear (its style tints it) and
    // Facebook's white "f" on its blue disc. Drawn the first time a sign-in button asks: most
    // runs show none.
    static std::shared_ptr<engine::ui::Texture2D> DrawnAppleLogo();
    static std::shared_ptr<engine::ui::Texture2D> DrawnFacebookLogo();
    std::shared_ptr<engine::ui::Texture2D> appleSignInTexture() const { return DrawnAppleLogo(); }
    std::shared_ptr<engine::ui::Texture2D> FBSignInTexture() const { return DrawnFacebookLogo(); }
};

// The pictures and clips of the kit's asset bundle: a folder of PNG pictures and video files
// ("DynamicViewAssetBundles/dynamicviewbundle" under the read-only assets), looked up by name.
class AssetsHelper {
public:
    // Loads the bundle of that folder (the assets' one when empty); false when it is missing.
    static bool LoadBundle(const std::string& folder = {});
    static void UnloadBundle();
    static std::shared_ptr<engine::ui::Texture2D> GetImageByName(const std::string& name);
    // The extension is cut off: "intro.mp4" looks for the clip "intro".
    static std::optional<VideoClip> GetVideoByName(const std::string& name);
};

// What a page's elements ask of the display service.
class ElementHost {
public:
    virtual ~ElementHost() = default;
    virtual void SendCustomViewInstantiated(CustomView& view) = 0;
    virtual void SendCustomViewWillBeDisplayed(CustomView& view) = 0;
    virtual void SendCustomViewDisplayed(CustomView& view) = 0;
    virtual void SendCustomViewHide(CustomView& view) = 0;
};

class View : public engine::Behaviour, public AnimationTarget {
public:
    // Builder units to screen: the builder's large phone against the device's family, 3 on
    // every Android family.
    static float GetScaleFactor() { return 3.0f; }
    static ImageMaterialFit FitOf(const std::optional<std::string>& contentMode);

    DynamicViewManager* manager = nullptr;
    ActionsManager* actionsManager = nullptr;
    ElementHost* host = nullptr;
    int slideIndex = 0;

    // False: the slide removes the element.
    virtual bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx);
    virtual void OnViewWillShow();
    virtual void OnViewDidShow();
    virtual void OnViewDidHide();

    engine::ui::RectTransform& rectTransform() const;
    engine::ui::Image& image() const;
    engine::ui::CanvasGroup& canvasGroup() const;
    engine::ui::ImageMaterial& material() const { return *_material; }
    float baseAlpha() const { return _baseAlpha; }
    bool viewDidShow() const { return _viewDidShow; }
    bool HasAnimationRoutines() const { return _animator && _animator->HasRoutines(); }
    void RefreshBorderWidth();

    // AnimationTarget
    float BaseAlpha() const override { return _baseAlpha; }
    bool ViewDidShow() const override { return _viewDidShow; }
    SlideGeometry Geometry() const override;
    float BorderAlpha() const override { return _material->borderColor.a; }
    void SetBorderAlpha(float alpha) override { _material->borderColor.a = alpha; }
    void SetOpacity(float opacity) override;
    Offset GetOffset() const override;
    void SetOffset(Offset offset) override;
    void SetScale(float scale) override;
    void SetRotation(float degrees) override;

protected:
    void Update() override;
    // A new material for the element's picture, in place of the background's.
    std::shared_ptr<engine::ui::ImageMaterial> NewMaterial(ImageMaterialFit fit, double cornerRadius) const;

    std::shared_ptr<engine::ui::ImageMaterial> _material;
    float _baseAlpha = 1;
    float _borderWidth = 0;
    bool _viewDidShow = false;
    std::unique_ptr<ElementAnimator> _animator;
    engine::ui::Vector2 _lastSize{-1, -1};
};

// The text-related parameters labels and text fields share.
struct TextLook {
    int fontSize = 0;
    engine::ui::TextAnchor alignment = engine::ui::TextAnchor::MiddleLeft;
    std::shared_ptr<engine::ui::Font> font;
    engine::ui::FontStyle style = engine::ui::FontStyle::Normal;
    bool styleFromWeight = false;
};
// "capitalized" (title case), "uppercase", "lowercase" or the text as it is.
std::string Capitalize(const std::string& text, const std::optional<std::string>& capitalization);

class TextView : public View {
public:
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    engine::ui::Text& text() const { return *_text; }
    bool underlined() const { return _underlined; }
    engine::ui::Image* underline() const { return _underline; }

protected:
    void OnEnable() override;

private:
    engine::Routine Underline();
    engine::ui::Text* _text = nullptr;
    engine::ui::Image* _underline = nullptr;
    std::optional<bool> _shouldUnderline;
    bool _underlined = false;
    bool _underlineStarted = false;
};

class TextFieldView : public View {
public:
    enum class Style { PlainText, Password };
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    Style fieldStyle() const { return _style; }
    engine::ui::InputField& field() const { return *_field; }
    engine::ui::Text& placeholder() const { return *_placeholder; }

private:
    Style _style = Style::PlainText;
    engine::ui::InputField* _field = nullptr;
    engine::ui::Text* _placeholder = nullptr;
};

class ImageView : public View {
public:
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
};

class VideoView : public View {
public:
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    void OnViewDidShow() override;
    void OnViewDidHide() override;
    VideoPlayer* player() const { return _player.get(); }
    int currentLoop() const { return _currentLoop; }

protected:
    void Update() override;

private:
    std::unique_ptr<VideoPlayer> _player;
    int _currentLoop = 0;
    int _maxLoops = -1;
    double _videoTime = 0;
};

class CheckboxView : public View {
public:
    enum class Type { gdpr };
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    void OnValueChanged(bool value);
    bool GetValue() const;
    Type type() const { return Type::gdpr; }
    engine::ui::Toggle& toggle() const { return *_toggle; }

private:
    engine::ui::Toggle* _toggle = nullptr;
    std::shared_ptr<engine::ui::Texture2D> _texOn, _texOff;
};

// A button carries one action of its page description: next slide, close, back to the app,
// the store, a host action, another page (one per account state when the page says so), a web
// link, or a sign-in. Sign-ins run in the page controller, which hands the button a
// continuation once the account answers; the button picks the page that follows. Every click
// is reported as "button_pressed".
class ButtonView : public View {
public:
    enum class ActionType {
        next,
        close,
        return_app,
        openStore,
        appAction,
        open_view,
        open_url,
        login,
        register_,
        appleSignIn,
        fbSignIn
    };
    struct ParsedParam {
        std::optional<std::string> CustomViewName;
        DynamicViewType ActionType = DynamicViewType::None;
    };
    // The account-state variants of a target, in the page description's order.
    enum Variant {
        Base,
        Registered,
        RegisteredUnvalidated,
        RegisteredSubscribed,
        RegisteredUnvalidatedSubscribed
    };
    static constexpr std::size_t kVariants = 5;
    using Kinds = std::array<DynamicViewType, kVariants>;
    using Names = std::array<std::optional<std::string>, kVariants>;

    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    void OnButtonClick();
    // Resolves where a sign-in goes on: at once when every account state leads to the same page,
    // else once the e-mail status has answered; "button_pressed" goes out just before.
    void GetNextView(ActionType action, ActionsManager::NextViewCallback callback);
    void GoToNextView(ActionsManager::NextViewCallback callback) {
        GetNextView(_action, std::move(callback));
    }
    // Opening another page from an onboarding page counts as leaving the onboarding.
    void NewViewOpened();
    void SendEvent(ActionType actionType, const std::optional<std::string>& viewName);
    std::string GetButtonContentForEvent(ActionType action, const std::optional<std::string>& viewName) const;
    std::string GetCurrentViewName() const;
    ParsedParam ParseViewParam(const ViewDescription& view, const std::string& key,
                               DynamicViewType defaultAction) const;
    void SetFacebookIcon(const ViewDescription& view, const ViewElementsAsset& assets);
    void SetAppleIcon(const ViewDescription& view, const ViewElementsAsset& assets);

    // "onboarding", "store", ... name their kinds, "" none, anything else a custom page.
    static DynamicViewType GetTypeFromString(const std::string& value);
    // A page's name in attribution links.
    static std::string GetStringFromType(DynamicViewType value,
                                         const std::optional<std::string>& customViewName);
    static ActionType ActionFromName(const std::string& name);
    // The action's name in "button_pressed" ("open_view", "appleSignIn", ...).
    static const char* ActionKind(ActionType action);
    // The variant an account state chooses: only the subscribed ones, every user here being so.
    static Variant VariantFor(bool registered, bool validated);

    ActionType action() const { return _action; }
    void SetAction(ActionType action) { _action = action; }
    const std::optional<std::string>& actionParameter() const { return _actionParameter; }
    const Kinds& nextActions() const { return _nextActions; }
    const Kinds& viewsToOpen() const { return _viewsToOpen; }
    const Names& customViewNames() const { return _customViewNames; }
    engine::ui::Button& button() const { return *_button; }

protected:
    void Start() override;

private:
    // What a click reports, fixed when it happens so that a late answer can still report it.
    struct Press {
        PageHost* host = nullptr;
        std::string source, current, kind;
        void Send(const std::string& content) const;
    };
    Press PressOf(ActionType action) const;
    PageHost* Host() const;
    void OpenUrl();
    void OpenView();
    std::string TrackedLink(const std::string& link) const;

    ActionType _action = ActionType::next;
    std::optional<std::string> _actionParameter;
    bool _insertTracking = false;
    Kinds _nextActions{};
    Kinds _viewsToOpen{};
    Names _customViewNames;
    engine::ui::Button* _button = nullptr;
};

class SlideIndicatorView : public View {
public:
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    void ScrollView_OnSlideDidShow(int index);
    const std::vector<engine::ui::Image*>& dots() const { return _dots; }
    float baseColor() const { return _baseColor; }

protected:
    void OnDestroy() override;

private:
    std::vector<engine::ui::Image*> _dots;
    float _baseColor = 1;
    std::size_t _subscription = 0;
};

class CustomView : public View, public ICustomView {
public:
    bool Setup(const ViewDescription& view, const ViewElementsAsset& assets, int slideIdx) override;
    void OnViewWillShow() override;
    void OnViewDidShow() override;
    void OnViewDidHide() override;
    const std::string& GetId() const override { return _id; }
    void GoToNextView() override;
    engine::ui::RectTransform& GetRoot() const override { return rectTransform(); }

private:
    std::string _id;
};

// The element object of a kind, under a parent, its rectangle stretched to be placed by anchors;
// nullptr for an unknown kind.
View* CreateElement(const std::string& kind, engine::ui::RectTransform& parent);

}  // namespace Orvix::Kit::DynamicView
