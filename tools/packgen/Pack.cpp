/*
 * Synthesizes a sample pack from its recipe and encodes it as JSON, archive entries and pictures.
 * BuildPack draws one melodic pattern from the seed, RenderRole turns it into the pads' audio, and
 * the lessons and the preview then pick those finished pads by role name. EncodePack takes what
 * BuildPack produced, including the preview mix, so BuildPack has to run first. The ids from
 * PackFileIds::For join the catalogue record to the encoded files. Random choices come from
 * generators seeded by the recipe, with no global state, so packs can be built on several threads
 * at once.
 */
#include "tools/packgen/Pack.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>

namespace tools::packgen {

using synth::Audio;
using synth::FramesOfMs;
using synth::MidiToHz;
using synth::Rng;
using synth::Tone;
using synth::Wave;

namespace {

// Semitone offsets of the natural minor scale. Patterns store scale degrees rather than notes, and
// DegreeToMidi looks them up here, so the melodic loops stay in the pack's key.
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
// Far outside the degrees MakePattern draws, so it can't be mistaken for a note. DegreeToMidi
// would still turn it into some very low pitch, which is why the loops test for it first.
constexpr int kRest = -100;

// One pad of the layout: its role decides the sound, its index in the layout the position.
struct Role {
    // Matched as text in RenderRole, LessonPlans and the preview, and also the end of the pad's
    // file name. A rename has to be made in all of these places.
    const char* name;
    const char* group;
    bool interrupt;
};

// Deck A (positions 0-11) then deck B (12-23), 3 columns by 4 rows each.
constexpr std::array<Role, 24> kLayout = {{
    {"kick", "Drums", false},   {"snare", "Drums", false},    {"hat", "Drums", false},
    {"clap", "Drums", false},   {"bass_a", "Bass", true},     {"bass_b", "Bass", true},
    {"lead_a", "Lead", true},   {"lead_b", "Lead", true},     {"chords", "Fx1", true},
    {"riser", "Fx", false},     {"tom", "Drums", false},      {"impact", "Fx2", false},
    {"kick_b", "Drums", false}, {"snare_b", "Drums", false},  {"open_hat", "Drums", false},
    {"rim", "Drums", false},    {"bass_c", "Bass", true},     {"bass_d", "Bass", true},
    {"lead_c", "Lead", true},   {"lead_d", "Lead", true},     {"arp", "Fx3", true},
    {"stab", "Fx4", false},     {"downlifter", "Fx5", false}, {"sweep", "Fx6", false},
}};

// The cast to unsigned char matters: std::tolower has undefined behaviour for a negative char,
// which a non-ASCII byte can be.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Degrees count scale steps from the root and may be negative. Integer division truncates toward
// zero, so the negative branch rounds down by hand to keep idx within 0 to 6. Degree -1 gives
// octave -1 and idx 6, so root + 10 - 12, two semitones below the root; degree 9 gives octave 1
// and idx 2, so root + 15.
double DegreeToMidi(int root, int degree) {
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int idx = degree - octave * 7;
    return root + kMinor[static_cast<std::size_t>(idx)] + 12 * octave;
}

// Seconds rounded to the microsecond, so that the JSON holds short decimal numbers.
double Round6(double s) {
    return std::round(s * 1e6) / 1e6;
}

// The musical material shared by a whole pack, in scale degrees or kRest. Pads that use the same
// entry fit together, since Chords and Arp both read chords.
struct Pattern {
    std::array<std::array<int, 8>, 4> bass{};   // eighth notes per bar: a, b, c, d
    std::array<std::array<int, 16>, 4> lead{};  // two bars of eighths: a, b, c, d
    std::array<int, 4> chords{};                // two chords per bar over two bars
};

// The draws happen in a fixed order from one generator, so adding or removing one changes
// everything drawn after it, and with it the music of existing seeds.
Pattern MakePattern(Rng& rng) {
    Pattern p;
    for (auto& bar : p.bass) {
        for (std::size_t i = 0; i < bar.size(); ++i) {
            // Each bar opens on the root, so a loop has a firm downbeat. A later step is a rest in
            // 25% of cases; the remaining 75% splits evenly between the root and a drawn degree.
            if (i == 0)
                bar[i] = 0;
            else
                bar[i] = rng.Chance(0.25) ? kRest : (rng.Chance(0.5) ? 0 : rng.Range(-3, 4));
        }
    }
    for (auto& phrase : p.lead) {
        int degree = rng.Range(0, 4);
        for (std::size_t i = 0; i < phrase.size(); ++i) {
            // Steps 0, 4, 8 and 12 are never rests, so a phrase always starts with a note and at
            // most three rests follow one another. A rest leaves degree alone, and the walk goes
            // on from the last sounding note.
            if (i % 4 != 0 && rng.Chance(0.35)) {
                phrase[i] = kRest;
                continue;
            }
            // A random walk in small steps keeps the melody singable; the clamp stops it drifting
            // out of range over 16 steps. The starting degree is moved once before the first note
            // is stored.
            degree = std::clamp(degree + rng.Range(-2, 2), -2, 9);
            phrase[i] = degree;
        }
    }
    constexpr std::array<std::array<int, 4>, 4> progressions = {
        {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}, {0, 2, 5, 3}}};
    p.chords = progressions[static_cast<std::size_t>(rng.Range(0, 3))];
    return p;
}

// The genre's sound settings, chosen once per pack so that its basses, leads and kicks match.
// RenderRole derives both kicks from kickHz: at 45 the plain one is given 135 and 45.
struct Voice {
    Wave bassWave;
    Wave leadWave;
    double bassCutoff;
    double kickHz;
};

// A genre not listed here takes the last line, which is also where hip hop ends up. Only that line
// draws from rng; the pads are unaffected by the extra draw because BuildPack seeds a separate
// generator for each.
Voice VoiceFor(const std::string& genre, Rng& rng) {
    if (genre == "catalog_category_electro") return {Wave::Saw, Wave::Saw, 1400, 60};
    if (genre == "catalog_category_chill") return {Wave::Triangle, Wave::Triangle, 700, 52};
    if (genre == "catalog_category_trap") return {Wave::Sine, Wave::Square, 500, 45};
    return {rng.Chance(0.5) ? Wave::Square : Wave::Saw, Wave::Square, 900, 55};
}

Audio BassLoop(const std::array<int, 8>& bar, int root, double barMs, const Voice& v, Rng& rng) {
    Audio a(FramesOfMs(barMs));
    // Eight steps to the bar: at 120 bpm a bar is 2000 ms and a step 250 ms, and a tone's 0.75 of
    // a step is 187.5 ms, which leaves a gap before the next.
    const double step = barMs / 8.0;
    for (std::size_t i = 0; i < bar.size(); ++i) {
        if (bar[i] == kRest) continue;
        Tone t;
        t.wave = v.bassWave;
        t.hz = MidiToHz(DegreeToMidi(root, bar[i]));
        t.seconds = step / 1000.0 * 0.75;
        t.env = {0.004, 0.08, 0.6, 0.03};
        t.cutoff = v.bassCutoff;
        t.gain = 0.55f;
        synth::RenderTone(a, FramesOfMs(step * static_cast<double>(i)), t, rng);
        // Doubles the note one octave down as a quieter sine. As a copy of t it keeps the same
        // length, envelope and cutoff, so both layers start and stop together.
        Tone sub = t;
        sub.wave = Wave::Sine;
        sub.hz *= 0.5;
        sub.gain = 0.35f;
        synth::RenderTone(a, FramesOfMs(step * static_cast<double>(i)), sub, rng);
    }
    synth::Declick(a, 2.0, 10.0);
    synth::Normalize(a, 0.8f);
    return a;
}

// Renders the first eighths steps of a phrase: 8 make a one-bar loop and 16 a two-bar one. The
// count must not exceed the 16 steps a phrase holds.
Audio LeadPhrase(const std::array<int, 16>& phrase, int eighths, int root, double barMs, const Voice& v,
                 float pan, Rng& rng) {
    const double step = barMs / 8.0;
    Audio a(FramesOfMs(step * eighths));
    for (int i = 0; i < eighths; ++i) {
        int deg = phrase[static_cast<std::size_t>(i)];
        if (deg == kRest) continue;
        // Stretches a note over the rests behind it, up to three steps in all. The bound is tested
        // before the element is read, so a note at the end of the loop never looks past it. A note
        // followed by two rests at 250 ms a step gets 3 * 250 * 0.8 = 600 ms.
        int len = 1;
        while (i + len < eighths && phrase[static_cast<std::size_t>(i + len)] == kRest && len < 3) ++len;
        Tone t;
        t.wave = v.leadWave;
        t.hz = MidiToHz(DegreeToMidi(root + 24, deg));
        t.seconds = step * len / 1000.0 * 0.8;
        t.env = {0.01, 0.12, 0.55, 0.06};
        t.detune = 12.0;
        t.cutoff = 3500;
        t.vibratoHz = 5.5;
        t.vibratoCents = 12;
        t.gain = 0.4f;
        t.pan = pan;
        synth::RenderTone(a, FramesOfMs(step * i), t, rng);
    }
    synth::Echo(a, step * 1.5, 0.35f, 0.6f);
    synth::Declick(a, 2.0, 15.0);
    synth::Normalize(a, 0.75f);
    return a;
}

// Builds a triad by stacking every second scale degree, so the chord quality follows from the key.
// Degree 0 gives offsets 0, 3 and 7, a minor chord; degree 5 gives 8, 12 and 15, a major one. The
// three notes are panned to -0.4, 0 and 0.4.
void Chord(Audio& a, std::size_t at, int root, int degree, double seconds, Wave wave, float gain, Rng& rng) {
    for (int k = 0; k < 3; ++k) {
        Tone t;
        t.wave = wave;
        t.hz = MidiToHz(DegreeToMidi(root + 12, degree + 2 * k));
        t.seconds = seconds;
        t.env = {0.03, 0.2, 0.7, 0.1};
        t.detune = 8.0;
        t.cutoff = 2200;
        t.gain = gain;
        t.pan = static_cast<float>(k - 1) * 0.4f;
        synth::RenderTone(a, at, t, rng);
    }
}

Audio Chords(const std::array<int, 4>& chords, int root, double barMs, Rng& rng) {
    Audio a(FramesOfMs(barMs * 2));
    for (std::size_t i = 0; i < chords.size(); ++i) {
        // Each chord starts half a bar after the last one, and four of them fill the two bars.
        // Dividing by 2000 gives half a bar in seconds; at a bar of 2000 ms a chord is given 0.85
        // s.
        Chord(a, FramesOfMs(barMs / 2 * static_cast<double>(i)), root, chords[i], barMs / 2000.0 * 0.85,
              Wave::Saw, 0.25f, rng);
    }
    synth::Declick(a, 5.0, 20.0);
    synth::Normalize(a, 0.7f);
    return a;
}

Audio Arp(const std::array<int, 4>& chords, int root, double barMs, Rng& rng) {
    Audio a(FramesOfMs(barMs));
    const double step = barMs / 16.0;
    for (int i = 0; i < 16; ++i) {
        // The first eight sixteenths use chords[0] and the rest chords[1], the same changes as the
        // first bar of Chords, so the two pads agree when started together. Within four steps the
        // added degrees are 0, 2, 4 and 2: up the triad and back to its middle note.
        int degree = chords[static_cast<std::size_t>(i / 8)] + 2 * (i % 4 == 3 ? 1 : i % 4);
        Tone t;
        t.wave = Wave::Triangle;
        t.hz = MidiToHz(DegreeToMidi(root + 24, degree));
        t.seconds = step / 1000.0 * 0.5;
        t.env = {0.002, 0.05, 0.4, 0.03};
        t.gain = 0.4f;
        t.pan = (i % 2 ? 0.35f : -0.35f);
        synth::RenderTone(a, FramesOfMs(step * i), t, rng);
    }
    synth::Echo(a, step * 3, 0.3f, 0.5f);
    synth::Declick(a, 2.0, 10.0);
    synth::Normalize(a, 0.7f);
    return a;
}

// One routine for both directions: up swaps the ends of the noise sweep and of the tone's
// two-octave glide. The envelope times scale with ms, so the shape stays the same at any tempo.
Audio Riser(double ms, int root, bool up, Rng& rng) {
    Audio a = synth::NoiseSweep(ms, up ? 300 : 9000, up ? 9000 : 300, 0.6f, rng);
    Tone t;
    t.wave = Wave::Saw;
    t.hz = MidiToHz(root + (up ? 12 : 36));
    t.hzEnd = MidiToHz(root + (up ? 36 : 12));
    t.seconds = ms / 1000.0 * 0.95;
    t.env = {ms / 2000.0, 0.1, 1.0, ms / 1000.0 * 0.05};
    t.cutoff = 3000;
    t.gain = 0.25f;
    synth::RenderTone(a, 0, t, rng);
    synth::Declick(a, 5.0, 20.0);
    synth::Normalize(a, 0.7f);
    return a;
}

Audio Stab(const std::array<int, 4>& chords, int root, double ms, Rng& rng) {
    Audio a(FramesOfMs(ms));
    // Chord adds 12 itself, so the stab sounds two octaves above the root. It lasts a fifth of the
    // pad, 120 ms of 600, and the echo has the remainder to ring in.
    Chord(a, 0, root + 12, chords[1], ms / 1000.0 * 0.2, Wave::Square, 0.25f, rng);
    synth::Echo(a, ms / 4, 0.4f, 0.6f);
    synth::Declick(a, 1.0, 15.0);
    synth::Normalize(a, 0.7f);
    return a;
}

// A pad's sound by role; loops are exactly one or two bars long so that they repeat in time.
Audio RenderRole(const std::string& role, const Pattern& p, const Voice& v, int root, double barMs, int& ms,
                 Rng& rng) {
    // These helpers set ms, the caller's pad length. Each branch must call one before
    // synthesizing, because the calls after it read ms.
    auto oneShot = [&](int length) { ms = length; };
    auto bars = [&](int n) { ms = static_cast<int>(std::lround(barMs * n)); };
    Audio a;
    if (role == "kick") {
        oneShot(450);
        a = synth::Kick(ms, v.kickHz * 3, v.kickHz, 0.6, rng);
    } else if (role == "kick_b") {
        oneShot(520);
        a = synth::Kick(ms, v.kickHz * 4, v.kickHz * 0.9, 0.9, rng);
    } else if (role == "snare") {
        oneShot(300);
        a = synth::Snare(ms, 190, 1.0, rng);
    } else if (role == "snare_b") {
        oneShot(340);
        a = synth::Snare(ms, 230, 1.2, rng);
        synth::Echo(a, 40, 0.3f, 0.4f);
    } else if (role == "hat") {
        oneShot(120);
        a = synth::HiHat(ms, 0.92, rng);
    } else if (role == "open_hat") {
        oneShot(420);
        a = synth::HiHat(ms, 0.95, rng);
    } else if (role == "clap") {
        oneShot(350);
        a = synth::Clap(ms, rng);
    } else if (role == "rim") {
        oneShot(150);
        a = synth::Tom(ms, 800, rng);
    } else if (role == "tom") {
        oneShot(400);
        a = synth::Tom(ms, MidiToHz(root + 12), rng);
    } else if (role == "bass_a") {
        bars(1);
        a = BassLoop(p.bass[0], root, barMs, v, rng);
    } else if (role == "bass_b") {
        bars(1);
        a = BassLoop(p.bass[1], root, barMs, v, rng);
    } else if (role == "bass_c") {
        bars(1);
        a = BassLoop(p.bass[2], root, barMs, v, rng);
    } else if (role == "bass_d") {
        bars(1);
        a = BassLoop(p.bass[3], root, barMs, v, rng);
    } else if (role == "lead_a") {
        bars(1);
        a = LeadPhrase(p.lead[0], 8, root, barMs, v, -0.1f, rng);
    } else if (role == "lead_b") {
        bars(2);
        a = LeadPhrase(p.lead[1], 16, root, barMs, v, 0.1f, rng);
    } else if (role == "lead_c") {
        bars(1);
        a = LeadPhrase(p.lead[2], 8, root, barMs, v, -0.2f, rng);
    } else if (role == "lead_d") {
        bars(2);
        a = LeadPhrase(p.lead[3], 16, root, barMs, v, 0.2f, rng);
    } else if (role == "chords") {
        bars(2);
        a = Chords(p.chords, root, barMs, rng);
    } else if (role == "arp") {
        bars(1);
        a = Arp(p.chords, root, barMs, rng);
    } else if (role == "riser") {
        bars(1);
        a = Riser(ms, root, true, rng);
    } else if (role == "downlifter") {
        bars(1);
        a = Riser(ms, root, false, rng);
    } else if (role == "impact") {
        oneShot(1200);
        a = synth::Boom(ms, MidiToHz(root - 12), rng);
    } else if (role == "stab") {
        oneShot(600);
        a = Stab(p.chords, root, ms, rng);
    } else {
        // Serves the sweep pad, and also any role name without a branch above. A role newly added
        // to kLayout therefore needs its own branch, or it will sound like this one.
        bars(1);
        a = synth::NoiseSweep(ms, 1200, 5000, 0.5f, rng);
        synth::Echo(a, barMs / 8, 0.4f, 0.5f);
    }
    // Makes the audio exactly as long as ms says, since the declared duration is computed from ms
    // and the loops have to repeat on the bar.
    if (a.Frames() != FramesOfMs(ms)) {
        a.left.resize(FramesOfMs(ms));
        a.right.resize(FramesOfMs(ms));
    }
    synth::Normalize(a, 0.85f);
    return a;
}

// Lesson events in beats, each a list of roles pressed together: at most one melody and one
// rhythm pad per step, so every lesson also suits the guided tutorial.
using BeatEvent = std::pair<double, std::vector<const char*>>;

// Every role named in a plan must be among the pack's pads, as BuildPack looks it up with at(),
// which throws for a missing one. The first three plans use only deck A and suit both pack sizes.
std::vector<std::vector<BeatEvent>> LessonPlans(int sampleCount) {
    std::vector<std::vector<BeatEvent>> plans = {
        {{0, {"kick"}},
         {1, {"snare"}},
         {2, {"kick"}},
         {3, {"snare"}},
         {4, {"kick"}},
         {5, {"snare"}},
         {6, {"kick"}},
         {7, {"clap"}}},
        {{0, {"bass_a", "kick"}},
         {1, {"snare"}},
         {2, {"kick"}},
         {3, {"snare"}},
         {4, {"bass_b", "kick"}},
         {5, {"snare"}},
         {6, {"kick"}},
         {7, {"clap"}}},
        {{0, {"lead_a", "kick"}},
         {1, {"snare"}},
         {2, {"kick"}},
         {3, {"snare"}},
         {4, {"lead_b", "kick"}},
         {5, {"snare"}},
         {6, {"chords"}},
         {7, {"riser"}},
         {8, {"impact", "kick"}}},
    };
    // These two plans press deck B pads, which only a 24-pad pack has. Any other size gets the
    // single deck A plan below, so a pack ends up with five lessons or four.
    if (sampleCount == 24) {
        plans.push_back({{0, {"bass_a", "kick"}},
                         {1, {"snare"}},
                         {2, {"kick"}},
                         {3, {"snare"}},
                         {4, {"bass_c", "kick_b"}},
                         {5, {"snare_b"}},
                         {6, {"kick_b"}},
                         {7, {"rim"}},
                         {8, {"lead_a", "kick"}},
                         {9, {"clap"}},
                         {10, {"arp", "kick_b"}},
                         {11, {"snare_b"}},
                         {12, {"impact"}}});
        plans.push_back({{0, {"lead_c", "kick_b"}},
                         {1, {"snare_b"}},
                         {2, {"kick_b"}},
                         {3, {"snare_b"}},
                         {4, {"lead_d", "kick_b"}},
                         {5, {"rim"}},
                         {6, {"stab"}},
                         {7, {"downlifter"}},
                         {8, {"bass_a", "kick"}},
                         {9, {"snare"}},
                         {10, {"sweep", "open_hat"}},
                         {11, {"snare_b"}},
                         {12, {"bass_d", "kick_b"}}});
    } else {
        plans.push_back({{0, {"bass_a", "kick"}},
                         {0.5, {"hat"}},
                         {1, {"snare"}},
                         {2, {"kick"}},
                         {3, {"snare"}},
                         {4, {"lead_b", "kick"}},
                         {4.5, {"hat"}},
                         {5, {"snare"}},
                         {6, {"tom"}},
                         {7, {"clap"}},
                         {8, {"impact", "kick"}}});
    }
    return plans;
}

}  // namespace

// Builds ids such as "devevuz-cover-small-2x-1". The cover indices, size then scale, are the same
// in EncodePack and CatalogPackJson, and a changed order has to be changed in all three.
PackFileIds PackFileIds::For(const std::string& prefix) {
    PackFileIds ids;
    ids.data = prefix + "-data-1";
    ids.samples = prefix + "-opus-1";
    ids.preview = prefix + "-preview-1";
    ids.bannerPhone = prefix + "-banner-phone-1";
    ids.bannerTablet = prefix + "-banner-tablet-1";
    const char* sizes[3] = {"small", "medium", "large"};
    for (int s = 0; s < 3; ++s) {
        for (int q = 0; q < 3; ++q)
            ids.covers[s][q] = prefix + "-cover-" + sizes[s] + "-" + std::to_string(q + 1) + "x-1";
    }
    return ids;
}

BuiltPack BuildPack(const PackRecipe& recipe, Audio* preview) {
    BuiltPack pack;
    pack.recipe = recipe;
    pack.ids = PackFileIds::For(Lower(recipe.id));
    Rng rng(recipe.seed);
    const Pattern pattern = MakePattern(rng);
    const Voice voice = VoiceFor(recipe.genre, rng);
    // Four beats of 60000 / bpm milliseconds, so 100 bpm gives a bar of 2400 ms.
    const double barMs = 240000.0 / recipe.bpm;
    const std::string prefix = Lower(recipe.id) + "_";
    std::map<std::string, const Pad*> byRole;
    pack.pads.reserve(static_cast<std::size_t>(recipe.sampleCount));
    // sampleCount may be at most 24, the size of kLayout, as the index isn't checked. It must be
    // at least 12, because the lessons and the preview need the roles up to "impact".
    for (int i = 0; i < recipe.sampleCount; ++i) {
        const Role& role = kLayout[static_cast<std::size_t>(i)];
        Pad pad;
        pad.group = role.group;
        pad.fileName = prefix + role.name;
        pad.position = i;
        pad.interrupt = role.interrupt;
        // Each pad has a generator seeded from the pack's seed and its position. A change to the
        // number of draws in one sound then leaves the other pads as they were.
        Rng padRng(recipe.seed * 1000003ull + static_cast<std::uint64_t>(i) * 7919ull + 17);
        pad.audio = RenderRole(role.name, pattern, voice, recipe.rootMidi, barMs, pad.ms, padRng);
        pack.pads.push_back(std::move(pad));
    }
    // Filled only once pads is complete, because the map keeps pointers into the vector and growth
    // could move its elements. The key is the file name without its prefix: "devevuz_kick" is
    // found as "kick".
    for (const Pad& pad : pack.pads) byRole[pad.fileName.substr(prefix.size())] = &pad;

    const double beat = 60.0 / recipe.bpm;
    for (const auto& plan : LessonPlans(recipe.sampleCount)) {
        Lesson lesson;
        for (const auto& [beats, roles] : plan) {
            LessonEvent ev;
            // The added 1.0 is a lead-in of one beat. At 100 bpm a beat is 0.6 s, so an event at
            // beat 2 falls at 1.8 s.
            ev.time = Round6(beat * (1.0 + beats));
            for (const char* r : roles) ev.notes.push_back(byRole.at(r)->fileName);
            lesson.push_back(std::move(ev));
        }
        pack.lessons.push_back(std::move(lesson));
    }

    // Preview: four bars of the pack's own loops over a simple beat.
    const int previewBars = 4;
    Audio mix(FramesOfMs(barMs * previewBars));
    auto at = [&](double beats) { return FramesOfMs(beats * beat * 1000.0); };
    for (int b = 0; b < previewBars * 4; ++b) {
        synth::Mix(mix, byRole.at(b % 2 ? "snare" : "kick")->audio, at(b), 0.8f);
        synth::Mix(mix, byRole.at("hat")->audio, at(b + 0.5), 0.4f, 0.3f);
    }
    for (int bar = 0; bar < previewBars; ++bar) {
        synth::Mix(mix, byRole.at(bar < 2 ? "bass_a" : "bass_b")->audio, at(bar * 4), 0.7f);
    }
    // The layers come in one after another: lead_a lasts the second bar, then lead_b and the
    // chords, both two bars long, fill the last two and end with the mix.
    synth::Mix(mix, byRole.at("lead_a")->audio, at(4), 0.5f);
    synth::Mix(mix, byRole.at("lead_b")->audio, at(8), 0.5f);
    synth::Mix(mix, byRole.at("chords")->audio, at(8), 0.35f);
    synth::Normalize(mix, 0.9f);
    synth::FadeOut(mix, 400);
    // Read before the move below, which leaves mix without dependable contents.
    pack.previewSeconds = mix.Seconds();
    if (preview) *preview = std::move(mix);
    return pack;
}

// The array values are set explicitly because a default-made JSON value is null: a pack without
// lessons, or a lesson without events, is then written as [] instead.
nlohmann::ordered_json PackDataJson(const std::string& packId, const std::vector<Pad>& pads,
                                    const std::vector<Lesson>& lessons) {
    nlohmann::ordered_json doc;
    doc["SamplePackId"] = packId;
    doc["Lessons"] = nlohmann::ordered_json::array();
    for (const Lesson& lesson : lessons) {
        nlohmann::ordered_json events = nlohmann::ordered_json::array();
        for (const LessonEvent& ev : lesson) {
            nlohmann::ordered_json e;
            e["NotesId"] = ev.notes;
            e["Time"] = ev.time;
            events.push_back(std::move(e));
        }
        nlohmann::ordered_json l;
        l["Events"] = std::move(events);
        doc["Lessons"].push_back(std::move(l));
    }
    doc["Samples"] = nlohmann::ordered_json::array();
    for (const Pad& pad : pads) {
        nlohmann::ordered_json s;
        s["Group"] = pad.group;
        s["FileName"] = pad.fileName;
        s["Duration"] = pad.ms / 1000.0;
        s["Position"] = pad.position;
        s["InterruptGroup"] = pad.interrupt;
        doc["Samples"].push_back(std::move(s));
    }
    return doc;
}

// Nothing is encoded here, so the record needs only BuildPack's result. It refers to files by id
// alone, and those files must be stored under exactly these ids.
nlohmann::ordered_json CatalogPackJson(const BuiltPack& pack) {
    const PackRecipe& s = pack.recipe;
    nlohmann::ordered_json p;
    p["Id"] = s.id;
    p["Title"] = s.title;
    p["Artist"] = s.artist;
    p["Difficulty"] = s.difficulty;
    p["Free"] = s.free;
    p["Embedded"] = s.embedded;
    p["LessonCount"] = static_cast<int>(pack.lessons.size());
    p["DataId"] = pack.ids.data;
    p["PreviewId"] = pack.ids.preview;
    p["PreviewDuration"] = Round6(pack.previewSeconds);
    p["AudioMp3Id"] = nullptr;
    p["AudioOpusId"] = pack.ids.samples;
    nlohmann::ordered_json img;
    img["BannerPhoneId"] = pack.ids.bannerPhone;
    img["BannerTabletId"] = pack.ids.bannerTablet;
    const char* names[3][3] = {{"Small1x", "Small2x", "Small3x"},
                               {"Medium1x", "Medium2x", "Medium3x"},
                               {"Large1x", "Large2x", "Large3x"}};
    for (int sz = 0; sz < 3; ++sz) {
        for (int q = 0; q < 3; ++q) img[names[sz][q]] = pack.ids.covers[sz][q];
    }
    p["ImagesRaw"] = std::move(img);
    return p;
}

nlohmann::ordered_json CatalogJson(
    const std::string& version, const std::vector<nlohmann::ordered_json>& packs,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& categories) {
    nlohmann::ordered_json doc;
    doc["Version"] = version;
    doc["SamplePacks"] = packs;
    doc["Categories"] = nlohmann::ordered_json::array();
    for (const auto& [id, packIds] : categories) {
        nlohmann::ordered_json c;
        c["Id"] = id;
        c["OrderedPackIds"] = packIds;
        doc["Categories"].push_back(std::move(c));
    }
    return doc;
}

std::vector<synth::ZipEntry> EncodePads(const std::vector<Pad>& pads, std::uint64_t seed) {
    std::vector<synth::ZipEntry> entries;
    for (std::size_t i = 0; i < pads.size(); ++i) {
        synth::ZipEntry e;
        e.name = pads[i].fileName + ".opus";
        // Gives each pad's stream its own serial. Seed 101 yields 13232 for the first pad and seed
        // 102 starts at 13363, so packs with neighbouring seeds don't overlap while they hold at
        // most 131 pads.
        e.data = synth::EncodeOpus(pads[i].audio, static_cast<std::uint32_t>(seed * 131u + i + 1));
        entries.push_back(std::move(e));
    }
    return entries;
}

// The number of random draws doesn't depend on the size. Centres scale with width and height and
// radii with the shorter side, so circles stay round on a wide banner.
synth::Image PackArt(std::uint64_t seed, int width, int height) {
    Rng rng(seed ^ 0xA5A5A5A5ull);
    const double hue = rng.Uniform();
    synth::Image img(width, height);
    synth::FillGradient(img, synth::Hsv(hue, 0.75, 0.9),
                        synth::Hsv(hue + 0.12 + 0.2 * rng.Uniform(), 0.8, 0.35),
                        rng.Uniform() * std::numbers::pi);
    const double unit = std::min(width, height);
    synth::BlendStripes(img, rng.Uniform() * std::numbers::pi, unit * (0.08 + 0.05 * rng.Uniform()), 0.3,
                        synth::Hsv(hue + 0.5, 0.4, 1.0), 0.08);
    const int circles = rng.Range(3, 6);
    for (int i = 0; i < circles; ++i) {
        double cx = rng.Uniform() * width, cy = rng.Uniform() * height;
        double r = unit * (0.08 + 0.3 * rng.Uniform());
        synth::BlendCircle(img, cx, cy, r, synth::Hsv(hue + 0.3 * rng.Uniform() - 0.15, 0.6, 1.0),
                           0.25 + 0.3 * rng.Uniform());
    }
    // A ring in the middle, like a record label.
    synth::BlendCircle(img, width / 2.0, height / 2.0, unit * 0.28, synth::Hsv(hue, 0.2, 0.1), 0.55);
    synth::BlendCircle(img, width / 2.0, height / 2.0, unit * 0.1, synth::Hsv(hue + 0.5, 0.7, 1.0), 0.9);
    synth::BlendCircle(img, width / 2.0, height / 2.0, unit * 0.02, synth::Hsv(hue, 0.2, 0.1), 1.0);
    return img;
}

PackFiles EncodePack(const BuiltPack& pack, const Audio& preview) {
    PackFiles files;
    files.dataJson = PackDataJson(pack.recipe.id, pack.pads, pack.lessons).dump();
    files.samples = EncodePads(pack.pads, pack.recipe.seed);
    files.previewMp3 = synth::EncodeMp3(preview);
    files.bannerPhone = synth::EncodePng(PackArt(pack.recipe.seed, 960, 432));
    files.bannerTablet = synth::EncodePng(PackArt(pack.recipe.seed, 1024, 576));
    const int base[3] = {80, 160, 256};
    for (int s = 0; s < 3; ++s) {
        for (int q = 0; q < 3; ++q) {
            // Sides run from 80 to 240, 160 to 480 and 256 to 768 pixels. Each cover is drawn at
            // its final size instead of being scaled from another.
            int side = base[s] * (q + 1);
            files.covers[s][q] = synth::EncodePng(PackArt(pack.recipe.seed, side, side));
        }
    }
    return files;
}

}  // namespace tools::packgen
