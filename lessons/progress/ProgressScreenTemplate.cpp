// The progress screen's tree: the two tab buttons over the statistics tab's scrolling cards and
// the trophies tab's grid of four cards, leaving the bottom bar its room.
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "lessons/progress/ProgressScreen.h"
#include "lessons/progress/ProgressUi.h"

namespace StompwellScripts::Progress {

using namespace engine::ui;
using Ui::AddShape;
using Ui::AddText;
using Ui::Rect;

namespace {

constexpr float kBottomBar = 200;  // the bottom tab bar's room
constexpr float kHeader = 250;

// The four vinyl tiers' colours, as the trophies' metals show them.
constexpr Color kVinylColours[4] = {
    {0.80f, 0.50f, 0.28f, 1}, {0.78f, 0.80f, 0.86f, 1}, {0.98f, 0.76f, 0.22f, 1}, {0.66f, 0.82f, 0.95f, 1}};
constexpr Color kBarColours[5] = {{0.16f, 0.85f, 0.62f, 1},
                                  {0.22f, 0.55f, 1.00f, 1},
                                  {1.00f, 0.76f, 0.22f, 1},
                                  {0.80f, 0.30f, 1.00f, 1},
                                  {1.00f, 0.36f, 0.36f, 1}};
constexpr const char* kBarKeys[5] = {"progress_accuracy_perfect", "progress_accuracy_good",
                                     "progress_accuracy_early", "progress_accuracy_late",
                                     "progress_accuracy_missed"};
constexpr const char* kVinylKeys[4] = {"progress_vinyl_bronze", "progress_vinyl_silver",
                                       "progress_vinyl_gold", "progress_vinyl_platinum"};

// A card: a rounded surface that is also its button.
Button* Card(RectTransform* rect) {
    Image* surface = AddShape(rect, "rounded_rect", Ui::Surface, true);
    return Ui::AddButton(rect, surface);
}

// The big count and its total side by side ("12" " / 45").
RectTransform* CountPair(RectTransform* card, float y, float scale, Text** count, Text** total) {
    RectTransform* row = Rect("Count", card, {0, 1}, {1, 1}, {0, 130 * scale}, {0, y});
    auto* layout = row->gameObject().AddComponent<HorizontalLayoutGroup>();
    layout->childAlignment = TextAnchor::MiddleCenter;
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = true;
    *count = AddText(CreateRect("Value", row), {}, static_cast<int>(96 * scale), TextAnchor::MiddleRight,
                     Color::white(), true);
    *total = AddText(CreateRect("Total", row), {}, static_cast<int>(56 * scale), TextAnchor::MiddleLeft,
                     Ui::Lavender);
    (*count)->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    (*total)->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    return row;
}

RectTransform* Icon(RectTransform* card, const std::string& sprite, Color color, float scale) {
    RectTransform* icon =
        Rect("Icon", card, {0.5f, 1}, {0.5f, 1}, {110 * scale, 110 * scale}, {0, -95 * scale});
    AddShape(icon, sprite, color);
    return icon;
}

StatTabBehaviour* BuildStatTab(RectTransform* body, const ProgressServicesProvider& services, float scale) {
    RectTransform* tab = Rect("StatTab", body, {0, 0}, {1, 1});
    StatTabBehaviour::Refs refs;
    RectTransform* viewport = Rect("Viewport", tab, {0, 0}, {1, 1});
    viewport->gameObject().AddComponent<RectMask2D>();
    AddShape(viewport, "rounded_rect_small", {1, 1, 1, 0}, true);  // drags start anywhere
    RectTransform* content = Rect("Content", viewport, {0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    auto* layout = content->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    layout->spacing = 40 * scale;
    layout->padding.top = static_cast<int>(20 * scale);
    layout->padding.bottom = static_cast<int>(60 * scale);
    auto* fitter = content->gameObject().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = tab->gameObject().AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    refs.scrollRect = scroll;
    refs.mainLayout = layout;

    // Stars and finished packs, side by side.
    RectTransform* pair = Ui::Row("StarsAndPacks", content, 400 * scale);
    RectTransform* stars = Rect("Stars", pair, {0, 0}, {0.5f, 1}, {-20 * scale, 0}, {-10 * scale, 0});
    RectTransform* packs = Rect("Packs", pair, {0.5f, 0}, {1, 1}, {-20 * scale, 0}, {10 * scale, 0});
    refs.cardButtons[0] = Card(stars);
    refs.cardButtons[1] = Card(packs);
    Icon(stars, "icon_star", {1.0f, 0.80f, 0.25f, 1}, scale);
    RectTransform* pads = Icon(packs, "rounded_rect_small", {0, 0, 0, 0}, scale);
    for (int i = 0; i < 4; ++i) {
        const float x = static_cast<float>(i % 2) * 0.55f, y = static_cast<float>(i / 2) * 0.55f;
        AddShape(Rect("Pad", pads, {x, y}, {x + 0.45f, y + 0.45f}), "rounded_rect_small", Ui::Accent);
    }
    refs.starsLayout = CountPair(stars, -225 * scale, scale, &refs.starsUnlocked, &refs.totalStars);
    refs.packsLayout = CountPair(packs, -225 * scale, scale, &refs.packsFinished, &refs.totalPacks);
    AddText(Rect("Label", stars, {0, 0}, {1, 0}, {-40, 80 * scale}, {0, 60 * scale}), "progress_stars",
            static_cast<int>(44 * scale), TextAnchor::MiddleCenter, Ui::Lavender);
    AddText(Rect("Label", packs, {0, 0}, {1, 0}, {-40, 80 * scale}, {0, 60 * scale}), "progress_packs",
            static_cast<int>(44 * scale), TextAnchor::MiddleCenter, Ui::Lavender);

    // Vinyls by tier, each with its score range's tooltip above it.
    RectTransform* vinyls = Ui::Row("Vinyls", content, 470 * scale);
    refs.cardButtons[2] = Card(vinyls);
    AddText(Rect("Title", vinyls, {0, 1}, {1, 1}, {-80, 90 * scale}, {0, -65 * scale}), "progress_vinyls",
            static_cast<int>(52 * scale), TextAnchor::MiddleLeft, Color::white(), true);
    const auto vinylSprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Ring(128, 40), "progress_vinyl");
    for (int i = 0; i < 4; ++i) {
        const float from = static_cast<float>(i) / 4, to = static_cast<float>(i + 1) / 4;
        RectTransform* column =
            Rect(kVinylKeys[i], vinyls, {from, 0}, {to, 1}, {0, -120 * scale}, {0, -60 * scale});
        RectTransform* disc =
            Rect("Disc", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {150 * scale, 150 * scale}, {0, 62 * scale});
        Ui::AddImage(disc, vinylSprite, kVinylColours[i]);
        AddShape(Rect("Label", disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {40 * scale, 40 * scale}), "circle",
                 kVinylColours[i]);
        const auto k = static_cast<std::size_t>(i);
        refs.vinylCounts[k] =
            AddText(Rect("Count", column, {0, 0}, {1, 0}, {0, 80 * scale}, {0, 115 * scale}), {},
                    static_cast<int>(64 * scale), TextAnchor::MiddleCenter, Color::white(), true);
        AddText(Rect("Tier", column, {0, 0}, {1, 0}, {0, 50 * scale}, {0, 55 * scale}), kVinylKeys[i],
                static_cast<int>(34 * scale), TextAnchor::MiddleCenter, Ui::Lavender);
        RectTransform* tip =
            Rect("Tooltip", column, {0.5f, 1}, {0.5f, 1}, {190 * scale, 70 * scale}, {0, -15 * scale});
        AddShape(tip, "rounded_rect", Color::white());
        refs.vinylTooltipTexts[k] =
            AddText(Rect("Text", tip, {0, 0}, {1, 1}), {}, static_cast<int>(36 * scale),
                    TextAnchor::MiddleCenter, Ui::Backdrop, true);
        refs.vinylTooltips[k] = &tip->gameObject();
        tip->gameObject().SetActive(false);
    }

    // Hit accuracy: one bar per judgement.
    RectTransform* accuracy = Ui::Row("Accuracy", content, 700 * scale);
    refs.cardButtons[3] = Card(accuracy);
    AddText(Rect("Title", accuracy, {0, 1}, {1, 1}, {-80, 90 * scale}, {0, -65 * scale}), "progress_accuracy",
            static_cast<int>(52 * scale), TextAnchor::MiddleLeft, Color::white(), true);
    for (int i = 0; i < 5; ++i) {
        const float y = -170 * scale - static_cast<float>(i) * 105 * scale;
        RectTransform* row = Rect(kBarKeys[i], accuracy, {0, 1}, {1, 1}, {-80, 90 * scale}, {0, y});
        AddText(Rect("Label", row, {0, 0}, {0.3f, 1}), kBarKeys[i], static_cast<int>(40 * scale),
                TextAnchor::MiddleLeft, Ui::Lavender);
        Text* value = AddText(Rect("Value", row, {0.82f, 0}, {1, 1}), {}, static_cast<int>(40 * scale),
                              TextAnchor::MiddleRight, Color::white(), true);
        RectTransform* bar = Rect("Bar", row, {0.3f, 0.5f}, {0.8f, 0.5f}, {0, 28 * scale});
        refs.bars[static_cast<std::size_t>(i)] = Ui::AddBar(bar, kBarColours[i], value);
    }
    return tab->gameObject().AddComponent<StatTabBehaviour>(refs, services);
}

TrophyBehaviour* BuildTrophyCard(RectTransform* grid, TrophyTypeEnum kind,
                                 const ProgressServicesProvider& services, float scale) {
    RectTransform* card = CreateRect("Trophy" + std::to_string(static_cast<int>(kind)), grid);
    AddShape(card, "rounded_rect", Ui::Surface);
    TrophyBehaviour::Refs refs;
    RectTransform* hexagon =
        Rect("Hexagon", card, {0.5f, 1}, {0.5f, 1}, {300 * scale, 300 * scale}, {0, -180 * scale});
    refs.hexagon = Ui::AddImage(hexagon, nullptr, Color::white());
    RectTransform* content = Rect("Content", hexagon, {0.12f, 0.12f}, {0.88f, 0.88f});
    refs.hexagonContent = Ui::AddImage(content, nullptr, Color::white());
    refs.title = AddText(Rect("Title", card, {0, 1}, {1, 1}, {-40, 70 * scale}, {0, -380 * scale}), {},
                         static_cast<int>(46 * scale), TextAnchor::MiddleCenter, Color::white(), true);
    refs.subtitle = AddText(Rect("Subtitle", card, {0, 1}, {1, 1}, {-50, 110 * scale}, {0, -470 * scale}), {},
                            static_cast<int>(34 * scale), TextAnchor::MiddleCenter, Ui::Lavender);
    refs.gauge = AddText(Rect("Gauge", card, {0, 0}, {1, 0}, {-40, 60 * scale}, {0, 110 * scale}), {},
                         static_cast<int>(38 * scale), TextAnchor::MiddleCenter, Color::white(), true);
    RectTransform* slider =
        Rect("Progression", card, {0.12f, 0}, {0.88f, 0}, {0, 24 * scale}, {0, 55 * scale});
    Ui::AddShape(slider, "rounded_rect_small", Ui::Track);
    RectTransform* fill = Rect("Fill", Rect("FillArea", slider, {0, 0}, {1, 1}), {0, 0}, {1, 1});
    Ui::AddShape(fill, "rounded_rect_small", Ui::Accent);
    refs.progression = slider->gameObject().AddComponent<Slider>();
    refs.progression->SetInteractable(false);
    refs.progression->SetFillRect(fill);
    return card->gameObject().AddComponent<TrophyBehaviour>(refs, services);
}

TrophyTabBehaviour* BuildTrophyTab(RectTransform* body, const ProgressServicesProvider& services, float scale,
                                   float width) {
    RectTransform* tab = Rect("TrophyTab", body, {0, 0}, {1, 1});
    RectTransform* gridRect = Rect("Grid", tab, {0, 0}, {1, 1});
    auto* grid = gridRect->gameObject().AddComponent<GridLayoutGroup>();
    const float margin = Screen::ScreenDevice::IsTablet() ? TrophyTabBehaviour::TabletMargin : 60,
                spacing = 40 * scale;
    const float cell = (width - 2 * margin - spacing) / 2;
    grid->cellSize = {cell, 720 * scale};
    grid->spacing = {spacing, spacing};
    grid->padding.left = grid->padding.right = static_cast<int>(margin);
    grid->padding.top = static_cast<int>(20 * scale);
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    grid->childAlignment = TextAnchor::UpperCenter;
    std::vector<TrophyBehaviour*> cards;
    for (TrophyTypeEnum kind : Lessons::TrophyUtils::AllTypes())
        cards.push_back(BuildTrophyCard(gridRect, kind, services, scale));
    return tab->gameObject().AddComponent<TrophyTabBehaviour>(cards, grid);
}

}  // namespace

ProgressScreenBehaviour* ProgressScreenBehaviour::Build(engine::GameObject* parent,
                                                        ProgressServicesProvider services) {
    const bool tablet = Screen::ScreenDevice::IsTablet();
    const float scale = tablet ? 1.6f : 1.0f;
    const float width = tablet ? 2484 : 1242;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 90);
    s.content->AddComponent<Image>()->SetColor(Ui::Backdrop);
    RectTransform* content = &RectTransform::Of(*s.content);
    Refs refs;

    // The two tab buttons, their labels, highlights and the trophies' dot.
    RectTransform* header =
        Rect("Tabs", content, {0, 1}, {1, 1}, {0, kHeader * scale}, {0, -kHeader * scale / 2});
    auto tabButton = [&](const std::string& name, float from, float to, const std::string& key, Text** label,
                         Image** highlight) {
        RectTransform* rect = Rect(name, header, {from, 0}, {to, 1});
        Image* hit = Ui::AddImage(rect, nullptr, {1, 1, 1, 0}, true);
        *label = AddText(Rect("Label", rect, {0, 0}, {1, 1}, {0, 0}, {0, 10 * scale}), key,
                         static_cast<int>(56 * scale), TextAnchor::MiddleCenter, UnselectedColor, true);
        RectTransform* mark = Rect("Highlight", rect, {0.2f, 0}, {0.8f, 0}, {0, 10 * scale}, {0, 30 * scale});
        *highlight = AddShape(mark, "rounded_rect_small", Ui::Accent);
        return Ui::AddButton(rect, hit);
    };
    refs.statTabButton =
        tabButton("StatTabButton", 0, 0.5f, "progress_tab_statistics", &refs.statLabel, &refs.statHighlight);
    refs.trophyTabButton = tabButton("TrophyTabButton", 0.5f, 1, "progress_tab_trophies", &refs.trophyLabel,
                                     &refs.trophyHighlight);
    RectTransform* dot = Rect("NotificationDot", &refs.trophyTabButton->rectTransform(), {0.82f, 0.5f},
                              {0.82f, 0.5f}, {34 * scale, 34 * scale}, {0, 30 * scale});
    refs.notificationIcon = AddShape(dot, "circle", {1.0f, 0.36f, 0.36f, 1});

    RectTransform* body = Rect("Body", content, {0, 0}, {1, 1}, {0, -(kHeader + kBottomBar) * scale},
                               {0, (kBottomBar - kHeader) * scale / 2});
    refs.statTab = BuildStatTab(body, services, scale);
    refs.trophyTab = BuildTrophyTab(body, services, scale, width);
    return s.Finish<ProgressScreenBehaviour>(refs, std::move(services));
}

}  // namespace StompwellScripts::Progress
