#pragma once
// The records of a server-driven page description (one JSON document per page, its root holding
// "portrait" and "landscape"), the reader that checks a whole document before anything is built
// from it, and the rules the builders share: colours, element visibility, slide height and the
// device families.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/base/DeviceManager.h"

namespace Orvix::Kit::DynamicView {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the 16 basic web colour names (and "grey"),
// case ignored; nullopt otherwise.
std::optional<Color> ParseHtmlColor(std::string_view text);
// Page and slide backgrounds: taken only when longer than 6 characters and parseable; black
// otherwise.
Color BackgroundColor(const std::optional<std::string>& text);

struct AnimationParameters {
    std::string style;
    double duration = 0;
    double initialDelay = 0;
    double loopDelay = 0;
    double loop = 0;
};

struct ConditionalParameters {
    int registered = 0;
    int validated = 0;
    int subscribed = 0;
    bool displayed = false;
};

struct ViewParameters {
    double size[2] = {0, 0};
    double position[2] = {0, 0};
    double cornerRadius = 0;
    std::optional<std::string> backgroundColor;
    double alpha = 0;
    double borderWidth = 0;
    std::optional<std::string> borderColor;
    std::vector<AnimationParameters> animations;
    std::optional<std::vector<ConditionalParameters>> conditionalParameters;
    bool hidden = false;
};

struct ViewDescription {
    std::string type;
    ViewParameters viewParameters;
    // Kept as raw JSON values; checked by kind when the document is read.
    nlohmann::json typeParameters = nlohmann::json::object();
};

struct SlideDescription {
    std::vector<ViewDescription> views;
    bool scrollable = false;
    bool hideIfRegistered = false;
    std::optional<std::string> backgroundColor;
    std::optional<std::string> backgroundImage;
    std::optional<std::string> transition;
};

struct SlideShowDescription {
    bool active = false;
    bool loop = false;
    double timing = 0;
};

struct OrientationDescription {
    std::vector<SlideDescription> slides;
    SlideDescription backgroundElements;
    SlideDescription foregroundElements;
    std::map<std::string, std::string> translations;
    std::optional<std::string> backgroundColor;
    std::optional<std::string> backgroundImage;
    std::optional<std::string> statusBarStyle;
    std::optional<SlideShowDescription> slideShowHolder;
};

// The element kinds that are built; any other "type" is skipped.
bool IsKnownViewType(std::string_view type);

class PageReader {
public:
    // The orientation the page is chosen for: landscape unless the screen is portrait (upright or
    // upside down) or its orientation is unknown.
    enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, Unknown };
    static bool UsesLandscape(ScreenOrientation orientation);
    // Far more levels of objects and lists than any page needs (about ten).
    static constexpr int MaxNesting = 64;

    // Reads the chosen orientation of a page text. The whole of it is checked first: text that is
    // not JSON, a missing orientation, slides or layer, an element without geometry, a required
    // type parameter missing, any member of the wrong JSON type, or nesting deeper than
    // MaxNesting refuses the page, with the first problem's path in `error`. Elements of unknown
    // kinds are skipped without checks.
    static std::optional<OrientationDescription> Read(std::string_view text, bool landscape,
                                                      std::string& error);
};

// The account states a slide is built with; an unknown state counts as false.
struct AccountStates {
    bool registered = false;
    bool validated = false;
    bool subscribed = true;
};

// Whether an element is built, by its hidden flag and its visibility rules.
bool IsDisplayed(const ViewParameters& parameters, const AccountStates& states);
// Whether a page gives the user something to act on: a slide is left once slides with
// `hideIfRegistered` are dropped (when `registered`), and a button or a host-filled element is
// built on a slide or a layer. A page without one would strand the user on it.
bool OffersAction(const OrientationDescription& page, const AccountStates& states, bool registered);
// One screen, or the lowest edge of the built elements when it lies below the screen.
double SlideHeight(const SlideDescription& slide, const AccountStates& states);

struct DeviceFamily {
    const char* name;
    double builderScreenRatio;
};
// The eleven families in the order of the multi-device file.
const std::vector<DeviceFamily>& DeviceFamilies();
// "android_4_3", "android_16_9" or "android_18_9"; throws engine::ArgumentOutOfRangeException for
// any other ratio.
const DeviceFamily& AndroidDeviceFamily(BaseKit::ScreenRatio ratio);

}  // namespace Orvix::Kit::DynamicView
