/*
 * Turns catalogue and pack data JSON into records, writes the catalogue back out, and picks
 * picture ids and difficulty text for a pack. The Read helpers and ReadArray throw on a value of
 * the wrong kind; the two Parse functions catch that and return nullopt with the reason, so no
 * half-read document gets out. VisitPackMembers and kImageMembers list the stored names once for
 * both CatalogConfigRaw::Parse and ToJson, which keeps reading and writing in step. ToSamplePack
 * then turns a raw pack into the SamplePack that looks up covers and banners through its images.
 */
#include "pad/content/CatalogFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "shell/i18n/LocalizationManager.h"

namespace StompwellScripts::Content::Data {

using json = nlohmann::json;
using Orvix::Kit::BaseKit::ScreenQuality;
using Orvix::Kit::BaseKit::ScreenRatio;

namespace {

const engine::Logger kLog("Catalog");

// Whether a JSON number fits T: a larger one would be cut (an integer) or become infinite (a
// float), and so read as another value than the document's.
template <class T>
bool Fits(const json& number) {
    if constexpr (std::is_integral_v<T>) {
        // The parser keeps non-negative integers as unsigned, so they are compared as unsigned:
        // 2147483648 is above the 32-bit int limit of 2147483647 and is refused. Read as int64
        // first, 18446744073709551615 would become -1 and pass.
        if (number.is_number_unsigned())
            return number.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        const auto value = number.get<std::int64_t>();
        return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
    } else {
        // Compared as double, before any narrowing: 1e39 is a valid double but lies above the
        // largest float, about 3.4e38.
        return std::fabs(number.get<double>()) <= std::numeric_limits<T>::max();
    }
}

// Reads one member: a missing key or null leaves the value as it is; a wrong type, or a number
// the member cannot hold, throws.
template <class T>
void Read(const json& obj, const char* key, T& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) throw std::runtime_error(std::string(key) + " is not a string");
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw std::runtime_error(std::string(key) + " is not a boolean");
    } else if constexpr (std::is_integral_v<T>) {
        // The parser treats 3.0 as floating point, so it is refused here although its value is
        // whole.
        if (!it->is_number_integer()) throw std::runtime_error(std::string(key) + " is not an integer");
        if (!Fits<T>(*it)) throw std::runtime_error(std::string(key) + " is out of range");
    } else if constexpr (std::is_floating_point_v<T>) {
        // Integers count as numbers too, so a plain 3 is accepted for a float member.
        if (!it->is_number()) throw std::runtime_error(std::string(key) + " is not a number");
        if (!Fits<T>(*it)) throw std::runtime_error(std::string(key) + " is out of range");
    }
    out = it->get<T>();
}

// Reads through a local string so that the generic Read does the type check and out changes only
// once it has passed. A missing key or null leaves an unset optional unset.
void Read(const json& obj, const char* key, std::optional<std::string>& out) {
    std::string v;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    Read(obj, key, v);
    out = v;
}

// Appends without clearing, so callers pass a fresh vector. If a later element throws, the earlier
// strings stay in out, but Parse then discards the whole result.
void Read(const json& obj, const char* key, std::vector<std::string>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_array()) throw std::runtime_error(std::string(key) + " is not an array");
    for (const auto& v : *it) {
        if (!v.is_string()) throw std::runtime_error(std::string(key) + " holds a non-string");
        out.push_back(v.get<std::string>());
    }
}

// Calls each for the array's objects in document order. A missing key or null counts as an empty
// list; an element that is not an object throws after the ones before it have been handled.
template <class F>
void ReadArray(const json& obj, const char* key, F&& each) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return;
    if (!it->is_array()) throw std::runtime_error(std::string(key) + " is not an array");
    for (const auto& v : *it) {
        if (!v.is_object()) throw std::runtime_error(std::string(key) + " holds a non-object");
        each(v);
    }
}

json OrNull(const std::optional<std::string>& s) {
    return s ? json(*s) : json(nullptr);
}

// A member as the catalogue stores it: a missing optional is null.
template <class T>
const T& Stored(const T& value) {
    return value;
}
// Picked over the template for optionals, because a non-template overload wins when both match
// equally well.
json Stored(const std::optional<std::string>& value) {
    return OrNull(value);
}

// The members of a pack's entry stored as they are, by their stored names, in the stored order.
template <class Pack, class Visit>
void VisitPackMembers(Pack& p, Visit&& visit) {
    // Pack is deduced as const when writing and non-const when reading, so one list serves both. A
    // member added here needs a type that Read and Stored can handle. ImagesRaw is not in the
    // list; Parse and ToJson treat it separately as a nested object.
    visit("Id", p.Id);
    visit("Title", p.Title);
    visit("Artist", p.Artist);
    visit("Difficulty", p.Difficulty);
    visit("Free", p.Free);
    visit("Embedded", p.Embedded);
    visit("LessonCount", p.LessonCount);
    visit("DataId", p.DataId);
    visit("PreviewId", p.PreviewId);
    visit("PreviewDuration", p.PreviewDuration);
    visit("AudioMp3Id", p.AudioMp3Id);
    visit("AudioOpusId", p.AudioOpusId);
}

// The ids of a pack's pictures, by their stored names, in the stored order.
constexpr std::pair<const char*, std::string SamplePackImages::*> kImageMembers[] = {
    {"BannerPhoneId", &SamplePackImages::BannerPhoneId},
    {"BannerTabletId", &SamplePackImages::BannerTabletId},
    {"Small1x", &SamplePackImages::Small1x},
    {"Small2x", &SamplePackImages::Small2x},
    {"Small3x", &SamplePackImages::Small3x},
    {"Medium1x", &SamplePackImages::Medium1x},
    {"Medium2x", &SamplePackImages::Medium2x},
    {"Medium3x", &SamplePackImages::Medium3x},
    {"Large1x", &SamplePackImages::Large1x},
    {"Large2x", &SamplePackImages::Large2x},
    {"Large3x", &SamplePackImages::Large3x},
};

}  // namespace

const std::string& SamplePackImages::GetBannerId(
    const Orvix::Kit::BaseKit::Devices::DeviceManager& device) const {
    return device.GetScreenRatio() == ScreenRatio::ratio_4_3 ? BannerTabletId : BannerPhoneId;
}

const std::string& SamplePackImages::GetCoverId(
    CoverSize size, const Orvix::Kit::BaseKit::Devices::DeviceManager& device) const {
    const int q = static_cast<int>(device.ReadScreenQuality());  // Poor 0, Average 1, Good 2
    const std::string* table[3][3] = {
        {&Small1x, &Small2x, &Small3x}, {&Medium1x, &Medium2x, &Medium3x}, {&Large1x, &Large2x, &Large3x}};
    const int s = static_cast<int>(size);
    if (s < 0 || s > 2)
        throw engine::ArgumentOutOfRangeException(
            "Specified argument was out of the range of valid values. (value " + std::to_string(s) + ")",
            "coverSize");
    // The row is the cover size and the column the quality: Medium at quality 2 is table[1][2], so
    // Medium3x. An unexpected quality is clamped to the nearest column, while an unexpected size
    // has already thrown.
    return *table[s][std::clamp(q, 0, 2)];
}

std::string SamplePack::CoverIdFor(CoverSize size,
                                   const Orvix::Kit::BaseKit::Devices::DeviceManager* device) const {
    if (!Images) return "";
    // The device's pick is returned even when that id is empty; the 1x substitute below applies
    // only without a device.
    if (device) return Images->GetCoverId(size, *device);
    const SamplePackImages& i = *Images;
    const std::string* pairs[3][2] = {
        {&i.Small2x, &i.Small1x}, {&i.Medium2x, &i.Medium1x}, {&i.Large2x, &i.Large1x}};
    // Unlike GetCoverId, this clamps an out-of-range size and does not throw. For Medium the row
    // is pairs[1], which gives Medium2x, or Medium1x when the former is empty.
    const auto& [twice, once] = pairs[std::clamp(static_cast<int>(size), 0, 2)];
    return twice->empty() ? *once : *twice;
}

// The parameter order differs from the member order: free follows lessonCount, and dataId and
// samplesId come last. Several neighbours share a type, so swapped arguments would still compile.
SamplePack::SamplePack(std::string id, std::string title, std::string artist, SamplePackDifficulty difficulty,
                       std::string previewId, float previewDuration, int lessonCount, bool free,
                       std::shared_ptr<const SamplePackImages> images, std::string dataId,
                       std::string samplesId)
    : Id(std::move(id)),
      Title(std::move(title)),
      Artist(std::move(artist)),
      Difficulty(difficulty),
      Free(free),
      LessonCount(lessonCount),
      DataId(std::move(dataId)),
      PreviewId(std::move(previewId)),
      PreviewDuration(previewDuration),
      SamplesId(std::move(samplesId)),
      Images(std::move(images)) {}

std::string SamplePack::GetTranslatedDifficulty() const {
    // Stays null for a value outside the enum, which the constructor does not refuse; the check
    // after the switch then throws before a null key can be looked up.
    const char* key = nullptr;
    switch (Difficulty) {
        case SamplePackDifficulty::Easy:
            key = "catalog_sample_pack_difficulty_easy";
            break;
        case SamplePackDifficulty::Medium:
            key = "catalog_sample_pack_difficulty_medium";
            break;
        case SamplePackDifficulty::Hard:
            key = "catalog_sample_pack_difficulty_hard";
            break;
    }
    if (!key)
        throw engine::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.");
    std::string text = StompwellScripts::i18n::LocalizationManager::GetLocalizedValue(key);
    // The unsigned char parameter matters: where char is signed, bytes of non-ASCII text are
    // negative, and std::toupper is undefined for such values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

namespace Raw {

// AudioOpusId becomes SamplesId, while Embedded and AudioMp3Id are not carried over. The images
// are shared, not copied, so a later change through ImagesRaw shows in the SamplePack as well.
std::shared_ptr<SamplePack> SamplePackRaw::ToSamplePack() const {
    return std::make_shared<SamplePack>(Id, Title, Artist, static_cast<SamplePackDifficulty>(Difficulty),
                                        PreviewId, PreviewDuration, LessonCount, Free, ImagesRaw, DataId,
                                        AudioOpusId);
}

// One try block covers the JSON parser and the nested lambdas, so a wrong type deep inside one
// pack refuses the whole document.
std::optional<CatalogConfigRaw> CatalogConfigRaw::Parse(std::string_view text, std::string* error) {
    try {
        json doc = json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("the catalogue is not an object");
        CatalogConfigRaw c;
        Read(doc, "Version", c.Version);
        ReadArray(doc, "SamplePacks", [&](const json& p) {
            SamplePackRaw r;
            // The member's type selects the Read overload, and a key that is missing leaves the
            // default from SamplePackRaw.
            VisitPackMembers(r, [&p](const char* name, auto& member) { Read(p, name, member); });
            if (auto it = p.find("ImagesRaw"); it != p.end() && !it->is_null()) {
                if (!it->is_object()) throw std::runtime_error("ImagesRaw is not an object");
                // The images object is allocated by SamplePackRaw itself, so it can be
                // dereferenced here, and a pack without the key keeps empty ids, not a null
                // pointer.
                for (const auto& [name, member] : kImageMembers) Read(*it, name, (*r.ImagesRaw).*member);
            }
            // Checked after the members are read, so a wrong type refuses the document even in a
            // pack that would be dropped. The return leaves only this pack's lambda, and reading
            // goes on with the next one.
            if (!engine::io::File::IsPlainName(r.Id)) {
                kLog.Error("dropped the pack with the unsafe id \"" + r.Id + "\"");
                return;
            }
            if (r.Difficulty < 0 || r.Difficulty > 2) {
                kLog.Error("pack " + r.Id + " has the unknown difficulty " + std::to_string(r.Difficulty) +
                           "; it counts as Easy");
                // Keeps the cast in ToSamplePack within the enum, so a stored 7 ends up as Easy
                // and GetTranslatedDifficulty finds a key for it.
                r.Difficulty = 0;
            }
            c.SamplePacks.push_back(std::move(r));
        });
        ReadArray(doc, "Categories", [&](const json& j) {
            CategoryRaw r;
            Read(j, "Id", r.Id);
            Read(j, "OrderedPackIds", *r.OrderedPackIds);
            c.Categories.push_back(std::move(r));
        });
        return c;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string CatalogConfigRaw::ToJson() const {
    // Keeps keys in insertion order, where plain json would sort them, so the output follows
    // VisitPackMembers and kImageMembers.
    nlohmann::ordered_json doc;
    doc["Version"] = Version;
    doc["SamplePacks"] = nlohmann::ordered_json::array();
    for (const auto& p : SamplePacks) {
        nlohmann::ordered_json j;
        VisitPackMembers(p, [&j](const char* name, const auto& member) { j[name] = Stored(member); });
        nlohmann::ordered_json images = nlohmann::ordered_json::object();
        for (const auto& [name, member] : kImageMembers) images[name] = (*p.ImagesRaw).*member;
        j["ImagesRaw"] = std::move(images);
        doc["SamplePacks"].push_back(std::move(j));
    }
    doc["Categories"] = nlohmann::ordered_json::array();
    // The nested braces are a list of key and value pairs, which the library turns into an object
    // for each category.
    for (const auto& c : Categories)
        doc["Categories"].push_back({{"Id", c.Id}, {"OrderedPackIds", *c.OrderedPackIds}});
    return doc.dump();
}

// Works like CatalogConfigRaw::Parse: nested lambdas fill the records from the inside out, and an
// exception at any depth discards d. Unlike there, no entry is dropped or corrected on the way.
std::optional<SamplePackDataRaw> SamplePackDataRaw::Parse(std::string_view text, std::string* error) {
    try {
        json doc = json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("the pack data is not an object");
        SamplePackDataRaw d;
        Read(doc, "SamplePackId", d.SamplePackId);
        ReadArray(doc, "Lessons", [&](const json& l) {
            LessonRaw lesson;
            ReadArray(l, "Events", [&](const json& e) {
                LessonEvent ev;
                Read(e, "NotesId", ev.NotesId);
                Read(e, "Time", ev.Time);
                lesson.Events.push_back(std::move(ev));
            });
            // Added even when the lesson has no Events, so a lesson's index matches its place in
            // the document.
            d.Lessons.push_back(std::move(lesson));
        });
        ReadArray(doc, "Samples", [&](const json& s) {
            SampleRaw r;
            Read(s, "Group", r.Group);
            Read(s, "FileName", r.FileName);
            Read(s, "Duration", r.Duration);
            Read(s, "Position", r.Position);
            Read(s, "InterruptGroup", r.InterruptGroup);
            d.Samples.push_back(std::move(r));
        });
        return d;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace Raw
}  // namespace StompwellScripts::Content::Data
