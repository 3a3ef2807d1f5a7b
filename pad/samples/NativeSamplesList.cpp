/*
 * Gives the built-in sounds text ids and pairs those ids with asset names. The NameOf overloads
 * turn enumeration values into ids, Table joins them to assets once, and GetAllApplicationSamples
 * makes a new sample from each row. A sound needs both a case in NameOf and a row in Table to be
 * among the samples; TutorialMelodyEndCard and TutorialRhythmEndCard have only the case. Ids tell
 * sounds apart where numbers can't, because 0 is WrongPad, PlayLesson and ResultVinylAndGauge
 * alike.
 */
#include "pad/samples/NativeSamplesList.h"

namespace StompwellScripts::Audio {

// One enumerator needs only a comparison; a second one would get the empty name until it is
// handled here.
std::string NameOf(ApplicationSoundIngame v) {
    return v == ApplicationSoundIngame::WrongPad ? "WrongPad" : "";
}

std::string NameOf(ApplicationSoundUI v) {
    // The enumeration jumps from 2 to 5, so a number cast to this type, such as 3, matches no case
    // and reaches the empty string after the switch.
    switch (v) {
        case ApplicationSoundUI::PlayLesson:
            return "PlayLesson";
        case ApplicationSoundUI::NextLesson:
            return "NextLesson";
        case ApplicationSoundUI::RetryLesson:
            return "RetryLesson";
        case ApplicationSoundUI::PlayerOpen:
            return "PlayerOpen";
        case ApplicationSoundUI::PlayerClose:
            return "PlayerClose";
        case ApplicationSoundUI::TapBarClick:
            return "TapBarClick";
        case ApplicationSoundUI::CatalogSeeAll:
            return "CatalogSeeAll";
        case ApplicationSoundUI::BackToCatalog:
            return "BackToCatalog";
    }
    return "";
}

std::string NameOf(ApplicationSoundOther v) {
    switch (v) {
        case ApplicationSoundOther::ResultVinylAndGauge:
            return "ResultVinylAndGauge";
        case ApplicationSoundOther::GaugeEndNoStar:
            return "GaugeEndNoStar";
        case ApplicationSoundOther::GaugeEndFullStars:
            return "GaugeEndFullStars";
        case ApplicationSoundOther::ResultStar1:
            return "ResultStar1";
        case ApplicationSoundOther::ResultStar2:
            return "ResultStar2";
        case ApplicationSoundOther::ResultStar3:
            return "ResultStar3";
        case ApplicationSoundOther::ResultStarsRevealNone:
            return "ResultStarsRevealNone";
        case ApplicationSoundOther::ResultStarsReveal:
            return "ResultStarsReveal";
        case ApplicationSoundOther::SuggestionFireworks:
            return "SuggestionFireworks";
        case ApplicationSoundOther::Suggestion:
            return "Suggestion";
        case ApplicationSoundOther::SuggestionTick:
            return "SuggestionTick";
        case ApplicationSoundOther::SuggestionTickBackground:
            return "SuggestionTickBackground";
        case ApplicationSoundOther::SuggestionCoverFlare:
            return "SuggestionCoverFlare";
        case ApplicationSoundOther::SuggestionCoverShrink:
            return "SuggestionCoverShrink";
        case ApplicationSoundOther::TutorialMelodyEndCard:
            return "TutorialMelodyEndCard";
        case ApplicationSoundOther::TutorialRhythmEndCard:
            return "TutorialRhythmEndCard";
        case ApplicationSoundOther::TrophyUnlockedPopup:
            return "TrophyUnlockedPopup";
        case ApplicationSoundOther::LessonResultStatApparition:
            return "LessonResultStatApparition";
        case ApplicationSoundOther::LessonResultStatApparition2:
            return "LessonResultStatApparition2";
        case ApplicationSoundOther::RewardBarProgress:
            return "RewardBarProgress";
        case ApplicationSoundOther::RewardUnlocked:
            return "RewardUnlocked";
    }
    // Standing after the switch and not in a default label, this lets compilers that check enum
    // switches report an enumerator without a case.
    return "";
}

const std::vector<NativeSamplesList::Entry>& NativeSamplesList::Table() {
    using I = ApplicationSoundIngame;
    using U = ApplicationSoundUI;
    using O = ApplicationSoundOther;
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference; C++ runs this initialisation once even if several threads arrive together. Asset
    // names are spelled out because they don't follow from the ids: PlayerOpen has "open_player"
    // and GaugeEndNoStar "gauge_end_0_star". Rows don't follow enumeration order, so an
    // enumeration value is no index into the table.
    static const std::vector<Entry> table = {
        {NameOf(I::WrongPad), "wrong_pad"},
        {NameOf(U::PlayLesson), "play_lesson"},
        {NameOf(U::NextLesson), "next_lesson"},
        {NameOf(U::RetryLesson), "retry_lesson"},
        {NameOf(U::PlayerOpen), "open_player"},
        {NameOf(U::PlayerClose), "close_player"},
        {NameOf(U::TapBarClick), "tap_bar_menu"},
        {NameOf(U::CatalogSeeAll), "see_all_pack"},
        {NameOf(U::BackToCatalog), "back_to_catalog"},
        {NameOf(O::GaugeEndNoStar), "gauge_end_0_star"},
        {NameOf(O::GaugeEndFullStars), "gauge_end_3_stars"},
        {NameOf(O::LessonResultStatApparition), "result_stat_apparition"},
        {NameOf(O::LessonResultStatApparition2), "result_stat_apparition_2"},
        {NameOf(O::ResultStar1), "star_1"},
        {NameOf(O::ResultStar2), "star_2"},
        {NameOf(O::ResultStar3), "star_3"},
        {NameOf(O::ResultStarsReveal), "star_reveal_at_least_one"},
        {NameOf(O::ResultStarsRevealNone), "star_reveal_none"},
        {NameOf(O::ResultVinylAndGauge), "vinyl_and_gauge"},
        {NameOf(O::Suggestion), "suggestion_main_sfx"},
        {NameOf(O::SuggestionCoverFlare), "suggestion_cover_flare"},
        {NameOf(O::SuggestionCoverShrink), "suggestion_cover_shrink"},
        {NameOf(O::SuggestionFireworks), "suggestion_fireworks"},
        {NameOf(O::SuggestionTick), "suggestion_tick"},
        {NameOf(O::SuggestionTickBackground), "suggestion_tick_background"},
        {NameOf(O::TrophyUnlockedPopup), "trophy_unlocked_popup"},
        {NameOf(O::RewardUnlocked), "reward_unlocked"},
        {NameOf(O::RewardBarProgress), "reward_bar_progress"},
    };
    return table;
}

std::vector<std::pair<std::string, std::shared_ptr<Sample::ApplicationSample>>>
NativeSamplesList::GetAllApplicationSamples() {
    std::vector<std::pair<std::string, std::shared_ptr<Sample::ApplicationSample>>> out;
    // The id is used twice, as the pair's first part and as the sample's FileName, which keeps the
    // two equal. The asset name is passed on bare, as "wrong_pad"; AssetPath is what adds folder
    // and extension.
    for (const auto& e : Table())
        out.emplace_back(e.id, std::make_shared<Sample::ApplicationSample>(e.id, e.assetName));
    return out;
}

}  // namespace StompwellScripts::Audio
