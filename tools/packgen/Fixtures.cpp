/*
 * Generates a folder of test fixtures: pack data, sample archives, catalogues, one image and one
 * preview, some well formed and others carrying one deliberate fault. WriteFixtures empties the
 * folder, builds three small packs from synthesised sounds, writes their good files, and then
 * derives the faulty files from TwoDeck's data, TwoDeck's archive entries or the good catalogue.
 * Each file goes through Writer, which stores it under "files" and adds a manifest entry with the
 * expected outcome. The order matters: the truncated archive is cut from TwoDeck's archive already
 * on disk, and Finish must come last because it writes the manifest collected so far.
 */
#include "tools/packgen/Fixtures.h"

#include <functional>
#include <string>
#include <vector>

#include "tools/packgen/Pack.h"

namespace tools::packgen {

using nlohmann::ordered_json;
using synth::Audio;
using synth::Bytes;
using synth::Rng;

namespace {

// One row of a pad table; the row's index becomes the pad's position. The strings are borrowed, so
// they must stay alive until MakePads has run.
struct PadDef {
    const char* group;
    const char* name;
    int ms;
    bool interrupt;
};

// Short sounds: fixtures only need to decode to their declared length.
Audio FixtureSound(const std::string& group, int position, int ms, std::uint64_t seed) {
    // The generator is local and seeded by the caller, so a pad's sound depends on its arguments
    // and not on what was generated before it.
    Rng rng(seed);
    Audio a;
    if (group == "Drums") {
        // The position picks the drum, not the pad's name: td_snare at position 2 gets a hi-hat
        // and td_hat at position 3 gets a kick.
        switch (position % 3) {
            case 0:
                a = synth::Kick(ms, 150, 50, 0.5, rng);
                break;
            case 1:
                a = synth::Snare(ms, 200, 1.0, rng);
                break;
            default:
                a = synth::HiHat(ms, 0.9, rng);
                break;
        }
    } else if (group == "Fx" || group.rfind("Fx", 0) == 0) {
        // The prefix test catches the numbered groups as well, so "Fx" and "Fx1" to "Fx6" share
        // this sweep.
        a = synth::NoiseSweep(ms, 400, 6000, 0.5f, rng);
    } else {
        a = Audio(synth::FramesOfMs(ms));
        synth::Tone t;
        t.wave = group == "Bass" ? synth::Wave::Saw : synth::Wave::Square;
        // Pitch climbs a semitone per position and wraps after twelve: the bass at position 5 is
        // MIDI note 45, the one at position 12 is back at 40, and a lead at position 1 is 65.
        t.hz = synth::MidiToHz((group == "Bass" ? 40 : 64) + position % 12);
        // The tone takes 80 percent of the pad's length: a 500 ms pad asks for 0.4 s and leaves
        // the last 100 ms of the buffer after it.
        t.seconds = ms / 1000.0 * 0.8;
        t.cutoff = 2000;
        t.gain = 0.4f;
        synth::RenderTone(a, 0, t, rng);
        synth::Declick(a, 2, 10);
    }
    // Both channels are brought to exactly the declared length, whatever the generator returned,
    // because the pad carries the same ms value beside its audio.
    a.left.resize(synth::FramesOfMs(ms));
    a.right.resize(synth::FramesOfMs(ms));
    return a;
}

// Turns a table into pads in table order. Position is the row index, and the seed is offset by it,
// so TwoDeck's 24 pads use 0x7D00 to 0x7D17 and two pads with equal settings still get different
// seeds.
std::vector<Pad> MakePads(const std::vector<PadDef>& defs, std::uint64_t seed) {
    std::vector<Pad> pads;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Pad p;
        p.group = defs[i].group;
        p.fileName = defs[i].name;
        p.position = static_cast<int>(i);
        p.interrupt = defs[i].interrupt;
        p.ms = defs[i].ms;
        p.audio = FixtureSound(p.group, p.position, p.ms, seed + i);
        pads.push_back(std::move(p));
    }
    return pads;
}

// All that is needed to write one pack and its catalogue entry. dataId and samplesId are names of
// files in the "files" folder, and must match between the catalogue entry and the files written.
// The defaults describe a free, downloadable pack of difficulty 0.
struct FixturePack {
    std::string id;
    std::vector<Pad> pads;
    std::vector<Lesson> lessons;
    std::string dataId, samplesId;
    int difficulty = 0;
    bool free = true;
    bool embedded = false;
};

// Points all eleven image sizes at the same file, so a single small picture serves every pack
// entry.
ordered_json ImagesJson(const std::string& image) {
    ordered_json img;
    for (const char* k : {"BannerPhoneId", "BannerTabletId", "Small1x", "Small2x", "Small3x", "Medium1x",
                          "Medium2x", "Medium3x", "Large1x", "Large2x", "Large3x"}) {
        img[k] = image;
    }
    return img;
}

// Builds a catalogue entry from loose values, which lets the fault packs pair one file of their
// own with a good file of TwoDeck's. The id doubles as the title.
ordered_json PackEntry(const std::string& id, const std::string& dataId, const std::string& samplesId,
                       int lessons, int difficulty, bool free, bool embedded) {
    ordered_json p;
    p["Id"] = id;
    p["Title"] = id;
    p["Artist"] = "Fixture";
    p["Difficulty"] = difficulty;
    p["Free"] = free;
    p["Embedded"] = embedded;
    p["LessonCount"] = lessons;
    p["DataId"] = dataId;
    // Every entry shares this preview, so WriteFixtures has to write fx-prev-1 once; the duration
    // below matches its 1000 ms buffer.
    p["PreviewId"] = "fx-prev-1";
    p["PreviewDuration"] = 1.0;
    p["AudioMp3Id"] = nullptr;
    p["AudioOpusId"] = samplesId;
    p["ImagesRaw"] = ImagesJson("fx-img-1");
    return p;
}

// Takes the lesson count from the lessons themselves, so the entry agrees with the pack data
// written from the same FixturePack.
ordered_json PackEntry(const FixturePack& p) {
    return PackEntry(p.id, p.dataId, p.samplesId, static_cast<int>(p.lessons.size()), p.difficulty, p.free,
                     p.embedded);
}

// Stores files and collects their descriptions in memory. Nothing reaches fixtures.json until
// Finish, so a file added after that call would exist on disk without a manifest entry.
class Writer {
public:
    explicit Writer(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // `pack` is the pack id the file belongs to, or null.
    void File(const std::string& id, const Bytes& data, const std::string& kind, const std::string& expect,
              const std::string& fault, const ordered_json& pack, const std::string& description) {
        // The id is used directly as the file name, so it must be a plain name and unique: writing
        // an id again would replace the file but leave two manifest entries.
        synth::WriteBytes(dir_ / "files" / id, data);
        ordered_json e;
        e["Id"] = id;
        e["Kind"] = kind;
        e["Expect"] = expect;
        // A file without a fault gets JSON null here, not an empty string, so a reader can tell
        // the good files by that alone.
        e["Fault"] = fault.empty() ? ordered_json(nullptr) : ordered_json(fault);
        e["Pack"] = pack;
        e["Description"] = description;
        manifest_.push_back(std::move(e));
    }
    void Text(const std::string& id, const std::string& text, const std::string& kind,
              const std::string& expect, const std::string& fault, const ordered_json& pack,
              const std::string& description) {
        File(id, Bytes(text.begin(), text.end()), kind, expect, fault, pack, description);
    }
    void Zip(const std::string& id, const std::vector<synth::ZipEntry>& entries, const std::string& expect,
             const std::string& fault, const std::string& pack, const std::string& description) {
        // The archive is written to its final place and then read back, because File takes bytes;
        // File stores the same bytes again and adds the manifest entry.
        synth::WriteZip(dir_ / "files" / id, entries);
        File(id, synth::ReadBytes(dir_ / "files" / id), "samples", expect, fault, pack, description);
    }
    void Finish(const std::string& catalogId) {
        ordered_json rc;
        // Both settings name the same catalogue, so either choice leads to the same packs.
        rc["catalog_file_id"] = catalogId;
        rc["catalog_abtest_id"] = catalogId;
        synth::WriteText(dir_ / "remote-config.json", rc.dump() + "\n");
        ordered_json m;
        m["RemoteConfig"] = "remote-config.json";
        m["Files"] = "files";
        // Copies the entries gathered so far, in the order the files were written.
        m["Fixtures"] = manifest_;
        synth::WriteText(dir_ / "fixtures.json", m.dump(1) + "\n");
    }

private:
    std::filesystem::path dir_;
    ordered_json manifest_ = ordered_json::array();
};

Bytes Garbage(std::size_t n, std::uint64_t seed) {
    Rng rng(seed);
    Bytes b(n);
    // Keeps the top eight bits of each 64-bit draw. The same size and seed give the same bytes on
    // each run.
    for (auto& x : b) x = static_cast<std::uint8_t>(rng.Next() >> 56);
    return b;
}

// Compact text without indentation or a final newline. Keys come out in insertion order, since
// ordered_json does not sort them.
std::string Dump(const ordered_json& j) {
    return j.dump();
}

}  // namespace

void WriteFixtures(const std::filesystem::path& dir) {
    // Deletes the whole folder with its contents, so no stale fixture survives a renamed fault.
    // Callers must pass a folder that holds nothing else.
    std::filesystem::remove_all(dir);
    Writer w(dir);

    // TwoDeck: the worked example of the pack notes (24 samples, every group, one lesson whose
    // steps are 1.0, a switch to B at 2.0, 3.0, a switch to A at 3.5 and 4.0; 5.5 s long).
    FixturePack td;
    td.id = "TwoDeck";
    td.dataId = "fx-td-data-1";
    td.samplesId = "fx-td-opus-1";
    td.difficulty = 1;
    // TwoDeck is the one pack here that is not free; the packs derived from it for data and
    // archive faults are entered as free.
    td.free = false;
    td.pads = MakePads({{"Drums", "td_kick", 400, false},    {"Lead", "td_lead_a", 1500, true},
                        {"Drums", "td_snare", 200, false},   {"Drums", "td_hat", 100, false},
                        {"Drums", "td_clap", 200, false},    {"Bass", "td_bass_a", 500, true},
                        {"Lead", "td_lead_b", 500, true},    {"Fx", "td_fx", 300, false},
                        {"Fx1", "td_fx1", 300, true},        {"Fx2", "td_fx2", 300, false},
                        {"Drums", "td_tom", 200, false},     {"Fx3", "td_fx3", 300, false},
                        {"Bass", "td_bass_b", 2000, true},   {"Drums", "td_kick_b", 300, false},
                        {"Drums", "td_snare_b", 200, false}, {"Drums", "td_hat_b", 100, false},
                        {"Drums", "td_clap_b", 200, false},  {"Lead", "td_lead_c", 400, true},
                        {"Lead", "td_lead_d", 400, true},    {"Fx4", "td_fx4", 300, false},
                        {"Fx5", "td_fx5", 300, false},       {"Fx6", "td_fx6", 300, true},
                        {"Drums", "td_rim", 100, false},     {"Bass", "td_bass_c", 400, true}},
                       0x7D00);
    // The deck switches are not events. td_bass_b is sample 12, the first of deck B, and the
    // switches fall midway between neighbouring events: 2.0 between 1.0 and 3.0, 3.5 between 3.0
    // and 4.0. The length comes from td_lead_a, which starts at 4.0 and lasts 1500 ms, ending at
    // 5.5; td_bass_b ends earlier, at 5.0.
    td.lessons = {{{{"td_kick"}, 1.0}, {{"td_bass_b"}, 3.0}, {{"td_kick", "td_lead_a"}, 4.0}}};

    FixturePack od;
    od.id = "OneDeck";
    od.dataId = "fx-od-data-1";
    od.samplesId = "fx-od-opus-1";
    // Twelve pads fill one deck exactly, the smaller of the two sample counts used by the good
    // packs.
    od.pads = MakePads({{"Drums", "od_kick", 200, false},
                        {"Drums", "od_snare", 150, false},
                        {"Drums", "od_hat", 80, false},
                        {"Drums", "od_clap", 150, false},
                        {"Bass", "od_bass_a", 400, true},
                        {"Bass", "od_bass_b", 400, true},
                        {"Lead", "od_lead_a", 400, true},
                        {"Lead", "od_lead_b", 400, true},
                        {"Fx1", "od_chords", 400, true},
                        {"Fx", "od_riser", 300, false},
                        {"Drums", "od_tom", 150, false},
                        {"Fx2", "od_impact", 300, false}},
                       0x0D00);
    od.lessons = {{{{"od_kick"}, 0.5}, {{"od_snare"}, 1.0}, {{"od_bass_a", "od_kick"}, 1.5}},
                  {{{"od_lead_a", "od_kick"}, 0.5}, {{"od_hat"}, 0.75}, {{"od_snare"}, 1.0}}};

    // The default pack in miniature, so that fixture catalogues keep the default pack rule.
    FixturePack dv;
    dv.id = "Devevuz";
    dv.dataId = "fx-devevuz-data-1";
    dv.samplesId = "fx-devevuz-opus-1";
    dv.embedded = true;
    {
        std::vector<PadDef> defs;
        // PadDef keeps bare pointers, so the generated names need an owner that outlives defs. The
        // vector is complete before any c_str() is taken and is const afterwards, so the pointers
        // stay valid.
        static const std::vector<std::string> names = [] {
            std::vector<std::string> n;
            for (int i = 0; i < 24; ++i) n.push_back("dv_pad_" + std::to_string(i));
            return n;
        }();
        // One deck's layout, used twice through i % 12: pad 16 takes entry 4 and is a Bass pad,
        // like pad 4.
        const char* groups[12] = {"Drums", "Drums", "Drums", "Drums", "Bass",  "Bass",
                                  "Lead",  "Lead",  "Fx1",   "Fx",    "Drums", "Fx2"};
        for (int i = 0; i < 24; ++i) {
            // Whatever is not a drum counts as melody here, effects included, and lasts 300 ms
            // instead of 120. Plain "Fx" is then left out of interrupting, so pad 9 does not
            // interrupt while pad 11, in "Fx2", does.
            bool melody = std::string(groups[i % 12]) != "Drums";
            defs.push_back({groups[i % 12], names[static_cast<std::size_t>(i)].c_str(), melody ? 300 : 120,
                            melody && std::string(groups[i % 12]) != "Fx"});
        }
        dv.pads = MakePads(defs, 0xDE00);
    }
    dv.lessons = {{{{"dv_pad_0"}, 0.5},
                   {{"dv_pad_4", "dv_pad_1"}, 1.0},
                   {{"dv_pad_12"}, 1.5},
                   {{"dv_pad_16", "dv_pad_13"}, 2.0}}};

    // Data and samples come from the same pads, so names and lengths agree between the two files.
    // TwoDeck's archive has to be on disk before the truncated fault below reads it.
    for (const FixturePack* p : {&dv, &td, &od}) {
        const ordered_json data = PackDataJson(p->id, p->pads, p->lessons);
        w.Text(p->dataId, Dump(data), "data", "ok", "", p->id, "pack data of " + p->id);
        w.Zip(p->samplesId, EncodePads(p->pads, std::hash<std::string>{}(p->id) & 0xffff), "ok", "", p->id,
              "samples of " + p->id);
    }
    w.File("fx-img-1", synth::EncodePng(PackArt(7, 32, 32)), "image", "ok", "", nullptr, "a 32 by 32 cover");
    {
        Audio preview(synth::FramesOfMs(1000));
        // Mixes every third TwoDeck pad at half gain, 40 ms later per index: pad 3 enters at 120
        // ms and the last one, pad 21, at 840 ms, inside the one-second buffer.
        for (std::size_t i = 0; i < td.pads.size(); i += 3)
            synth::Mix(preview, td.pads[i].audio, synth::FramesOfMs(40.0 * static_cast<double>(i)), 0.5f);
        w.File("fx-prev-1", synth::EncodeMp3(preview), "preview", "ok", "", nullptr, "a one-second preview");
    }

    const std::vector<std::pair<std::string, std::vector<std::string>>> goodCategories = {
        {"catalog_category_new", {"TwoDeck", "OneDeck"}},
        {"catalog_category_popular", {"Devevuz", "TwoDeck"}},
        {"catalog_category_fixture", {"OneDeck", "TwoDeck", "Devevuz"}},
    };
    // The catalogue faults below address entries by number, so this order is fixed: pack 0 is
    // Devevuz, 1 TwoDeck and 2 OneDeck, and categories 0 and 1 are the new and popular ones. Both
    // of those categories and Devevuz are required, as the "without_" faults show.
    const ordered_json good =
        CatalogJson("fixture", {PackEntry(dv), PackEntry(td), PackEntry(od)}, goodCategories);
    w.Text("fx-catalog-1", Dump(good), "catalog", "ok", "", nullptr,
           "Devevuz, TwoDeck and OneDeck in three categories");

    // Pack data faults: each is TwoDeck's document with one fault, also served as its own pack
    // (id "data-<fault>", samples TwoDeck's) by the catalogue fx-catalog-data-faults-1.
    const ordered_json tdData = PackDataJson(td.id, td.pads, td.lessons);
    struct DataFault {
        const char* fault;
        const char* description;
        std::function<void(ordered_json&)> mutate;  // null: the text below replaces the document
        const char* text = nullptr;
    };
    // Returns a reference, so an edit through it changes the document. The index equals the
    // original position, as MakePads numbers pads in order. The faults capture this lambda by
    // reference and must run before the function returns.
    auto sample = [](ordered_json& d, std::size_t i) -> ordered_json& { return d["Samples"][i]; };
    // Each edit is kept apart from the rest of the document. The faults that put in another
    // FileName change sample 3, td_hat, which the lesson never plays, so its notes still resolve
    // and the name is the only thing wrong. Events[1] is the td_bass_b step.
    const std::vector<DataFault> dataFaults = {
        {"missing_samples", "no Samples key", [](ordered_json& d) { d.erase("Samples"); }},
        {"missing_filename", "a sample without FileName",
         [&](ordered_json& d) { sample(d, 2).erase("FileName"); }},
        {"missing_group", "a sample without Group", [&](ordered_json& d) { sample(d, 2).erase("Group"); }},
        {"missing_events", "a lesson without an Events key",
         [](ordered_json& d) { d["Lessons"][0].erase("Events"); }},
        {"missing_notes", "an event without a NotesId key",
         [](ordered_json& d) { d["Lessons"][0]["Events"][1].erase("NotesId"); }},
        {"wrong_type_samples", "Samples is an object",
         [](ordered_json& d) {
             // A braced list holding one key and value pair becomes a JSON object, which is the
             // wrong type wanted here.
             d["Samples"] = {{"FileName", "td_kick"}};
         }},
        {"wrong_type_position", "a Position that is text",
         [&](ordered_json& d) { sample(d, 3)["Position"] = "three"; }},
        {"wrong_type_duration", "a Duration that is text",
         [&](ordered_json& d) { sample(d, 3)["Duration"] = "long"; }},
        {"wrong_type_interrupt", "an InterruptGroup that is an object",
         [&](ordered_json& d) { sample(d, 3)["InterruptGroup"] = ordered_json::object(); }},
        {"wrong_type_group", "a Group that is an array",
         [&](ordered_json& d) { sample(d, 0)["Group"] = {"Drums"}; }},
        {"wrong_type_notes", "NotesId is text, not an array",
         [](ordered_json& d) { d["Lessons"][0]["Events"][0]["NotesId"] = "td_kick"; }},
        {"wrong_type_time", "a Time that is text",
         [](ordered_json& d) { d["Lessons"][0]["Events"][0]["Time"] = "soon"; }},
        {"unknown_group_case", "Group \"drums\" (lower case)",
         [&](ordered_json& d) { sample(d, 0)["Group"] = "drums"; }},
        {"unknown_group_name", "Group \"Perc\"", [&](ordered_json& d) { sample(d, 2)["Group"] = "Perc"; }},
        {"count_13", "13 samples: deck A and one deck-B sample",
         [](ordered_json& d) {
             // Keeps samples 0 to 12. The lesson plays samples 0, 1 and 12, all still present, so
             // the count is the only fault: 12 and 24 are good, 13 is not.
             auto& s = d["Samples"];
             s.erase(s.begin() + 13, s.end());
         }},
        {"count_23", "23 samples", [](ordered_json& d) { d["Samples"].erase(d["Samples"].end() - 1); }},
        {"count_0", "no samples", [](ordered_json& d) { d["Samples"] = ordered_json::array(); }},
        {"deck_b_first", "a deck-B sample at index 3",
         [](ordered_json& d) { std::swap(d["Samples"][3], d["Samples"][12]); }},
        {"repeated_position", "two samples at position 5",
         [&](ordered_json& d) { sample(d, 6)["Position"] = 5; }},
        {"position_out_of_range", "a Position of 24",
         [&](ordered_json& d) { sample(d, 23)["Position"] = 24; }},
        {"position_negative", "a Position of -1", [&](ordered_json& d) { sample(d, 0)["Position"] = -1; }},
        {"duplicate_filename", "two samples with one FileName",
         [&](ordered_json& d) { sample(d, 3)["FileName"] = "td_snare"; }},
        {"builtin_filename", "a FileName equal to a built-in sound id",
         [&](ordered_json& d) { sample(d, 3)["FileName"] = "WrongPad"; }},
        {"filename_slash", "FileName \"a/b\"", [&](ordered_json& d) { sample(d, 3)["FileName"] = "a/b"; }},
        {"filename_dotdot", "FileName \"..x\"", [&](ordered_json& d) { sample(d, 3)["FileName"] = "..x"; }},
        {"filename_parent", "FileName \"../x\"", [&](ordered_json& d) { sample(d, 3)["FileName"] = "../x"; }},
        {"filename_absolute", "FileName \"/tmp/x\"",
         [&](ordered_json& d) { sample(d, 3)["FileName"] = "/tmp/x"; }},
        {"filename_empty", "an empty FileName", [&](ordered_json& d) { sample(d, 3)["FileName"] = ""; }},
        {"unknown_note", "a note naming no sample",
         [](ordered_json& d) { d["Lessons"][0]["Events"][1]["NotesId"][0] = "td_nothing"; }},
        {"empty_lesson", "a lesson without events",
         [](ordered_json& d) { d["Lessons"][0]["Events"] = ordered_json::array(); }},
        {"empty_event", "an event without notes",
         [](ordered_json& d) { d["Lessons"][0]["Events"][1]["NotesId"] = ordered_json::array(); }},
        {"not_json", "a data file that is not JSON", nullptr, "this is not JSON"},
        {"empty_file", "an empty data file", nullptr, ""},
        {"truncated_json", "a data file cut in the middle", nullptr,
         "{\"SamplePackId\":\"TwoDeck\",\"Lessons\":[{\"Events\":[{\"NotesId\":[\"td_"},
        {"root_array", "a data file whose root is an array", nullptr, "[]"},
    };
    // Devevuz leads the list because a catalogue without it is refused as a whole, which would
    // hide the faults of the single packs.
    std::vector<ordered_json> dataFaultPacks = {PackEntry(dv)};
    std::vector<std::string> dataFaultIds;
    for (const DataFault& f : dataFaults) {
        const std::string packId = std::string("data-") + f.fault;
        std::string text;
        if (f.mutate) {
            ordered_json d = tdData;
            // The pack id is changed before the fault is applied, so the document matches its
            // catalogue entry and a mismatch cannot be the reason for the refusal.
            d["SamplePackId"] = packId;
            f.mutate(d);
            text = Dump(d);
        } else {
            // Entries without a mutation must supply text, as it is used without a null check; it
            // is written unchanged, so it need not be JSON.
            text = f.text;
        }
        const std::string id = std::string("fx-data-") + f.fault;
        w.Text(id, text, "data", "refused", f.fault, packId, f.description);
        // The samples id is TwoDeck's good archive, so a refusal can only come from the data file.
        dataFaultPacks.push_back(PackEntry(packId, id, td.samplesId, 1, 0, true, false));
        dataFaultIds.push_back(packId);
    }
    // The catalogue itself is good and expected to load; the faults sit in the data files its
    // packs refer to.
    w.Text("fx-catalog-data-faults-1",
           Dump(CatalogJson(
               "fixture", dataFaultPacks,
               {{"catalog_category_new", dataFaultIds}, {"catalog_category_popular", {"Devevuz"}}})),
           "catalog", "ok", "", nullptr, "Devevuz and one pack per pack data fault (\"data-<fault>\")");

    // Archive faults: TwoDeck's entries plus one hostile entry, or broken bytes; each served as
    // its own pack "zip-<fault>" by fx-catalog-archive-faults-1.
    const std::vector<synth::ZipEntry> tdEntries = EncodePads(td.pads, 0x7D);
    // Works on a copy and puts the extra entry last, so tdEntries stays intact for the next fault
    // and the good samples come first in the archive.
    auto withEntry = [&](synth::ZipEntry extra) {
        auto entries = tdEntries;
        entries.push_back(std::move(extra));
        return entries;
    };
    // Real sample bytes for the added entries, so that their names are what is wrong with them and
    // not their contents.
    const Bytes someOpus = tdEntries.front().data;
    struct ArchiveFault {
        const char* fault;
        const char* expect;
        const char* description;
        // Decides how the file is made: a non-empty list is zipped, an empty one means raw is
        // written as it stands.
        std::vector<synth::ZipEntry> entries;
        Bytes raw;  // used when entries is empty
    };
    std::vector<ArchiveFault> archiveFaults;
    archiveFaults.push_back(
        {"dotdot_entry", "refused", "an entry \"../evil.opus\"", withEntry({"../evil.opus", someOpus}), {}});
    archiveFaults.push_back({"absolute_entry",
                             "refused",
                             "an entry \"/tmp/abs.opus\"",
                             withEntry({"/tmp/abs.opus", someOpus}),
                             {}});
    archiveFaults.push_back({"nested_dotdot_entry",
                             "refused",
                             "an entry \"Samples/../../evil.opus\"",
                             withEntry({"Samples/../../evil.opus", someOpus}),
                             {}});
    // The name holds a backslash, which separates folders on Windows but is an ordinary character
    // in POSIX file names; the entry is to be refused either way.
    archiveFaults.push_back({"backslash_entry",
                             "refused",
                             "an entry \"..\\\\evil.opus\"",
                             withEntry({"..\\evil.opus", someOpus}),
                             {}});
    // This path stays inside the target folder and is refused all the same: samples have to lie at
    // the top level of the archive.
    archiveFaults.push_back({"nested_entry",
                             "refused",
                             "an entry \"sub/td_nested.opus\"",
                             withEntry({"sub/td_nested.opus", someOpus}),
                             {}});
    {
        // In a zip, a symbolic link's data is the path it points to, so these bytes spell
        // "../../out". The last two flags set a link apart from the folder entry further down.
        synth::ZipEntry link{"td_link.opus", Bytes{'.', '.', '/', '.', '.', '/', 'o', 'u', 't'}, false, true};
        archiveFaults.push_back({"symlink_entry",
                                 "refused",
                                 "a symbolic link \"td_link.opus\" to \"../../out\"",
                                 withEntry(link),
                                 {}});
    }
    {
        auto entries = tdEntries;
        // Only the first sample's contents are replaced. The archive stays well formed and its
        // names are right, so the fault shows up when the sample is decoded, not when the archive
        // is opened.
        entries[0].data = Garbage(600, 0xBAD);
        archiveFaults.push_back(
            {"broken_opus",
             "refused",
             "td_kick.opus holds bytes that are not Ogg Opus (the decoding back end refuses it)",
             entries,
             {}});
    }
    {
        // The one archive case expected to succeed: the flag marks a folder, which carries no
        // data.
        synth::ZipEntry folder{"extra/", {}, true, false};
        archiveFaults.push_back({"folder_entry",
                                 "ok",
                                 "a folder entry \"extra/\" beside the samples: it creates nothing",
                                 withEntry(folder),
                                 {}});
    }
    {
        // Reads the good archive written earlier and keeps six tenths of it, so 10000 bytes would
        // become 6000. A zip's central directory stands at its end, so the cut removes it.
        const Bytes goodZip = synth::ReadBytes(dir / "files" / td.samplesId);
        archiveFaults.push_back(
            {"truncated",
             "refused",
             "the archive cut at 60 percent",
             {},
             Bytes(goodZip.begin(), goodZip.begin() + static_cast<std::ptrdiff_t>(goodZip.size() * 6 / 10))});
    }
    archiveFaults.push_back(
        {"garbage", "refused", "4096 bytes that are not a zip", {}, Garbage(4096, 0x2222)});
    // Both the entry list and the raw bytes are empty, so the loop below writes a file of zero
    // bytes.
    archiveFaults.push_back({"empty", "refused", "an empty file", {}, {}});

    std::vector<ordered_json> archivePacks = {PackEntry(dv)};
    std::vector<std::string> archivePackIds;
    for (const ArchiveFault& f : archiveFaults) {
        const std::string packId = std::string("zip-") + f.fault;
        const std::string id = std::string("fx-opus-") + f.fault;
        if (!f.entries.empty())
            w.Zip(id, f.entries, f.expect, f.fault, packId, f.description);
        else
            w.File(id, f.raw, "samples", f.expect, f.fault, packId, f.description);
        // Every archive fault gets good pack data under its own id, so the archive is the only
        // part that can cause a refusal.
        ordered_json d = tdData;
        d["SamplePackId"] = packId;
        const std::string dataId = std::string("fx-data-zip-") + f.fault;
        w.Text(dataId, Dump(d), "data", "ok", "", packId, "TwoDeck's data for " + packId);
        archivePacks.push_back(PackEntry(packId, dataId, id, 1, 0, true, false));
        archivePackIds.push_back(packId);
    }
    // As with the data faults, the catalogue is good and carries Devevuz and both required
    // categories.
    w.Text("fx-catalog-archive-faults-1",
           Dump(CatalogJson(
               "fixture", archivePacks,
               {{"catalog_category_new", archivePackIds}, {"catalog_category_popular", {"Devevuz"}}})),
           "catalog", "ok", "", nullptr, "Devevuz and one pack per archive fault (\"zip-<fault>\")");

    // Catalogue faults: the good catalogue with one fault each.
    struct CatalogFault {
        const char* fault;
        // "refused" rejects the whole catalogue, "pack_refused" rejects just the pack named in the
        // next field and keeps the others, and "ok" means the change must make no difference.
        const char* expect;
        const char* pack;
        const char* description;
        std::function<void(ordered_json&)> mutate;
        // With no mutation and no text, the loop below writes the first half of the good catalogue
        // instead.
        const char* text = nullptr;
    };
    // Adds a copy of TwoDeck's entry under another id and lists it in the first category. It still
    // refers to TwoDeck's good files, so the id is its only fault, and being appended it does not
    // shift packs 0 to 2.
    auto extraPack = [&](ordered_json& c, const std::string& id) {
        ordered_json p = PackEntry(td);
        p["Id"] = id;
        c["SamplePacks"].push_back(p);
        c["Categories"][0]["OrderedPackIds"].push_back(id);
    };
    const std::vector<CatalogFault> catalogFaults = {
        {"pack_id_parent", "pack_refused", "../x", "a pack id \"../x\" (the other packs stay)",
         [&](ordered_json& c) { extraPack(c, "../x"); }},
        {"pack_id_slash", "pack_refused", "a/b", "a pack id \"a/b\"",
         [&](ordered_json& c) { extraPack(c, "a/b"); }},
        {"pack_id_absolute", "pack_refused", "/tmp/abs", "a pack id \"/tmp/abs\"",
         [&](ordered_json& c) { extraPack(c, "/tmp/abs"); }},
        {"pack_id_dotdot", "pack_refused", "..", "a pack id \"..\"",
         [&](ordered_json& c) { extraPack(c, ".."); }},
        {"pack_id_empty", "pack_refused", "", "an empty pack id", [&](ordered_json& c) { extraPack(c, ""); }},
        {"hostile_file_ids", "pack_refused", "TwoDeck",
         "TwoDeck's DataId \"../../secret\" and AudioOpusId \"/etc/passwd\": the download fails and writes "
         "nothing outside the files folder",
         [](ordered_json& c) {
             // Pack 1 is TwoDeck. Its own id stays valid; the file ids are what would lead out of
             // the files folder.
             c["SamplePacks"][1]["DataId"] = "../../secret";
             c["SamplePacks"][1]["AudioOpusId"] = "/etc/passwd";
         }},
        {"difficulty_7", "pack_refused", "TwoDeck", "a Difficulty of 7",
         [](ordered_json& c) { c["SamplePacks"][1]["Difficulty"] = 7; }},
        {"difficulty_negative", "pack_refused", "OneDeck", "a Difficulty of -1",
         [](ordered_json& c) { c["SamplePacks"][2]["Difficulty"] = -1; }},
        {"without_devevuz", "refused", "", "no default pack \"Devevuz\"",
         [](ordered_json& c) {
             // Removes the pack entry and every mention of it in the categories. A leftover id
             // would be a second fault, and the refusal would no longer prove that the default
             // pack is required.
             c["SamplePacks"].erase(c["SamplePacks"].begin());
             for (auto& cat : c["Categories"]) {
                 auto& ids = cat["OrderedPackIds"];
                 // erase returns the iterator after the removed id, so the loop steps forward only
                 // when it keeps one, and end() is read afresh each time because erasing changes
                 // it. The popular list goes from Devevuz, TwoDeck to TwoDeck alone.
                 for (auto it = ids.begin(); it != ids.end();)
                     it = (*it == "Devevuz") ? ids.erase(it) : it + 1;
             }
         }},
        {"without_new", "refused", "", "no category \"catalog_category_new\"",
         [](ordered_json& c) { c["Categories"].erase(c["Categories"].begin()); }},
        {"without_popular", "refused", "", "no category \"catalog_category_popular\"",
         [](ordered_json& c) { c["Categories"].erase(c["Categories"].begin() + 1); }},
        {"missing_packs", "refused", "", "no SamplePacks key",
         [](ordered_json& c) { c.erase("SamplePacks"); }},
        {"wrong_type_packs", "refused", "", "SamplePacks is an object",
         [](ordered_json& c) {
             c["SamplePacks"] = {{"Id", "Devevuz"}};
         }},
        {"wrong_type_free", "refused", "", "a Free that is an object",
         [](ordered_json& c) { c["SamplePacks"][0]["Free"] = ordered_json::object(); }},
        {"wrong_type_categories", "refused", "", "Categories is text",
         [](ordered_json& c) { c["Categories"] = "catalog_category_new"; }},
        {"unknown_keys", "ok", "", "unknown keys at every level are ignored",
         [](ordered_json& c) {
             // One unknown key goes into each level: the root, a pack, its images and a category.
             c["Extra"] = 1;
             c["SamplePacks"][0]["Colour"] = "red";
             c["SamplePacks"][0]["ImagesRaw"]["Huge4x"] = "fx-img-1";
             c["Categories"][0]["Icon"] = nullptr;
         }},
        {"without_unread_keys", "ok", "", "packs without Embedded and AudioMp3Id read the same",
         [](ordered_json& c) {
             // Drops both keys from all packs, Devevuz included, the only one whose Embedded value
             // is true.
             for (auto& p : c["SamplePacks"]) {
                 p.erase("Embedded");
                 p.erase("AudioMp3Id");
             }
         }},
        {"not_json", "refused", "", "a catalogue that is not JSON", nullptr, "<html>not json</html>"},
        {"truncated", "refused", "", "a catalogue cut in the middle", nullptr, nullptr},
        {"empty_file", "refused", "", "an empty catalogue file", nullptr, ""},
    };
    const std::string goodText = Dump(good);
    for (const CatalogFault& f : catalogFaults) {
        std::string text;
        if (f.mutate) {
            // Each fault starts from a fresh copy, so faults never add up.
            ordered_json c = good;
            f.mutate(c);
            text = Dump(c);
        } else {
            // Null and empty text differ here: an empty string is written as an empty file, while
            // null takes half of the compact good catalogue, whose root object is then never
            // closed.
            text = f.text ? f.text : goodText.substr(0, goodText.size() / 2);
        }
        // The pack field goes into the manifest only when a single pack is to be refused;
        // otherwise the fixture belongs to no pack and gets null.
        const ordered_json pack =
            std::string(f.expect) == "pack_refused" ? ordered_json(f.pack) : ordered_json(nullptr);
        w.Text(std::string("fx-catalog-") + f.fault, text, "catalog", f.expect, f.fault, pack, f.description);
    }
    // The remote config names the good catalogue. The faulty ones are found through the manifest,
    // which is complete only now that every file has been added.
    w.Finish("fx-catalog-1");
}

}  // namespace tools::packgen
