#pragma once
// The pad scene as the app builds it: the screen framework with the real pad screen, the audio
// engine over the native SDK stand-in, and the scene's composition root wired to what the
// application root serves. It registers the scene's launch routine with the launch screen.
#include <memory>
#include <vector>

#include "app/composition/PadSceneGraph.h"
#include "audio/android/AudioEngineFactory.h"
#include "audio/services/EngineAudioManager.h"
#include "audio/services/NativeAudioManager.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "lessons/result/LessonResultScreen.h"
#include "pad/sample_manager/DebounceSampleManager.h"
#include "pad/samples/SampleConfigs.h"
#include "pad/screen/PadScreen.h"
#include "shell/screens/ScreenScene.h"

namespace platform::tonvex {
class AudioEngineObject;
}

namespace app {

// Owns what the scene's services borrow. It sits on the scene's root object, whose children
// (every other component of the scene) go first, so nothing outlives what it points at.
class PadSceneServices final : public engine::Behaviour {
public:
    PadSceneServices() = default;
    ~PadSceneServices() override;

    StompwellScripts::Audio::NativeAudioManagerImpl* nativeAudio() const { return _nativeAudio.get(); }

    // Filled by BuildPadScene.
    class LoadingScreenBridge;
    std::unique_ptr<LoadingScreenBridge> _loadingBridge;
    std::unique_ptr<StompwellScripts::Audio::NativeAudioManagerImpl> _nativeAudio;
    StompwellScripts::Sample::SampleConfigs _sampleConfigs;
    std::vector<StompwellScripts::Content::Data::Raw::SamplePackRaw> _noPacks;
    StompwellScripts::Screen::ScreenScene _screens;

protected:
    void OnDestroy() override;
};

struct PadSceneParts {
    engine::GameObject* root = nullptr;
    PadSceneServices* services = nullptr;
    StompwellScripts::Screen::ScreenScene* screens = nullptr;
    StompwellScripts::Pad::PadScreen* padScreen = nullptr;
    StompwellScripts::Sample::DebounceSampleManager* sampleFront = nullptr;
    StompwellScripts::PadScene::PadSceneGraph* graph = nullptr;
    StompwellScripts::Lessons::LessonResultScreen* resultScreen = nullptr;
};

// The native SDK stand-in's engine object that the scene's audio plays through; nullptr when
// the scene plays through the engine's own audio.
platform::tonvex::AudioEngineObject* NativeAudioEngine(const PadSceneParts& parts);

// Builds the scene in the scene being loaded; the application root must be initialised.
PadSceneParts BuildPadScene();

// The pad scene's launch, which the launch screen waits for before handing over. A root that
// failed to build (its error is in the log) has no launch of its own: this ends at once, so the
// hand-over still happens.
engine::Routine LaunchPadScene();

// The pad screen is what a frame draws now: started and shown, with the launch scene gone.
bool PadScreenShown(engine::Engine& engine, const PadSceneParts& parts);

}  // namespace app
