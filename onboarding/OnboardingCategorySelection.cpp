/*
 * Keeps one chosen genre and at most one pending music start. StartSlide uses up the genre list
 * and ties each tile's button to Select, which stores a copy of the genre, moves the glow and
 * restarts the delayed music. EndSlide reports what Select stored last, which needs Bind to have
 * been called before, and OnOnboardingFinished fades the sound out.
 */
#include "onboarding/OnboardingCategorySelection.h"

#include "engine/anim/Tween.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "shell/i18n/LocalizationManager.h"
#include "shell/i18n/TranslatableElement.h"

namespace StompwellScripts::Onboarding {

void OnboardingCategoryContainer::Setup(std::shared_ptr<engine::ui::Sprite> cover,
                                        const std::string& categoryName) {
    if (_cover) _cover->SetSprite(std::move(cover));
    if (_categoryName) _categoryName->SetText(categoryName);
}

void OnboardingCategoryContainer::SetSelectedState(bool selected) {
    if (_selectionGlow) _selectionGlow->SetActive(selected);
}

void OnboardingCategorySelection::StartSlide() {
    if (_containers.size() != _categories.size())
        throw engine::Exception("Containers and categories count mismatch !");
    // The list is dealt out: the slide starts once per onboarding.
    std::vector<OnboardingCategorySelectionSo> left = std::move(_categories);
    // Makes sure the moved-from list is empty, so a second start with tiles present fails the
    // count check above.
    _categories.clear();
    for (std::size_t tile = 0; tile < _containers.size() && !left.empty(); ++tile) {
        // The loop stops once nothing is left, which keeps size() - 1 from wrapping round. Each
        // drawn genre is removed, so no two tiles get the same entry.
        std::uniform_int_distribution<std::size_t> draw(0, left.size() - 1);
        const std::size_t at = draw(_random);
        // Shared with the click handler, which needs the genre long after this loop has ended.
        auto category = std::make_shared<const OnboardingCategorySelectionSo>(std::move(left[at]));
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
        OnboardingCategoryContainer* container = _containers[tile];
        if (tile == 0) {
            Select(container, *category);
            // Must follow Select, which clears the flag on every call.
            _autoSelected = true;
        }
        container->SetSelectedState(tile == 0);
        container->Setup(
            category->Cover,
            i18n::ToUpperText(i18n::LocalizationManager::GetLocalizedValue(category->CategoryNameKey)));
        if (container->Button) {
            engine::WeakRef<OnboardingCategorySelection> self(this);
            container->Button->onClick.Subscribe([self, container, category] {
                if (OnboardingCategorySelection* selection = self.Get())
                    selection->Select(container, *category);
            });
        }
    }
}

void OnboardingCategorySelection::Select(OnboardingCategoryContainer* container,
                                         const OnboardingCategorySelectionSo& category) {
    // Any tap makes the choice the user's own, even one on the tile that was chosen automatically;
    // that tap also restarts the music.
    _autoSelected = false;
    _selectedCategory = std::make_shared<const OnboardingCategorySelectionSo>(category);
    // The old tile goes dark before the new one lights up, so tapping the same tile again leaves
    // it glowing.
    if (_selectedContainer) {
        _selectedContainer->SetSelectedState(false);
        StopMusic();
    }
    _selectedContainer = container;
    container->SetSelectedState(true);
    if (!_audioSource) return;
    _audioSource->clip = category.BackgroundAudio;
    // Two taps 0.05 seconds apart thus lead to one start, 0.1 seconds after the second.
    _musicStart.Stop();
    _musicStart = StartRoutine(PlayMusicLater());
}

engine::Routine OnboardingCategorySelection::PlayMusicLater() {
    co_await engine::WaitForSeconds(MusicDelaySeconds);
    // Checked again after the wait; a genre without a clip stays silent.
    if (!_audioSource || !_audioSource->clip) co_return;
    _audioSource->Play();
    _musicPlaying = true;
}

void OnboardingCategorySelection::StopMusic() {
    // Cancels a start still waiting as well, which would otherwise play after the stop.
    _musicStart.Stop();
    if (_audioSource) _audioSource->Stop();
    _musicPlaying = false;
}

void OnboardingCategorySelection::EndSlide() {
    if (!_selectedCategory) {
        engine::Log::Error("[Onboarding] the genre slide ends without a genre");
        return;
    }
    if (_services) {
        _services->eventManager->SendCustomOnboardingSelectedCategory(_selectedCategory->CategoryNameKey,
                                                                      _autoSelected);
        _services->amplitudeSender->SendCustomOnboardingSelectedCategory(_selectedCategory->CategoryNameKey,
                                                                         _autoSelected);
        if (_services->genreChosen) _services->genreChosen(_selectedCategory->CategoryNameKey);
    }
}

void OnboardingCategorySelection::OnOnboardingFinished() {
    // A start still pending would otherwise begin playing during the fade.
    _musicStart.Stop();
    if (!_audioSource) return;
    engine::audio::AudioSource* source = _audioSource;
    engine::WeakRef<OnboardingCategorySelection> self(this);
    auto fade =
        engine::anim::Tweens::To<float>([source] { return source->volume; },
                                        [source](float v) { source->SetVolume(v); }, 0.0f, MusicFadeSeconds);
    fade->SetTarget(source);
    fade->OnComplete([self, source] {
        source->Stop();
        // The slide may be gone when the fade ends, so its flag is reached through the weak
        // reference.
        if (OnboardingCategorySelection* selection = self.Get()) selection->_musicPlaying = false;
    });
}

}  // namespace StompwellScripts::Onboarding
