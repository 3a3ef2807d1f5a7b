/*
 * Builds the whole onboarding as an object tree and hands it out as two named templates, one for
 * phones and one for tablets. Register stores a factory per name; a factory loads the genres with
 * GeneratedCategories, passes them to Build and attaches a behaviour that reports the object's
 * end. Build makes a dark container holding a content object of fixed design size, fills that with
 * four overlapping slides, the progress dots and the next button, and gathers the pointers in a
 * Refs that the OnboardingManager receives while everything is still inactive. Positions are
 * mostly anchors, fractions of the parent counted from its lower left corner.
 */
#include "onboarding/OnboardingTemplate.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/io/Assets.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/kit/Build.h"
#include "onboarding/OnboardingLinks.h"
#include "pad/settings/SettingsScreen.h"
#include "shell/i18n/TranslatableElement.h"
#include "shell/utils/ui/Palette.h"

namespace StompwellScripts::Onboarding {

namespace {

using namespace engine::ui;
using namespace engine::ui::kit;
using engine::GameObject;

const Color kBackground{0.06f, 0.06f, 0.09f, 1};
const Color kSoft{1, 1, 1, 0.72f};
const Color kDot{1, 1, 1, 0.25f};
// Pad faces of the illustrations, by sample group colour.
const Color kPadColours[] = {{0.98f, 0.36f, 0.42f, 1}, {0.36f, 0.62f, 1.0f, 1}, {0.99f, 0.75f, 0.25f, 1},
                             {0.45f, 0.85f, 0.55f, 1}, {0.72f, 0.46f, 1.0f, 1}, {0.3f, 0.85f, 0.9f, 1}};

// Each key doubles as the file name of the genre's cover and music. The order matters to the
// content slide, which shows the first three covers that loaded and puts the third in front.
const char* const kGenres[] = {"catalog_category_hip_hop", "catalog_category_electro",
                               "catalog_category_chill", "catalog_category_trap"};

// The two measures that differ between the phone and tablet designs; what is not in here is shared
// by both.
struct Metrics {
    float side;   // inset of the slides' content from the left and right edges, in anchors
    float tiles;  // side of the genre tiles' square
};

// A slide of the given kind filling the slides' area, faded through its own canvas group.
template <class T = OnboardingSlide>
T* AddSlide(const std::string& name, GameObject* parent) {
    // Every slide covers the same full area, so slides lie on top of each other and depend on the
    // manager to keep a single one in view.
    engine::GameObject* rect = Stretch(name, parent, {0, 0}, {1, 1});
    T* slide = rect->AddComponent<T>();
    slide->CanvasGroup = rect->AddComponent<engine::ui::CanvasGroup>();
    return slide;
}

// The title and body of a slide in its lower part.
void AddTexts(OnboardingSlide* slide, const std::string& key, const Metrics& m, float top = 0.36f) {
    // With the default top of 0.36 the title takes 0.24 to 0.36 and the body 0.09 to 0.23. That
    // leaves the strip below 0.07 free for the link lines of the welcome and gameplay slides, so a
    // lower top would run the body into them.
    GameObject* o = &slide->gameObject();
    Text* title = i18n::Translated(Label(*Stretch("Title", o, {m.side, top - 0.12f}, {1 - m.side, top}), 74,
                                         Color::white(), TextAnchor::MiddleCenter, true),
                                   key + "_title");
    // A translation that wraps to more lines than the band holds runs past it instead of losing
    // lines.
    title->verticalOverflow = Text::VerticalWrapMode::Overflow;
    i18n::Translated(Label(*Stretch("Body", o, {m.side, top - 0.27f}, {1 - m.side, top - 0.13f}), 44, kSoft,
                           TextAnchor::UpperCenter, false),
                     key + "_body");
}

// A square area of the slide's upper part, centred, for the illustration.
RectTransform* Illustration(OnboardingSlide* slide, float size) {
    // Both anchors are the same point, so the size counts in design units and the area stays
    // square whatever the slide's proportions.
    return &RectTransform::Of(
        *Span("Illustration", &slide->gameObject(), {0.5f, 0.66f}, {0.5f, 0.66f}, {size, size}));
}

void AddPadGrid(RectTransform* area, int columns, int rows, int highlighted) {
    const float gap = 0.04f;
    // The gaps are taken off first and the rest is shared out: three columns give (1 - 0.08) / 3,
    // about 0.307 each, and four rows give (1 - 0.12) / 4 = 0.22.
    const float w = (1 - gap * (columns - 1)) / columns, h = (1 - gap * (rows - 1)) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int i = r * columns + c;
            // Anchors count upwards while rows count downwards, hence the 1 minus. Of four rows,
            // row 0 starts at 1 - 0.22 = 0.78 and row 3 at 1 - 0.88 - 0.12 = 0.
            const Vector2 min{c * (w + gap), 1 - (r + 1) * h - r * gap};
            // Six colours over three columns repeat from the third row on: pad 6 has the colour of
            // pad 0.
            Color colour = kPadColours[i % 6];
            if (highlighted >= 0 && i != highlighted) colour.a = 0.35f;
            Picture(*Stretch("Pad" + std::to_string(i), &area->gameObject(), min, {min.x + w, min.y + h}),
                    "rounded_rect", colour, true);
        }
}

// Shows the full pad grid with no pad singled out, and puts the terms line in the strip that
// AddTexts leaves free.
OnboardingSlide* BuildWelcome(GameObject* parent, const Metrics& m) {
    OnboardingSlide* slide = AddSlide("Welcome", parent);
    AddPadGrid(Illustration(slide, 640), 3, 4, -1);
    AddTexts(slide, "onboarding_welcome", m);
    // The terms of service, linked from the sentence that asks for them.
    engine::GameObject* termsRect =
        Stretch("Terms", &slide->gameObject(), {m.side, 0.0f}, {1 - m.side, 0.07f});
    Text* terms = i18n::Translated(Label(*termsRect, 34, kSoft, TextAnchor::MiddleCenter, false),
                                   "onboarding_welcome_terms");
    // Link tags count as markup only with rich text on; without it they would be shown as plain
    // characters.
    terms->SetSupportRichText(true);
    // The handler sits on the same object as the text and gets its taps through it, so the text
    // has to take part in hit testing.
    terms->SetRaycastTarget(true);
    auto* handler = termsRect->AddComponent<TextMeshProLinkClickHandler>();
    handler->_text = terms;
    handler->_termsOfServiceUrl = ConfiguredTermsOfServiceUrl();
    return slide;
}

// Makes one tile per category but gives it neither name nor cover: the slide deals the categories
// out to the tiles when it starts, and throws if there are more tiles than categories.
OnboardingCategorySelection* BuildGenres(GameObject* parent, const Metrics& m,
                                         std::vector<OnboardingCategorySelectionSo> categories) {
    auto* slide = AddSlide<OnboardingCategorySelection>("FavouriteGenre", parent);
    GameObject* o = &slide->gameObject();
    i18n::Translated(Label(*Stretch("Title", o, {m.side, 0.83f}, {1 - m.side, 0.95f}), 70, Color::white(),
                           TextAnchor::MiddleCenter, true),
                     "onboarding_genre_title");
    i18n::Translated(Label(*Stretch("Body", o, {m.side, 0.77f}, {1 - m.side, 0.83f}), 40, kSoft,
                           TextAnchor::MiddleCenter, false),
                     "onboarding_genre_body");
    engine::GameObject* grid = Span("Tiles", o, {0.5f, 0.42f}, {0.5f, 0.42f}, {m.tiles, m.tiles});
    // Two columns with one gap make a tile (1 - 0.05) / 2 = 0.475 wide. Tile 0 sits at x 0, y
    // 0.525 and tile 3 at x 0.525, y 0. The square is full with four tiles; a fifth would land
    // below it, at y -0.525.
    const float gap = 0.05f, size = (1 - gap) / 2;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const float x = (i % 2) * (size + gap), y = 1 - (i / 2 + 1) * size - (i / 2) * gap;
        engine::GameObject* tile = Stretch("Tile" + std::to_string(i), grid, {x, y}, {x + size, y + size});
        auto* container = tile->AddComponent<OnboardingCategoryContainer>();
        // Reaches 14 units past the tile on each side and is added before the cover, so the cover
        // hides its middle and just a rim shows around the selected tile.
        engine::GameObject* glow = Stretch("Glow", tile, {0, 0}, {1, 1}, {-14, -14}, {14, 14});
        Picture(*glow, "rounded_rect", Palette::Orange, true);
        container->_selectionGlow = glow;
        engine::GameObject* cover = Stretch("Cover", tile, {0, 0}, {1, 1});
        container->_cover = Picture(*cover, "", Color::white(), true);
        auto* button = tile->AddComponent<Button>();
        button->SetTargetGraphic(container->_cover);
        container->Button = button;
        // Darkens the lowest 24 percent of the cover so that the white name stays readable on a
        // bright picture.
        engine::GameObject* strip = Stretch("NameStrip", tile, {0, 0}, {1, 0.24f});
        Picture(*strip, "", {0, 0, 0, 0.55f}, true);
        container->_categoryName = Label(*Stretch("Name", strip, {0, 0}, {1, 1}), 44, Color::white(),
                                         TextAnchor::MiddleCenter, true);
        // The order of this list is the order of the tiles, and the first entry is the one
        // selected for the user at the start.
        slide->_containers.push_back(container);
    }
    // Moved only after the loop, which still reads the size.
    slide->_categories = std::move(categories);
    return slide;
}

OnboardingSlide* BuildContent(GameObject* parent, const Metrics& m,
                              const std::vector<OnboardingCategorySelectionSo>& categories) {
    OnboardingSlide* slide = AddSlide("Content", parent);
    RectTransform* area = Illustration(slide, 700);
    // A fanned stack of covers.
    const float offsets[] = {-0.3f, 0.3f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // The offsets shrink to 0.18 of the area: the left cover is centred at 0.32, the right one
        // at 0.68 and the last at 0.5.
        const float x = 0.5f + offsets[i] * 0.6f;
        engine::GameObject* cover = Span("Cover" + std::to_string(i), &area->gameObject(), {x, 0.5f},
                                         {x, 0.5f}, {i == 2 ? 480.0f : 400.0f, i == 2 ? 480.0f : 400.0f});
        // Tilts the left cover by 9, the right one by -9 and leaves the middle one straight.
        RectTransform::Of(*cover).SetLocalRotation(offsets[i] * -30);
        // The middle cover is made last, so it lies over the other two; it is also larger and
        // undimmed.
        Image* image = Picture(*cover, "", i == 2 ? Color::white() : Color{0.8f, 0.8f, 0.8f, 1}, true);
        // With fewer than three genres loaded, the remaining covers stay plain panels instead of
        // reading past the end of the list.
        if (static_cast<std::size_t>(i) < categories.size())
            image->SetSprite(categories[static_cast<std::size_t>(i)].Cover);
    }
    AddTexts(slide, "onboarding_content", m);
    return slide;
}

OnboardingSlide* BuildGameplay(GameObject* parent, const Metrics& m) {
    OnboardingSlide* slide = AddSlide("Gameplay", parent);
    RectTransform* area = Illustration(slide, 640);
    // Index 4 is the middle pad of the three by three grid: row 1, column 1.
    AddPadGrid(area, 3, 3, 4);
    // The judgement sits on a badge over the middle pad, not loose over its neighbours.
    engine::GameObject* badge = Stretch("Perfect", &area->gameObject(), {0.17f, 0.41f}, {0.83f, 0.59f});
    Picture(*badge, "rounded_rect", {0.08f, 0.06f, 0.16f, 0.88f}, true);
    Text* perfect = i18n::Translated(Label(*Stretch("Label", badge, {0, 0}, {1, 1}, {20, 0}, {-20, 0}), 60,
                                           Color::white(), TextAnchor::MiddleCenter, true),
                                     "onboarding_gameplay_feedback");
    // A long translation is shortened with an ellipsis, so it cannot run over the edge of the
    // badge.
    perfect->horizontalOverflow = Text::HorizontalWrapMode::Ellipsis;
    AddTexts(slide, "onboarding_gameplay", m);
    engine::GameObject* linkRect =
        Stretch("Follow", &slide->gameObject(), {m.side, 0.0f}, {1 - m.side, 0.07f});
    Text* text = i18n::Translated(Label(*linkRect, 36, Palette::Orange, TextAnchor::MiddleCenter, true),
                                  "onboarding_gameplay_follow");
    auto* button = linkRect->AddComponent<Button>();
    // The text itself is the button's graphic, which is why it is made a raycast target below:
    // there is no picture behind it to catch the tap.
    button->SetTargetGraphic(text);
    text->SetRaycastTarget(true);
    auto* link = linkRect->AddComponent<HyperlinkText>();
    link->_button = button;
    link->_url = SettingsScreen::ConfiguredLinks().instagram;
    return slide;
}

// Splits the row evenly: of four dots, dot 1 spans 0.25 to 0.5. In the 360 unit row a cell is 90
// wide, enough for the 64 unit selected mark. Both looks are built into the cell and handed to the
// bar. The count must be above zero.
OnboardingSlideBar* AddDot(GameObject* row, int index, int count) {
    const float step = 1.0f / count;
    engine::GameObject* cell =
        Stretch("Dot" + std::to_string(index), row, {index * step, 0}, {(index + 1) * step, 1});
    auto* bar = cell->AddComponent<OnboardingSlideBar>();
    engine::GameObject* selected = Span("Selected", cell, {0.5f, 0.5f}, {0.5f, 0.5f}, {64, 22});
    Picture(*selected, "rounded_rect_small", Palette::Orange, true);
    engine::GameObject* unselected = Span("Unselected", cell, {0.5f, 0.5f}, {0.5f, 0.5f}, {22, 22});
    Picture(*unselected, "circle", kDot, true);
    bar->_selected = selected;
    bar->_unselected = unselected;
    return bar;
}

// Keeps the onboarding's design size and scales it to fit the rectangle it is in, centred, so
// that the layout holds whatever canvas the screens kit draws its page with.
class FitIntoParent final : public engine::Behaviour {
public:
    explicit FitIntoParent(Vector2 reference) : _reference(reference) {}

protected:
    void Awake() override { Fit(); }
    // Repeated each frame because the container is moved to another parent after it is built, and
    // that parent may change size later.
    void LateUpdate() override { Fit(); }

private:
    void Fit() {
        GameObject* parent = gameObject().parent();
        auto* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
        // Without a parent rectangle, or with one that has no size yet, the last layout stays; the
        // next LateUpdate tries again, and the scale never becomes zero.
        if (!parentRect) return;
        const Vector2 size = parentRect->size();
        if (size.x <= 0 || size.y <= 0) return;
        // The smaller ratio wins, so nothing is cut off. The phone design in a 1080 by 2400 parent
        // gets min(1, 1.25) = 1 and leaves 240 units free above and below.
        const float scale = std::min(size.x / _reference.x, size.y / _reference.y);
        RectTransform& rect = RectTransform::Of(gameObject());
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetAnchoredPosition({0, 0});
        // Size delta is the real size only while both anchors meet in one point, as set above.
        rect.SetSizeDelta(_reference);
        rect.SetLocalScale({scale, scale, 1});
    }

    Vector2 _reference;
};

// The screens helper keeps the onboarding it was handed; it lets go of it when the onboarding
// goes, so that a later page never reaches a destroyed one.
class ReleasedFromTheScreensHelper final : public engine::Behaviour {
public:
    explicit ReleasedFromTheScreensHelper(std::function<void()> release) : _release(std::move(release)) {}

protected:
    void OnDestroy() override {
        // Calling an empty std::function would throw, so an onboarding registered without a
        // callback just goes.
        if (_release) _release();
    }

private:
    std::function<void()> _release;
};

}  // namespace

OnboardingManager* OnboardingTemplates::Build(engine::GameObject* parent, bool tablet,
                                              std::vector<OnboardingCategorySelectionSo> categories) {
    // Laid out on a 1080 by 1920 phone and a 1536 by 2048 tablet, then fitted into the element.
    const Metrics m = tablet ? Metrics{0.16f, 860} : Metrics{0.08f, 880};
    const Vector2 reference = tablet ? Vector2{1536, 2048} : Vector2{1080, 1920};
    GameObject* root = GameObject::Create(tablet ? TabletTemplateName : PhoneTemplateName, parent);
    // Built inactive so that the manager wakes only once its references are in place.
    root->SetActive(false);

    engine::GameObject* container = Stretch("OnboardingContainer", root, {0, 0}, {1, 1});
    // The background belongs to the container, not to the fitted content, so it also covers the
    // margins left where the proportions differ.
    Picture(*container, "", kBackground, true);
    OnboardingManager::Refs refs;
    refs._container = &RectTransform::Of(*container);
    refs._canvasGroup = container->AddComponent<engine::ui::CanvasGroup>();
    engine::GameObject* content = Stretch("Content", container, {0.5f, 0.5f}, {0.5f, 0.5f});
    content->AddComponent<FitIntoParent>(reference);
    GameObject* c = content;

    engine::GameObject* slides = Stretch("Slides", c, {0, 0.23f}, {1, 1});
    // The order of these four is the order in which the manager steps through them, and the dots
    // below follow the same indices.
    refs._slides.push_back(BuildWelcome(slides, m));
    // Passes a copy of the categories, since the content slide still needs them for its covers.
    OnboardingCategorySelection* genres = BuildGenres(slides, m, categories);
    // The music plays from the container, which moves into the kit's element, while the source for
    // the jingle and the click stays on the root beside the manager.
    genres->_audioSource = container->AddComponent<engine::audio::AudioSource>();
    refs._slides.push_back(genres);
    refs._slides.push_back(BuildContent(slides, m, categories));
    refs._slides.push_back(BuildGameplay(slides, m));

    engine::GameObject* dots = Span("Dots", c, {0.5f, 0.19f}, {0.5f, 0.19f}, {360, 60});
    for (int i = 0; i < static_cast<int>(refs._slides.size()); ++i)
        refs._slideBars.push_back(AddDot(dots, i, static_cast<int>(refs._slides.size())));

    // Above the bottom of the page, where the screens kit draws its own page dots.
    engine::GameObject* buttonRect = Stretch("NextButton", c, {m.side, 0.085f}, {1 - m.side, 0.145f});
    const LabelledButton next = RoundedButton(*buttonRect, Palette::Orange, 54, Color::white(), 24);
    refs._nextButton = next.button;
    refs._nextButtonText = next.label;

    refs._audioSource = root->AddComponent<engine::audio::AudioSource>();
    refs._welcomeClip = engine::audio::AudioClip::LoadAsset("Onboarding/welcome_jingle.opus");
    refs._buttonClip = engine::audio::AudioClip::LoadAsset("Onboarding/button_click.opus");

    // Refs is moved away here, so anything the manager needs must be in it before this line.
    auto* manager = root->AddComponent<OnboardingManager>(std::move(refs));
    root->SetActive(true);
    return manager;
}

// The factories run later, so they hold their own copies of the flag and the callback. Genre files
// are loaded anew each time a template is built, not at registration.
void OnboardingTemplates::Register(std::function<void()> released) {
    for (const bool tablet : {false, true})
        engine::Templates::Register(
            tablet ? TabletTemplateName : PhoneTemplateName, [tablet, released](GameObject* parent) {
                GameObject& onboarding =
                    OnboardingTemplates::Build(parent, tablet, GeneratedCategories())->gameObject();
                onboarding.AddComponent<ReleasedFromTheScreensHelper>(released);
                return &onboarding;
            });
}

std::vector<OnboardingCategorySelectionSo> GeneratedCategories() {
    std::vector<OnboardingCategorySelectionSo> categories;
    for (const char* key : kGenres) {
        const std::string base = std::string("Onboarding/") + key;
        const std::string coverPath = engine::io::Assets::PathOf(base + ".png");
        // An empty path means the cover was not found; the null sprite then fails the check below.
        auto cover = coverPath.empty() ? nullptr : engine::render::LoadSprite(coverPath);
        auto music = engine::audio::AudioClip::LoadAsset(base + ".opus");
        if (!cover || !music) {
            engine::Log::Error(std::string("[Onboarding] the genre ") + key +
                               " has no generated cover or music");
            // Tiles are made from the resulting list, so a genre left out here also gets no tile
            // and the two counts still agree.
            continue;
        }
        categories.push_back({key, std::move(cover), std::move(music)});
    }
    return categories;
}

}  // namespace StompwellScripts::Onboarding
