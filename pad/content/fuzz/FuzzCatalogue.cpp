// Any catalogue text is read or refused with a reason. A catalogue read is stored as the app
// stores it (ToJson) and that text reads back the same catalogue, written again to the same text,
// and usable exactly when the first was; its categories, with the "all" list of every pack, are
// built from it, and the title order they use is a strict weak order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/testing/fuzz/FuzzCheck.h"
#include "pad/content/CatalogConfigManager.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/PackStores.h"

namespace {

using namespace StompwellScripts::Content;
using Data::SamplePackImages;
using Data::Raw::CatalogConfigRaw;
using Data::Raw::SamplePackRaw;

bool SameImages(const SamplePackImages& a, const SamplePackImages& b) {
    return a.BannerPhoneId == b.BannerPhoneId && a.BannerTabletId == b.BannerTabletId &&
           a.Small1x == b.Small1x && a.Small2x == b.Small2x && a.Small3x == b.Small3x &&
           a.Medium1x == b.Medium1x && a.Medium2x == b.Medium2x && a.Medium3x == b.Medium3x &&
           a.Large1x == b.Large1x && a.Large2x == b.Large2x && a.Large3x == b.Large3x;
}

// Compares the packs field by field. ImagesRaw is dereferenced without a test, so both packs must
// have images. PreviewDuration is compared exactly, so the stored text has to preserve its full
// value.
bool SamePack(const SamplePackRaw& a, const SamplePackRaw& b) {
    return a.Id == b.Id && a.Title == b.Title && a.Artist == b.Artist && a.Difficulty == b.Difficulty &&
           a.Free == b.Free && a.Embedded == b.Embedded && a.LessonCount == b.LessonCount &&
           a.DataId == b.DataId && a.PreviewId == b.PreviewId && a.PreviewDuration == b.PreviewDuration &&
           a.AudioMp3Id == b.AudioMp3Id && a.AudioOpusId == b.AudioOpusId &&
           SameImages(*a.ImagesRaw, *b.ImagesRaw);
}

// The sizes are compared first, so the loops can index both catalogues with one counter. Order
// matters: the same packs in another sequence count as different. The pack id lists are
// dereferenced so that their contents are compared.
bool SameCatalogue(const CatalogConfigRaw& a, const CatalogConfigRaw& b) {
    if (a.Version != b.Version || a.SamplePacks.size() != b.SamplePacks.size() ||
        a.Categories.size() != b.Categories.size())
        return false;
    for (std::size_t i = 0; i < a.SamplePacks.size(); ++i)
        if (!SamePack(a.SamplePacks[i], b.SamplePacks[i])) return false;
    for (std::size_t i = 0; i < a.Categories.size(); ++i)
        if (a.Categories[i].Id != b.Categories[i].Id ||
            *a.Categories[i].OrderedPackIds != *b.Categories[i].OrderedPackIds)
            return false;
    return true;
}

// Checks that the comparison used for sorting titles is irreflexive, asymmetric and transitive,
// since std::sort has undefined behaviour with an inconsistent comparison.
void CheckTitleOrder(const CatalogConfigRaw& catalogue) {
    std::vector<std::string> titles;
    // Only the first eight titles are taken, because the loops below visit triples: eight titles
    // already make 8 * 8 * 8 = 512 of them for a single input.
    for (const auto& p : catalogue.SamplePacks)
        if (titles.size() < 8) titles.push_back(p.Title);
    const auto less = CategoryManager::TitleLess;
    for (const auto& a : titles) {
        ORVIX_FUZZ_CHECK(!less(a, a), "a title orders before itself");
        for (const auto& b : titles) {
            ORVIX_FUZZ_CHECK(!(less(a, b) && less(b, a)), "two titles order before each other");
            for (const auto& c : titles)
                if (less(a, b) && less(b, c))
                    ORVIX_FUZZ_CHECK(less(a, c), "the title order is not transitive");
        }
    }
}

// Builds the categories and compares them with the catalogue they came from. With two ordinary
// categories and one under the "all" id, own is 2, so three ids are expected, the generated "all"
// being last.
void CheckCategories(const CatalogConfigRaw& catalogue) {
    const CategoryManager categories(catalogue);
    const std::vector<std::string> ids = categories.GetCategories();
    // A category of the catalogue under the "all" id is left out.
    const auto own = std::count_if(catalogue.Categories.begin(), catalogue.Categories.end(),
                                   [](const auto& c) { return c.Id != CategoryManager::AllCategoryId; });
    ORVIX_FUZZ_CHECK(
        ids.size() == static_cast<std::size_t>(own) + 1 && ids.back() == CategoryManager::AllCategoryId,
        "the categories are not the catalogue's and \"all\"");
    // The lists are discarded: the point is that each id reported by GetCategories can be looked
    // up without throwing or crashing.
    for (const std::string& id : ids) (void)categories.GetSamplePackIds(id);
    ORVIX_FUZZ_CHECK(
        categories.GetSamplePackIds(CategoryManager::AllCategoryId).size() == catalogue.SamplePacks.size(),
        "the \"all\" list does not hold every pack");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A static initialiser runs once per process, so the print level is set on the first input and
    // not again for each one.
    static const bool quiet = (engine::Log::SetPrintLevel(engine::LogSeverity::Breadcrumb), true);
    (void)quiet;
    // The length is passed explicitly, so zero bytes inside the input stay part of the text and do
    // not cut it short.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto catalogue = CatalogConfigRaw::Parse(text, &error);
    // Refusal is a valid outcome, but it must come with a reason, and ParseUsable must agree by
    // refusing the same text.
    if (!catalogue) {
        ORVIX_FUZZ_CHECK(!error.empty(), "a catalogue refused without a reason");
        ORVIX_FUZZ_CHECK(!CatalogConfigManager::ParseUsable(text, nullptr), "a refused catalogue is usable");
        return 0;
    }
    // Parsing promises these limits to the code that uses a pack, so they are checked on each pack
    // that was kept. The conversion's result is dropped, as it only has to complete.
    for (const auto& pack : catalogue->SamplePacks) {
        ORVIX_FUZZ_CHECK(engine::io::File::IsPlainName(pack.Id),
                         "a pack id that is not a plain name was kept");
        ORVIX_FUZZ_CHECK(pack.Difficulty >= 0 && pack.Difficulty <= 2, "a difficulty outside 0..2 was kept");
        (void)pack.ToSamplePack();
    }
    // The input itself may differ from the stored text, in spacing for instance, so the first
    // ToJson result is the reference. Reading and writing that once more must change nothing.
    const std::string stored = catalogue->ToJson();
    std::string again;
    const auto reread = CatalogConfigRaw::Parse(stored, &again);
    // This check comes before the ones that dereference reread.
    ORVIX_FUZZ_CHECK(reread.has_value(), "a stored catalogue does not read back");
    ORVIX_FUZZ_CHECK(SameCatalogue(*catalogue, *reread), "a stored catalogue reads back different");
    ORVIX_FUZZ_CHECK(reread->ToJson() == stored, "a stored catalogue is stored again differently");
    // Compares the original input with the stored text, because the app may meet the same
    // catalogue in either form and must reach the same verdict on both.
    ORVIX_FUZZ_CHECK(CatalogConfigManager::ParseUsable(text, nullptr).has_value() ==
                         CatalogConfigManager::ParseUsable(stored, nullptr).has_value(),
                     "storing a catalogue changed whether it is usable");
    CheckTitleOrder(*catalogue);
    CheckCategories(*catalogue);
    return 0;
}
