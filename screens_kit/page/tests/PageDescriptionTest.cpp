/*
 * Checks how page documents are read and what is decided from the result: element visibility,
 * slide height, colours and whether a page offers an action. The helpers build a small valid page
 * as JSON; a test then breaks or extends one part, serialises it and passes the text to
 * PageReader::Read, which yields either a page or an error naming a place. The visibility and
 * colour tests skip the reader and call the functions on values built by hand. The tests share no
 * mutable state, so they can run in any order.
 */
#include "screens_kit/page/PageDescription.h"

#include <gtest/gtest.h>

#include "engine/core/Exception.h"

namespace {

using namespace Orvix::Kit::DynamicView;
using nlohmann::json;

// Only the vertical place and the height can be chosen, since the slide height test depends on
// them. The alpha is written out because an element without one reads as 0.
json Geometry(double y = 0.1, double h = 0.2) {
    return {{"size", {0.5, h}}, {"position", {0.1, y}}, {"alpha", 1}};
}

// The capitalization key must stay although its value is null: the reader accepts null there but
// refuses a label that lacks the key. The font weight is needed too, because the font type is
// "system".
json Label() {
    return {{"type", "label"},
            {"viewParameters", Geometry()},
            {"typeParameters",
             {{"text", "Hello"},
              {"capitalization", nullptr},
              {"fontSize", 17},
              {"fontType", "system"},
              {"systemFontWeight", "bold"}}}};
}

// A portrait page of one slide holding `views`, with empty layers.
json Page(json views) {
    // The inner pair of a string and a value makes this an object rather than a list. The braces
    // around `slide` further down are what wrap it into a list of one.
    json slide = {{"views", std::move(views)}};
    json layer = {{"views", json::array()}};
    return {
        {"portrait", {{"slides", {slide}}, {"backgroundElements", layer}, {"foregroundElements", layer}}}};
}

// Compares error texts by fragment, so a case pins the path and the reason but not the whole
// wording.
TEST(PageDescriptionTest, DocumentsAreReadWholeOrRefusedWithThePlaceOfTheirFirstProblem) {
    // Each call starts from a fresh valid page, so a case holds just the defect its edit makes and
    // the reported problem can only be that one.
    auto with = [](auto edit) {
        json page = Page({Label()});
        edit(page);
        return page.dump();
    };
    // Returns a reference, not a copy; with a copy the edits would be lost before the page is
    // dumped.
    auto view = [](json& page) -> json& { return page["portrait"]["slides"][0]["views"][0]; };
    // A label whose type parameters hold lists nested n deep; the label itself sits 7 levels in.
    auto nested = [&](std::size_t n, const std::string& text = "Hello") {
        // The lists are spliced into the finished text instead of being built as a tree, so
        // 200,000 levels cost only a string. The marker must not occur in `text`, because the
        // first match is replaced.
        std::string page = with([&](json& p) {
            view(p)["typeParameters"]["extra"] = "NEST";
            view(p)["typeParameters"]["text"] = text;
        });
        // 6 is the length of the marker with its two quotes. With n = 2 the text [[]] takes its
        // place.
        page.replace(page.find("\"NEST\""), 6, std::string(n, '[') + std::string(n, ']'));
        return page;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // nullptr: accepted
    };
    // The two nesting cases sit on either side of the limit: 7 levels around the label's
    // parameters plus 57 lists make 64 and pass, while 58 make 65 and fail. The accepted one also
    // carries brackets, braces and a quote inside a text, which must not count as levels.
    const Case cases[] = {
        {"a complete page", Page({Label()}).dump(), nullptr},
        {"unknown kinds and kindless elements are skipped unchecked",
         Page({{{"type", "hologram"}}, json::object(), Label()}).dump(), nullptr},
        {"not JSON", "{\"portrait\":", "not JSON"},
        {"not an object", "[1]", "page: not an object"},
        {"no portrait", R"({"landscape":{}})", "page.portrait: missing"},
        {"no slides", with([](json& p) { p["portrait"].erase("slides"); }), "portrait.slides: missing"},
        {"no foreground layer", with([](json& p) { p["portrait"].erase("foregroundElements"); }),
         "portrait.foregroundElements: missing"},
        {"a slide without views", with([](json& p) { p["portrait"]["slides"][0].erase("views"); }),
         "portrait.slides[0].views: missing"},
        {"no geometry", with([&](json& p) { view(p).erase("viewParameters"); }),
         "views[0].viewParameters: missing"},
        {"one coordinate", with([&](json& p) { view(p)["viewParameters"]["position"] = {0.5}; }),
         "viewParameters.position: not two numbers"},
        {"alpha as text", with([&](json& p) { view(p)["viewParameters"]["alpha"] = "1"; }),
         "viewParameters.alpha: not a number"},
        {"no type parameters", with([&](json& p) { view(p).erase("typeParameters"); }),
         "views[0].typeParameters: missing"},
        {"a label without text", with([&](json& p) { view(p)["typeParameters"].erase("text"); }),
         "typeParameters.text: missing"},
        {"capitalization absent, not null",
         with([&](json& p) { view(p)["typeParameters"].erase("capitalization"); }),
         "typeParameters.capitalization: missing"},
        {"a system font without weight or style",
         with([&](json& p) { view(p)["typeParameters"].erase("systemFontWeight"); }),
         "typeParameters.systemFontWeight: missing"},
        {"a video without its loop",
         Page({{{"type", "video"},
                {"viewParameters", Geometry()},
                {"typeParameters", {{"videoFileName", "intro"}, {"contentMode", nullptr}}}}})
             .dump(),
         "typeParameters.loop: missing"},
        {"an image without content mode",
         Page({{{"type", "image"}, {"viewParameters", Geometry()}, {"typeParameters", json::object()}}})
             .dump(),
         "typeParameters.contentMode: missing"},
        {"a rule with a text", with([&](json& p) {
             // The digit is quoted on purpose: a text is refused even when it spells a whole
             // number.
             view(p)["viewParameters"]["conditionalParameters"] = {{{"registered", "1"}}};
         }),
         "conditionalParameters[0].registered: not an integer"},
        {"a rule beyond an int", with([&](json& p) {
             // This is 2 to the power 32, plus 1. Cut down to 32 bits it would become 1 and pass
             // for an ordinary rule value, so the reader has to check the range before narrowing.
             view(p)["viewParameters"]["conditionalParameters"] = {{{"subscribed", 4294967297}}};
         }),
         "conditionalParameters[0].subscribed: out of range"},
        {"translations that are not texts", with([](json& p) {
             p["portrait"]["translations"] = {{"a", 1}};
         }),
         "portrait.translations.a: not a text"},
        {"200,000 levels in a type parameter", nested(200000), "nests deeper than 64 levels"},
        {"one level too many", nested(58), "nests deeper than 64 levels"},
        {"64 levels, brackets and escaped quotes in texts",
         nested(57, std::string(100, '[') + "\"{{" + std::string(100, '{')), nullptr},
    };
    // An accepted page must also leave the error empty, so a reader that returns a page and still
    // reports a problem fails here.
    for (const auto& c : cases) {
        std::string error;
        auto page = PageReader::Read(c.text, false, error);
        if (!c.error) {
            // ASSERT leaves the test at the first refused page, with the reader's message in the
            // output; the refusal checks below use EXPECT and let the remaining cases run.
            ASSERT_TRUE(page) << c.name << ": " << error;
            EXPECT_TRUE(error.empty());
        } else {
            EXPECT_FALSE(page) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
    std::string error;
    // The skipped element leaves no gap: the label is second in the document but has index 0 in
    // the result.
    auto page = PageReader::Read(Page({{{"type", "hologram"}}, Label()}).dump(), false, error);
    ASSERT_EQ(page->slides[0].views.size(), 1u);
    EXPECT_EQ(page->slides[0].views[0].typeParameters["text"], "Hello");
    EXPECT_EQ(page->slides[0].views[0].viewParameters.size[1], 0.2);
    // The page holds only a portrait part, so asking for landscape must fail rather than fall back
    // to it.
    EXPECT_FALSE(PageReader::Read(Page({Label()}).dump(), true, error))
        << "only the chosen orientation is read";
}

TEST(PageDescriptionTest, AbsentMembersTakeTheReadersDefaults) {
    // Neither alpha nor type parameters are given. The kind "view" is accepted without the latter,
    // unlike the label in the test above.
    json bare = {{"type", "view"}, {"viewParameters", {{"size", {1, 1}}, {"position", {0, 0}}}}};
    std::string error;
    auto page = PageReader::Read(Page({bare}).dump(), false, error);
    ASSERT_TRUE(page) << error;
    const ViewParameters& p = page->slides[0].views[0].viewParameters;
    EXPECT_EQ(p.alpha, 0) << "an element without alpha is invisible";
    EXPECT_FALSE(p.hidden);
    EXPECT_FALSE(p.backgroundColor);
    EXPECT_FALSE(p.conditionalParameters);
    EXPECT_FALSE(page->slideShowHolder);
    EXPECT_FALSE(page->slides[0].transition);
}

// Hex pairs are divided by 255, so 80 in hex is 128 and becomes 128/255. In the eight-digit form
// the last pair is the alpha. Names match whatever their case, and an unknown name or a wrong
// digit count gives nullopt, not a default colour.
TEST(PageDescriptionTest, ColoursParseInEveryNotationAndBackgroundsNeedTheLongForms) {
    const std::pair<const char*, std::optional<Color>> cases[] = {
        {"#FFF", Color{1, 1, 1, 1}},
        {"#0000", Color{0, 0, 0, 0}},
        {"#FF8000", Color{1, 128.0f / 255, 0, 1}},
        {"#ff000080", Color{1, 0, 0, 128.0f / 255}},
        {"Red", Color{1, 0, 0, 1}},
        {"grey", Color{128.0f / 255, 128.0f / 255, 128.0f / 255, 1}},
        {"#FFFFF", std::nullopt},
        {"#GG0000", std::nullopt},
        {"rebeccapurple", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseHtmlColor(text), expected) << text;
    // ParseHtmlColor takes this same text as white; BackgroundColor is stricter and answers opaque
    // black, its result for an absent or unreadable colour too.
    EXPECT_EQ(BackgroundColor(std::string("#FFF")), (Color{0, 0, 0, 1})) << "too short for a background";
    EXPECT_EQ(BackgroundColor(std::string("#FFFFFF")), (Color{1, 1, 1, 1}));
    // Long enough to get past a length check but not hexadecimal, so it covers the fallback after
    // a failed parse.
    EXPECT_EQ(BackgroundColor(std::string("#nothing")), (Color{0, 0, 0, 1}));
    EXPECT_EQ(BackgroundColor(std::nullopt), (Color{0, 0, 0, 1}));
}

// A 0 in a rule asks nothing about that state, and 1 requires it. Among the matching rules the one
// with more requirements wins wherever it stands: {1, 1, 0} beats the earlier {1, 0, 0}. On a tie
// the earlier rule decides, and with no match the element is shown.
TEST(PageDescriptionTest, VisibilityRulesPickTheMostSpecificMatchingRule) {
    auto rules = [](std::vector<ConditionalParameters> list) {
        ViewParameters p;
        p.conditionalParameters = std::move(list);
        return p;
    };
    const AccountStates registered{true, true, true};
    const AccountStates anonymous{false, false, true};
    struct Case {
        const char* name;
        ViewParameters parameters;
        AccountStates states;
        bool displayed;
    };
    // Carries no rules at all, so the flag alone must be enough to hide the element.
    ViewParameters hidden;
    hidden.hidden = true;
    const Case cases[] = {
        {"no rules", ViewParameters{}, registered, true},
        {"hidden", hidden, anonymous, false},
        {"an empty list", rules({}), registered, true},
        {"registered only, registered user", rules({{1, 0, 0, false}}), registered, false},
        {"registered only, anonymous user", rules({{1, 0, 0, false}}), anonymous, true},
        {"the more specific rule wins", rules({{1, 0, 0, true}, {1, 1, 0, false}}), registered, false},
        {"equally specific: list order", rules({{0, 0, 1, true}, {1, 0, 0, false}}), registered, true},
        {"subscribed 2 never matches", rules({{0, 0, 2, false}}), anonymous, true},
    };
    // The "subscribed 2" case can tell the difference because its rule would hide the element if
    // it matched, while the result without a match is to show it.
    for (const auto& c : cases) EXPECT_EQ(IsDisplayed(c.parameters, c.states), c.displayed) << c.name;
}

TEST(PageDescriptionTest, PagesOfferAnActionOnlyWithABuiltButtonOrCustomElementAndASlide) {
    const json button = {
        {"type", "button"}, {"viewParameters", Geometry()}, {"typeParameters", {{"action", "continue"}}}};
    const json custom = {
        {"type", "customView"}, {"viewParameters", Geometry()}, {"typeParameters", {{"id", "c"}}}};
    // A copy, so the plain button stays free of rules for the other cases.
    json hiddenForRegistered = button;
    hiddenForRegistered["viewParameters"]["conditionalParameters"] = {
        {{"registered", 1}, {"displayed", false}}};
    // Takes the page by value and hands the edit its portrait object, so cases can start from the
    // same elements without affecting one another.
    auto edited = [](json page, auto edit) {
        edit(page["portrait"]);
        return page;
    };
    const AccountStates anonymous{false, false, true}, registered{true, true, true};
    struct Case {
        const char* name;
        json page;
        AccountStates states;
        // Passed to OffersAction apart from the account states. The last case sets the two against
        // each other: the states are anonymous, yet the flag alone leaves the slide out.
        bool registeredFlag;
        bool offers;
    };
    // The kind is matched with its case: "customview" counts as unknown, so it is dropped unread
    // and offers nothing, even though it has no geometry. A foreground button counts only while
    // the page still has a slide.
    const Case cases[] = {
        {"a button", Page({Label(), button}), anonymous, false, true},
        {"a host-filled element", Page({custom}), anonymous, false, true},
        {"labels only", Page({Label()}), anonymous, false, false},
        {"every element of an unknown kind",
         Page({{{"type", "hologram"}, {"viewParameters", Geometry()}}, {{"type", "customview"}}}), anonymous,
         false, false},
        {"no slides, a button in the foreground",
         edited(Page({}),
                [&](json& o) {
                    // Replaces the slide list whole, so the slide that Page({}) made is gone
                    // before the page is read.
                    o["slides"] = json::array();
                    o["foregroundElements"]["views"] = {button};
                }),
         anonymous, false, false},
        {"a button in the foreground over a slide of labels",
         edited(Page({Label()}), [&](json& o) { o["foregroundElements"]["views"] = {button}; }), anonymous,
         false, true},
        {"the only button hidden by its rule", Page({hiddenForRegistered}), registered, false, false},
        {"the same button for an anonymous user", Page({hiddenForRegistered}), anonymous, false, true},
        {"the only slide left out for a registered user",
         edited(Page({button}), [](json& o) { o["slides"][0]["hideIfRegistered"] = true; }), anonymous, true,
         false},
    };
    // The pages go through the reader and are not built by hand, so elements it drops are already
    // absent when OffersAction looks.
    for (const auto& c : cases) {
        std::string error;
        auto page = PageReader::Read(c.page.dump(), false, error);
        ASSERT_TRUE(page) << c.name << ": " << error;
        EXPECT_EQ(OffersAction(*page, c.states, c.registeredFlag), c.offers) << c.name;
    }
}

TEST(PageDescriptionTest, SlidesGrowBelowTheScreenOnlyForBuiltElementsAndFamiliesFollowTheRatio) {
    std::string error;
    // Position 1.2 plus height 0.3 puts the lower edge at 1.5, below a screen whose height counts
    // as 1.
    json low = {{"type", "view"}, {"viewParameters", Geometry(1.2, 0.3)}};
    json lowHidden = low;
    lowHidden["viewParameters"]["hidden"] = true;
    auto page = PageReader::Read(Page({Label(), lowHidden}).dump(), false, error);
    // The hidden element does not stretch the slide, and the label ends at 0.1 + 0.2 = 0.3, so the
    // minimum of one screen applies.
    EXPECT_EQ(SlideHeight(page->slides[0], {}), 1.0);
    page = PageReader::Read(Page({Label(), low}).dump(), false, error);
    EXPECT_DOUBLE_EQ(SlideHeight(page->slides[0], {}), 1.5);

    using Orvix::Kit::BaseKit::ScreenRatio;
    EXPECT_STREQ(AndroidDeviceFamily(ScreenRatio::ratio_4_3).name, "android_4_3");
    EXPECT_STREQ(AndroidDeviceFamily(ScreenRatio::ratio_16_9).name, "android_16_9");
    EXPECT_STREQ(AndroidDeviceFamily(ScreenRatio::ratio_18_9).name, "android_18_9");
    // 7 stands for no ratio the function knows. It must throw, not pick a neighbouring family.
    EXPECT_THROW(AndroidDeviceFamily(static_cast<ScreenRatio>(7)), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(DeviceFamilies().size(), 11u);
    EXPECT_DOUBLE_EQ(DeviceFamilies()[0].builderScreenRatio, 25.0 / 12);

    using O = PageReader::ScreenOrientation;
    EXPECT_FALSE(PageReader::UsesLandscape(O::Portrait));
    EXPECT_FALSE(PageReader::UsesLandscape(O::PortraitUpsideDown));
    // An unknown orientation reads the portrait part.
    EXPECT_FALSE(PageReader::UsesLandscape(O::Unknown));
    EXPECT_TRUE(PageReader::UsesLandscape(O::LandscapeLeft));
}

}  // namespace
