#pragma once
// Small deterministic synthesis kit shared by the content generators: stereo float buffers,
// oscillators, envelopes, filters and a few drum and effect voices. Everything is driven by
// an explicit seed so that the generated files are the same bytes on every build.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools::synth {

constexpr int kRate = 48000;

// Frames for a duration given in milliseconds; content lengths are whole milliseconds so that
// the declared durations are exact.
constexpr std::size_t FramesOfMs(double ms) {
    return static_cast<std::size_t>(ms * kRate / 1000.0 + 0.5);
}

struct Audio {
    std::vector<float> left;
    std::vector<float> right;

    Audio() = default;
    explicit Audio(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t Frames() const { return left.size(); }
    double Seconds() const { return static_cast<double>(Frames()) / kRate; }
};

// xorshift64*: small, fast and identical on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t Next();
    double Uniform();           // [0, 1)
    float Noise();              // [-1, 1)
    int Range(int lo, int hi);  // [lo, hi]
    bool Chance(double p) { return Uniform() < p; }

private:
    std::uint64_t state_;
};

double MidiToHz(double note);

enum class Wave { Sine, Triangle, Saw, Square, Noise };

struct Envelope {
    double attack = 0.005;  // seconds
    double decay = 0.1;
    double sustain = 0.7;  // level
    double release = 0.05;
};

struct Tone {
    Wave wave = Wave::Sine;
    double hz = 440.0;
    double hzEnd = 0.0;    // when > 0, an exponential glide from hz to hzEnd over the note
    double seconds = 0.5;  // held length; the release follows
    Envelope env;
    float gain = 0.5f;
    float pan = 0.0f;     // -1 left .. 1 right
    double detune = 0.0;  // cents of a second, detuned voice; 0 for one voice
    double cutoff = 0.0;  // one-pole low-pass in Hz; 0 for none
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
};

// Renders a tone into `out` starting at frame `at`; the part past the end is dropped.
void RenderTone(Audio& out, std::size_t at, const Tone& tone, Rng& rng);

// Mixes `src` into `dst` at frame `at` with gain and pan.
void Mix(Audio& dst, const Audio& src, std::size_t at, float gain = 1.0f, float pan = 0.0f);

// Drum and effect voices, each a finished one-shot of the given length.
Audio Kick(double ms, double startHz, double endHz, double click, Rng& rng);
Audio Snare(double ms, double toneHz, double noiseAmount, Rng& rng);
Audio HiHat(double ms, double brightness, Rng& rng);
Audio Clap(double ms, Rng& rng);
Audio Tom(double ms, double hz, Rng& rng);
Audio NoiseSweep(double ms, double fromHz, double toHz, float gain, Rng& rng);
Audio Boom(double ms, double hz, Rng& rng);

void LowPass(Audio& a, double cutoffHz);
void HighPass(Audio& a, double cutoffHz);
void Echo(Audio& a, double delayMs, float feedback, float mix);
// Scales to the given peak (no-op on silence).
void Normalize(Audio& a, float peak);
// Short fades at both ends so that loops and cut tails do not click.
void Declick(Audio& a, double fadeInMs, double fadeOutMs);
void FadeOut(Audio& a, double ms);

}  // namespace tools::synth
