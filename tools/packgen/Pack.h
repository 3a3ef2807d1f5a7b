#pragma once
// A sample pack as the generator builds it: its pads (synthesized audio and data records),
// lessons made from the pack's own pattern, a preview mix and generated cover art.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/synth/Encode.h"
#include "tools/synth/Synth.h"

namespace tools::packgen {

struct PackRecipe {
    std::string id;  // plain name: folder name and prefix of the pack's file ids
    std::string title;
    std::string artist;
    std::string genre;   // category id of the pack's genre
    int difficulty = 0;  // 0 Easy, 1 Medium, 2 Hard
    bool free = true;
    bool embedded = false;
    int sampleCount = 24;  // 12 (deck A) or 24 (decks A and B)
    int bpm = 120;         // a bar is a whole number of milliseconds at each tempo used
    int rootMidi = 45;     // tonic of the pack's minor key, bass octave
    std::uint64_t seed = 1;
};

struct Pad {
    std::string group;     // "Bass", "Lead", "Drums", "Fx", "Fx1".."Fx6"
    std::string fileName;  // sample id and archive entry name without ".opus"
    int position = 0;
    bool interrupt = false;
    int ms = 0;  // length; the declared Duration is ms / 1000
    synth::Audio audio;
};

struct LessonEvent {
    std::vector<std::string> notes;
    double time = 0;  // seconds from the lesson start
};

using Lesson = std::vector<LessonEvent>;

// The files-kit ids of one pack; each is a plain name.
struct PackFileIds {
    std::string data, samples, preview;
    std::string bannerPhone, bannerTablet;
    std::string covers[3][3];  // [Small, Medium, Large][1x, 2x, 3x]

    static PackFileIds For(const std::string& prefix);
};

struct BuiltPack {
    PackRecipe recipe;
    PackFileIds ids;
    std::vector<Pad> pads;  // deck A first, then deck B, by position
    std::vector<Lesson> lessons;
    double previewSeconds = 0;
};

// Encoded files of a pack, ready to write.
struct PackFiles {
    std::string dataJson;
    std::vector<synth::ZipEntry> samples;  // the samples archive's entries
    synth::Bytes previewMp3;
    synth::Bytes bannerPhone, bannerTablet;
    synth::Bytes covers[3][3];
};

// Synthesizes the pads, lessons and preview of a musical pack.
BuiltPack BuildPack(const PackRecipe& recipe, synth::Audio* preview);

// Pack data document (SamplePackDataRaw), compact, members in declaration order.
nlohmann::ordered_json PackDataJson(const std::string& packId, const std::vector<Pad>& pads,
                                    const std::vector<Lesson>& lessons);
// One catalogue pack record (SamplePackRaw).
nlohmann::ordered_json CatalogPackJson(const BuiltPack& pack);
nlohmann::ordered_json CatalogJson(
    const std::string& version, const std::vector<nlohmann::ordered_json>& packs,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& categories);

// Zip entries "<FileName>.opus" for every pad, Opus-encoded with per-pad serials.
std::vector<synth::ZipEntry> EncodePads(const std::vector<Pad>& pads, std::uint64_t seed);

// Cover and banner pictures from the pack's seed; the same art at every size.
synth::Image PackArt(std::uint64_t seed, int width, int height);

// Everything a pack needs on disk: data JSON, samples zip (written later), preview, pictures.
PackFiles EncodePack(const BuiltPack& pack, const synth::Audio& preview);

}  // namespace tools::packgen
