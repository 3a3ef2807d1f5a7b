#pragma once
// The genre slide: the catalogue's genres dealt onto the tiles in a random order, the first tile
// chosen for the user with its music, a tap choosing another; leaving the slide reports the
// choice and whether it was the automatic one.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "onboarding/OnboardingSlide.h"

namespace StompwellScripts::Onboarding {

// One genre: its catalogue category key (also the localisation key of its name), its cover and
// its background music.
struct OnboardingCategorySelectionSo {
    std::string CategoryNameKey;
    std::shared_ptr<engine::ui::Sprite> Cover;
    std::shared_ptr<engine::audio::AudioClip> BackgroundAudio;
};

// One genre tile.
class OnboardingCategoryContainer final : public engine::Behaviour {
public:
    engine::ui::Image* _cover = nullptr;
    engine::ui::Text* _categoryName = nullptr;
    engine::GameObject* _selectionGlow = nullptr;
    engine::ui::Button* Button = nullptr;

    void Setup(std::shared_ptr<engine::ui::Sprite> cover, const std::string& categoryName);
    void SetSelectedState(bool selected);
};

class OnboardingCategorySelection final : public OnboardingSlide {
public:
    static constexpr double MusicDelaySeconds = 0.1;
    static constexpr float MusicFadeSeconds = 1.0f;

    std::vector<OnboardingCategoryContainer*> _containers;
    std::vector<OnboardingCategorySelectionSo> _categories;
    engine::audio::AudioSource* _audioSource = nullptr;

    void StartSlide() override;
    void EndSlide() override;
    void OnOnboardingFinished() override;
    void Bind(const OnboardingServices& services) override { _services = &services; }

    // The genre deal is random; tests fix it.
    void SetRandomSeed(unsigned seed) { _random.seed(seed); }

    const OnboardingCategorySelectionSo* SelectedCategory() const { return _selectedCategory.get(); }
    const OnboardingCategoryContainer* SelectedContainer() const { return _selectedContainer; }
    bool AutoSelected() const { return _autoSelected; }
    // The music was started and not stopped since.
    bool MusicPlaying() const { return _musicPlaying; }

private:
    void Select(OnboardingCategoryContainer* container, const OnboardingCategorySelectionSo& category);
    engine::Routine PlayMusicLater();
    void StopMusic();

    const OnboardingServices* _services = nullptr;
    OnboardingCategoryContainer* _selectedContainer = nullptr;
    std::shared_ptr<const OnboardingCategorySelectionSo> _selectedCategory;
    bool _autoSelected = false;
    bool _musicPlaying = false;
    engine::RoutineHandle _musicStart;
    std::mt19937 _random{std::random_device{}()};
};

}  // namespace StompwellScripts::Onboarding
