/*
 * Checks generated content: a pack's JSON, the zip with its sounds, and the catalog JSON. The
 * checkers collect messages instead of stopping at the first problem, returning early only where
 * later steps could not read the data. CheckPackData also returns the declared sample durations,
 * which have the shape CheckArchive takes to compare with the decoded sounds, and it builds
 * playable lessons once no error is left. ReadArchive and DecodeOpusSeconds report failure as an
 * empty optional, which CheckArchive turns into messages.
 */
#include "tools/tests/ContentRules.h"

#include <opusfile.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace tools::tests {

using nlohmann::json;

namespace {

// A set gives quick lookups; CheckPackData refuses a sample whose FileName equals one of these.
const std::set<std::string>& BuiltinIds() {
    static const std::set<std::string> ids = {"WrongPad",
                                              "PlayLesson",
                                              "NextLesson",
                                              "RetryLesson",
                                              "PlayerOpen",
                                              "PlayerClose",
                                              "TapBarClick",
                                              "CatalogSeeAll",
                                              "BackToCatalog",
                                              "ResultVinylAndGauge",
                                              "GaugeEndNoStar",
                                              "GaugeEndFullStars",
                                              "ResultStar1",
                                              "ResultStar2",
                                              "ResultStar3",
                                              "ResultStarsRevealNone",
                                              "ResultStarsReveal",
                                              "SuggestionFireworks",
                                              "Suggestion",
                                              "SuggestionTick",
                                              "SuggestionTickBackground",
                                              "SuggestionCoverFlare",
                                              "SuggestionCoverShrink",
                                              "TrophyUnlockedPopup",
                                              "LessonResultStatApparition",
                                              "LessonResultStatApparition2",
                                              "RewardBarProgress",
                                              "RewardUnlocked"};
    return ids;
}

const std::set<std::string>& Groups() {
    static const std::set<std::string> g = {"Bass", "Lead", "Drums", "Fx",  "Fx1",
                                            "Fx2",  "Fx3",  "Fx4",   "Fx5", "Fx6"};
    return g;
}

// The order of the tests matters: contains runs before the lookup because reading an absent key of
// a const json object is undefined. A value that is not an object gives false, so callers may pass
// any element.
bool IsString(const json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_string();
}

// An absent or non-text value becomes an empty string, so CheckPackData can go on and gather
// further errors for the same sample.
std::string Str(const json& o, const char* key) {
    return IsString(o, key) ? o[key].get<std::string>() : std::string();
}

}  // namespace

// Refusing a leading dot rules out "." and "..", and the character list has no slash or backslash,
// so a name that passes cannot lead into another folder. The explicit ranges keep the test to
// ASCII whatever the locale.
bool IsPlainName(const std::string& s) {
    if (s.empty() || s[0] == '.') return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

PackReport CheckPackData(const std::string& text) {
    PackReport r;
    auto& err = r.errors;
    // With exceptions turned off, bad input gives a discarded value, which the next test catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        err.push_back("not JSON");
        return r;
    }
    if (!doc.is_object()) {
        err.push_back("root is not an object");
        return r;
    }
    if (!IsString(doc, "SamplePackId")) err.push_back("SamplePackId is not text");
    if (!doc.contains("Samples") || !doc["Samples"].is_array()) {
        err.push_back("Samples is not an array");
        return r;
    }
    const json& samples = doc["Samples"];
    if (samples.size() != 12 && samples.size() != 24)
        err.push_back("sample count " + std::to_string(samples.size()));
    // positionOf maps a sample name to its pad position. The lesson checks use it to recognise
    // notes, and the lesson builder uses it to find the deck.
    std::map<std::string, int> positionOf;
    std::set<long long> positions;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const json& s = samples[i];
        const std::string at = "sample " + std::to_string(i) + ": ";
        if (!s.is_object()) {
            err.push_back(at + "not an object");
            continue;
        }
        if (!IsString(s, "Group") || !Groups().count(s["Group"].get<std::string>()))
            err.push_back(at + "unknown group");
        const std::string name = Str(s, "FileName");
        if (!IsString(s, "FileName") || !IsPlainName(name))
            err.push_back(at + "FileName is not a plain name");
        if (BuiltinIds().count(name)) err.push_back(at + "FileName is a built-in sound id");
        if (!s.contains("Duration") || !s["Duration"].is_number() || s["Duration"].get<double>() <= 0)
            err.push_back(at + "Duration is not a positive number");
        if (!s.contains("InterruptGroup") || !s["InterruptGroup"].is_boolean())
            err.push_back(at + "InterruptGroup is not a boolean");
        if (!s.contains("Position") || !s["Position"].is_number_integer()) {
            // Without a usable position the sample is not entered in positionOf, so notes that
            // name it are reported as well.
            err.push_back(at + "Position is not an integer");
            continue;
        }
        const long long pos = s["Position"].get<long long>();
        if (pos < 0 || pos > 23) err.push_back(at + "Position out of range");
        if (!positions.insert(pos).second) err.push_back(at + "repeated position");
        const bool deckB = pos >= 12;
        // Index and position must fall on the same side of 12. Together with the range and repeat
        // checks, 12 samples must fill positions 0 to 11, and 24 must fill 0 to 11 first and then
        // 12 to 23, in any order within a deck.
        if (deckB != (i >= 12)) err.push_back(at + "deck order: deck A samples first, then deck B");
        if (!name.empty() && !positionOf.emplace(name, static_cast<int>(pos)).second)
            err.push_back(at + "duplicate FileName");
        // The duration is stored even when other checks of this sample failed; it is usable only
        // if errors ends up empty.
        if (s.contains("Duration") && s["Duration"].is_number())
            r.durations[name] = s["Duration"].get<double>();
    }
    if (!doc.contains("Lessons") || !doc["Lessons"].is_array()) {
        err.push_back("Lessons is not an array");
        return r;
    }
    for (std::size_t li = 0; li < doc["Lessons"].size(); ++li) {
        const json& lesson = doc["Lessons"][li];
        const std::string at = "lesson " + std::to_string(li) + ": ";
        if (!lesson.is_object() || !lesson.contains("Events") || !lesson["Events"].is_array() ||
            lesson["Events"].empty()) {
            err.push_back(at + "no events");
            continue;
        }
        // Starting below zero lets the first event sit at time 0. From then on times must rise
        // strictly, so two events at the same time are an error.
        double last = -1;
        for (const json& ev : lesson["Events"]) {
            if (!ev.is_object() || !ev.contains("NotesId") || !ev["NotesId"].is_array() ||
                ev["NotesId"].empty()) {
                err.push_back(at + "an event without notes");
                continue;
            }
            if (!ev.contains("Time") || !ev["Time"].is_number()) {
                err.push_back(at + "an event without a numeric Time");
                continue;
            }
            double t = ev["Time"].get<double>();
            if (t < 0 || t <= last) err.push_back(at + "times not ascending");
            // The time is taken over even after an error, so the next event is compared with its
            // direct neighbour.
            last = t;
            for (const json& n : ev["NotesId"]) {
                if (!n.is_string() || !positionOf.count(n.get<std::string>()))
                    err.push_back(at + "a note naming no sample");
            }
        }
    }
    // The builder below reads keys, first notes and map entries without testing them again. It
    // relies on this return: an empty error list means each event has a numeric time and known
    // notes.
    if (!err.empty()) return r;

    // The lessons as the app builds them: a deck switch halfway to every event on another deck.
    for (const json& lesson : doc["Lessons"]) {
        ParsedLesson pl;
        const json& events = lesson["Events"];
        // An event's first note alone decides its deck: positions 12 and up are B.
        auto deckOf = [&](const json& ev) {
            return positionOf.at(ev["NotesId"][0].get<std::string>()) > 11 ? 'B' : 'A';
        };
        // Starting from the first event's own time and deck means that no switch is put in front
        // of it, even when the lesson opens on deck B.
        double prev = events[0]["Time"].get<double>();
        char deck = deckOf(events[0]);
        for (const json& ev : events) {
            const double t = ev["Time"].get<double>();
            Step step;
            step.time = t;
            for (const json& n : ev["NotesId"]) {
                const std::string id = n.get<std::string>();
                step.samples.push_back(id);
                // Each sample is listed once, in order of first use.
                if (std::find(pl.active.begin(), pl.active.end(), id) == pl.active.end())
                    pl.active.push_back(id);
                // The lesson lasts until its latest sample ends, which need not belong to the last
                // event: a 4 s sample at 1 s outlasts a 1 s sample at 3 s, giving 5.
                pl.duration = std::max(pl.duration, t + r.durations.at(id));
            }
            const char d = deckOf(ev);
            // The switch is a step without samples, placed before the event it prepares. Events at
            // 1.0 on A and 2.0 on B give a switch to B at 1.5.
            if (d != deck) pl.steps.push_back({0.5 * (prev + t), {}, d});
            pl.steps.push_back(step);
            prev = t;
            deck = d;
        }
        r.lessons.push_back(std::move(pl));
    }
    return r;
}

// All or nothing: one entry that cannot be examined, opened or read in full makes the whole result
// empty. The bytes are used in place and must last for the call; the returned entries own their
// data.
std::optional<std::vector<ArchiveEntry>> ReadArchive(const Bytes& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!src) return std::nullopt;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks, so a damaged archive is refused
    // at opening.
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        // The archive owns the source only after a successful open; here it is still ours to free.
        zip_source_free(src);
        zip_error_fini(&error);
        return std::nullopt;
    }
    std::vector<ArchiveEntry> out;
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(za, idx, 0, &st) != 0) {
            ok = false;
            break;
        }
        ArchiveEntry e;
        e.name = st.name;
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        zip_file_get_external_attributes(za, idx, 0, &opsys, &attr);
        // The upper 16 bits hold a Unix mode only if the entry was made on a Unix system, so other
        // entries are not tested for links.
        if (opsys == ZIP_OPSYS_UNIX) e.link = S_ISLNK(attr >> 16);
        // The zip format marks a folder by a trailing slash in its name; such entries keep empty
        // data.
        e.directory = !e.name.empty() && e.name.back() == '/';
        if (!e.directory) {
            zip_file_t* f = zip_fopen_index(za, idx, 0);
            if (!f) {
                ok = false;
                break;
            }
            e.data.resize(st.size);
            zip_int64_t got = zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
            // A short read or a read error (-1) both differ from the recorded size.
            if (got != static_cast<zip_int64_t>(st.size)) ok = false;
        }
        out.push_back(std::move(e));
    }
    // Nothing was changed, so discarding just releases the archive, on the failure path as well.
    zip_discard(za);
    zip_error_fini(&error);
    if (!ok) return std::nullopt;
    return out;
}

// Decodes the whole stream rather than trusting its header, so damage in the middle is found too.
// The peak is written only on success, and the pointer may be null.
std::optional<double> DecodeOpusSeconds(const Bytes& opus, double* peak) {
    int error = 0;
    OggOpusFile* of = op_open_memory(opus.data(), opus.size(), &error);
    if (!of) return std::nullopt;
    const ogg_int64_t total = op_pcm_total(of, -1);
    // 5760 frames are 120 ms at 48 kHz, the longest Opus packet, times two channels.
    std::vector<float> pcm(5760 * 2);
    ogg_int64_t decoded = 0;
    float m = 0;
    for (;;) {
        int got = op_read_float_stereo(of, pcm.data(), static_cast<int>(pcm.size()));
        // A negative result covers gaps in the stream as well as decoding errors; either one fails
        // the sound.
        if (got < 0) {
            op_free(of);
            return std::nullopt;
        }
        if (got == 0) break;
        // The count is in frames per channel, which is why the peak loop runs over twice as many
        // values.
        decoded += got;
        for (int i = 0; i < got * 2; ++i) m = std::max(m, std::abs(pcm[static_cast<std::size_t>(i)]));
    }
    op_free(of);
    // The length stated by the stream must match what was really decoded.
    if (total < 0 || decoded != total) return std::nullopt;
    if (peak) *peak = m;
    // opusfile always decodes at 48 kHz, whatever the input rate was.
    return static_cast<double>(total) / 48000.0;
}

// Wants exactly one "<sample>.opus" for each name in durations. Folder entries are allowed unless
// their name contains ".." or starts with a slash.
std::vector<std::string> CheckArchive(const Bytes& zip, const std::map<std::string, double>& durations) {
    std::vector<std::string> err;
    auto entries = ReadArchive(zip);
    if (!entries) return {"not a readable zip"};
    std::set<std::string> seen;
    for (const ArchiveEntry& e : *entries) {
        if (e.directory) {
            if (e.name.find("..") != std::string::npos || e.name[0] == '/')
                err.push_back("hostile folder entry " + e.name);
            continue;
        }
        if (e.link) {
            err.push_back("link entry " + e.name);
            continue;
        }
        // Six characters is the shortest name with something in front of ".opus". The size test
        // also comes before substr, which would throw if the start were past the end.
        if (!IsPlainName(e.name) || e.name.size() < 6 || e.name.substr(e.name.size() - 5) != ".opus") {
            err.push_back("entry is not a plain \".opus\" name: " + e.name);
            continue;
        }
        const std::string stem = e.name.substr(0, e.name.size() - 5);
        auto it = durations.find(stem);
        if (it == durations.end()) {
            err.push_back("entry names no sample: " + e.name);
            continue;
        }
        // Only entries that got this far count as seen. A link named after a sample is therefore
        // reported twice, as a link and as missing, while a sound that fails to decode is not also
        // called missing.
        if (!seen.insert(stem).second) err.push_back("entry twice: " + e.name);
        auto seconds = DecodeOpusSeconds(e.data);
        if (!seconds)
            err.push_back("does not decode: " + e.name);
        else if (std::abs(*seconds - it->second) > 0.02)
            err.push_back("wrong length: " + e.name);
    }
    // The other direction: the loop above found entries without a sample, this one finds samples
    // without an entry.
    for (const auto& [name, d] : durations) {
        if (!seen.count(name)) err.push_back("missing entry " + name + ".opus");
    }
    return err;
}

// Works in two levels. Problems of structure go to errors, while bad values in a well-formed pack
// go to packErrors under its id, so a caller can tell a broken catalog from a single bad pack.
CatalogReport CheckCatalog(const std::string& text) {
    CatalogReport r;
    auto& err = r.errors;
    r.doc = json::parse(text, nullptr, false);
    const json& doc = r.doc;
    if (doc.is_discarded()) return {{"not JSON"}, {}, {}};
    if (!doc.is_object()) return {{"root is not an object"}, {}, {}};
    if (!IsString(doc, "Version")) err.push_back("Version is not text");
    if (!doc.contains("SamplePacks") || !doc["SamplePacks"].is_array())
        err.push_back("SamplePacks is not an array");
    if (!doc.contains("Categories") || !doc["Categories"].is_array())
        err.push_back("Categories is not an array");
    // The loops below walk both arrays, so they run only if these exist.
    if (!err.empty()) return r;
    std::set<std::string> ids;
    for (const json& p : doc["SamplePacks"]) {
        if (!p.is_object()) {
            err.push_back("a pack that is not an object");
            continue;
        }
        for (const char* k : {"Id", "Title", "Artist", "DataId", "PreviewId", "AudioOpusId"}) {
            if (!IsString(p, k)) err.push_back(std::string("pack ") + k + " is not text");
        }
        for (const char* k : {"Free", "Embedded"}) {
            // A flag of the wrong type is reported here; absence is an error only for Free, which
            // has its own test below.
            if (p.contains(k) && !p[k].is_boolean())
                err.push_back(std::string("pack ") + k + " is not a boolean");
        }
        if (!p.contains("Free")) err.push_back("pack without Free");
        for (const char* k : {"Difficulty", "LessonCount"}) {
            if (!p.contains(k) || !p[k].is_number_integer())
                err.push_back(std::string("pack ") + k + " is not an integer");
        }
        if (!p.contains("PreviewDuration") || !p["PreviewDuration"].is_number())
            err.push_back("pack PreviewDuration is not a number");
        // The MP3 id is optional: absent, null and text all pass.
        if (p.contains("AudioMp3Id") && !p["AudioMp3Id"].is_null() && !p["AudioMp3Id"].is_string())
            err.push_back("pack AudioMp3Id is not text");
        if (!p.contains("ImagesRaw") || !p["ImagesRaw"].is_object()) {
            err.push_back("pack ImagesRaw is not an object");
        } else {
            for (const char* k : {"BannerPhoneId", "BannerTabletId", "Small1x", "Small2x", "Small3x",
                                  "Medium1x", "Medium2x", "Medium3x", "Large1x", "Large2x", "Large3x"}) {
                if (!IsString(p["ImagesRaw"], k)) err.push_back(std::string("image ") + k + " is not text");
            }
        }
        // The typed reads below would throw on a wrong type. The list is shared by all packs, so
        // after one error the remaining packs get only the structure checks and their ids are not
        // collected; messages about unknown packs further down can follow from that.
        if (!err.empty()) continue;
        const std::string id = p["Id"].get<std::string>();
        if (!ids.insert(id).second) err.push_back("pack id twice: " + id);
        // Creates the pack's list on first use; it is erased again below if it stays empty, so
        // packErrors names only packs with a problem.
        auto& pe = r.packErrors[id];
        if (!IsPlainName(id)) pe.push_back("id is not a plain name");
        const long long d = p["Difficulty"].get<long long>();
        if (d < 0 || d > 2) pe.push_back("difficulty out of range");
        for (const char* k : {"DataId", "PreviewId", "AudioOpusId"}) {
            if (!IsPlainName(p[k].get<std::string>())) pe.push_back(std::string(k) + " is not a plain name");
        }
        for (const auto& [k, v] : p["ImagesRaw"].items()) {
            // An empty image id is accepted, unlike an empty DataId, PreviewId or AudioOpusId. The
            // loop also covers keys beyond the required ones.
            if (v.is_string() && !v.get<std::string>().empty() && !IsPlainName(v.get<std::string>()))
                pe.push_back("image id " + k + " is not a plain name");
        }
        if (pe.empty()) r.packErrors.erase(id);
    }
    if (!ids.count("Devevuz")) err.push_back("no default pack Devevuz");
    std::set<std::string> cats;
    for (const json& c : doc["Categories"]) {
        // IsString comes first because it also makes sure that c is an object before its keys are
        // looked up.
        if (!IsString(c, "Id") || !c.contains("OrderedPackIds") || !c["OrderedPackIds"].is_array()) {
            err.push_back("a category without Id and OrderedPackIds");
            continue;
        }
        cats.insert(c["Id"].get<std::string>());
        // Runs after all packs are read, so a category may list them in any order.
        for (const json& id : c["OrderedPackIds"]) {
            if (!id.is_string() || !ids.count(id.get<std::string>()))
                err.push_back("category lists an unknown pack");
        }
    }
    for (const char* k : {"catalog_category_new", "catalog_category_popular"}) {
        if (!cats.count(k)) err.push_back(std::string("no category ") + k);
    }
    // The app supplies this category itself, so a catalog must not define it.
    if (cats.count("catalog_category_all")) err.push_back("catalog_category_all is the app's own");
    return r;
}

// A file that cannot be opened gives the same empty result as an empty file. Passed on through
// ReadText, it becomes an empty text, which CheckPackData and CheckCatalog report as "not JSON".
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
}

}  // namespace tools::tests
