/*
 * Synthesises stereo buffers and turns them into encoded, damaged or plain text files. Sine and
 * Constant fill interleaved samples in memory, and WriteSine hands its sine to WriteBuffer, which
 * picks the encoder. WriteTruncated then cuts a file that already exists. The writers return the
 * path they were given, so a call can stand directly in a list of files. Only WriteBuffer creates
 * the parent folder; the others need it to be there.
 */
#include "platform/audio/tests/AudioFixtures.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/audio/Encoder.h"

namespace platform::audio::fixtures {

namespace fs = std::filesystem;

AudioBufferPtr Sine(double seconds, double hz, float amplitude) {
    auto buffer = std::make_shared<AudioBuffer>();
    // A part of a frame is dropped; 0.25 s gives 12000 frames.
    const auto frames = static_cast<std::size_t>(seconds * kSampleRate);
    buffer->samples.resize(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase is worked out in double from the frame index, so no rounding error builds up
        // over long tones.
        const float v =
            amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kSampleRate));
        buffer->samples[2 * i] = v;
        buffer->samples[2 * i + 1] = v * 0.5f;
    }
    return buffer;
}

AudioBufferPtr Constant(std::size_t frames, float left, float right) {
    auto buffer = std::make_shared<AudioBuffer>();
    buffer->samples.resize(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        buffer->samples[2 * i] = left;
        buffer->samples[2 * i + 1] = right;
    }
    return buffer;
}

std::string WriteBuffer(const std::string& path, const AudioBuffer& buffer) {
    const std::string ext = fs::path(path).extension().string();
    EncodeSettings settings;
    // The match is exact, so ".OPUS" or a path without an extension ends in the exception below.
    if (ext == ".opus") {
        settings = EncodeSettings{"opus", "libopus", 96000};
    } else if (ext == ".mp3") {
        settings = EncodeSettings{"mp3", "libmp3lame", 128000};
    } else if (ext == ".aac") {
        settings = EncodeSettings{"adts", "aac", 128000};
    } else {
        throw std::runtime_error("no fixture encoder for " + path);
    }
    fs::create_directories(fs::path(path).parent_path());
    const EncodeOutcome outcome = EncodeBuffer(buffer, path, settings);
    // A failed encode throws, so a caller that gets the path back can rely on the encoder having
    // reported success.
    if (!outcome.Ok()) throw std::runtime_error("fixture " + path + ": " + outcome.message);
    return path;
}

std::string WriteSine(const std::string& path, double seconds, double hz) {
    return WriteBuffer(path, *Sine(seconds, hz));
}

std::string WriteTruncated(const std::string& source, const std::string& path, double fraction) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rounds down: half of 1001 bytes is 500. A source that can't be opened reads as empty and
    // gives an empty copy.
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return path;
}

}  // namespace platform::audio::fixtures
