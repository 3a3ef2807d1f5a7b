#pragma once
// A decoded sound the engine's audio sources play.
#include <memory>
#include <string>

#include "platform/audio/AudioBuffer.h"

namespace engine::audio {

class AudioClip {
public:
    AudioClip(std::string name, platform::audio::AudioBufferPtr buffer)
        : name_(std::move(name)), buffer_(std::move(buffer)) {}

    // Decodes a packaged asset ("SamplesOrvix/wrong_pad.opus"); null, with an error in the log,
    // when it is missing or cannot be decoded.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& assetName);

    const std::string& name() const { return name_; }
    float length() const { return buffer_ ? static_cast<float>(buffer_->Seconds()) : 0.0f; }
    const platform::audio::AudioBufferPtr& buffer() const { return buffer_; }

private:
    std::string name_;
    platform::audio::AudioBufferPtr buffer_;
};

}  // namespace engine::audio
