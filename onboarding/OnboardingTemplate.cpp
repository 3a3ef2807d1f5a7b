#include "onboarding/OnboardingTemplate.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/io/Assets.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "lessons/guidance/GuidanceUi.h"
#include "onboarding/OnboardingLinks.h"
#include "pad/settings/SettingsScreen.h"

namespace StompwellScripts::Onboarding {

namespace {

using namespace engine::ui;
using engine::GameObject;
namespace Ui = Tutorial::Ui;

const Color kBackground{0.06f, 0.06f, 0.09f, 1};
const Color kAccent{1.0f, 0.55f, 0.16f, 1};
const Color kSoft{1, 1, 1, 0.72f};
const Color kDot{1, 1, 1, 0.25f};
// Pad faces of the illustrations, by sample group colour.
const Color kPadColours[] = {{0.98f, 0.36f, 0.42f, 1}, {0.36f, 0.62f, 1.0f, 1}, {0.99f, 0.75f, 0.25f, 1},
                             {0.45f, 0.85f, 0.55f, 1}, {0.72f, 0.46f, 1.0f, 1}, {0.3f, 0.85f, 0.9f, 1}};

const char* const kGenres[] = {"catalog_category_hip_hop", "catalog_category_electro",
                               "catalog_category_chill", "catalog_category_trap"};

struct Metrics {
    float side;   // inset of the slides' content from the left and right edges, in anchors
    float tiles;  // side of the genre tiles' square
};

// A slide of the given kind filling the slides' area, faded through its own canvas group.
template <class T = OnboardingSlide>
T* AddSlide(const std::string& name, GameObject* parent) {
    RectTransform* rect = Ui::Rect(name, parent, {0, 0}, {1, 1});
    T* slide = rect->gameObject().AddComponent<T>();
    slide->CanvasGroup = rect->gameObject().AddComponent<engine::ui::CanvasGroup>();
    return slide;
}

// The title and body of a slide in its lower part.
void AddTexts(OnboardingSlide* slide, const std::string& key, const Metrics& m, float top = 0.36f) {
    GameObject* o = &slide->gameObject();
    Text* title = Ui::AddLabel(Ui::Rect("Title", o, {m.side, top - 0.12f}, {1 - m.side, top}), key + "_title",
                               74, Color::white());
    title->verticalOverflow = Text::VerticalWrapMode::Overflow;
    Ui::AddLabel(Ui::Rect("Body", o, {m.side, top - 0.27f}, {1 - m.side, top - 0.13f}), key + "_body", 44,
                 kSoft, TextAnchor::UpperCenter, FontStyle::Normal);
}

// A square area of the slide's upper part, centred, for the illustration.
RectTransform* Illustration(OnboardingSlide* slide, float size) {
    RectTransform* rect = Ui::Rect("Illustration", &slide->gameObject(), {0.5f, 0.66f}, {0.5f, 0.66f});
    rect->SetSizeDelta({size, size});
    return rect;
}

void AddPadGrid(RectTransform* area, int columns, int rows, int highlighted) {
    const float gap = 0.04f;
    const float w = (1 - gap * (columns - 1)) / columns, h = (1 - gap * (rows - 1)) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int i = r * columns + c;
            const Vector2 min{c * (w + gap), 1 - (r + 1) * h - r * gap};
            Color colour = kPadColours[i % 6];
            if (highlighted >= 0 && i != highlighted) colour.a = 0.35f;
            Ui::AddImage(
                Ui::Rect("Pad" + std::to_string(i), &area->gameObject(), min, {min.x + w, min.y + h}), colour,
                "rounded_rect");
        }
}

OnboardingSlide* BuildWelcome(GameObject* parent, const Metrics& m) {
    OnboardingSlide* slide = AddSlide("Welcome", parent);
    AddPadGrid(Illustration(slide, 640), 3, 4, -1);
    AddTexts(slide, "onboarding_welcome", m);
    // The terms of service, linked from the sentence that asks for them.
    RectTransform* termsRect = Ui::Rect("Terms", &slide->gameObject(), {m.side, 0.0f}, {1 - m.side, 0.07f});
    Text* terms = Ui::AddLabel(termsRect, "onboarding_welcome_terms", 34, kSoft, TextAnchor::MiddleCenter,
                               FontStyle::Normal);
    terms->SetSupportRichText(true);
    terms->SetRaycastTarget(true);
    auto* handler = termsRect->gameObject().AddComponent<TextMeshProLinkClickHandler>();
    handler->_text = terms;
    handler->_termsOfServiceUrl = ConfiguredTermsOfServiceUrl();
    return slide;
}

OnboardingCategorySelection* BuildGenres(GameObject* parent, const Metrics& m,
                                         std::vector<OnboardingCategorySelectionSo> categories) {
    auto* slide = AddSlide<OnboardingCategorySelection>("FavouriteGenre", parent);
    GameObject* o = &slide->gameObject();
    Ui::AddLabel(Ui::Rect("Title", o, {m.side, 0.83f}, {1 - m.side, 0.95f}), "onboarding_genre_title", 70,
                 Color::white());
    Ui::AddLabel(Ui::Rect("Body", o, {m.side, 0.77f}, {1 - m.side, 0.83f}), "onboarding_genre_body", 40,
                 kSoft, TextAnchor::MiddleCenter, FontStyle::Normal);
    RectTransform* grid = Ui::Rect("Tiles", o, {0.5f, 0.42f}, {0.5f, 0.42f});
    grid->SetSizeDelta({m.tiles, m.tiles});
    const float gap = 0.05f, size = (1 - gap) / 2;
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const float x = (i % 2) * (size + gap), y = 1 - (i / 2 + 1) * size - (i / 2) * gap;
        RectTransform* tile =
            Ui::Rect("Tile" + std::to_string(i), &grid->gameObject(), {x, y}, {x + size, y + size});
        auto* container = tile->gameObject().AddComponent<OnboardingCategoryContainer>();
        RectTransform* glow = Ui::Rect("Glow", &tile->gameObject(), {0, 0}, {1, 1}, {-14, -14}, {14, 14});
        Ui::AddImage(glow, kAccent, "rounded_rect");
        container->_selectionGlow = &glow->gameObject();
        RectTransform* cover = Ui::Rect("Cover", &tile->gameObject(), {0, 0}, {1, 1});
        container->_cover = Ui::AddImage(cover, Color::white());
        auto* button = tile->gameObject().AddComponent<Button>();
        button->SetTargetGraphic(container->_cover);
        container->Button = button;
        RectTransform* strip = Ui::Rect("NameStrip", &tile->gameObject(), {0, 0}, {1, 0.24f});
        Ui::AddImage(strip, {0, 0, 0, 0.55f});
        container->_categoryName =
            Ui::AddLabel(Ui::Rect("Name", &strip->gameObject(), {0, 0}, {1, 1}), "", 44, Color::white());
        slide->_containers.push_back(container);
    }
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
        const float x = 0.5f + offsets[i] * 0.6f;
        RectTransform* cover =
            Ui::Rect("Cover" + std::to_string(i), &area->gameObject(), {x, 0.5f}, {x, 0.5f});
        cover->SetSizeDelta(Vector2{i == 2 ? 480.0f : 400.0f, i == 2 ? 480.0f : 400.0f});
        cover->SetLocalRotation(offsets[i] * -30);
        Image* image = Ui::AddImage(cover, i == 2 ? Color::white() : Color{0.8f, 0.8f, 0.8f, 1});
        if (static_cast<std::size_t>(i) < categories.size())
            image->SetSprite(categories[static_cast<std::size_t>(i)].Cover);
    }
    AddTexts(slide, "onboarding_content", m);
    return slide;
}

OnboardingSlide* BuildGameplay(GameObject* parent, const Metrics& m) {
    OnboardingSlide* slide = AddSlide("Gameplay", parent);
    RectTransform* area = Illustration(slide, 640);
    AddPadGrid(area, 3, 3, 4);
    // The judgement sits on a badge over the middle pad, not loose over its neighbours.
    RectTransform* badge = Ui::Rect("Perfect", &area->gameObject(), {0.17f, 0.41f}, {0.83f, 0.59f});
    Ui::AddImage(badge, {0.08f, 0.06f, 0.16f, 0.88f}, "rounded_rect");
    Text* perfect = Ui::AddLabel(Ui::Rect("Label", &badge->gameObject(), {0, 0}, {1, 1}, {20, 0}, {-20, 0}),
                                 "onboarding_gameplay_feedback", 60, Color::white());
    perfect->horizontalOverflow = Text::HorizontalWrapMode::Ellipsis;
    AddTexts(slide, "onboarding_gameplay", m);
    RectTransform* linkRect = Ui::Rect("Follow", &slide->gameObject(), {m.side, 0.0f}, {1 - m.side, 0.07f});
    Text* text = Ui::AddLabel(linkRect, "onboarding_gameplay_follow", 36, kAccent);
    auto* button = linkRect->gameObject().AddComponent<Button>();
    button->SetTargetGraphic(text);
    text->SetRaycastTarget(true);
    auto* link = linkRect->gameObject().AddComponent<HyperlinkText>();
    link->_button = button;
    link->_url = SettingsScreen::ConfiguredLinks().instagram;
    return slide;
}

OnboardingSlideBar* AddDot(GameObject* row, int index, int count) {
    const float step = 1.0f / count;
    RectTransform* cell =
        Ui::Rect("Dot" + std::to_string(index), row, {index * step, 0}, {(index + 1) * step, 1});
    auto* bar = cell->gameObject().AddComponent<OnboardingSlideBar>();
    RectTransform* selected = Ui::Rect("Selected", &cell->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f});
    selected->SetSizeDelta(Vector2{64, 22});
    Ui::AddImage(selected, kAccent, "rounded_rect_small");
    RectTransform* unselected = Ui::Rect("Unselected", &cell->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f});
    unselected->SetSizeDelta(Vector2{22, 22});
    Ui::AddImage(unselected, kDot, "circle");
    bar->_selected = &selected->gameObject();
    bar->_unselected = &unselected->gameObject();
    return bar;
}

// Keeps the onboarding's design size and scales it to fit the rectangle it is in, centred, so
// that the layout holds whatever canvas the screens kit draws its page with.
class FitIntoParent final : public engine::Behaviour {
public:
    explicit FitIntoParent(Vector2 reference) : _reference(reference) {}

protected:
    void Awake() override { Fit(); }
    void LateUpdate() override { Fit(); }

private:
    void Fit() {
        GameObject* parent = gameObject().parent();
        auto* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
        if (!parentRect) return;
        const Vector2 size = parentRect->size();
        if (size.x <= 0 || size.y <= 0) return;
        const float scale = std::min(size.x / _reference.x, size.y / _reference.y);
        RectTransform& rect = RectTransform::Of(gameObject());
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetAnchoredPosition({0, 0});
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
        if (_release) _release();
    }

private:
    std::function<void()> _release;
};

}  // namespace

OnboardingManager* OnboardingTemplates::Build(engine::GameObject* parent, bool tablet,
                                              std::vector<OnboardingCategorySelectionSo> categories,
                                              OnboardingServicesProvider services) {
    // Laid out on a 1080 by 1920 phone and a 1536 by 2048 tablet, then fitted into the element.
    const Metrics m = tablet ? Metrics{0.16f, 860} : Metrics{0.08f, 880};
    const Vector2 reference = tablet ? Vector2{1536, 2048} : Vector2{1080, 1920};
    GameObject* root = GameObject::Create(tablet ? TabletTemplateName : PhoneTemplateName, parent);
    // Built inactive so that the manager wakes only once its references are in place.
    root->SetActive(false);

    RectTransform* container = Ui::Rect("OnboardingContainer", root, {0, 0}, {1, 1});
    Ui::AddImage(container, kBackground);
    OnboardingManager::Refs refs;
    refs._container = container;
    refs._canvasGroup = container->gameObject().AddComponent<engine::ui::CanvasGroup>();
    RectTransform* content = Ui::Rect("Content", &container->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f});
    content->gameObject().AddComponent<FitIntoParent>(reference);
    GameObject* c = &content->gameObject();

    RectTransform* slides = Ui::Rect("Slides", c, {0, 0.23f}, {1, 1});
    refs._slides.push_back(BuildWelcome(&slides->gameObject(), m));
    OnboardingCategorySelection* genres = BuildGenres(&slides->gameObject(), m, categories);
    genres->_audioSource = container->gameObject().AddComponent<engine::audio::AudioSource>();
    refs._slides.push_back(genres);
    refs._slides.push_back(BuildContent(&slides->gameObject(), m, categories));
    refs._slides.push_back(BuildGameplay(&slides->gameObject(), m));

    RectTransform* dots = Ui::Rect("Dots", c, {0.5f, 0.19f}, {0.5f, 0.19f});
    dots->SetSizeDelta(Vector2{360, 60});
    for (int i = 0; i < static_cast<int>(refs._slides.size()); ++i)
        refs._slideBars.push_back(AddDot(&dots->gameObject(), i, static_cast<int>(refs._slides.size())));

    // Above the bottom of the page, where the screens kit draws its own page dots.
    RectTransform* buttonRect = Ui::Rect("NextButton", c, {m.side, 0.085f}, {1 - m.side, 0.145f});
    refs._nextButton = Ui::AddButton(buttonRect, kAccent, "", 54, Color::white());
    refs._nextButtonText = buttonRect->gameObject().GetComponentInChildren<Text>(true);

    refs._audioSource = root->AddComponent<engine::audio::AudioSource>();
    refs._welcomeClip = engine::audio::AudioClip::LoadAsset("Onboarding/welcome_jingle.opus");
    refs._buttonClip = engine::audio::AudioClip::LoadAsset("Onboarding/button_click.opus");

    auto* manager = root->AddComponent<OnboardingManager>(std::move(refs), std::move(services));
    root->SetActive(true);
    return manager;
}

void OnboardingTemplates::Register(OnboardingServicesProvider services, std::function<void()> released) {
    for (const bool tablet : {false, true})
        engine::Templates::Register(
            tablet ? TabletTemplateName : PhoneTemplateName,
            [tablet, services, released](GameObject* parent) {
                GameObject& onboarding =
                    OnboardingTemplates::Build(parent, tablet, GeneratedCategories(), services)->gameObject();
                onboarding.AddComponent<ReleasedFromTheScreensHelper>(released);
                return &onboarding;
            });
}

std::vector<OnboardingCategorySelectionSo> GeneratedCategories() {
    std::vector<OnboardingCategorySelectionSo> categories;
    for (const char* key : kGenres) {
        const std::string base = std::string("Onboarding/") + key;
        const std::string coverPath = engine::io::Assets::PathOf(base + ".png");
        auto cover = coverPath.empty() ? nullptr : engine::render::LoadSprite(coverPath);
        auto music = engine::audio::AudioClip::LoadAsset(base + ".opus");
        if (!cover || !music) {
            engine::Log::Error(std::string("[Onboarding] the genre ") + key +
                               " has no generated cover or music");
            continue;
        }
        categories.push_back({key, std::move(cover), std::move(music)});
    }
    return categories;
}

}  // namespace StompwellScripts::Onboarding
