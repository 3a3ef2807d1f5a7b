/*
 * Holds the values an audio engine is built from and hands them back unchanged through getters
 * with Java names. Each object is filled once by its constructor and has no setter, so holders of
 * a shared pointer to it see the same values for its whole life. The surface table binds the
 * getters and lets the back end construct the objects.
 */
#pragma once
// The SDK's configuration objects: plain holders of their constructor's values, shared by the
// real back end and the scripted one.
#include <cstdint>

#include "platform/android/JavaBridge.h"

namespace platform::tonvex {

namespace jb = platform::android;

// Values are kept as given, with no range check. The getters' return types shape the JNI
// signatures, so changing one changes what a method lookup has to ask for.
class AudioEngineConfigObject : public jb::ObjectBase {
public:
    AudioEngineConfigObject(std::int32_t nbChannels, std::int32_t sharedMode, bool enableRecorder)
        : nbChannels_(nbChannels), sharedMode_(sharedMode), enableRecorder_(enableRecorder) {}
    bool isEnableRecorder() const { return enableRecorder_; }
    std::int32_t getNbChannels() const { return nbChannels_; }
    std::int32_t getSharedMode() const { return sharedMode_; }

private:
    std::int32_t nbChannels_;
    std::int32_t sharedMode_;
    bool enableRecorder_;
};

class MultiPlayerConfigObject : public jb::ObjectBase {
public:
    explicit MultiPlayerConfigObject(std::int32_t numberPlayers) : numberPlayers_(numberPlayers) {}
    std::int32_t getNumberPlayers() const { return numberPlayers_; }

private:
    std::int32_t numberPlayers_;
};

// Both parameters are std::int32_t, so swapped arguments would still compile: (56, 2) means 56 for
// nbSamplePlayer and 2 for nbChannelsInput.
class SamplerConfigObject : public jb::ObjectBase {
public:
    SamplerConfigObject(std::int32_t nbSamplePlayer, std::int32_t nbChannelsInput)
        : nbSamplePlayer_(nbSamplePlayer), nbChannelsInput_(nbChannelsInput) {}
    std::int32_t getNbSamplePlayer() const { return nbSamplePlayer_; }
    std::int32_t getNbChannelsInput() const { return nbChannelsInput_; }

private:
    std::int32_t nbSamplePlayer_;
    std::int32_t nbChannelsInput_;
};

class SamplingSynthConfigObject : public jb::ObjectBase {
public:
    SamplingSynthConfigObject(std::int32_t numberTracks, std::int32_t maxNotes)
        : numberTracks_(numberTracks), maxNotes_(maxNotes) {}
    std::int32_t getNumberTracks() const { return numberTracks_; }
    // The Java name is longer than the field's; the value is the constructor's second argument.
    std::int32_t getMaxNumberSimultaneousNotes() const { return maxNotes_; }

private:
    std::int32_t numberTracks_;
    std::int32_t maxNotes_;
};

}  // namespace platform::tonvex
