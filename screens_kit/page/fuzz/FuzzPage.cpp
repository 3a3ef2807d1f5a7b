// Any page text is either read whole or refused with the place of its problem. A page read holds
// every slide of its document and every element of a kind that is built, in document order, and
// the rules the builders apply to it (visibility, slide height, colours) hold for whatever it
// says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "screens_kit/page/PageDescription.h"

namespace {

using namespace Orvix::Kit::DynamicView;
using nlohmann::json;

bool IsChannel(float v) {
    return v >= 0.0f && v <= 1.0f;
}

void CheckColor(const std::optional<std::string>& text) {
    if (!text) return;
    if (auto color = ParseHtmlColor(*text))
        ORVIX_FUZZ_CHECK(
            IsChannel(color->r) && IsChannel(color->g) && IsChannel(color->b) && IsChannel(color->a),
            "a colour channel outside 0..1");
    const Color background = BackgroundColor(text);
    ORVIX_FUZZ_CHECK(IsChannel(background.r) && IsChannel(background.a), "a background channel outside 0..1");
}

// The visibility rules as read against their document: the same numbers.
void CheckRules(const ViewParameters& read, const json& document) {
    auto rules = document.find("conditionalParameters");
    if (rules == document.end() || rules->is_null()) return;
    ORVIX_FUZZ_CHECK(read.conditionalParameters && read.conditionalParameters->size() == rules->size(),
                     "the rules read are not the document's");
    for (std::size_t i = 0; i < rules->size(); ++i) {
        const ConditionalParameters& rule = (*read.conditionalParameters)[i];
        const std::pair<const char*, int> fields[] = {
            {"registered", rule.registered}, {"validated", rule.validated}, {"subscribed", rule.subscribed}};
        for (const auto& [name, value] : fields) {
            auto it = (*rules)[i].find(name);
            const bool absent = it == (*rules)[i].end() || it->is_null();
            ORVIX_FUZZ_CHECK(absent ? value == 0 : *it == value,
                             "a rule reads another number than its document's");
        }
    }
}

// The slide as read against its document: the elements of built kinds, in order.
void CheckSlide(const SlideDescription& slide, const json& document) {
    const json& views = document.at("views");
    std::size_t at = 0;
    for (const json& v : views) {
        auto type = v.find("type");
        if (type == v.end() || !type->is_string() || !IsKnownViewType(type->get<std::string>())) continue;
        ORVIX_FUZZ_CHECK(at < slide.views.size(), "an element of a built kind is missing");
        ORVIX_FUZZ_CHECK(slide.views[at].type == type->get<std::string>(), "an element's kind changed");
        CheckRules(slide.views[at].viewParameters, v.at("viewParameters"));
        ++at;
    }
    ORVIX_FUZZ_CHECK(at == slide.views.size(), "an element was made up");
    CheckColor(slide.backgroundColor);
    for (const AccountStates states : {AccountStates{}, AccountStates{true, true, false}}) {
        const double height = SlideHeight(slide, states);
        ORVIX_FUZZ_CHECK(!(height < 1.0), "a slide is lower than the screen");
        for (const ViewDescription& view : slide.views) {
            (void)IsDisplayed(view.viewParameters, states);
            CheckColor(view.viewParameters.backgroundColor);
            CheckColor(view.viewParameters.borderColor);
        }
    }
}

void CheckPage(const OrientationDescription& page, const json& document) {
    const json& slides = document.at("slides");
    ORVIX_FUZZ_CHECK(slides.size() == page.slides.size(), "the slides read are not the document's");
    for (std::size_t i = 0; i < slides.size(); ++i) CheckSlide(page.slides[i], slides[i]);
    CheckSlide(page.backgroundElements, document.at("backgroundElements"));
    CheckSlide(page.foregroundElements, document.at("foregroundElements"));
    CheckColor(page.backgroundColor);
    for (bool registered : {false, true}) (void)OffersAction(page, AccountStates{}, registered);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool landscape : {false, true}) {
        std::string error = "left over";
        const auto page = PageReader::Read(text, landscape, error);
        if (!page) {
            ORVIX_FUZZ_CHECK(!error.empty(), "a page refused without a reason");
            continue;
        }
        ORVIX_FUZZ_CHECK(error.empty(), "a page read with an error");
        // Read, the text is a JSON object holding the orientation.
        const json document = json::parse(text);
        CheckPage(*page, document.at(landscape ? "landscape" : "portrait"));
    }
    return 0;
}
