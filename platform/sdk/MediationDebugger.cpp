/*
 * Draws the debugger as one sheet over the app: a title bar with a close button, then rows for the
 * SDK's state and for each network. Show turns the facts it is given into texts once, so later
 * changes appear only when it is called again. The rows are stacked by a small layout helper that
 * keeps a running distance from the top, and Hide destroys the whole canvas.
 */
#include "platform/sdk/MediationDebugger.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/kit/Build.h"

namespace platform::sdk {

using namespace engine::ui;
using engine::GameObject;

namespace {

constexpr float kBarHeight = 200;
constexpr float kHeaderHeight = 110;
constexpr float kRowHeight = 120;
constexpr float kNetworkRowHeight = 180;
constexpr float kSide = 60;

const Color kBar{0.11f, 0.36f, 0.86f, 1};
const Color kInk{0.13f, 0.13f, 0.13f, 1};
const Color kGrey{0.4f, 0.42f, 0.45f, 1};
const Color kGood{0.0f, 0.53f, 0.37f, 1};
const Color kBad{0.8f, 0.15f, 0.15f, 1};
const Color kRule{0.88f, 0.89f, 0.9f, 1};

// Full-width band hanging from the parent's top edge. Offsets count upwards, hence the minus
// signs: top 20 and height 110 span -130 to -20.
GameObject* Strip(GameObject* parent, const std::string& name, float top, float height) {
    return kit::Stretch(name, parent, {0, 1}, {1, 1}, {0, -top - height}, {0, -top});
}

Text* Label(GameObject* parent, const std::string& name, const std::string& value, Vector2 anchorMin,
            Vector2 anchorMax, int size, Color color, TextAnchor alignment, bool bold = false) {
    GameObject* object = kit::Stretch(name, parent, anchorMin, anchorMax, {kSide, 0}, {-kSide, 0});
    Text* text = kit::Label(*object, size, color, alignment, bold);
    text->SetText(value);
    return text;
}

// Stacks bands downwards in call order; each method draws at top_ and then moves it on by its own
// height. With the SDK section's header and three rows, top_ goes 20, 130, 250, 370, 490, so the
// networks' header starts at 490 and the first network at 600. Nothing here scrolls or checks the
// window's height.
class Sheet {
public:
    explicit Sheet(GameObject* body) : body_(body) {}

    void Header(const std::string& title) {
        GameObject* strip = Strip(body_, "Header " + title, top_, kHeaderHeight);
        Label(strip, "Label", title, {0, 0}, {1, 1}, 40, kGrey, TextAnchor::LowerLeft, true);
        top_ += kHeaderHeight;
    }
    void Row(const std::string& label, const std::string& value, Color valueColor) {
        GameObject* strip = Strip(body_, "Row " + label, top_, kRowHeight);
        Rule(strip);
        // The two boxes share the middle fifth of the row. Opposite alignments keep short texts
        // apart while giving a longer one on either side some extra room.
        Label(strip, "Label", label, {0, 0}, {0.6f, 1}, 48, kInk, TextAnchor::MiddleLeft);
        Label(strip, "Value", value, {0.4f, 0}, {1, 1}, 48, valueColor, TextAnchor::MiddleRight);
        top_ += kRowHeight;
    }
    void Network(const MediatedNetwork& network, bool initialized) {
        GameObject* strip = Strip(body_, "Network " + network.name, top_, kNetworkRowHeight);
        Rule(strip);
        Label(strip, "Name", network.name, {0, 0.5f}, {0.62f, 1}, 50, kInk, TextAnchor::LowerLeft, true);
        Label(strip, "Versions", "Adapter " + network.adapterVersion + " - SDK " + network.sdkVersion, {0, 0},
              {0.62f, 0.5f}, 42, kGrey, TextAnchor::UpperLeft);
        // The state comes from the SDK as a whole, so every network listed shows the same one.
        Label(strip, "State", initialized ? "Initialized" : "Not initialized", {0.5f, 0}, {1, 1}, 46,
              initialized ? kGood : kBad, TextAnchor::MiddleRight, true);
        top_ += kNetworkRowHeight;
    }

private:
    static void Rule(GameObject* strip) {
        GameObject* rule = kit::Stretch("Rule", strip, {0, 0}, {1, 0}, {kSide, 0}, {-kSide, 3});
        kit::Picture(*rule, "", kRule);
    }

    GameObject* body_;
    float top_ = 20;
};

std::string ConsentText(const std::optional<bool>& consent) {
    // An unset consent is kept apart from a refusal, so the optional is tested before its value is
    // read.
    if (!consent) return "Not set";
    return *consent ? "Granted" : "Refused";
}

}  // namespace

void MediationDebugger::Show(const MediationFacts& facts) {
    // Drops a sheet that is still open, so repeated calls do not pile up canvases.
    Hide();
    engine::GameObject* root = CreateOverlayCanvas("MediationDebugger", nullptr, kSortingOrder, {1242, 2208});
    // Half width, half height: the rows fit a window held either way.
    root->GetComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    if (engine::Engine::HasCurrent()) engine::Engine::Current().scenes().DontDestroyOnLoad(*root);
    // The sheet takes every tap, as the SDK's own screen stands in front of the app.
    kit::Picture(*kit::Stretch("Sheet", root), "", Color::white(), true);

    GameObject* bar = kit::Stretch("Bar", root, {0, 1}, {1, 1}, {0, -kBarHeight}, {0, 0});
    kit::Picture(*bar, "", kBar);
    // Ends kBarHeight short of the right edge, leaving that end of the bar to the close button.
    GameObject* title = kit::Stretch("Title", bar, {0, 0}, {1, 1}, {kSide, 0}, {-kBarHeight, 0});
    kit::Label(*title, 60, Color::white(), TextAnchor::MiddleLeft, true)->SetText("Mediation Debugger");
    GameObject* close = kit::Place("Close", bar, {1, 0.5f}, {160, 160}, {-100, 0});
    const kit::IconButton button = kit::RoundButton(*close, kit::Alpha(Color::white(), 0.2f), "icon_close");
    // The handler keeps a pointer to this debugger, which must therefore outlive the canvas.
    button.button->onClick.Subscribe([this] { Hide(); });
    close_ = button.button;

    // Starts right below the bar, so the sheet's distances count from the bar's lower edge and not
    // from the window's top.
    GameObject* body = kit::Stretch("Body", root, {0, 0}, {1, 1}, {0, 0}, {0, -kBarHeight});
    Sheet sheet(body);
    sheet.Header("SDK");
    sheet.Row("Initialized", facts.initialized ? "Yes" : "No", facts.initialized ? kGood : kBad);
    sheet.Row("SDK key", facts.hasSdkKey ? "Set" : "Missing", facts.hasSdkKey ? kGood : kBad);
    sheet.Row("User consent", ConsentText(facts.userConsent), kInk);
    sheet.Header("Mediated networks");
    // Networks appear in the order given; with none, the header stands alone.
    for (const MediatedNetwork& network : facts.networks) sheet.Network(network, facts.initialized);
    root_ = root;
}

void MediationDebugger::Hide() {
    // Safe to call with nothing shown: the weak reference then gives null and only the references
    // are cleared.
    if (engine::GameObject* shown = root_.Get()) engine::GameObject::Destroy(shown);
    root_.Reset();
    close_.Reset();
}

}  // namespace platform::sdk
