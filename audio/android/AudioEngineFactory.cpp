/*
 * Both entry points forward their arguments unchanged to the same Android builder and pass this
 * component as the host, so the engines differ only by the counts and the flag given.
 */
#include "audio/android/AudioEngineFactory.h"

#include "audio/android/AndroidTonvexAudioEngine.h"

namespace Orvix::Audio {

std::unique_ptr<TonvexAudioEngine> AudioEngineFactory::CreateForApp(int nbPlayers, int nbSamples,
                                                                    int preferredNbTracks,
                                                                    bool enableRecorder) {
    return Internal::Android::AndroidEngineFactory::Create(*this, nbPlayers, nbSamples, preferredNbTracks,
                                                           enableRecorder);
}

// CreateForGame(0, 0, 2, false) yields a synth alone because of its counts, not because of the
// method's name.
std::unique_ptr<TonvexAudioEngine> AudioEngineFactory::CreateForGame(int nbPlayers, int nbSamples,
                                                                     int preferredNbTracks,
                                                                     bool enableRecorder) {
    return Internal::Android::AndroidEngineFactory::Create(*this, nbPlayers, nbSamples, preferredNbTracks,
                                                           enableRecorder);
}

}  // namespace Orvix::Audio
