#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/Assets.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/Mixer.h"

namespace engine::audio {

namespace pa = platform::audio;

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& assetName) {
    const std::string path = io::Assets::PathOf(assetName);
    if (path.empty()) {
        Log::Error("[AudioClip] no asset " + assetName);
        return nullptr;
    }
    pa::DecodeResult decoded = pa::DecodeFile(path);
    if (!decoded.Ok()) {
        Log::Error("[AudioClip] " + decoded.error);
        return nullptr;
    }
    return std::make_shared<AudioClip>(assetName, decoded.buffer);
}

namespace {

constexpr int kSlots = 64;

// One mixer for all sources; a clip at one volume takes one sampler slot, made on first play.
struct Device {
    std::unique_ptr<pa::Mixer> mixer;
    std::unique_ptr<pa::AudioOutput> output;
    std::vector<pa::AudioBufferPtr> table;
    std::map<std::pair<const pa::AudioBuffer*, float>, int> slotOf;
    std::vector<pa::AudioBufferPtr> sources;  // the unscaled buffers the slots were made from

    explicit Device(pa::OutputKind kind) {
        pa::MixerConfig config;
        config.samplerSlots = kSlots;
        config.players = 0;
        config.captureSeconds = 0;
        mixer = std::make_unique<pa::Mixer>(config);
        output = pa::OpenOutput(pa::OutputConfigFromEnvironment({kind, 256}), *mixer);
    }
    ~Device() { output.reset(); }

    int SlotFor(const pa::AudioBufferPtr& buffer, float volume) {
        const auto key = std::make_pair(buffer.get(), volume);
        if (auto it = slotOf.find(key); it != slotOf.end()) return it->second;
        if (static_cast<int>(table.size()) >= kSlots) {
            // Full: start again from this clip alone.
            table.clear();
            slotOf.clear();
            sources.clear();
        }
        pa::AudioBufferPtr slotBuffer = buffer;
        if (volume != 1.0f) {
            auto scaled = std::make_shared<pa::AudioBuffer>(*buffer);
            for (float& s : scaled->samples) s *= volume;
            slotBuffer = std::move(scaled);
        }
        table.push_back(slotBuffer);
        sources.push_back(buffer);
        const int slot = static_cast<int>(table.size()) - 1;
        slotOf[key] = slot;
        mixer->SetSamples(table);
        mixer->CollectGarbage();
        return slot;
    }
};

std::mutex gMutex;
std::unique_ptr<Device> gDevice;
pa::OutputKind gKind = pa::OutputKind::Sdl;

Device& Get() {
    if (!gDevice) gDevice = std::make_unique<Device>(gKind);
    return *gDevice;
}

}  // namespace

void AudioSource::Play() { PlayOneShot(clip, 1.0f); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !oneShot->buffer()) return;
    std::lock_guard lock(gMutex);
    Device& device = Get();
    const int slot = device.SlotFor(oneShot->buffer(), std::clamp(volume * volumeScale, 0.0f, 1.0f));
    device.mixer->PlaySample(slot);
    // Nothing listens to the sources' events: keep the ring from filling.
    pa::MixerEvent event;
    while (device.mixer->PopEvent(event)) {
    }
    if (std::find(slots_.begin(), slots_.end(), slot) == slots_.end()) slots_.push_back(slot);
}

void AudioSource::Stop() {
    std::lock_guard lock(gMutex);
    if (gDevice)
        for (int slot : slots_) gDevice->mixer->StopSample(slot);
    slots_.clear();
}

void AudioDevice::SetOutput(pa::OutputKind kind) {
    std::lock_guard lock(gMutex);
    gKind = kind;
}

std::vector<float> AudioDevice::RenderOffline(int frames) {
    std::lock_guard lock(gMutex);
    std::vector<float> out(static_cast<std::size_t>(frames) * pa::kChannels, 0.0f);
    Get().mixer->Render(out.data(), frames);
    return out;
}

void AudioDevice::Reset() {
    std::lock_guard lock(gMutex);
    gDevice.reset();
}

}  // namespace engine::audio
