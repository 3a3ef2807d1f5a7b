#pragma once
// The unpacker of screen packages: a zip of page descriptions, either one set of pages with its
// "patch_manifest.json" or, with "patches_manifest.json", one inner zip per device family,
// country and language. Unpacking goes to a fresh folder next to the unpack folder and replaces
// it only when the whole package was read, so a broken or hostile package leaves the folder and
// the pages in use as they were. A stamp in the folder names what it was unpacked for; the
// next start reads the pages from it when the package, the device and the pages it stamped are
// the same, and unpacks again otherwise.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Orvix::Kit::DynamicView {

struct PatchCombination {
    std::string deviceFamily;
    std::string country;
    std::string language;
    std::string fileName;
};

// The combination for the device, by index: the family's combinations for the country (else for
// "any"), then within them a whole-locale match, a language-part match, an "en" or "any"
// language, first in manifest order. `locale` uses "_" ("de_DE"). nullopt when nothing fits.
std::optional<std::size_t> ChooseVariant(const std::vector<PatchCombination>& combinations,
                                         std::string_view family, std::string_view locale,
                                         std::string_view country);

class ZipHandler {
public:
    static constexpr const char* OnboardingPage = "onboarding";
    static constexpr const char* StorePage = "store";
    static constexpr const char* SplashPage = "splash";
    static constexpr const char* PopupPage = "popup";
    static constexpr const char* AppGalleryPage = "appGallery";
    static constexpr const char* SubscriptionOnboardingPage = "subscriptionOnboarding";
    static bool IsNamedPage(std::string_view name);

    // `unpackFolder` is the persistent data folder + "/DynamicViewTemp/".
    explicit ZipHandler(std::string unpackFolder);

    // Unpacks a package for the device; true when its pages were read. On false nothing changes
    // but the log. Pages of an earlier unpacking that the package does not have stay. The folder
    // unpacked from the same bytes for the same device is read again instead.
    bool ExtractDynamicViewZip(std::span<const std::uint8_t> bytes, std::string locale,
                               const std::string& country, std::string_view deviceFamily);

    // The text of a page, nullopt when no package had it.
    std::optional<std::string> Page(std::string_view name) const;
    // Whether a page that is not one of the six named ones exists.
    bool CustomViewExists(std::string_view name) const;
    int patchIndex() const { return _patchIndex; }
    const std::string& unpackFolder() const { return _folder; }

private:
    struct Unpacked;
    std::optional<Unpacked> ReadUnchanged(std::span<const std::uint8_t> bytes, const std::string& locale,
                                          const std::string& country, std::string_view deviceFamily) const;
    std::optional<Unpacked> UnpackInto(const std::string& staging, std::span<const std::uint8_t> bytes,
                                       const std::string& locale, const std::string& country,
                                       std::string_view deviceFamily, std::string& error) const;
    void Adopt(Unpacked unpacked);

    std::string _folder;
    int _patchIndex = -2;
    std::map<std::string, std::string, std::less<>> _pages;
};

}  // namespace Orvix::Kit::DynamicView
