/*
 * Computes sound frame by frame into stereo float buffers. RenderTone joins an oscillator, an
 * envelope and pan gains; the drum and effect voices run loops of their own or build on RenderTone
 * and each other, and the filters, echo and fades then rework a whole buffer in place. Noise comes
 * from the caller's Rng, whose state moves on with each draw, so the order of calls and draws is
 * part of the result: one extra draw changes the noise that follows. RenderTone and Mix add to
 * what is there without limiting it.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tools::synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Phase counts cycles and must lie in 0..1, or triangle and saw leave their -1..1 range. The
// triangle starts at 1 and reaches -1 at phase 0.5. Noise ignores the phase and takes one draw per
// call.
double WaveAt(Wave wave, double phase, Rng& rng) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Wave::Saw:
            return 2.0 * phase - 1.0;
        case Wave::Square:
            return phase < 0.5 ? 1.0 : -1.0;
        case Wave::Noise:
            return rng.Noise();
    }
    return 0.0;
}

double EnvelopeAt(const Envelope& env, double t, double held) {
    double level;
    if (t < env.attack) {
        level = env.attack > 0 ? t / env.attack : 1.0;
    } else if (t < env.attack + env.decay) {
        double k = env.decay > 0 ? (t - env.attack) / env.decay : 1.0;
        // With the default envelope, t = 0.055 is halfway through the decay and gives 0.85.
        level = 1.0 + (env.sustain - 1.0) * k;
    } else {
        level = env.sustain;
    }
    // The release scales the level of the curve above, so a note let go during its attack or decay
    // fades too. With the defaults and held = 0.5, t = 0.525 gives 0.7 * 0.5 = 0.35.
    if (t > held) {
        double r = env.release > 0 ? (t - held) / env.release : 1.0;
        level *= std::max(0.0, 1.0 - r);
    }
    return level;
}

void PanGains(float pan, float& l, float& r) {
    // Constant-power panning: the squares of both gains add up to 2 at every position. The centre
    // gives 1 and 1, hard left about 1.414 and 0.
    double p = (std::clamp(static_cast<double>(pan), -1.0, 1.0) + 1.0) * 0.25 * std::numbers::pi;
    l = static_cast<float>(std::cos(p) * std::numbers::sqrt2);
    r = static_cast<float>(std::sin(p) * std::numbers::sqrt2);
}

}  // namespace

// A zero state would stay zero for good, which is why the constructor replaces a zero seed. The
// final multiplication shapes the returned value only, not the state.
std::uint64_t Rng::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

double Rng::Uniform() {
    // The top 53 bits fill a double's precision exactly; dividing by 2^53 keeps the result below
    // 1.
    return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
}

float Rng::Noise() {
    return static_cast<float>(Uniform() * 2.0 - 1.0);
}

int Rng::Range(int lo, int hi) {
    // An empty or one-value range returns without a draw, so it leaves the later random values
    // unchanged.
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
}

double MidiToHz(double note) {
    // Note 69 is 440 Hz and each 12 notes double it, so 81 gives 880.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

void RenderTone(Audio& out, std::size_t at, const Tone& tone, Rng& rng) {
    const double total = tone.seconds + tone.env.release;
    const std::size_t frames = static_cast<std::size_t>(total * kRate);
    float gl, gr;
    PanGains(tone.pan, gl, gr);
    // An alpha of 1 makes lp equal to the input, which switches the filter off.
    const double alpha = tone.cutoff > 0 ? 1.0 - std::exp(-kTwoPi * tone.cutoff / kRate) : 1.0;
    const double detuneRatio = std::pow(2.0, tone.detune / 1200.0);
    // The second voice starts a quarter cycle ahead, so the two do not begin in step.
    double phase1 = 0.0, phase2 = 0.25, lp = 0.0;
    for (std::size_t i = 0; i < frames && at + i < out.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double hz = tone.hz;
        // The glide covers equal ratios in equal times: 400 to 100 Hz over one second passes 200
        // at half a second. The cap holds the end pitch through the release. It needs hz above
        // zero.
        if (tone.hzEnd > 0)
            hz = tone.hz * std::pow(tone.hzEnd / tone.hz, std::min(1.0, t / std::max(1e-6, tone.seconds)));
        if (tone.vibratoHz > 0)
            hz *= std::pow(2.0, tone.vibratoCents / 1200.0 * std::sin(kTwoPi * tone.vibratoHz * t));
        double s = WaveAt(tone.wave, phase1, rng);
        if (tone.detune != 0.0) {
            s = 0.5 * (s + WaveAt(tone.wave, phase2, rng));
            phase2 += hz * detuneRatio / kRate;
            phase2 -= std::floor(phase2);
        }
        // Adding up the phase, rather than computing it from t, lets the pitch change without a
        // jump in the wave. Dropping whole cycles keeps it in the range WaveAt needs.
        phase1 += hz / kRate;
        phase1 -= std::floor(phase1);
        lp += alpha * (s - lp);
        double v = lp * EnvelopeAt(tone.env, t, tone.seconds) * tone.gain;
        out.left[at + i] += static_cast<float>(v * gl);
        out.right[at + i] += static_cast<float>(v * gr);
    }
}

void Mix(Audio& dst, const Audio& src, std::size_t at, float gain, float pan) {
    float gl, gr;
    PanGains(pan, gl, gr);
    for (std::size_t i = 0; i < src.Frames() && at + i < dst.Frames(); ++i) {
        dst.left[at + i] += src.left[i] * gain * gl;
        dst.right[at + i] += src.right[i] * gain * gr;
    }
}

Audio Kick(double ms, double startHz, double endHz, double click, Rng& rng) {
    Audio a(FramesOfMs(ms));
    const double len = ms / 1000.0;
    double phase = 0.0;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch drop has a time constant of 1/30 s whatever the length: from 200 towards 50 Hz
        // it stands near 105 after 33 ms.
        double hz = endHz + (startHz - endHz) * std::exp(-t * 30.0);
        phase += hz / kRate;
        double body = std::sin(kTwoPi * phase) * std::exp(-t * 4.0 / len);
        double c = click * rng.Noise() * std::exp(-t * 400.0);
        // tanh rounds off the peaks where body and click add up, and the factor keeps the level
        // within 0.9.
        float v = static_cast<float>(std::tanh(1.6 * body + c) * 0.9);
        a.left[i] = v;
        a.right[i] = v;
    }
    Declick(a, 0.0, 5.0);
    return a;
}

Audio Snare(double ms, double toneHz, double noiseAmount, Rng& rng) {
    Audio a(FramesOfMs(ms));
    const double len = ms / 1000.0;
    double hp = 0.0, prev = 0.0;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double tone = std::sin(kTwoPi * toneHz * t) * std::exp(-t * 25.0);
        double n = rng.Noise();
        // A first-order high-pass: the last output plus the change in the noise, scaled down so
        // that older input dies away.
        hp = 0.7 * (hp + n - prev);
        prev = n;
        double noise = hp * noiseAmount * std::exp(-t * 5.0 / len);
        a.left[i] = static_cast<float>(0.5 * tone + 0.6 * noise);
        a.right[i] = static_cast<float>(0.5 * tone + 0.55 * noise);
    }
    Declick(a, 0.0, 5.0);
    return a;
}

Audio HiHat(double ms, double brightness, Rng& rng) {
    Audio a(FramesOfMs(ms));
    const double len = ms / 1000.0;
    double prev = 0.0, hp = 0.0;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double n = rng.Noise();
        // The caller's brightness is the filter coefficient. A larger value lowers the cutoff, and
        // above 1 the output would grow without bound.
        hp = brightness * (hp + n - prev);
        prev = n;
        double v = hp * std::exp(-t * 5.0 / len) * 0.5;
        a.left[i] = static_cast<float>(v);
        a.right[i] = static_cast<float>(v * 0.9);
    }
    Declick(a, 0.0, 3.0);
    return a;
}

Audio Clap(double ms, Rng& rng) {
    Audio a(FramesOfMs(ms));
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double env = 0.0;
        for (int b = 0; b < 3; ++b) {
            // Three bursts start at 0, 11 and 22 ms. Taking the maximum restarts the level at each
            // one instead of stacking them.
            double tb = t - b * 0.011;
            if (tb >= 0) env = std::max(env, std::exp(-tb * 180.0));
        }
        // The slower tail starts with the third burst at 0.6 and takes over about 3 ms later, when
        // that burst has dropped below it.
        double tail = t > 0.022 ? std::exp(-(t - 0.022) * 14.0) * 0.6 : 0.0;
        double v = rng.Noise() * std::max(env, tail) * 0.7;
        a.left[i] = static_cast<float>(v);
        a.right[i] = static_cast<float>(v);
    }
    HighPass(a, 700.0);
    Declick(a, 0.0, 5.0);
    return a;
}

Audio Tom(double ms, double hz, Rng& rng) {
    Audio a(FramesOfMs(ms));
    Tone t;
    // The pitch falls from 1.6 times hz to hz during the held part: for 200 ms and 100 Hz, from
    // 160 to 100 Hz in 60 ms.
    t.hz = hz * 1.6;
    t.hzEnd = hz;
    t.seconds = ms / 1000.0 * 0.3;
    t.env = {0.001, ms / 1000.0 * 0.7, 0.0, 0.01};
    t.gain = 0.9f;
    RenderTone(a, 0, t, rng);
    Declick(a, 0.0, 5.0);
    return a;
}

Audio NoiseSweep(double ms, double fromHz, double toHz, float gain, Rng& rng) {
    Audio a(FramesOfMs(ms));
    double lpL = 0.0, lpR = 0.0;
    const double len = ms / 1000.0;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double k = t / len;
        double hz = fromHz * std::pow(toHz / fromHz, k);
        double alpha = 1.0 - std::exp(-kTwoPi * hz / kRate);
        // Each side has its own draw, left first, so the channels differ and the noise sounds
        // wide.
        lpL += alpha * (rng.Noise() - lpL);
        lpR += alpha * (rng.Noise() - lpR);
        // Half a sine wave brings the level from zero and back towards zero, so this voice needs
        // no Declick.
        double env = std::sin(std::numbers::pi * std::min(1.0, k)) * gain;
        a.left[i] = static_cast<float>(lpL * env);
        a.right[i] = static_cast<float>(lpR * env);
    }
    return a;
}

Audio Boom(double ms, double hz, Rng& rng) {
    Audio a = Kick(ms, hz * 4.0, hz, 0.8, rng);
    // Both voices get the same length, so the loop below can index the noise by the kick's frames.
    // The kick takes its random draws first.
    Audio n = NoiseSweep(ms, 4000.0, 200.0, 0.5f, rng);
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double e = std::exp(-t * 3.0);
        a.left[i] += static_cast<float>(n.left[i] * e);
        a.right[i] += static_cast<float>(n.right[i] * e);
    }
    Echo(a, 90.0, 0.3f, 0.3f);
    return a;
}

void LowPass(Audio& a, double cutoffHz) {
    const double alpha = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate);
    double l = 0.0, r = 0.0;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        l += alpha * (a.left[i] - l);
        r += alpha * (a.right[i] - r);
        a.left[i] = static_cast<float>(l);
        a.right[i] = static_cast<float>(r);
    }
}

void HighPass(Audio& a, double cutoffHz) {
    const double rc = 1.0 / (kTwoPi * cutoffHz);
    // The coefficient stays between 0 and 1 and falls as the cutoff rises; 700 Hz gives about
    // 0.916.
    const double k = rc / (rc + 1.0 / kRate);
    double pl = 0.0, pr = 0.0, ol = 0.0, orr = 0.0;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        double l = a.left[i], r = a.right[i];
        ol = k * (ol + l - pl);
        orr = k * (orr + r - pr);
        pl = l;
        pr = r;
        a.left[i] = static_cast<float>(ol);
        a.right[i] = static_cast<float>(orr);
    }
}

void Echo(Audio& a, double delayMs, float feedback, float mix) {
    const std::size_t d = FramesOfMs(delayMs);
    if (d == 0) return;
    // Working in place lets echoes echo again, each pass scaled by feedback * mix. With 0.3 and
    // 0.3, a click on the left returns on the right at 0.09 after one delay and on the left at
    // 0.0081 after two. The buffer does not grow, so echoes past its end are lost.
    for (std::size_t i = d; i < a.Frames(); ++i) {
        // Ping-pong: each side feeds the other.
        float l = a.left[i] + a.right[i - d] * feedback * mix;
        float r = a.right[i] + a.left[i - d] * feedback * mix;
        a.left[i] = l;
        a.right[i] = r;
    }
}

void Normalize(Audio& a, float peak) {
    float m = 0.0f;
    for (std::size_t i = 0; i < a.Frames(); ++i) m = std::max({m, std::abs(a.left[i]), std::abs(a.right[i])});
    if (m <= 1e-9f) return;
    // A loudest sample of 0.25 and a peak of 0.9 give a gain of 3.6 for both channels, which keeps
    // their balance.
    float g = peak / m;
    for (std::size_t i = 0; i < a.Frames(); ++i) {
        a.left[i] *= g;
        a.right[i] *= g;
    }
}

void Declick(Audio& a, double fadeInMs, double fadeOutMs) {
    const std::size_t n = a.Frames();
    // A fade of 0 ms gives no frames, so the loop and its division are skipped. Otherwise the
    // first frame is silenced.
    const std::size_t fi = std::min(n, FramesOfMs(fadeInMs));
    for (std::size_t i = 0; i < fi; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(fi);
        a.left[i] *= g;
        a.right[i] *= g;
    }
    FadeOut(a, fadeOutMs);
}

void FadeOut(Audio& a, double ms) {
    const std::size_t n = a.Frames();
    // Counts back from the end, so the last frame gets gain 0. 5 ms is 240 frames; a fade longer
    // than the buffer shrinks to fit.
    const std::size_t fo = std::min(n, FramesOfMs(ms));
    for (std::size_t i = 0; i < fo; ++i) {
        float g = static_cast<float>(i) / static_cast<float>(fo);
        a.left[n - 1 - i] *= g;
        a.right[n - 1 - i] *= g;
    }
}

}  // namespace tools::synth
