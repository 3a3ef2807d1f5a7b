#pragma once
// The end of a pack choice, shared by every pack list of the catalogue: the pack is downloaded
// when needed behind the loading screen; a failure, a dripping download among them, hides it
// and says so with a toast (the pack can be chosen again); a success stops the preview, makes the pack
// current and, after the interstitial decision whatever it was, opens the pad screen over the hidden
// catalogue. The lists differ only by the values of their route.
#include <functional>
#include <memory>
#include <string>

#include "catalogue/CatalogueServices.h"

namespace StompwellScripts::Catalogue {

struct PackChoiceRoute {
    using Detail = Event::EventEnums::PadScreenArrivedFromDetail;

    // Handed to the download flow.
    Common::ScreenNavigationEnum unlockOrigin = Common::ScreenNavigationEnum::CatalogueScreen;
    // The detail of the download flow and of the pack change.
    Detail detail = Detail::Unspecified;
    // The detail the pad screen reports it was reached with.
    Detail padDetail = Detail::Catalog;
    bool clearCurrentLesson = true;
    bool hideSampleList = false;
    // Run right after the preview stops (the genre rows release their focus).
    std::function<void()> releaseFocus;

    static PackChoiceRoute GenreRow(std::function<void()> releaseFocus);
    static PackChoiceRoute NewContentBanner();
    static PackChoiceRoute SeeAllList();
};

class PackChoiceFlow {
public:
    // The toast of a download that failed or was too slow, in the user's language.
    static constexpr const char* DownloadFailedToastKey = "toast_pack_download_failed";
    static std::string DownloadFailedToast();

    // Nothing while a pack download runs (false); otherwise starts the choice (true).
    static bool Choose(CatalogueServices& services, const Content::Data::SamplePack& pack,
                       PackChoiceRoute route);
    // The success path on its own: the pack is on disk.
    static void Load(CatalogueServices& services, const Content::Data::SamplePack& pack,
                     const PackChoiceRoute& route);
};

}  // namespace StompwellScripts::Catalogue
