// The trophies' pictures: the asset manager's checks and lookups, and the drawn set (one
// emblem per trophy in its tier's metal, one hexagon per tier), looked at as one sheet.
#include "lessons/progress/TrophyAssets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/render/UiRenderer.h"
#include "engine/render/testing/UiShot.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/Screen.h"
#include "engine/ui/kit/Build.h"
#include "shell/screens/ScreenBehaviour.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Lessons {
namespace {

using engine::render::Rgba8;

// Each call makes a new sprite object. Shared pointers compare by address, so an equality check
// passes only when the manager hands back the very picture it was given.
TrophySprite AnySprite() {
    return std::make_shared<engine::ui::Sprite>();
}

TEST(TrophyAssetManagerTest, RefusesMissingOrRepeatedPicturesAndLooksUpTheRest) {
    const TrophySprite lessons = AnySprite(), bronze = AnySprite();
    // One entry in each list is enough: a lookup must either find exactly that key or throw
    // std::out_of_range, as ScoreGold and None do below.
    TrophyAssetList list{{{TrophyEnum::LessonsBronze, lessons}}, {{TrophyRarenessEnum::Bronze, bronze}}};
    const TrophyAssetManagerImpl manager(&list);
    EXPECT_EQ(manager.GetTrophySprite(TrophyEnum::LessonsBronze), lessons);
    EXPECT_EQ(manager.GetTrophyBackgroundSprite(TrophyRarenessEnum::Bronze), bronze);
    EXPECT_THROW(manager.GetTrophySprite(TrophyEnum::ScoreGold), std::out_of_range);
    EXPECT_THROW(manager.GetTrophyBackgroundSprite(TrophyRarenessEnum::None), std::out_of_range);

    // Builds a manager over the given assets and returns the text of its engine::Exception, or
    // "accepted" if construction goes through. An exception of another type is not caught here and
    // fails the test.
    auto message = [](const TrophyAssetList& assets) {
        try {
            TrophyAssetManagerImpl refused(&assets);
        } catch (const engine::Exception& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    // One list is emptied at a time while the other stays filled, so the text shows which check
    // refused the assets.
    EXPECT_EQ(message({{}, list.trophyBackgroundAssetList}), "trophyAssetList should contain data");
    EXPECT_EQ(message({list.trophyAssetList, {}}),
              "trophyAssetList.trophyBackgroundAssetList should contain data");
    TrophyAssetList twice = list;
    // The second entry has the same key but a different sprite, so it is the repeated key that
    // gets refused, not a repeated picture.
    twice.trophyAssetList.push_back({TrophyEnum::LessonsBronze, AnySprite()});
    EXPECT_NE(message(twice).find("twice"), std::string::npos);
    EXPECT_THROW(TrophyAssetManagerImpl(nullptr), engine::Exception);
}

TEST(TrophyArtTest, EveryTrophyAndTierIsDrawnAndNothingElse) {
    const TrophyAssetList& drawn = DrawnTrophyAssets();
    ASSERT_EQ(drawn.trophyAssetList.size(), 19u);
    ASSERT_EQ(drawn.trophyBackgroundAssetList.size(), 6u);
    const TrophyAssetManagerImpl manager(&drawn);
    // The set orders shared pointers by address, so a size of 19 proves that no two trophies share
    // one sprite object. It does not compare pixels.
    std::set<TrophySprite> distinct;
    for (const TrophyData& data : TrophyRepositoryImpl(nullptr).GetAllTrophyData())
        distinct.insert(manager.GetTrophySprite(data.trophy.GetTrophyEnum()));
    EXPECT_EQ(distinct.size(), 19u);
    EXPECT_THROW(DrawTrophy(TrophyEnum::None, 16), std::out_of_range);
    // 0x8008 joins the kind bits 0x8000 with the tier bits 0x0008. Each half is used by some
    // trophy, but the pair is not one, so drawing has to check the whole value.
    EXPECT_THROW(DrawTrophy(static_cast<TrophyEnum>(0x8008), 16),
                 std::out_of_range);  // Score has no platinum
    EXPECT_THROW(DrawTrophyBackground(TrophyRarenessEnum::None, 16), std::out_of_range);
}

class TrophySheetTest : public engine::testing::EngineTest {};

// Every trophy on its hexagon, a row per kind, as the cards and the popup show them.
TEST_F(TrophySheetTest, SheetShowsEachKindInItsTiersMetal) {
    constexpr int kCell = 160, kColumns = 6, kRows = 4;
    // The screen and the shot below are both 960 by 640, which lets the centres recorded in the
    // loop serve directly as pixel positions.
    engine::ui::Screen::SetSize(kCell * kColumns, kCell * kRows);
    auto sheet = Screen::ScreenSkeleton::Build("Sheet", nullptr, 0, true);
    sheet.root->SetActive(true);
    auto* content = &engine::ui::RectTransform::Of(*sheet.content);
    content->gameObject().AddComponent<engine::ui::Image>()->SetColor(Palette::Background);
    const TrophyAssetManagerImpl assets(&DrawnTrophyAssets());
    std::map<TrophyEnum, engine::ui::Vector2> centres;
    int row = 0;
    for (TrophyTypeEnum kind : TrophyUtils::AllTypes()) {
        int column = 0;
        for (TrophyRarenessEnum tier : TrophyUtils::AllRarenesses()) {
            // A trophy's value is its kind and its tier combined with a bitwise or, so looping
            // over both reaches each possible pair.
            const int bits = static_cast<int>(kind) | static_cast<int>(tier);
            // An undefined pair is skipped before the column advances, so a row closes up to the
            // left and a column does not stand for one fixed tier.
            if (!TrophyUtils::IsDefined(bits)) continue;
            // Anchors are fractions of the sheet with y growing upwards. Row 0 gets y0 = 1 - 1/4 =
            // 0.75 and fills the span from 0.75 to 1, the top quarter.
            const float x0 = static_cast<float>(column) / kColumns,
                        y0 = 1 - static_cast<float>(row + 1) / kRows;
            auto* cell =
                engine::ui::kit::Span("Cell", content, {x0, y0}, {x0 + 1.0f / kColumns, y0 + 1.0f / kRows});
            engine::ui::kit::Picture(cell->gameObject(), assets.GetTrophyBackgroundSprite(tier),
                                     engine::ui::Color::white());
            // The emblem is a child of the cell, inset by 14% on each side, so the hexagon stays
            // visible around it.
            auto* emblem = engine::ui::kit::Span("Emblem", cell, {0.14f, 0.14f}, {0.86f, 0.86f});
            engine::ui::kit::Picture(emblem->gameObject(),
                                     assets.GetTrophySprite(static_cast<TrophyEnum>(bits)),
                                     engine::ui::Color::white());
            // The same cell's middle in pixels rather than fractions: column 1 of row 0 gives (1.5
            // * 160, 3.5 * 160) = (240, 560).
            centres[static_cast<TrophyEnum>(bits)] = {(static_cast<float>(column) + 0.5f) * kCell,
                                                      (static_cast<float>(kRows - row) - 0.5f) * kCell};
            ++column;
        }
        ++row;
    }
    engine::render::UiRenderer::InstallFontMetrics();
    engine::render::testing::UiShot shot(kCell * kColumns, kCell * kRows);
    ASSERT_TRUE(shot.ok());
    shot.Draw();
    ASSERT_TRUE(
        shot.Save((std::filesystem::path(folders.root()) / "trophies.png").string(), "TROPHY_SHEET_PNG"));
    engine::ui::FontMetrics::Install(nullptr);

    // The star's middle is in its tier's metal: bronze reddish, silver grey, gold yellow.
    auto at = [&](TrophyEnum trophy, float dy = 0) {
        return shot.Pixel({centres[trophy].x, centres[trophy].y + dy});
    };
    const Rgba8 bronze = at(TrophyEnum::StarsBronze, 12), silver = at(TrophyEnum::StarsSilver, 12),
                gold = at(TrophyEnum::StarsGold, 12);
    // The limits compare channels instead of naming exact colours, so shading may change a little.
    // Silver needs red and blue within 40 of each other, while bronze and gold need a clear lead
    // over blue.
    EXPECT_GT(bronze.r, bronze.b + 60);
    EXPECT_LT(std::abs(silver.r - silver.b), 40);
    EXPECT_GT(silver.g, 150);
    EXPECT_GT(gold.g, gold.b + 60);
    EXPECT_GT(gold.r, 200);
}

}  // namespace
}  // namespace StompwellScripts::Lessons
