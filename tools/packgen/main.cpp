// orvix-packgen --assets <dir> --backend <dir> --fixtures <dir>
//
// Writes the app's embedded content (<assets>/embedded), the local back end's data folder
// (<backend>: remote-config.json and files/<id>) and the test fixtures (<fixtures>).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/packgen/Fixtures.h"
#include "tools/packgen/Pack.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using tools::packgen::BuiltPack;
using tools::packgen::PackFiles;
using tools::packgen::PackRecipe;

namespace {

// VoiceFor in Pack.cpp compares against the electro, chill and trap texts as literals. If one is
// changed here alone, that genre silently falls back to the default voice.
constexpr const char* kNew = "catalog_category_new";
constexpr const char* kPopular = "catalog_category_popular";
constexpr const char* kHipHop = "catalog_category_hip_hop";
constexpr const char* kElectro = "catalog_category_electro";
constexpr const char* kChill = "catalog_category_chill";
constexpr const char* kTrap = "catalog_category_trap";

// The order of the rows matters: it becomes the pack order of the catalogue and of the genre
// categories, and the first row of a genre supplies its onboarding tile. Each bpm divides 240000
// evenly (128 gives a bar of 1875 ms), so loop lengths need no rounding.
const std::vector<PackRecipe>& Recipes() {
    // id, title, artist, genre, difficulty, free, embedded, samples, bpm, root, seed
    static const std::vector<PackRecipe> recipes = {
        {"Devevuz", "Devevuz", "Nova Keys", kHipHop, 0, true, true, 24, 100, 45, 101},
        {"Lumora", "Lumora", "Lowtide", kChill, 0, true, true, 12, 96, 43, 102},
        {"Kassiva", "Kassiva", "Circuit Bay", kElectro, 1, false, false, 24, 128, 41, 103},
        {"Nordhal", "Nordhal", "Frostline", kTrap, 2, false, false, 24, 150, 38, 104},
        {"Tessaro", "Tessaro", "Nova Keys", kHipHop, 0, true, false, 12, 96, 40, 105},
        {"Mirabel", "Mirabel", "Lowtide", kChill, 1, true, false, 24, 100, 44, 106},
        {"Quenvo", "Quenvo", "Circuit Bay", kElectro, 2, false, false, 24, 125, 42, 107},
        {"Zafira", "Zafira", "Sable Moon", kTrap, 1, false, false, 12, 150, 39, 108},
        {"Oktana", "Oktana", "Grit Avenue", kHipHop, 1, false, false, 24, 100, 46, 109},
        {"Brisel", "Brisel", "Pulse Harbor", kElectro, 0, true, false, 12, 120, 45, 110},
        {"Valtor", "Valtor", "Sable Moon", kTrap, 2, false, false, 24, 150, 37, 111},
        {"Yumeko", "Yumeko", "Paper Lanterns", kChill, 0, false, false, 24, 96, 43, 112},
        {"Fenrix", "Fenrix", "Pulse Harbor", kElectro, 1, false, false, 24, 128, 40, 113},
        {"Calyra", "Calyra", "Paper Lanterns", kChill, 0, true, false, 12, 96, 42, 114},
        {"Dunesk", "Dunesk", "Grit Avenue", kHipHop, 2, false, false, 24, 96, 41, 115},
        {"Harvo", "Harvo", "Frostline", kTrap, 1, false, false, 12, 150, 44, 116},
    };
    return recipes;
}

// All that one recipe yields. The raw preview is kept beside the encoded files because
// WriteOnboardingContent encodes it a second time, as Opus.
struct Generated {
    BuiltPack pack;
    PackFiles files;
    tools::synth::Audio preview;
};

// The onboarding's genre tiles: per genre a cover and, as its background music, the preview of
// the genre's first pack; with the onboarding's welcome jingle and button click.
void WriteOnboardingContent(const fs::path& assets, const std::vector<Generated>& out) {
    using namespace tools::synth;
    // The folder is emptied first, so nothing from an earlier run stays behind; files placed there
    // by hand are lost too.
    const fs::path dir = assets / "Onboarding";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::uint32_t serial = 7001;
    for (const char* genre : {kHipHop, kElectro, kChill, kTrap}) {
        const auto first = std::find_if(out.begin(), out.end(),
                                        [genre](const Generated& g) { return g.pack.recipe.genre == genre; });
        // Each of the four genres needs at least one recipe. Without this check, first would be
        // dereferenced at the end of the vector.
        if (first == out.end()) throw std::runtime_error(std::string("no pack of the genre ") + genre);
        // The derived seed gives the tile a picture other than the pack's own cover: for seed 101
        // it is 3138.
        WriteBytes(dir / (std::string(genre) + ".png"),
                   EncodePng(tools::packgen::PackArt(first->pack.recipe.seed * 31 + 7, 512, 512)));
        WriteBytes(dir / (std::string(genre) + ".opus"), EncodeOpus(first->preview, serial++));
    }
    Rng rng(77);
    // A rising major arpeggio with a held chord under its last note.
    Audio jingle(FramesOfMs(1600));
    const double notes[] = {60, 64, 67, 72};
    // Notes start 140 ms apart and the first three last 160 ms, so each runs 20 ms into the next.
    // The pan moves from -0.3 to 0.3 as the pitch rises.
    for (int i = 0; i < 4; ++i) {
        Tone tone;
        tone.wave = Wave::Triangle;
        tone.hz = MidiToHz(notes[i]);
        tone.seconds = i == 3 ? 0.7 : 0.16;
        tone.env = {0.005, 0.12, 0.6, i == 3 ? 0.5 : 0.08};
        tone.gain = 0.35f;
        tone.pan = (i - 1.5f) * 0.2f;
        RenderTone(jingle, FramesOfMs(i * 140.0), tone, rng);
    }
    Declick(jingle, 2, 60);
    WriteBytes(dir / "welcome_jingle.opus", EncodeOpus(jingle, serial++));
    Audio click(FramesOfMs(120));
    Tone blip;
    blip.hz = MidiToHz(84);
    blip.hzEnd = MidiToHz(76);
    blip.seconds = 0.04;
    blip.env = {0.001, 0.03, 0.2, 0.04};
    blip.gain = 0.4f;
    RenderTone(click, 0, blip, rng);
    Declick(click, 1, 20);
    WriteBytes(dir / "button_click.opus", EncodeOpus(click, serial++));
}

// Files are stored under their bare ids, the same ones CatalogPackJson puts in the catalogue,
// which is how a record leads to its files.
void WritePackFiles(const fs::path& files, const Generated& g) {
    using tools::synth::WriteBytes;
    const auto& ids = g.pack.ids;
    tools::synth::WriteText(files / ids.data, g.files.dataJson);
    tools::synth::WriteZip(files / ids.samples, g.files.samples);
    WriteBytes(files / ids.preview, g.files.previewMp3);
    WriteBytes(files / ids.bannerPhone, g.files.bannerPhone);
    WriteBytes(files / ids.bannerTablet, g.files.bannerTablet);
    for (int s = 0; s < 3; ++s) {
        for (int q = 0; q < 3; ++q) WriteBytes(files / ids.covers[s][q], g.files.covers[s][q]);
    }
}

// The new and popular lists come first and are taken as given, so the caller must name only ids
// that are in packs. Genre categories are collected from the packs in their order, and an empty
// genre is left out: the embedded catalogue has only hip hop and chill.
std::vector<std::pair<std::string, std::vector<std::string>>> Categories(
    const std::vector<const BuiltPack*>& packs, const std::vector<std::string>& newIds,
    const std::vector<std::string>& popularIds) {
    std::vector<std::pair<std::string, std::vector<std::string>>> cats = {{kNew, newIds},
                                                                          {kPopular, popularIds}};
    for (const char* genre : {kHipHop, kElectro, kChill, kTrap}) {
        std::vector<std::string> ids;
        for (const BuiltPack* p : packs) {
            if (p->recipe.genre == genre) ids.push_back(p->recipe.id);
        }
        if (!ids.empty()) cats.emplace_back(genre, ids);
    }
    return cats;
}

// Generates everything in memory on threads, then writes the packs on this one. The later steps
// depend on the earlier: embedded packs are copied from the back end's files, and those come from
// out. The fixtures are written before backend is emptied, so their folder must not lie inside it.
void Run(const fs::path& assets, const fs::path& backend, const fs::path& fixtures) {
    const auto& recipes = Recipes();
    std::vector<Generated> out(recipes.size());
    // One slot per recipe and a last one for the fixtures. An exception leaving a thread's
    // function would end the program, so each is stored here and rethrown after the joins.
    std::vector<std::exception_ptr> errors(recipes.size() + 1);
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
    // worker.
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned w = 0; w < threads; ++w) {
        workers.emplace_back([&, w] {
            // Worker w takes every threads-th recipe: with 8 workers, number 3 builds recipes 3
            // and 11. No index is shared, so out and errors need no lock. w is captured by value
            // because the loop goes on changing it.
            for (std::size_t i = w; i < recipes.size(); i += threads) {
                try {
                    out[i].pack = tools::packgen::BuildPack(recipes[i], &out[i].preview);
                    out[i].files = tools::packgen::EncodePack(out[i].pack, out[i].preview);
                } catch (...) {
                    errors[i] = std::current_exception();
                }
            }
        });
    }
    // The fixtures are small: one more thread writes them meanwhile.
    workers.emplace_back([&] {
        try {
            tools::packgen::WriteFixtures(fixtures);
        } catch (...) {
            errors.back() = std::current_exception();
        }
    });
    for (auto& t : workers) t.join();
    // Only the first stored error, in recipe order, is reported. As this comes before any
    // remove_all, a failed pack leaves the back end and embedded folders of the last run in place.
    for (auto& e : errors) {
        if (e) std::rethrow_exception(e);
    }

    // Local back end: every pack's files, the full catalogue and the embedded one.
    fs::remove_all(backend);
    const fs::path files = backend / "files";
    fs::create_directories(files);
    std::vector<const BuiltPack*> all, embedded;
    std::vector<ordered_json> allJson, embeddedJson;
    // all and embedded keep pointers into out, which must not grow or shrink from here on.
    for (const Generated& g : out) {
        WritePackFiles(files, g);
        all.push_back(&g.pack);
        allJson.push_back(tools::packgen::CatalogPackJson(g.pack));
        if (g.pack.recipe.embedded) {
            embedded.push_back(&g.pack);
            embeddedJson.push_back(allJson.back());
        }
    }
    const std::string catalogId = "catalog-1";
    const std::string embeddedCatalogId = "catalog-embedded-1";
    const std::string catalog =
        tools::packgen::CatalogJson(
            "1", allJson,
            Categories(all, {"Harvo", "Dunesk", "Calyra", "Fenrix", "Yumeko"},
                       {"Devevuz", "Kassiva", "Nordhal", "Mirabel", "Lumora", "Oktana"}))
            .dump();
    // Kept as text because it is written twice, under its id in the back end and as catalog.json
    // in the assets, and both copies should be identical.
    const std::string embeddedCatalog =
        tools::packgen::CatalogJson("embedded-1", embeddedJson,
                                    Categories(embedded, {"Lumora"}, {"Devevuz", "Lumora"}))
            .dump();
    // The catalogue's banner for another app of the studio, named in assets/config/common.json.
    tools::synth::WriteBytes(files / "crosspromo-banner-phone-1",
                             tools::synth::EncodePng(tools::packgen::PackArt(9001, 960, 432)));
    tools::synth::WriteBytes(files / "crosspromo-banner-tablet-1",
                             tools::synth::EncodePng(tools::packgen::PackArt(9001, 1024, 576)));
    tools::synth::WriteText(files / catalogId, catalog);
    tools::synth::WriteText(files / embeddedCatalogId, embeddedCatalog);
    ordered_json rc;
    // Both keys name the same catalogue, so whichever one is read leads to the same packs.
    rc["catalog_file_id"] = catalogId;
    rc["catalog_abtest_id"] = catalogId;
    tools::synth::WriteText(backend / "remote-config.json", rc.dump() + "\n");

    // Embedded content: the embedded catalogue and packs, with a manifest of asset names.
    const fs::path emb = assets / "embedded";
    fs::remove_all(emb);
    fs::create_directories(emb);
    tools::synth::WriteText(emb / "catalog.json", embeddedCatalog);
    ordered_json manifest;
    manifest["CatalogConfigId"] = embeddedCatalogId;
    manifest["CatalogConfig"] = "embedded/catalog.json";
    manifest["SamplePackContentData"] = ordered_json::array();
    for (const BuiltPack* p : embedded) {
        const std::string folder = "packs/" + p->recipe.id;
        fs::create_directories(emb / folder);
        // Copying the back end's files guarantees that the embedded ones match what is stored
        // there under the same ids. It requires WritePackFiles to have run for the pack.
        fs::copy_file(files / p->ids.data, emb / folder / "data.json", fs::copy_options::overwrite_existing);
        fs::copy_file(files / p->ids.samples, emb / folder / "samples.zip",
                      fs::copy_options::overwrite_existing);
        ordered_json e;
        e["SamplePackId"] = p->recipe.id;
        e["DataId"] = p->ids.data;
        // Manifest paths start at the assets folder, while folder is relative to embedded, hence
        // the added part: "embedded/packs/Devevuz/data.json".
        e["Data"] = "embedded/" + folder + "/data.json";
        e["AudioMp3ZipId"] = nullptr;
        e["AudioMp3Zip"] = nullptr;
        e["AudioOpusZipId"] = p->ids.samples;
        e["AudioOpusZip"] = "embedded/" + folder + "/samples.zip";
        manifest["SamplePackContentData"].push_back(std::move(e));
    }
    tools::synth::WriteText(emb / "manifest.json", manifest.dump(1) + "\n");
    WriteOnboardingContent(assets, out);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
    // Seven arguments are the program's name and three pairs. With all three flags required, a
    // repeated or unknown flag means another is missing, and the usage text is shown. Wrong usage
    // returns 2, a failed run 1.
    if (argc != 7 || !args.count("--assets") || !args.count("--backend") || !args.count("--fixtures")) {
        std::fprintf(stderr, "usage: %s --assets <dir> --backend <dir> --fixtures <dir>\n", argv[0]);
        return 2;
    }
    try {
        Run(args["--assets"], args["--backend"], args["--fixtures"]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "packgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
