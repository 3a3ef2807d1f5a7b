/*
 * Carries a chosen pack from the tap to the pad screen. Choose puts up the loading screen and
 * hands the pack to the unlock helper, whose answer leads either to Load or to a toast. Load makes
 * the pack current, then leaves the screen changes to the interstitial manager's callback. The
 * route travels by value through these steps and decides what differs between lists.
 */
#include "catalogue/PackChoiceFlow.h"

#include "engine/core/Log.h"
#include "foundation/base/Precondition.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Catalogue {

using Common::ScreenNavigationEnum;
using Orvix::Kit::BaseKit::Utils::Precondition;
using Screen::Orientation;

PackChoiceRoute PackChoiceRoute::GenreRow(std::function<void()> releaseFocus) {
    PackChoiceRoute route;
    route.releaseFocus = std::move(releaseFocus);
    return route;
}

// The only route that reports NewContent, both to the download flow and to the pad screen.
PackChoiceRoute PackChoiceRoute::NewContentBanner() {
    PackChoiceRoute route;
    route.detail = Detail::NewContent;
    route.padDetail = Detail::NewContent;
    route.hideSampleList = true;
    return route;
}

// Unlike the other routes, this one leaves the current lesson in place.
PackChoiceRoute PackChoiceRoute::SeeAllList() {
    PackChoiceRoute route;
    route.unlockOrigin = ScreenNavigationEnum::SampleList;
    route.clearCurrentLesson = false;
    route.hideSampleList = true;
    return route;
}

std::string PackChoiceFlow::DownloadFailedToast() {
    return i18n::LocalizationManager::GetLocalizedValue(DownloadFailedToastKey);
}

bool PackChoiceFlow::Choose(CatalogueServices& services, const Content::Data::SamplePack& pack,
                            PackChoiceRoute route) {
    if (services.unlockHelper->IsDownloadingSamplePack()) {
        engine::Log::Info("[Catalogue] " + pack.Id + " chosen while a pack downloads; ignored");
        return false;
    }
    // The callback keeps this pointer, so the services must outlive the download; the route is
    // copied in and needs no owner.
    CatalogueServices* s = &services;
    // Shown before the request, so that an answer given within the call still finds a loading
    // screen to hide.
    services.screenManager->ShowLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    services.unlockHelper->HelpMeUnlockASamplePack(
        pack, route.unlockOrigin,
        [s, route](bool success, const Content::Data::SamplePack& chosen) {
            if (success) {
                Load(*s, chosen, route);
                return;
            }
            engine::Log::Error("[Catalogue] the download of " + chosen.Id + " failed");
            s->screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
            s->toastManager->ShowToast(DownloadFailedToast());
        },
        route.detail);
    return true;
}

// Also callable without Choose, for a pack already on disk; hiding the loading screen is therefore
// part of this path too.
void PackChoiceFlow::Load(CatalogueServices& services, const Content::Data::SamplePack& pack,
                          const PackChoiceRoute& route) {
    Precondition::CheckNotNull(&pack);
    services.previewManager->StopPreview();
    // Only GenreRow sets this function, and calling an empty std::function throws.
    if (route.releaseFocus) route.releaseFocus();
    services.screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
    if (route.clearCurrentLesson) services.lessonManager->ClearCurrentLesson();
    services.statistics->IncrementNbSamplePackLoaded();
    // A false result ends the flow here: no interstitial and no screen change, so the user stays
    // on the list and can choose again.
    if (!services.sampleManager->SetCurrentSamplePackId(pack.Id, ScreenNavigationEnum::CatalogueScreen, true,
                                                        route.detail)) {
        // The pack's data was refused: the pad screen would show the previous pack's pads.
        engine::Log::Error("[Catalogue] " + pack.Id + " could not be made current");
        services.screenManager->HideLoadingScreen(ScreenNavigationEnum::None, Orientation::NoTransition);
        services.toastManager->ShowToast(DownloadFailedToast());
        return;
    }
    Screen::ScreenManager* screens = services.screenManager;
    // The cast carries over the bare number, so both enums must give a detail the same value.
    const auto padDetail = static_cast<Screen::PadScreenArrivedFromDetail>(route.padDetail);
    const bool hideSampleList = route.hideSampleList;
    // The callback may run after this method returns, so it captures the screen manager and two
    // plain values instead of the pack or route references. Its bool is ignored: the pad screen
    // opens whether or not an ad was shown.
    services.interstitialManager->ShowInterstitialIfAppropriate(
        Common::ButtonNavigationEnum::CatalogSampleSelected, [screens, padDetail, hideSampleList](bool) {
            screens->ShowDefaultViewPadScreen(ScreenNavigationEnum::CatalogueScreen, padDetail,
                                              Orientation::Bottom);
            screens->HideCatalogueScreen(ScreenNavigationEnum::LessonList, Orientation::HideDelayed);
            if (hideSampleList)
                screens->HideSamplePackListScreen(ScreenNavigationEnum::LessonList, Orientation::Right);
            screens->HideNavigationBottomBar();
        });
}

}  // namespace StompwellScripts::Catalogue
