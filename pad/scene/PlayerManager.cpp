/*
 * Both constructors keep the pointer they are given without owning it and check it at once, so a
 * null is reported at construction rather than at the first music call.
 */
#include "pad/scene/PlayerManager.h"

#include "foundation/base/Precondition.h"

namespace StompwellScripts::Player {

using Orvix::Kit::BaseKit::Utils::Precondition;

PlayerManagerImplt::PlayerManagerImplt(NativeAudioManager* nativeAudioManager)
    : _nativeAudioManager(nativeAudioManager) {
    Precondition::CheckNotNull(_nativeAudioManager);
}

PlayerModule::PlayerModule(NativeAudioManager* nativeAudioManager) : _nativeAudioManager(nativeAudioManager) {
    Precondition::CheckNotNull(_nativeAudioManager);
}

}  // namespace StompwellScripts::Player
