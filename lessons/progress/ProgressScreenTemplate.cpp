// The progress screen's tree: the two tab buttons over the statistics tab's scrolling cards and
// the trophies tab's grid of four cards, leaving the bottom bar its room.
#include "engine/render/SpriteFactory.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/kit/Build.h"
#include "lessons/progress/ProgressScreen.h"
#include "lessons/progress/RowsAndBars.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Progress {

using namespace engine::ui;
using namespace engine::ui::kit;

namespace {

constexpr float kBottomBar = 200;  // the bottom tab bar's room
// Like kBottomBar, this is in phone units and is multiplied by the scale where it is used: on a
// tablet, at 1.6, the header takes 400 and the bottom bar 320.
constexpr float kHeader = 250;

// The four vinyl tiers' colours, as the trophies' metals show them.
constexpr Color kVinylColours[4] = {
    {0.80f, 0.50f, 0.28f, 1}, {0.78f, 0.80f, 0.86f, 1}, {0.98f, 0.76f, 0.22f, 1}, {0.66f, 0.82f, 0.95f, 1}};
// Index i means the same judgement here, in kBarKeys and in StatTabBehaviour::Bar: 2 is the early
// bar in all three. Reordering one alone would give a bar another one's colour, label or value.
constexpr Color kBarColours[5] = {{0.16f, 0.85f, 0.62f, 1},
                                  {0.22f, 0.55f, 1.00f, 1},
                                  {1.00f, 0.76f, 0.22f, 1},
                                  {0.80f, 0.30f, 1.00f, 1},
                                  {1.00f, 0.36f, 0.36f, 1}};
// Each key serves twice, as the translation key of the label and as the name of the row object.
// kVinylKeys does the same for the vinyl columns.
constexpr const char* kBarKeys[5] = {"progress_accuracy_perfect", "progress_accuracy_good",
                                     "progress_accuracy_early", "progress_accuracy_late",
                                     "progress_accuracy_missed"};
constexpr const char* kVinylKeys[4] = {"progress_vinyl_bronze", "progress_vinyl_silver",
                                       "progress_vinyl_gold", "progress_vinyl_platinum"};

// A card: a rounded surface that is also its button.
Button* Card(RectTransform* rect) {
    Image* surface = Picture(rect->gameObject(), "rounded_rect", Palette::ProgressCard, true);
    return Clickable(rect->gameObject(), surface);
}

// The big count and its total side by side ("12" " / 45").
RectTransform* CountPair(RectTransform* card, float y, float scale, Text** count, Text** total) {
    // The anchors stretch the row over the card's full width, so the 0 in the size means no
    // difference from that width, while 130 is a real height. The offset y is measured from the
    // card's top edge and is negative to go down.
    RectTransform* row = Span("Count", card, {0, 1}, {1, 1}, {0, 130 * scale}, {0, y});
    auto* layout = row->gameObject().AddComponent<HorizontalLayoutGroup>();
    layout->childAlignment = TextAnchor::MiddleCenter;
    // Without width expansion the two texts stay next to each other and are centred as a pair.
    // Expanded, they would share out the whole row and the total would drift away from its count.
    layout->childForceExpandWidth = false;
    layout->childForceExpandHeight = true;
    *count = Label(CreateRect("Value", row)->gameObject(), static_cast<int>(96 * scale), Color::white(),
                   TextAnchor::MiddleRight, true);
    *total = Label(CreateRect("Total", row)->gameObject(), static_cast<int>(56 * scale), Palette::Lavender,
                   TextAnchor::MiddleLeft);
    (*count)->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    (*total)->horizontalOverflow = Text::HorizontalWrapMode::Overflow;
    return row;
}

// Centred 95 below the card's top, so at scale 1 the icon covers 40 to 150. The count row, centred
// at 225 and 130 high, then covers 160 to 290, which leaves 10 between them; a larger icon would
// need the row moved down.
RectTransform* Icon(RectTransform* card, const std::string& sprite, Color color, float scale) {
    RectTransform* icon =
        Span("Icon", card, {0.5f, 1}, {0.5f, 1}, {110 * scale, 110 * scale}, {0, -95 * scale});
    Picture(icon->gameObject(), sprite, color);
    return icon;
}

StatTabBehaviour* BuildStatTab(RectTransform* body, float scale) {
    RectTransform* tab = Span("StatTab", body, {0, 0}, {1, 1});
    StatTabBehaviour::Refs refs;
    RectTransform* viewport = Span("Viewport", tab, {0, 0}, {1, 1});
    viewport->gameObject().AddComponent<RectMask2D>();
    Picture(viewport->gameObject(), "rounded_rect_small", {1, 1, 1, 0}, true);  // drags start anywhere
    RectTransform* content = Span("Content", viewport, {0, 1}, {1, 1});
    // With the pivot on the top edge, height added by the fitter grows downwards and the first
    // card stays at the top.
    content->SetPivot({0.5f, 1});
    auto* layout = content->gameObject().AddComponent<VerticalLayoutGroup>();
    layout->childForceExpandHeight = false;
    layout->spacing = 40 * scale;
    layout->padding.top = static_cast<int>(20 * scale);
    layout->padding.bottom = static_cast<int>(60 * scale);
    // Gives the content the height its rows need, from which the scroll range follows. At scale 1
    // that is rows of 400, 470 and 700, two gaps of 40 and paddings of 20 and 60, so 1730 in all.
    auto* fitter = content->gameObject().AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    auto* scroll = tab->gameObject().AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->SetViewport(viewport);
    scroll->SetContent(content);
    refs.scrollRect = scroll;
    refs.mainLayout = layout;

    // Stars and finished packs, side by side.
    RectTransform* pair = Row("StarsAndPacks", content, 400 * scale);
    // Each card is 20 narrower than its half and shifted 10 towards the outer side. The outer
    // edges thus stay flush with the row, and the gap in the middle is 40, the same as the
    // column's vertical spacing.
    RectTransform* stars = Span("Stars", pair, {0, 0}, {0.5f, 1}, {-20 * scale, 0}, {-10 * scale, 0});
    RectTransform* packs = Span("Packs", pair, {0.5f, 0}, {1, 1}, {-20 * scale, 0}, {10 * scale, 0});
    refs.cardButtons[0] = Card(stars);
    refs.cardButtons[1] = Card(packs);
    Icon(stars, "icon_star", {1.0f, 0.80f, 0.25f, 1}, scale);
    RectTransform* pads = Icon(packs, "rounded_rect_small", {0, 0, 0, 0}, scale);
    // Lays four pads out two by two inside the transparent icon. Each takes 0.45 of the side and
    // starts at 0 or 0.55, which leaves a 0.1 gap: i = 3 gives x and y of 0.55, ending at exactly
    // 1.
    for (int i = 0; i < 4; ++i) {
        const float x = static_cast<float>(i % 2) * 0.55f, y = static_cast<float>(i / 2) * 0.55f;
        Picture(Span("Pad", pads, {x, y}, {x + 0.45f, y + 0.45f})->gameObject(), "rounded_rect_small",
                Palette::Accent);
    }
    refs.starsLayout = CountPair(stars, -225 * scale, scale, &refs.starsUnlocked, &refs.totalStars);
    refs.packsLayout = CountPair(packs, -225 * scale, scale, &refs.packsFinished, &refs.totalPacks);
    i18n::Translated(
        Label(Span("Label", stars, {0, 0}, {1, 0}, {-40, 80 * scale}, {0, 60 * scale})->gameObject(),
              static_cast<int>(44 * scale), Palette::Lavender, TextAnchor::MiddleCenter),
        "progress_stars");
    i18n::Translated(
        Label(Span("Label", packs, {0, 0}, {1, 0}, {-40, 80 * scale}, {0, 60 * scale})->gameObject(),
              static_cast<int>(44 * scale), Palette::Lavender, TextAnchor::MiddleCenter),
        "progress_packs");

    // Vinyls by tier, each with its score range's tooltip above it.
    RectTransform* vinyls = Row("Vinyls", content, 470 * scale);
    refs.cardButtons[2] = Card(vinyls);
    i18n::Translated(
        Label(Span("Title", vinyls, {0, 1}, {1, 1}, {-80, 90 * scale}, {0, -65 * scale})->gameObject(),
              static_cast<int>(52 * scale), Color::white(), TextAnchor::MiddleLeft, true),
        "progress_vinyls");
    // Made once before the loop, so the four discs share one sprite and differ only in the colour
    // given to Picture.
    const auto vinylSprite =
        engine::render::MakeUiSprite(engine::render::SpriteFactory::Ring(128, 40), "progress_vinyl");
    for (int i = 0; i < 4; ++i) {
        // Each tier gets a quarter of the width. A column is 120 shorter than the card and shifted
        // down by 60, so it keeps the card's bottom edge and stops 120 below the top, clear of the
        // title, which ends at 110.
        const float from = static_cast<float>(i) / 4, to = static_cast<float>(i + 1) / 4;
        RectTransform* column =
            Span(kVinylKeys[i], vinyls, {from, 0}, {to, 1}, {0, -120 * scale}, {0, -60 * scale});
        RectTransform* disc =
            Span("Disc", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {150 * scale, 150 * scale}, {0, 62 * scale});
        Picture(disc->gameObject(), vinylSprite, kVinylColours[i]);
        Picture(Span("Label", disc, {0.5f, 0.5f}, {0.5f, 0.5f}, {40 * scale, 40 * scale})->gameObject(),
                "circle", kVinylColours[i]);
        const auto k = static_cast<std::size_t>(i);
        refs.vinylCounts[k] =
            Label(Span("Count", column, {0, 0}, {1, 0}, {0, 80 * scale}, {0, 115 * scale})->gameObject(),
                  static_cast<int>(64 * scale), Color::white(), TextAnchor::MiddleCenter, true);
        // The tier under its count reads as the cards' other small print, not smaller.
        i18n::Translated(
            Label(Span("Tier", column, {0, 0}, {1, 0}, {0, 60 * scale}, {0, 50 * scale})->gameObject(),
                  static_cast<int>(44 * scale), Palette::Lavender, TextAnchor::MiddleCenter),
            kVinylKeys[i]);
        // Anchored to the column's top edge, centred 15 below it and 70 high, so it rises 20 above
        // the column. As a child of the column it scrolls along with its disc.
        RectTransform* tip =
            Span("Tooltip", column, {0.5f, 1}, {0.5f, 1}, {190 * scale, 70 * scale}, {0, -15 * scale});
        Picture(tip->gameObject(), "rounded_rect", Color::white());
        refs.vinylTooltipTexts[k] =
            Label(Span("Text", tip, {0, 0}, {1, 1})->gameObject(), static_cast<int>(36 * scale),
                  Palette::Background, TextAnchor::MiddleCenter, true);
        refs.vinylTooltips[k] = &tip->gameObject();
        tip->gameObject().SetActive(false);
    }

    // Hit accuracy: one bar per judgement.
    RectTransform* accuracy = Row("Accuracy", content, 700 * scale);
    refs.cardButtons[3] = Card(accuracy);
    i18n::Translated(
        Label(Span("Title", accuracy, {0, 1}, {1, 1}, {-80, 90 * scale}, {0, -65 * scale})->gameObject(),
              static_cast<int>(52 * scale), Color::white(), TextAnchor::MiddleLeft, true),
        "progress_accuracy");
    for (int i = 0; i < 5; ++i) {
        // Row centres start 170 below the card's top and step by 105, which leaves 15 between rows
        // 90 high. At scale 1 the fifth is centred at 590 and ends at 635, inside the card's 700;
        // a sixth would end at 740 and need a taller card.
        const float y = -170 * scale - static_cast<float>(i) * 105 * scale;
        RectTransform* row = Span(kBarKeys[i], accuracy, {0, 1}, {1, 1}, {-80, 90 * scale}, {0, y});
        i18n::Translated(Label(Span("Label", row, {0, 0}, {0.3f, 1})->gameObject(),
                               static_cast<int>(40 * scale), Palette::Lavender, TextAnchor::MiddleLeft),
                         kBarKeys[i]);
        Text* value = Label(Span("Value", row, {0.82f, 0}, {1, 1})->gameObject(),
                            static_cast<int>(40 * scale), Color::white(), TextAnchor::MiddleRight, true);
        RectTransform* bar = Span("Bar", row, {0.3f, 0.5f}, {0.8f, 0.5f}, {0, 28 * scale});
        refs.bars[static_cast<std::size_t>(i)] = AddBar(bar, kBarColours[i], value);
    }
    // The behaviour copies refs, so this has to come after every element has been stored in it.
    return tab->gameObject().AddComponent<StatTabBehaviour>(refs);
}

// The kind goes only into the object's name here. The behaviour returned still has type None and
// needs SetType before it can stand for a trophy.
TrophyBehaviour* BuildTrophyCard(RectTransform* grid, TrophyTypeEnum kind, float scale) {
    RectTransform* card = CreateRect("Trophy" + std::to_string(static_cast<int>(kind)), grid);
    Picture(card->gameObject(), "rounded_rect", Palette::ProgressCard);
    TrophyBehaviour::Refs refs;
    RectTransform* hexagon =
        Span("Hexagon", card, {0.5f, 1}, {0.5f, 1}, {240 * scale, 240 * scale}, {0, -150 * scale});
    refs.hexagon = Picture(hexagon->gameObject(), "", Color::white());
    RectTransform* content = Span("Content", hexagon, {0.12f, 0.12f}, {0.88f, 0.88f});
    refs.hexagonContent = Picture(content->gameObject(), "", Color::white());
    // Texts as large as the statistics cards' own; on a phone's half-width card a French title
    // takes two lines and a description three, so each has the room for them.
    refs.title =
        Label(Span("Title", card, {0, 1}, {1, 1}, {-40, 120 * scale}, {0, -340 * scale})->gameObject(),
              static_cast<int>(50 * scale), Color::white(), TextAnchor::MiddleCenter, true);
    refs.subtitle =
        Label(Span("Subtitle", card, {0, 1}, {1, 1}, {-40, 172 * scale}, {0, -492 * scale})->gameObject(),
              static_cast<int>(44 * scale), Palette::Lavender, TextAnchor::MiddleCenter);
    // The card is a fixed stack. At scale 1, measured from the top, the hexagon ends at 270, the
    // title covers 280 to 400, the subtitle 406 to 578, the gauge text 580 to 640 and the slider
    // 653 to 677 of the cell's 720. Text and slider hang from the bottom edge, so a taller
    // subtitle needs a taller cell in BuildTrophyTab.
    refs.gauge = Label(Span("Gauge", card, {0, 0}, {1, 0}, {-40, 60 * scale}, {0, 110 * scale})->gameObject(),
                       static_cast<int>(44 * scale), Color::white(), TextAnchor::MiddleCenter, true);
    RectTransform* slider =
        Span("Progression", card, {0.12f, 0}, {0.88f, 0}, {0, 24 * scale}, {0, 55 * scale});
    Picture(slider->gameObject(), "rounded_rect_small", Palette::Track);
    RectTransform* fill = Span("Fill", Span("FillArea", slider, {0, 0}, {1, 1}), {0, 0}, {1, 1});
    Picture(fill->gameObject(), "rounded_rect_small", Palette::Accent);
    refs.progression = slider->gameObject().AddComponent<Slider>();
    // The slider only displays progress; left interactable, a drag could change its value.
    refs.progression->SetInteractable(false);
    refs.progression->SetFillRect(fill);
    return card->gameObject().AddComponent<TrophyBehaviour>(refs);
}

TrophyTabBehaviour* BuildTrophyTab(RectTransform* body, float scale, float width) {
    RectTransform* tab = Span("TrophyTab", body, {0, 0}, {1, 1});
    RectTransform* gridRect = Span("Grid", tab, {0, 0}, {1, 1});
    auto* grid = gridRect->gameObject().AddComponent<GridLayoutGroup>();
    const float margin = Screen::ScreenDevice::IsTablet() ? TrophyTabBehaviour::TabletMargin : 60,
                spacing = 40 * scale;
    // Two cells, the gap between them and both margins add up to the width. A phone gives (1242 -
    // 120 - 40) / 2 = 541, a tablet (2484 - 240 - 64) / 2 = 1090. The width is the caller's design
    // width, not measured from the tab.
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
        cards.push_back(BuildTrophyCard(gridRect, kind, scale));
    return tab->gameObject().AddComponent<TrophyTabBehaviour>(cards, grid);
}

}  // namespace

ProgressScreenBehaviour* ProgressScreenBehaviour::Build(engine::GameObject* parent) {
    const bool tablet = Screen::ScreenDevice::IsTablet();
    // Sizes grow by 1.6 on a tablet while the design width doubles, so elements take a smaller
    // share of the width there and the cards get more room around their texts.
    const float scale = tablet ? 1.6f : 1.0f;
    const float width = tablet ? 2484 : 1242;
    Screen::ScreenSkeleton s = Screen::ScreenSkeleton::Build(TemplateName, parent, 90);
    s.content->AddComponent<Image>()->SetColor(Palette::Background);
    RectTransform* content = &RectTransform::Of(*s.content);
    Refs refs;

    // The two tab buttons, their labels, highlights and the trophies' dot.
    RectTransform* header =
        Span("Tabs", content, {0, 1}, {1, 1}, {0, kHeader * scale}, {0, -kHeader * scale / 2});
    // Builds one tab button over the given share of the header. It returns the button and writes
    // the label and highlight through the two pointers, which the calls below aim straight at
    // fields of refs.
    auto tabButton = [&](const std::string& name, float from, float to, const std::string& key, Text** label,
                         Image** highlight) {
        RectTransform* rect = Span(name, header, {from, 0}, {to, 1});
        // A transparent image over the whole half of the header, so a tap beside the label still
        // hits the button.
        Image* hit = Picture(rect->gameObject(), "", {1, 1, 1, 0}, true);
        *label = i18n::Translated(
            Label(Span("Label", rect, {0, 0}, {1, 1}, {0, 0}, {0, 10 * scale})->gameObject(),
                  static_cast<int>(56 * scale), UnselectedColor, TextAnchor::MiddleCenter, true),
            key);
        RectTransform* mark = Span("Highlight", rect, {0.2f, 0}, {0.8f, 0}, {0, 10 * scale}, {0, 30 * scale});
        *highlight = Picture(mark->gameObject(), "rounded_rect_small", Palette::Accent);
        return Clickable(rect->gameObject(), hit);
    };
    refs.statTabButton =
        tabButton("StatTabButton", 0, 0.5f, "progress_tab_statistics", &refs.statLabel, &refs.statHighlight);
    refs.trophyTabButton = tabButton("TrophyTabButton", 0.5f, 1, "progress_tab_trophies", &refs.trophyLabel,
                                     &refs.trophyHighlight);
    RectTransform* dot = Span("NotificationDot", &refs.trophyTabButton->rectTransform(), {0.82f, 0.5f},
                              {0.82f, 0.5f}, {34 * scale, 34 * scale}, {0, 30 * scale});
    refs.notificationIcon = Picture(dot->gameObject(), "circle", {1.0f, 0.36f, 0.36f, 1});

    // Leaves the header free above and the bottom bar free below. At scale 1 the body is 450
    // shorter than the content and shifted by (200 - 250) / 2 = -25, so its top comes down by 250
    // and its bottom up by 200.
    RectTransform* body = Span("Body", content, {0, 0}, {1, 1}, {0, -(kHeader + kBottomBar) * scale},
                               {0, (kBottomBar - kHeader) * scale / 2});
    // Both tabs fill the same body and neither is hidden here, so one has to be hidden whenever
    // the other is shown.
    refs.statTab = BuildStatTab(body, scale);
    refs.trophyTab = BuildTrophyTab(body, scale, width);
    // Comes last because the behaviour is given refs by value, and both tabs and all header
    // elements must already be in it.
    return s.Finish<ProgressScreenBehaviour>(refs);
}

}  // namespace StompwellScripts::Progress
