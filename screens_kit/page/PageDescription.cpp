/*
 * Turns the JSON text of a page into plain records, and answers the questions asked of those
 * records: which elements show, how tall a slide is, what a colour text means, which device family
 * fits. PageReader::Read limits nesting, parses, then descends from orientation to slides to
 * views, passing along a path that names the current place. The first problem throws out of the
 * whole descent and is caught in Read, so a caller gets a complete page or an error text, never a
 * part of one. The functions after the reader work on finished records and keep no state beyond
 * constant tables.
 */
#include "screens_kit/page/PageDescription.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

#include "engine/core/Exception.h"
#include "engine/core/JsonNesting.h"

namespace Orvix::Kit::DynamicView {

namespace {

using nlohmann::json;

// Kept apart from the JSON library's exceptions so that Read can hand its text on as it stands,
// path included, while a library error gets a general prefix.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Does not return, so the helpers below can use a value straight after their check without another
// branch.
[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
    throw ReadError(path + ": " + what);
}

// An explicit null counts as absent, so optional members fall back to their defaults either way.
// The pointer leads into the parsed document and is valid only while that document lives.
const json* Member(const json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Null is refused here as "missing", because Member makes no difference between the two. Use
// Present for a member where null is an allowed value.
const json& Required(const json& object, const char* name, const std::string& path) {
    const json* value = Member(object, name);
    if (!value) Refuse(path + "." + name, "missing");
    return *value;
}

const json& RequiredObject(const json& object, const char* name, const std::string& path) {
    const json& value = Required(object, name, path);
    if (!value.is_object()) Refuse(path + "." + name, "not an object");
    return value;
}

const json& RequiredArray(const json& object, const char* name, const std::string& path) {
    const json& value = Required(object, name, path);
    if (!value.is_array()) Refuse(path + "." + name, "not a list");
    return value;
}

// Absent gives nullopt, a wrong type refuses the page. Several callers drop the result and call
// this only for its type check.
std::optional<std::string> Text(const json& object, const char* name, const std::string& path) {
    const json* value = Member(object, name);
    if (!value) return std::nullopt;
    if (!value->is_string()) Refuse(path + "." + name, "not a text");
    return value->get<std::string>();
}

// Absent reads as 0 for every field, so a view without "alpha" gets an alpha of 0, not 1. Integers
// and fractions are both accepted.
double Number(const json& object, const char* name, const std::string& path) {
    const json* value = Member(object, name);
    if (!value) return 0;
    if (!value->is_number()) Refuse(path + "." + name, "not a number");
    return value->get<double>();
}

bool Flag(const json& object, const char* name, const std::string& path) {
    const json* value = Member(object, name);
    if (!value) return false;
    if (!value->is_boolean()) Refuse(path + "." + name, "not a flag");
    return value->get<bool>();
}

// Both elements are checked before either is written, so out is never half filled. The size test
// comes first because indexing a constant JSON array past its end is undefined.
void Pair(const json& object, const char* name, const std::string& path, double (&out)[2]) {
    const json& value = Required(object, name, path);
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        Refuse(path + "." + name, "not two numbers");
    out[0] = value[0].get<double>();
    out[1] = value[1].get<double>();
}

// A member that must be there, though it may hold null.
void Present(const json& object, const char* name, const std::string& path) {
    if (!object.contains(name)) Refuse(path + "." + name, "missing");
}

// Checks only and stores nothing: the parameters stay raw JSON in the view, so code that reads
// them later relies on what is refused here. Keep the two in step when a key is added.
void CheckTextParameters(const json& p, const std::string& path, bool textField) {
    if (!Required(p, "text", path).is_string()) Refuse(path + ".text", "not a text");
    // Present followed by Text means the key must exist and hold either null or a text; leaving it
    // out refuses the page.
    Present(p, "capitalization", path);
    Text(p, "capitalization", path);
    if (!Required(p, "fontSize", path).is_number()) Refuse(path + ".fontSize", "not a number");
    Present(p, "fontType", path);
    const auto fontType = Text(p, "fontType", path);
    Text(p, "alignment", path);
    Text(p, "fontColor", path);
    Text(p, "imageName", path);
    // A system font needs a style or a weight: the weight is demanded only when no style is given.
    // A null fontType compares unequal to both names, so neither font branch then asks for
    // anything.
    if (fontType == "system" && !Text(p, "systemFontStyle", path)) {
        if (!Required(p, "systemFontWeight", path).is_string())
            Refuse(path + ".systemFontWeight", "not a text");
    }
    if (fontType == "other" && !Required(p, "otherFontName", path).is_string())
        Refuse(path + ".otherFontName", "not a text");
    if (textField) {
        if (!Required(p, "textfield_style", path).is_string())
            Refuse(path + ".textfield_style", "not a text");
    } else {
        Flag(p, "isUnderlined", path);
    }
}

// Shared by images and videos, which differ in the key that names their file.
void CheckMedia(const json& p, const std::string& path, const char* fileKey) {
    Present(p, "contentMode", path);
    Text(p, "contentMode", path);
    Text(p, "tintColor", path);
    // Wrapped in a string_view to compare characters, since comparing two char pointers would
    // compare addresses. "loop" is demanded only of a video that names a file, and must be a
    // number, so true is refused.
    if (Text(p, fileKey, path) && std::string_view(fileKey) == "videoFileName" &&
        !Required(p, "loop", path).is_number())
        Refuse(path + ".loop", "not a number");
}

// Dispatches on the element kind. A kind without a branch here passes unchecked, so a new entry in
// IsKnownViewType needs its own branch if it has required parameters.
void CheckTypeParameters(const std::string& type, const json& p, const std::string& path) {
    if (type == "label") return CheckTextParameters(p, path, false);
    if (type == "textfield") return CheckTextParameters(p, path, true);
    if (type == "image") return CheckMedia(p, path, "imageName");
    if (type == "video") return CheckMedia(p, path, "videoFileName");
    if (type == "slideIndicator") {
        Text(p, "style", path);
        return;
    }
    if (type == "customView") {
        Text(p, "id", path);
        return;
    }
    if (type == "checkbox") {
        // Only the key's existence matters: "action" may hold null or a value of any type.
        Present(p, "action", path);
        Text(p, "imageUnselected", path);
        Text(p, "imageSelected", path);
        return;
    }
    if (type == "button") {
        Text(p, "actionParameter", path);
        if (const json* tracking = Member(p, "insert_tracking"); tracking && !tracking->is_boolean())
            Refuse(path + ".insert_tracking", "not a flag");
    }
}

AnimationParameters ReadAnimation(const json& a, const std::string& path) {
    if (!a.is_object()) Refuse(path, "not an object");
    // The values fill the struct by position, so their order must follow the field order in the
    // header. Braces evaluate left to right, which also makes the leftmost bad member the one
    // reported.
    return {Text(a, "style", path).value_or(""), Number(a, "duration", path), Number(a, "initialDelay", path),
            Number(a, "loopDelay", path), Number(a, "loop", path)};
}

ConditionalParameters ReadRule(const json& r, const std::string& path) {
    if (!r.is_object()) Refuse(path, "not an object");
    // An absent state reads as 0, which IsDisplayed takes as "any". A fraction such as 1.0 is
    // refused, since the parser stores it as a floating-point number.
    auto integer = [&](const char* name) {
        const json* value = Member(r, name);
        if (!value) return 0;
        if (!value->is_number_integer()) Refuse(path + "." + name, "not an integer");
        // Cut to an int, a larger number would read as another state (4294967297 as 1).
        const bool fits =
            value->is_number_unsigned()
                ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                : value->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                      value->get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) Refuse(path + "." + name, "out of range");
        return value->get<int>();
    };
    return {integer("registered"), integer("validated"), integer("subscribed"), Flag(r, "displayed", path)};
}

ViewParameters ReadViewParameters(const json& v, const std::string& path) {
    ViewParameters p;
    Pair(v, "size", path, p.size);
    Pair(v, "position", path, p.position);
    p.cornerRadius = Number(v, "cornerRadius", path);
    p.backgroundColor = Text(v, "backgroundColor", path);
    p.alpha = Number(v, "alpha", path);
    p.borderWidth = Number(v, "borderWidth", path);
    p.borderColor = Text(v, "borderColor", path);
    p.hidden = Flag(v, "hidden", path);
    if (const json* list = Member(v, "animations")) {
        if (!list->is_array()) Refuse(path + ".animations", "not a list");
        for (std::size_t i = 0; i < list->size(); ++i)
            p.animations.push_back(
                ReadAnimation((*list)[i], path + ".animations[" + std::to_string(i) + "]"));
    }
    if (const json* list = Member(v, "conditionalParameters")) {
        if (!list->is_array()) Refuse(path + ".conditionalParameters", "not a list");
        // Engaged before the loop so that an empty list stays distinct from an absent one in the
        // record, though IsDisplayed shows the element in both cases.
        p.conditionalParameters.emplace();
        for (std::size_t i = 0; i < list->size(); ++i)
            p.conditionalParameters->push_back(
                ReadRule((*list)[i], path + ".conditionalParameters[" + std::to_string(i) + "]"));
    }
    return p;
}

SlideDescription ReadSlide(const json& s, const std::string& path) {
    if (!s.is_object()) Refuse(path, "not an object");
    SlideDescription slide;
    const json& views = RequiredArray(s, "views", path);
    for (std::size_t i = 0; i < views.size(); ++i) {
        const std::string at = path + ".views[" + std::to_string(i) + "]";
        const json& v = views[i];
        if (!v.is_object()) Refuse(at, "not an object");
        const auto type = Text(v, "type", at);
        // Skipped before geometry and parameters are looked at, so a page may carry kinds unknown
        // here. A "type" that is present but not a text has already refused the page in Text.
        if (!type || !IsKnownViewType(*type)) continue;
        ViewDescription view;
        view.type = *type;
        view.viewParameters =
            ReadViewParameters(RequiredObject(v, "viewParameters", at), at + ".viewParameters");
        // A plain "view" has no parameters of its own and keeps the empty object. For the others
        // the JSON is copied, so the record outlives the parsed document.
        if (*type != "view") {
            view.typeParameters = RequiredObject(v, "typeParameters", at);
            CheckTypeParameters(*type, view.typeParameters, at + ".typeParameters");
        }
        slide.views.push_back(std::move(view));
    }
    slide.scrollable = Flag(s, "scrollable", path);
    slide.hideIfRegistered = Flag(s, "hideIfRegistered", path);
    slide.backgroundColor = Text(s, "backgroundColor", path);
    slide.backgroundImage = Text(s, "backgroundImage", path);
    slide.transition = Text(s, "transition", path);
    return slide;
}

OrientationDescription ReadOrientation(const json& o, const std::string& path) {
    OrientationDescription page;
    const json& slides = RequiredArray(o, "slides", path);
    for (std::size_t i = 0; i < slides.size(); ++i)
        page.slides.push_back(ReadSlide(slides[i], path + ".slides[" + std::to_string(i) + "]"));
    // The two layers are read as slides, so each must be present and hold a "views" list, which
    // may be empty.
    page.backgroundElements =
        ReadSlide(RequiredObject(o, "backgroundElements", path), path + ".backgroundElements");
    page.foregroundElements =
        ReadSlide(RequiredObject(o, "foregroundElements", path), path + ".foregroundElements");
    if (const json* words = Member(o, "translations")) {
        if (!words->is_object()) Refuse(path + ".translations", "not a map");
        for (const auto& [key, value] : words->items()) {
            if (!value.is_string()) Refuse(path + ".translations." + key, "not a text");
            page.translations[key] = value.get<std::string>();
        }
    }
    page.backgroundColor = Text(o, "backgroundColor", path);
    page.backgroundImage = Text(o, "backgroundImage", path);
    page.statusBarStyle = Text(o, "statusBarStyle", path);
    if (const json* show = Member(o, "slideShowHolder")) {
        if (!show->is_object()) Refuse(path + ".slideShowHolder", "not an object");
        const std::string at = path + ".slideShowHolder";
        page.slideShowHolder = SlideShowDescription{Flag(*show, "active", at), Flag(*show, "loop", at),
                                                    Number(*show, "timing", at)};
    }
    return page;
}

// Gives 0 to 15, or -1 for any other character. The cast to unsigned char is needed because
// tolower is undefined for negative values, which a plain char can hold.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        const std::string_view hex = text.substr(1);
        const std::size_t n = hex.size();
        if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
        std::vector<int> digits;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            digits.push_back(d);
        }
        const bool shortForm = n <= 4;
        const std::size_t channels = shortForm ? n : n / 2;
        // Alpha starts at 1, so the forms with 3 or 6 digits come out opaque; a fourth channel
        // overwrites it.
        float values[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < channels; ++i) {
            // A short digit stands for itself doubled, and 17 times d equals d * 16 + d. "#F80"
            // gives 255, 136 and 0, the same as "#FF8800".
            const int v = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
            values[i] = static_cast<float>(v) / 255.0f;
        }
        return Color{values[0], values[1], values[2], values[3]};
    }
    static const std::map<std::string, std::uint32_t, std::less<>> names = {
        {"black", 0x000000},   {"silver", 0xC0C0C0}, {"gray", 0x808080}, {"grey", 0x808080},
        {"white", 0xFFFFFF},   {"maroon", 0x800000}, {"red", 0xFF0000},  {"purple", 0x800080},
        {"fuchsia", 0xFF00FF}, {"green", 0x008000},  {"lime", 0x00FF00}, {"olive", 0x808000},
        {"yellow", 0xFFFF00},  {"navy", 0x000080},   {"blue", 0x0000FF}, {"teal", 0x008080},
        {"aqua", 0x00FFFF}};
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    auto it = names.find(lower);
    if (it == names.end()) return std::nullopt;
    const std::uint32_t rgb = it->second;
    return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                 1.0f};
}

Color BackgroundColor(const std::optional<std::string>& text) {
    // The length limit shuts out valid short colours: "#F80" and "purple" give black, while
    // "#FF8000" and "fuchsia", with 7 characters each, are used.
    if (text && text->size() > 6)
        if (auto color = ParseHtmlColor(*text)) return *color;
    return Color{0, 0, 0, 1};
}

// The match is exact and case counts: "Button" is an unknown kind and its element is dropped.
bool IsKnownViewType(std::string_view type) {
    static const std::string_view kinds[] = {"view",  "label",          "textfield",  "button",  "image",
                                             "video", "slideIndicator", "customView", "checkbox"};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

bool PageReader::UsesLandscape(ScreenOrientation orientation) {
    return orientation != ScreenOrientation::Portrait &&
           orientation != ScreenOrientation::PortraitUpsideDown && orientation != ScreenOrientation::Unknown;
}

std::optional<OrientationDescription> PageReader::Read(std::string_view text, bool landscape,
                                                       std::string& error) {
    error.clear();
    // Runs on the raw text before parsing, so a text nested too deeply never reaches the parser or
    // the descent.
    if (engine::NestsDeeperThan(text, MaxNesting)) {
        error = "the page nests deeper than " + std::to_string(MaxNesting) + " levels";
        return std::nullopt;
    }
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception&) {  // a parse error, or a number beyond a double
        error = "the page is not JSON";
        return std::nullopt;
    }
    try {
        if (!doc.is_object()) Refuse("page", "not an object");
        const char* name = landscape ? "landscape" : "portrait";
        // Only the chosen orientation is checked; the other may be missing or malformed without
        // refusing the page.
        return ReadOrientation(RequiredObject(doc, name, "page"), name);
    } catch (const ReadError& e) {
        error = e.what();
    } catch (const json::exception& e) {
        error = std::string("the page does not fit its format: ") + e.what();
    }
    return std::nullopt;
}

// Of the rules that fit the account, the most specific decides. With registered true and validated
// false, the rules {1, 0, 0, hide} and {1, 2, 0, show} both fit; the second has fewer zeros, so
// the element shows.
bool IsDisplayed(const ViewParameters& parameters, const AccountStates& states) {
    if (parameters.hidden) return false;
    if (!parameters.conditionalParameters) return true;
    // States are numbered as the rules write them: 1 for true, 2 for false. Any other nonzero
    // number in a rule matches no account, so that rule never applies.
    auto count = [](bool state) { return state ? 1 : 2; };
    auto fits = [](int rule, int state) { return rule == 0 || rule == state; };
    std::vector<const ConditionalParameters*> kept;
    for (const auto& rule : *parameters.conditionalParameters) {
        if (fits(rule.registered, count(states.registered)) &&
            fits(rule.subscribed, count(states.subscribed)) && fits(rule.validated, count(states.validated)))
            kept.push_back(&rule);
    }
    // With no fitting rule the element shows. A rule that displays it for one state therefore
    // hides it from no other; that takes a rule with "displayed" false.
    if (kept.empty()) return true;
    auto zeros = [](const ConditionalParameters* r) {
        return (r->registered == 0) + (r->validated == 0) + (r->subscribed == 0);
    };
    // The sort must be stable: among rules with equally many zeros, the one earlier in the
    // document wins.
    std::stable_sort(kept.begin(), kept.end(), [&](auto* a, auto* b) { return zeros(a) < zeros(b); });
    return kept.front()->displayed;
}

// `registered` only decides which slides are dropped, while visibility follows `states`; the two
// are independent inputs. An action on a layer is not enough by itself, since at least one slide
// must remain.
bool OffersAction(const OrientationDescription& page, const AccountStates& states, bool registered) {
    auto actionable = [&states](const SlideDescription& slide) {
        return std::any_of(slide.views.begin(), slide.views.end(), [&states](const ViewDescription& view) {
            return (view.type == "button" || view.type == "customView") &&
                   IsDisplayed(view.viewParameters, states);
        });
    };
    bool anySlide = false,
         anyAction = actionable(page.backgroundElements) || actionable(page.foregroundElements);
    for (const SlideDescription& slide : page.slides) {
        if (slide.hideIfRegistered && registered) continue;
        anySlide = true;
        anyAction = anyAction || actionable(slide);
    }
    return anySlide && anyAction;
}

double SlideHeight(const SlideDescription& slide, const AccountStates& states) {
    // Heights are in screens, and starting at 1 keeps a short or empty slide at full height. A
    // view at 0.9 with height 0.4 ends at 1.3, so the slide becomes 1.3 screens tall.
    double height = 1.0;
    for (const auto& view : slide.views) {
        if (!IsDisplayed(view.viewParameters, states)) continue;
        height = std::max(height, view.viewParameters.position[1] + view.viewParameters.size[1]);
    }
    return height;
}

const std::vector<DeviceFamily>& DeviceFamilies() {
    // AndroidDeviceFamily picks its entries by index, so inserting or reordering families here
    // means changing the indices there. The list is built once, and references into it stay valid
    // afterwards.
    static const std::vector<DeviceFamily> families = {
        {"ipad_pro_large", 25.0 / 12}, {"ipad_pro", 20.0 / 12},    {"ipad_standard", 18.0 / 12},
        {"iphone_x_large", 15.0 / 12}, {"iphone_x", 13.0 / 12},    {"iphone_large", 13.0 / 12},
        {"iphone_standard", 1.0},      {"iphone_mini", 10.0 / 12}, {"android_4_3", 13.0 / 12},
        {"android_16_9", 13.0 / 12},   {"android_18_9", 13.0 / 12}};
    return families;
}

const DeviceFamily& AndroidDeviceFamily(BaseKit::ScreenRatio ratio) {
    const auto& families = DeviceFamilies();
    switch (ratio) {
        case BaseKit::ScreenRatio::ratio_4_3:
            return families[8];
        case BaseKit::ScreenRatio::ratio_16_9:
            return families[9];
        case BaseKit::ScreenRatio::ratio_18_9:
            return families[10];
    }
    // Reached when the value matches none of the cases, for instance an integer cast to the enum.
    throw engine::ArgumentOutOfRangeException("unknown screen ratio", "ratio");
}

}  // namespace Orvix::Kit::DynamicView
