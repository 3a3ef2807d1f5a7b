#include "shell/screens/PlaceholderScreen.h"

#include "engine/core/Templates.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace StompwellScripts::Screen {

using namespace engine::ui;

PlaceholderScreen* PlaceholderScreens::Build(engine::GameObject* parent, const std::string& name,
                                             ScreenNavigationEnum id) {
    ScreenSkeleton s = ScreenSkeleton::Build(name, parent, 100);
    Image* background = s.content->AddComponent<Image>();
    background->SetColor({0.12f, 0.12f, 0.15f, 1});

    engine::GameObject* label = CreateUIObject("Name", s.content);
    RectTransform& labelRect = RectTransform::Of(*label);
    // The anchors span the full width and the band from 45% to 55% of the height; with a zero size
    // delta the label is exactly that band.
    labelRect.SetAnchors({0, 0.45f}, {1, 0.55f});
    labelRect.SetSizeDelta({0, 0});
    Text* text = label->AddComponent<Text>();
    text->SetText(name);
    text->SetFontSize(56);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::white());
    text->SetRaycastTarget(false);

    engine::GameObject* close = CreateUIObject("Close", s.content);
    RectTransform& closeRect = RectTransform::Of(*close);
    closeRect.SetAnchors({1, 1}, {1, 1});
    // With pivot and anchors both at the top right corner, the offset of -30 puts the button
    // between 30 and 150 units from the top and right edges.
    closeRect.SetPivot({1, 1});
    closeRect.SetSizeDelta({120, 120});
    closeRect.SetAnchoredPosition({-30, -30});
    Image* closeImage = close->AddComponent<Image>();
    closeImage->SetSprite(engine::render::AppSprite("icon_close"));
    Button* button = close->AddComponent<Button>();
    button->SetTargetGraphic(closeImage);

    PlaceholderScreen* screen = s.Finish<PlaceholderScreen>(id);
    engine::WeakRef<PlaceholderScreen> weak(screen);
    button->onClick.Subscribe([weak] {
        // Close hides without a transition, so the screen reaches Hidden within the click itself.
        if (PlaceholderScreen* target = weak.Get()) target->Close();
    });
    return screen;
}

void PlaceholderScreens::RegisterMissing() {
    using N = ScreenTemplateNames;
    using E = ScreenNavigationEnum;
    // Phone and tablet variants have separate template names but share one screen id, so
    // navigation by id does not depend on the layout.
    const std::pair<const char*, E> table[] = {
        {N::LessonList, E::LessonList},
        {N::Catalogue, E::CatalogueScreen},
        {N::SampleListPhone, E::SampleList},
        {N::SampleListTablet, E::SampleList},
        {N::SuggestionPhone, E::SuggestionPack},
        {N::SuggestionTablet, E::SuggestionPack},
        {N::PendingPerformance, E::PendingPerformanceScreen},
        {N::EditPerformance, E::EditPerformance},
        {N::DeletePerformance, E::DeletePerformance},
        {N::SavedPerformance, E::SavedPerformanceScreen},
        {N::RenamePerformance, E::RenamePerformance},
        {N::FpsCounter, E::FPSCounter},
        {N::HandPlacing, E::HandPlacingPopup},
        {N::Progress, E::ProgressScreen},
        {N::TrophyUnlocked, E::TrophyUnlockedScreen},
        {N::Settings, E::SettingsScreen},
        {N::IncentivePhone, E::IncentivePopup},
        {N::IncentiveTablet, E::IncentivePopup},
    };
    for (const auto& [name, id] : table) {
        // A name that is already registered keeps its builder, which also makes a second call of
        // this method harmless to the first.
        if (engine::Templates::Has(name)) continue;
        // The registered builder outlives this loop, so it captures its own copies of the name and
        // id.
        const std::string templateName = name;
        const E screenId = id;
        engine::Templates::Register(templateName, [templateName, screenId](engine::GameObject* parent) {
            return &Build(parent, templateName, screenId)->gameObject();
        });
    }
}

}  // namespace StompwellScripts::Screen
