/*
 * Synthesises short interface sounds from code, each found by its name. RenderBuiltinSound looks
 * the name up in the Makers table, seeds a random generator from the name and runs the maker with
 * it. A maker layers tones and noise into an Audio buffer and passes it through Finish, which sets
 * the final level. Some makers build on others, so a layer may have been through Finish once
 * before it is mixed. BuiltinSoundNames lists the same names as the table and has to be kept in
 * step with it by hand.
 */
#include "tools/soundgen/BuiltinSounds.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

namespace tools::soundgen {

using synth::Audio;
using synth::FramesOfMs;
using synth::MidiToHz;
using synth::Rng;
using synth::Tone;
using synth::Wave;

namespace {

// One bell-like note: a sine with a quieter octave partial.
void Bell(Audio& a, double atMs, double midi, double ms, float gain, float pan, Rng& rng) {
    Tone t;
    t.wave = Wave::Sine;
    t.hz = MidiToHz(midi);
    // The note's length is divided between the tone and its envelope: a 700 ms note gives 0.14 s
    // here and 0.56 s in the envelope below.
    t.seconds = ms / 1000.0 * 0.2;
    t.env = {0.002, ms / 1000.0 * 0.8, 0.0, 0.02};
    t.gain = gain;
    t.pan = pan;
    synth::RenderTone(a, FramesOfMs(atMs), t, rng);
    // The same Tone is reused for the second partial: twice the frequency is one octave up. It is
    // added at the same start with 0.35 of the gain and half the decay, so the octave fades first
    // and leaves the plain sine.
    t.hz *= 2.0;
    t.gain = gain * 0.35f;
    t.env.decay *= 0.5;
    synth::RenderTone(a, FramesOfMs(atMs), t, rng);
}

// Adds one short tone to the buffer at atMs. Callers that want a glide pass hzEnd, as Click does
// to fall to 0.7 of its start; the others leave it at 0.0.
void Blip(Audio& a, double atMs, double hz, double ms, Wave wave, float gain, Rng& rng, double hzEnd = 0.0) {
    Tone t;
    t.wave = wave;
    t.hz = hz;
    t.hzEnd = hzEnd;
    t.seconds = ms / 1000.0;
    t.env = {0.002, ms / 2000.0, 0.5, 0.015};
    t.gain = gain;
    t.cutoff = 6000.0;
    synth::RenderTone(a, FramesOfMs(atMs), t, rng);
}

// Normalising comes last, after the edges have been smoothed, so the peak applies to the finished
// shape. The gains inside a maker therefore set the balance between its layers, and the peak given
// here sets how loud the sound ends up.
Audio Finish(Audio a, float peak = 0.8f) {
    synth::Declick(a, 1.0, 8.0);
    synth::Normalize(a, peak);
    return a;
}

Audio WrongPad(Rng& rng) {
    // A low, rough buzz: two detuned squares through a low-pass.
    Audio a(FramesOfMs(260));
    Tone t;
    t.wave = Wave::Square;
    t.hz = 110.0;
    t.hzEnd = 92.0;
    t.seconds = 0.22;
    t.env = {0.003, 0.05, 0.8, 0.03};
    t.detune = 35.0;
    t.cutoff = 1400.0;
    t.gain = 0.6f;
    synth::RenderTone(a, 0, t, rng);
    return Finish(a, 0.7f);
}

// The extra 20 ms leave room after the tone. A 35 ms click at 1800 Hz falls to 1260 Hz in a 55 ms
// buffer, with a 12 ms burst of noise at its start.
Audio Click(double hz, double ms, Rng& rng) {
    Audio a(FramesOfMs(ms + 20));
    Blip(a, 0, hz, ms, Wave::Triangle, 0.6f, rng, hz * 0.7);
    Audio n = synth::HiHat(12, 0.9, rng);
    synth::Mix(a, n, 0, 0.4f);
    return Finish(a, 0.6f);
}

// The order of from and to gives the direction, so the player's opening and closing sounds use the
// same two frequencies swapped.
Audio Whoosh(double ms, double from, double to, Rng& rng) {
    Audio a = synth::NoiseSweep(ms, from, to, 0.8f, rng);
    return Finish(a, 0.55f);
}

Audio Arpeggio(const std::vector<double>& notes, double stepMs, double noteMs, Rng& rng, float pan = 0.0f) {
    // The last note starts one step before notes.size() * stepMs, so the buffer has a spare step
    // and 20 ms at its end. Two notes at 70 ms lasting 220 ms get 380 ms, and the second note's
    // span ends at 290.
    Audio a(FramesOfMs(stepMs * static_cast<double>(notes.size()) + noteMs + 20));
    for (std::size_t i = 0; i < notes.size(); ++i)
        Bell(a, stepMs * static_cast<double>(i), notes[i], noteMs, 0.5f, pan, rng);
    return Finish(a, 0.7f);
}

Audio Star(double midi, Rng& rng) {
    Audio a(FramesOfMs(900));
    Bell(a, 0, midi, 850, 0.6f, 0.0f, rng);
    // Seven semitones up is a fifth; it is quieter, shorter and panned off centre to colour the
    // main note.
    Bell(a, 0, midi + 7, 700, 0.25f, 0.3f, rng);
    Audio sparkle = synth::HiHat(250, 0.97, rng);
    synth::Mix(a, sparkle, 0, 0.25f);
    // The echo runs after the bells and the sparkle are mixed, so it repeats them together.
    synth::Echo(a, 120, 0.35f, 0.5f);
    return Finish(a, 0.75f);
}

Audio Fireworks(Rng& rng) {
    Audio a(FramesOfMs(1800));
    for (int i = 0; i < 6; ++i) {
        double at = i * 260.0 + rng.Range(0, 60);
        // Blip takes no pan, so the whistle is drawn in a buffer of its own and placed in the
        // stereo field by Mix. The pop follows 220 ms later, just after the 200 ms whistle.
        Audio whistle(FramesOfMs(220));
        Blip(whistle, 0, 1400 + rng.Range(0, 600), 200, Wave::Sine, 0.15f, rng, 2800);
        synth::Mix(a, whistle, FramesOfMs(at), 1.0f, rng.Noise() * 0.6f);
        Audio pop = synth::Snare(420, 180, 1.0, rng);
        synth::LowPass(pop, 5000);
        synth::Mix(a, pop, FramesOfMs(at + 220), 0.7f, rng.Noise() * 0.8f);
        Audio crackle = synth::HiHat(300, 0.98, rng);
        synth::Mix(a, crackle, FramesOfMs(at + 300), 0.3f, rng.Noise());
    }
    return Finish(a, 0.75f);
}

// The gain also serves as the final peak, so a tick made with 0.25 stays quieter than one made
// with 0.5 after normalising.
Audio Tick(double hz, double ms, float gain, Rng& rng) {
    Audio a(FramesOfMs(ms + 10));
    Blip(a, 0, hz, ms, Wave::Sine, gain, rng);
    Audio n = synth::HiHat(ms * 0.5, 0.95, rng);
    synth::Mix(a, n, 0, 0.3f);
    return Finish(a, gain);
}

Audio Gauge(double fromMidi, double toMidi, int steps, double stepMs, Rng& rng) {
    Audio a(FramesOfMs(steps * stepMs + 120));
    for (int i = 0; i < steps; ++i) {
        // Spreads the pitches evenly with both ends included: 64 to 76 in 6 steps rises by 2.4
        // semitones each time. The max keeps a single step from dividing by zero, and that step
        // then plays fromMidi.
        double midi = fromMidi + (toMidi - fromMidi) * i / std::max(1, steps - 1);
        Blip(a, i * stepMs, MidiToHz(midi), stepMs * 0.6, Wave::Triangle, 0.4f, rng);
    }
    return Finish(a, 0.6f);
}

Audio Vinyl(Rng& rng) {
    // A record spin-up with crackle, then the gauge starting to fill.
    Audio a(FramesOfMs(1400));
    Tone t;
    t.wave = Wave::Saw;
    t.hz = 40;
    t.hzEnd = 220;
    t.seconds = 0.6;
    t.env = {0.05, 0.2, 0.6, 0.2};
    t.cutoff = 900;
    t.gain = 0.4f;
    synth::RenderTone(a, 0, t, rng);
    for (int i = 0; i < 40; ++i) {
        Audio c = synth::HiHat(8, 0.9, rng);
        synth::Mix(a, c, FramesOfMs(rng.Range(0, 1300)), 0.3f, rng.Noise());
    }
    // The gauge lasts 8 * 70 + 120 = 680 ms, so from 700 it ends at 1380, inside the 1400 ms
    // buffer.
    Audio g = Gauge(60, 72, 8, 70, rng);
    synth::Mix(a, g, FramesOfMs(700), 0.7f);
    return Finish(a, 0.7f);
}

Audio Flare(Rng& rng) {
    Audio a = synth::NoiseSweep(700, 800, 12000, 0.6f, rng);
    // The bell's 400 ms from 300 on end together with the 700 ms sweep.
    Bell(a, 300, 88, 400, 0.3f, 0.2f, rng);
    return Finish(a, 0.6f);
}

Audio Shrink(Rng& rng) {
    Audio a = synth::NoiseSweep(450, 9000, 600, 0.6f, rng);
    Blip(a, 0, 1200, 400, Wave::Sine, 0.3f, rng, 300);
    return Finish(a, 0.6f);
}

Audio Reveal(bool success, Rng& rng) {
    // Failure is a separate, shorter sound: two low notes, the second sliding down. The table uses
    // it for "gauge_end_0_star", while "star_reveal_none" is a falling whoosh instead.
    if (!success) {
        Audio a(FramesOfMs(900));
        Blip(a, 0, MidiToHz(62), 300, Wave::Triangle, 0.4f, rng);
        Blip(a, 320, MidiToHz(57), 500, Wave::Triangle, 0.4f, rng, MidiToHz(55));
        return Finish(a, 0.6f);
    }
    Audio a = synth::NoiseSweep(600, 400, 8000, 0.5f, rng);
    Audio chord = Arpeggio({72, 76, 79, 84}, 40, 700, rng);
    Audio out(FramesOfMs(1400));
    synth::Mix(out, a, 0, 0.6f);
    // The chord enters at 550, 50 ms before the sweep ends, so the two overlap without a gap.
    synth::Mix(out, chord, FramesOfMs(550), 0.9f);
    return Finish(out, 0.75f);
}

Audio Trophy(Rng& rng) {
    Audio a(FramesOfMs(1600));
    Audio fan = Arpeggio({67, 72, 76, 79}, 110, 500, rng);
    synth::Mix(a, fan, 0);
    // Steps of 15 ms make these notes sound almost as one chord. It lands at 480, after the last
    // fanfare note has started at 330, with the boom 10 ms ahead of it.
    Audio hit = Arpeggio({84, 88, 91}, 15, 1000, rng);
    synth::Mix(a, hit, FramesOfMs(480));
    Audio boom = synth::Boom(600, 55, rng);
    synth::Mix(a, boom, FramesOfMs(470), 0.4f);
    synth::Echo(a, 150, 0.3f, 0.4f);
    return Finish(a, 0.75f);
}

using Maker = std::function<Audio(Rng&)>;

// Built on the first call and shared afterwards. A new sound needs an entry here and its name in
// BuiltinSoundNames: a name listed there alone makes RenderBuiltinSound throw, and one added here
// alone can be rendered but is not listed.
const std::map<std::string, Maker>& Makers() {
    static const std::map<std::string, Maker> makers = {
        {"wrong_pad", WrongPad},
        {"play_lesson",
         [](Rng& r) {
             return Arpeggio({72, 79}, 70, 220, r);
         }},
        {"next_lesson",
         [](Rng& r) {
             return Arpeggio({72, 76, 79}, 60, 200, r);
         }},
        {"retry_lesson",
         [](Rng& r) {
             // The retry sound falls from 76 to 72, where the play and next sounds rise from 72.
             return Arpeggio({76, 72}, 80, 220, r);
         }},
        {"open_player", [](Rng& r) { return Whoosh(260, 500, 6000, r); }},
        {"close_player", [](Rng& r) { return Whoosh(240, 6000, 500, r); }},
        {"tap_bar_menu", [](Rng& r) { return Click(1800, 35, r); }},
        {"see_all_pack", [](Rng& r) { return Click(1300, 60, r); }},
        {"back_to_catalog", [](Rng& r) { return Click(900, 70, r); }},
        {"gauge_end_0_star", [](Rng& r) { return Reveal(false, r); }},
        {"gauge_end_3_stars",
         [](Rng& r) {
             return Arpeggio({72, 76, 79, 84, 88}, 70, 600, r);
         }},
        {"result_stat_apparition", [](Rng& r) { return Tick(2200, 60, 0.5f, r); }},
        {"result_stat_apparition_2", [](Rng& r) { return Tick(2600, 60, 0.5f, r); }},
        {"star_1", [](Rng& r) { return Star(79, r); }},
        {"star_2", [](Rng& r) { return Star(83, r); }},
        {"star_3", [](Rng& r) { return Star(86, r); }},
        {"star_reveal_at_least_one", [](Rng& r) { return Reveal(true, r); }},
        {"star_reveal_none", [](Rng& r) { return Whoosh(500, 3000, 300, r); }},
        {"vinyl_and_gauge", Vinyl},
        {"suggestion_main_sfx",
         [](Rng& r) {
             return Arpeggio({69, 73, 76, 81}, 90, 700, r, -0.2f);
         }},
        {"suggestion_cover_flare", Flare},
        {"suggestion_cover_shrink", Shrink},
        {"suggestion_fireworks", Fireworks},
        {"suggestion_tick", [](Rng& r) { return Tick(3000, 30, 0.5f, r); }},
        {"suggestion_tick_background", [](Rng& r) { return Tick(1500, 40, 0.25f, r); }},
        {"trophy_unlocked_popup", Trophy},
        {"reward_unlocked",
         [](Rng& r) {
             return Arpeggio({74, 78, 81, 86, 90}, 55, 650, r);
         }},
        {"reward_bar_progress", [](Rng& r) { return Gauge(64, 76, 6, 55, r); }},
    };
    return makers;
}

}  // namespace

const std::vector<std::string>& BuiltinSoundNames() {
    static const std::vector<std::string> names = {
        "wrong_pad",
        "play_lesson",
        "next_lesson",
        "retry_lesson",
        "open_player",
        "close_player",
        "tap_bar_menu",
        "see_all_pack",
        "back_to_catalog",
        "gauge_end_0_star",
        "gauge_end_3_stars",
        "result_stat_apparition",
        "result_stat_apparition_2",
        "star_1",
        "star_2",
        "star_3",
        "star_reveal_at_least_one",
        "star_reveal_none",
        "vinyl_and_gauge",
        "suggestion_main_sfx",
        "suggestion_cover_flare",
        "suggestion_cover_shrink",
        "suggestion_fireworks",
        "suggestion_tick",
        "suggestion_tick_background",
        "trophy_unlocked_popup",
        "reward_unlocked",
        "reward_bar_progress",
    };
    return names;
}

// Throws std::invalid_argument for a name that is not in the table.
Audio RenderBuiltinSound(const std::string& name) {
    auto it = Makers().find(name);
    if (it == Makers().end()) throw std::invalid_argument("unknown built-in sound " + name);
    // Each sound has its own seed, so adding one never changes the others.
    std::uint64_t seed = 1469598103934665603ull;
    // Mixes in the name byte by byte, with the product wrapping at 64 bits. Renaming a sound
    // therefore changes its seed and its random details. The cast keeps bytes above 127 from being
    // sign-extended into the upper bits.
    for (char c : name) seed = (seed ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    Rng rng(seed);
    return it->second(rng);
}

}  // namespace tools::soundgen
