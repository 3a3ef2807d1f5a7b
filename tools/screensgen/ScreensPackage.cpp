/*
 * Builds JSON page descriptions, packs them into nested zip archives and draws the pictures that
 * go with them. The small helpers near the top each return one view as JSON, and OnboardingPage
 * stacks those views into two slides whose layout depends on the device shape and whose wording
 * depends on the language. BuildPackage calls it for each shape and language, zips each result,
 * then zips those archives together with a manifest. WriteAll drives the whole run, and the ids
 * and file names it writes for the back end have to agree with the ones BuildPackage puts in the
 * package.
 */
#include "tools/screensgen/ScreensPackage.h"

#include <cmath>
#include <map>

namespace tools::screensgen {

using nlohmann::ordered_json;
using synth::Color;
using synth::Image;

namespace {

// Both language tables fill this struct by position, so the field order is part of their meaning.
// A field added in the middle needs its string at the same place in each table; otherwise the
// later strings shift by one and the code still compiles.
struct Texts {
    std::string signInTitle, email, password, terms, signIn, createAccount, facebook, later, skip, tos, rate;
};

// Any language other than "fr" gets the English table. The tables are function statics, so the
// returned reference stays valid for the rest of the run.
const Texts& TextsOf(const std::string& language) {
    static const Texts en{"Save your beats",
                          "E-mail address",
                          "Password",
                          "I accept the terms of use",
                          "Sign in",
                          "Create an account",
                          "Continue with Facebook",
                          "Not now",
                          "Skip",
                          "Terms of use",
                          "Rate the app"};
    // The accented strings must reach the JSON as UTF-8, because dump() throws on a string that is
    // not valid UTF-8.
    static const Texts fr{"Gardez vos beats",
                          "Adresse e-mail",
                          "Mot de passe",
                          "J'accepte les conditions d'utilisation",
                          "Se connecter",
                          "Créer un compte",
                          "Continuer avec Facebook",
                          "Plus tard",
                          "Passer",
                          "Conditions d'utilisation",
                          "Noter l'app"};
    return language == "fr" ? fr : en;
}

// Takes the left and top edge first, then width and height, all as fractions of the screen: (0, 0,
// 1, 1) covers it. The JSON lists size before position, so the argument order and the output order
// differ.
ordered_json Geometry(double x, double y, double w, double h, double alpha = 1) {
    return {{"size", {w, h}}, {"position", {x, y}}, {"alpha", alpha}};
}

// Text styling goes into typeParameters, while the rectangle stays in viewParameters. A caller
// that needs a further text property adds it to the returned object, as the links on the sign-in
// slide do.
ordered_json Label(ordered_json geometry, const std::string& text, double fontSize, const std::string& weight,
                   const std::string& color = "#FFFFFF", const std::string& alignment = "center") {
    return {{"type", "label"},
            {"viewParameters", std::move(geometry)},
            {"typeParameters",
             {{"text", text},
              {"capitalization", nullptr},
              {"fontSize", fontSize},
              {"fontType", "system"},
              {"systemFontWeight", weight},
              {"fontColor", color},
              {"alignment", alignment}}}};
}

// The colour and corner radius are added to the geometry, since they belong to viewParameters,
// while the action and the extras go to typeParameters. The geometry is taken by value, so the
// caller's own copy never gains these keys.
ordered_json Button(ordered_json geometry, const std::string& action, const std::string& colour,
                    double radius, ordered_json extra = ordered_json::object()) {
    geometry["backgroundColor"] = colour;
    geometry["cornerRadius"] = radius;
    ordered_json parameters{{"action", action}};
    // Extras are assigned by key after the action, so an extra named "action" would replace the
    // one passed in.
    for (auto& [k, v] : extra.items()) parameters[k] = v;
    return {{"type", "button"},
            {"viewParameters", std::move(geometry)},
            {"typeParameters", std::move(parameters)}};
}

// The look is fixed here so that the e-mail and password boxes match; just the rectangle, the
// placeholder and the style differ between them.
ordered_json Field(ordered_json geometry, const std::string& placeholder, const std::string& style) {
    geometry["backgroundColor"] = "#FFFFFF1F";
    geometry["cornerRadius"] = 0.3;
    geometry["borderWidth"] = 1;
    geometry["borderColor"] = "#FFFFFF66";
    return {{"type", "textfield"},
            {"viewParameters", std::move(geometry)},
            {"typeParameters",
             {{"text", placeholder},
              {"capitalization", nullptr},
              {"fontSize", 42},
              {"fontType", "system"},
              {"systemFontWeight", "regular"},
              {"fontColor", "#FFFFFF"},
              {"alignment", "left"},
              {"textfield_style", style}}}};
}

// A labelled button: the button and its text above it (labels let touches through).
void AddButton(ordered_json& views, double x, double y, double w, double h, const std::string& text,
               const std::string& action, const std::string& colour, const std::string& textColour,
               ordered_json extra = ordered_json::object(), double fontSize = 16) {
    // Each view gets its own Geometry, because Button adds a background and a corner radius that
    // the label over it must not carry.
    views.push_back(Button(Geometry(x, y, w, h), action, colour, 1, std::move(extra)));
    views.push_back(Label(Geometry(x, y, w, h), text, fontSize, "semibold", textColour));
}

}  // namespace

// Returns one page with two slides in a fixed order: the app's own onboarding, then the sign-in.
// The column is centred in both shapes: a phone has 0.08 + 0.84 = 0.92, leaving 0.08 on the right,
// and a tablet has 0.14 + 0.72 = 0.86, leaving 0.14.
ordered_json OnboardingPage(bool tablet, const std::string& language) {
    const Texts& t = TextsOf(language);
    // Phones use most of the width; the wider 4:3 screen keeps a centred column.
    const double colX = tablet ? 0.14 : 0.08, colW = tablet ? 0.72 : 0.84;
    const double titleSize = tablet ? 22 : 25;
    const double buttonText = tablet ? 13 : 16;
    // The 4:3 page's type is drawn larger against its column: the small print shrinks with it so
    // the French terms and links stay on their one line.
    const double termsText = tablet ? 10 : 13, linkText = tablet ? 9 : 12;
    ordered_json slides = ordered_json::array();

    {  // The app's own onboarding (welcome, genre choice, lessons, play) fills this slide; it
       // moves the page on to the sign-in when it ends. The slide shows only while the onboarding
       // fades in over it, so it wears the onboarding's own colour: the launch then cross-fades
       // into the onboarding with nothing else between them.
        ordered_json views = ordered_json::array();
        views.push_back({{"type", "customView"},
                         {"viewParameters", Geometry(0, 0, 1, 1)},
                         {"typeParameters", {{"id", "custom_onboarding"}}}});
        slides.push_back({{"views", views}, {"backgroundColor", "#0F0F17FF"}});
    }
    {  // E-mail sign-in and the other ways in.
        ordered_json views = ordered_json::array();
        views.push_back(Label(Geometry(colX, 0.035, colW, 0.115), t.signInTitle, titleSize, "black"));
        views.push_back(Field(Geometry(colX, 0.16, colW, 0.06), t.email, "email"));
        views.push_back(Field(Geometry(colX, 0.24, colW, 0.06), t.password, "password"));
        // Width and height are fractions of different lengths, so a square box needs a width that
        // follows the screen's shape. On a portrait 16:9 screen 0.06 of the width is 0.06 * 9/16 =
        // 0.034 of the height; at 4:3 the width becomes 0.045, and 0.045 * 3/4 gives the same
        // 0.034.
        ordered_json box = Geometry(colX, 0.325, 0.06 * (tablet ? 0.75 : 1), 0.034);
        views.push_back(
            {{"type", "checkbox"}, {"viewParameters", box}, {"typeParameters", {{"action", "gdpr"}}}});
        // The text starts 0.08 to the right of the box's left edge and is narrower by the same
        // 0.08, so its right edge still meets the column's.
        views.push_back(Label(Geometry(colX + 0.08, 0.325, colW - 0.08, 0.034), t.terms, termsText, "regular",
                              "#FFFFFF", "left"));
        AddButton(views, colX, 0.39, colW, 0.065, t.signIn, "login", "#FF3D7FFF", "#FFFFFF",
                  ordered_json::object(), buttonText);
        AddButton(views, colX, 0.47, colW, 0.065, t.createAccount, "register", "#6C4DFFFF", "#FFFFFF",
                  ordered_json::object(), buttonText);
        // It carries its own label: the kit's drawn logo would sit over it. No Apple sign-in: the
        // Android app has none to offer.
        AddButton(views, colX, 0.57, colW, 0.065, t.facebook, "facebook_sign_in", "#1877F2FF", "#FFFFFF",
                  {{"actionParameter", "custom"}}, buttonText);
        // Two half buttons share one row. Each takes 0.48 of the column and the second starts at
        // 0.52, which leaves a gap of 0.04 of the column and ends flush with its right edge.
        AddButton(views, colX, 0.68, colW * 0.48, 0.055, t.later, "return_app", "#FFFFFF22", "#FFFFFF",
                  ordered_json::object(), buttonText);
        AddButton(views, colX + colW * 0.52, 0.68, colW * 0.48, 0.055, t.skip, "leave", "#FFFFFF22",
                  "#FFFFFF", ordered_json::object(), buttonText);
        // Two links: the terms of use and the app's page in the store. The store page is a web
        // link: the kit's own "store" is a page of the package, which holds none.
        const double linkW = colW * 0.48;
        const char* addresses[] = {"https://www.orvix.com/products/stompwell/tos",
                                   "https://play.google.com/store/apps/details?id=com.orvix.pads"};
        for (int i = 0; i < 2; ++i) {
            // The first link starts at the column's left edge and the second ends at its right
            // edge. On a phone linkW is 0.4032, so the second runs from 0.5168 to 0.92.
            const double x = colX + i * (colW - linkW);
            ordered_json link =
                Label(Geometry(x, 0.78, linkW, 0.04), i == 0 ? t.tos : t.rate, linkText, "medium", "#B8B8FF");
            link["typeParameters"]["isUnderlined"] = true;
            views.push_back(link);
            // The button is added after its text and covers the same rectangle. Its alpha of 0.01
            // and clear background leave the underlined label visible, while the button carries
            // the action and the address.
            views.push_back(Button(Geometry(x, 0.78, linkW, 0.04, 0.01), "open_url", "#00000000", 0,
                                   ordered_json{{"actionParameter", addresses[i]}}));
        }
        slides.push_back({{"views", views}, {"backgroundColor", "#0E0B1EFF"}});
    }
    // No slide indicator: the app's onboarding shows its own progress where one would go.
    ordered_json orientation{{"backgroundColor", "#0E0B1EFF"},
                             {"slides", slides},
                             {"backgroundElements", {{"views", ordered_json::array()}}},
                             {"foregroundElements", {{"views", ordered_json::array()}}},
                             {"translations", {{"terms_of_use", t.tos}}}};
    // Both keys hold a copy of the same layout, so a change to the slides above reaches portrait
    // and landscape alike.
    return {{"portrait", orientation}, {"landscape", orientation}};
}

// Makes four inner archives, one for each pairing of phone or tablet with a language, and a
// manifest of six rows that tells which archive serves which device family and language.
synth::Bytes BuildPackage() {
    const auto tempDir = std::filesystem::temp_directory_path();
    // WriteZip writes to a path, so each archive goes through a temporary file that is read back
    // and then removed.
    auto zipBytes = [&](const std::vector<synth::ZipEntry>& entries, const std::string& name) {
        // The process id keeps two runs at the same time from writing over each other's temporary
        // files, and the archive name keeps the files of one run apart.
        const auto path = tempDir / ("orvix-screensgen-" + std::to_string(::getpid()) + "-" + name);
        synth::WriteZip(path, entries);
        auto bytes = synth::ReadBytes(path);
        std::filesystem::remove(path);
        return bytes;
    };
    // dump() without an indent gives compact JSON, and ordered_json keeps the keys in the order
    // they were added.
    auto text = [](const ordered_json& j) {
        const std::string s = j.dump();
        return synth::Bytes(s.begin(), s.end());
    };
    std::vector<synth::ZipEntry> outer;
    ordered_json combinations = ordered_json::array();
    for (const bool tablet : {false, true})
        for (const std::string language : {"en", "fr"}) {
            // This name, such as "phone_en.zip", is used both for the entry in the outer archive
            // and for file_name in the manifest, so the two cannot drift apart.
            const std::string name = std::string(tablet ? "tablet" : "phone") + "_" + language + ".zip";
            // Both page keys point to the same onboarding.json, so one page serves the two of
            // them. The patch_id is the same in all four archives and is repeated in the table
            // that WriteAll writes.
            const ordered_json manifest{
                {"patch_id", "onboarding-1"},
                {"requestTracking", false},
                {"dynamicFiles",
                 {{"onboarding", "onboarding.json"}, {"subscriptionOnboarding", "onboarding.json"}}}};
            outer.push_back({name, zipBytes({{"patch_manifest.json", text(manifest)},
                                             {"onboarding.json", text(OnboardingPage(tablet, language))}},
                                            name)});
            // The two phone families share one archive, so "phone_en.zip" is named in two rows
            // while a tablet archive is named in one.
            for (const char* family : tablet ? std::vector<const char*>{"android_4_3"}
                                             : std::vector<const char*>{"android_16_9", "android_18_9"})
                combinations.push_back({{"device_family", family},
                                        {"country", "any"},
                                        {"language", language},
                                        {"file_name", name}});
        }
    const ordered_json manifest{{"patch_index", 1},
                                {"app_version", "1.0"},
                                {"app_key", "stompwell"},
                                {"patch_combinations", combinations}};
    // The manifest can only be built after the loop has gathered its rows, so it is inserted at
    // the front to be the outer archive's first entry.
    outer.insert(outer.begin(), {"patches_manifest.json", text(manifest)});
    return zipBytes(outer, "package.zip");
}

// Draws seven pictures and returns each as PNG bytes under a name without an extension; WriteAll
// adds ".png". The drawing uses fixed numbers and no random source.
std::vector<std::pair<std::string, synth::Bytes>> BundlePictures() {
    std::vector<std::pair<std::string, synth::Bytes>> pictures;
    {
        Image img(540, 960);
        synth::FillGradient(img, {0.36, 0.12, 0.55}, {0.05, 0.04, 0.16}, 1.9);
        synth::BlendCircle(img, 120, 210, 190, {1.0, 0.24, 0.5}, 0.35);
        synth::BlendCircle(img, 440, 520, 240, {0.42, 0.3, 1.0}, 0.3);
        synth::BlendStripes(img, 0.6, 46, 0.12, {1, 1, 1}, 0.05);
        pictures.emplace_back("onboarding_welcome", synth::EncodePng(img));
    }
    {  // The logo: a 3 x 3 pad grid.
        Image img(360, 360);
        // Both ends of the gradient are the same colour, which gives a flat background.
        synth::FillGradient(img, {0.08, 0.06, 0.18}, {0.08, 0.06, 0.18}, 0);
        for (int i = 0; i < 9; ++i) {
            // Pads of 90 pixels at a step of 105 start at 30, 135 and 240. The last one ends at
            // 330, which leaves the same margin of 30 on each side of the 360 pixel image.
            const double x = 30 + (i % 3) * 105, y = 30 + (i / 3) * 105;
            // The hue falls by 0.07 a pad, from 0.85 to 0.29. Index 4 is the middle pad, drawn at
            // full strength so that it stands out.
            synth::BlendRect(img, x, y, x + 90, y + 90, synth::Hsv(0.85 - i * 0.07, 0.75, 1.0),
                             i == 4 ? 1.0 : 0.8);
        }
        pictures.emplace_back("onboarding_logo", synth::EncodePng(img));
    }
    const std::pair<const char*, double> genres[] = {
        {"genre_hip_hop", 0.05}, {"genre_electro", 0.55}, {"genre_chill", 0.42}, {"genre_trap", 0.8}};
    for (const auto& [name, hue] : genres) {
        Image img(400, 300);
        // The second hue lies 0.12 past the first; the largest, 0.8 + 0.12 = 0.92, stays below 1.
        synth::FillGradient(img, synth::Hsv(hue, 0.8, 0.9), synth::Hsv(hue + 0.12, 0.9, 0.35), 0.8);
        synth::BlendStripes(img, 1.2, 36, 0.3, {1, 1, 1}, 0.12);
        synth::BlendCircle(img, 300, 90, 70, {1, 1, 1}, 0.25);
        pictures.emplace_back(name, synth::EncodePng(img));
    }
    {  // The intro clip's first frame.
        Image img(640, 360);
        synth::FillGradient(img, {0.1, 0.08, 0.25}, {0.55, 0.1, 0.35}, 0.3);
        for (int i = 0; i < 16; ++i) {
            // Sixteen pads in two rows of eight: the columns run from 80 to 564 and the rows from
            // 90 to 290.
            const double x = 80 + (i % 8) * 62, y = 90 + (i / 8) * 110;
            // Pads 5 and 10 are the two lit ones, in the sixth column of the upper row and the
            // third column of the lower one.
            synth::BlendRect(img, x, y, x + 50, y + 90, synth::Hsv(0.6 + i * 0.02, 0.6, 1.0),
                             i == 5 || i == 10 ? 0.95 : 0.4);
        }
        pictures.emplace_back("intro", synth::EncodePng(img));
    }
    return pictures;
}

// Encodes three bytes at a time into four characters, with no line breaks. Empty input gives an
// empty string.
std::string Base64(const synth::Bytes& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three, so 4 bytes reserve 8 characters, which is the exact
    // output length.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes past the end count as zero here, and the padding below marks them. A lone last
        // byte 0x4D gives n = 0x4D0000, whose first two digits are 19 and 16, so the output is
        // "TQ==".
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) |
                                (i + 1 < bytes.size() ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t{bytes[i + 2]} : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

void WriteAll(const std::filesystem::path& assets, const std::filesystem::path& backend) {
    // Built once and used twice, so the built-in text copy and the back end's zip hold the same
    // bytes.
    const synth::Bytes package = BuildPackage();
    std::filesystem::create_directories(assets / "screens");
    synth::WriteText(assets / "screens" / "default_package.txt", Base64(package));
    const auto bundle = assets / "DynamicViewAssetBundles" / "dynamicviewbundle";
    std::filesystem::create_directories(bundle);
    for (const auto& [name, png] : BundlePictures()) synth::WriteBytes(bundle / (name + ".png"), png);
    std::filesystem::create_directories(backend / "screens");
    synth::WriteBytes(backend / "screens" / "onboarding-1.zip", package);
    // The ids here must follow the rest of the code: "onboarding-1" is the patch_id inside the
    // inner archives, and "onboarding-1.zip" is the file written just above.
    const ordered_json script{{"projects", {"stompwell", "stompwell-china"}},
                              {"abtest_id", "onboarding-2026-12"},
                              {"variations", {{{"abtest_variation", "A"}, {"patch_id", "onboarding-1"}}}},
                              {"patches", {{"onboarding-1", "onboarding-1.zip"}}}};
    synth::WriteText(backend / "screens" / "screens.json", script.dump(2));
}

}  // namespace tools::screensgen
