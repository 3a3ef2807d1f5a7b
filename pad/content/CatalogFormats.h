#pragma once
// The catalogue and pack data documents and the domain records read from them. Documents are
// read member by member: unknown keys are ignored, a missing key leaves the member empty, and
// a member of the wrong type, or a number it cannot hold, refuses the document with an error.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/DeviceManager.h"

namespace StompwellScripts::Content::Data {

enum class SamplePackDifficulty { Easy = 0, Medium = 1, Hard = 2 };
enum class CoverSize { Small = 0, Medium = 1, Large = 2 };

struct SamplePackImages {
    std::string BannerPhoneId, BannerTabletId;
    std::string Small1x, Small2x, Small3x;
    std::string Medium1x, Medium2x, Medium3x;
    std::string Large1x, Large2x, Large3x;

    // The tablet banner on a 4:3 screen, else the phone banner.
    const std::string& GetBannerId(const Orvix::Kit::BaseKit::Devices::DeviceManager& device) const;
    // By size and the screen's quality; throws ArgumentOutOfRangeException ("coverSize").
    const std::string& GetCoverId(CoverSize size,
                                  const Orvix::Kit::BaseKit::Devices::DeviceManager& device) const;
};

class SamplePack {
public:
    static constexpr const char* INVALID_ID = "invalid-sample-pack-id";

    SamplePack(std::string id, std::string title, std::string artist, SamplePackDifficulty difficulty,
               std::string previewId, float previewDuration, int lessonCount, bool free,
               std::shared_ptr<const SamplePackImages> images, std::string dataId, std::string samplesId);

    std::string Id, Title, Artist;
    SamplePackDifficulty Difficulty;
    bool Free;
    int LessonCount;
    std::string DataId, PreviewId;
    float PreviewDuration;
    std::string SamplesId;
    std::shared_ptr<const SamplePackImages> Images;

    const std::string& GetCoverId(CoverSize size,
                                  const Orvix::Kit::BaseKit::Devices::DeviceManager& d) const {
        return Images->GetCoverId(size, d);
    }
    const std::string& GetBannerId(const Orvix::Kit::BaseKit::Devices::DeviceManager& d) const {
        return Images->GetBannerId(d);
    }
    // The cover of that size a screen shows: the device's pick, else the 2x one (1x when there is no
    // 2x); "" for a pack without images.
    std::string CoverIdFor(CoverSize size, const Orvix::Kit::BaseKit::Devices::DeviceManager* device) const;
    // The upper-cased localised difficulty.
    std::string GetTranslatedDifficulty() const;
};

struct Category {
    std::string Id;
    std::shared_ptr<std::vector<std::string>> OrderedPackIds;
};

inline constexpr const char* PlaceholderConstCOVER = "cover";

namespace Raw {

struct SamplePackRaw {
    std::string Id, Title, Artist;
    int Difficulty = 0;
    bool Free = false;
    bool Embedded = false;
    int LessonCount = 0;
    std::string DataId, PreviewId;
    float PreviewDuration = 0;
    std::optional<std::string> AudioMp3Id;
    std::string AudioOpusId;
    std::shared_ptr<SamplePackImages> ImagesRaw = std::make_shared<SamplePackImages>();

    std::shared_ptr<SamplePack> ToSamplePack() const;
};

struct CategoryRaw {
    std::string Id;
    std::shared_ptr<std::vector<std::string>> OrderedPackIds = std::make_shared<std::vector<std::string>>();
    Category ToCategory() const { return {Id, OrderedPackIds}; }
};

struct CatalogConfigRaw {
    std::string Version;
    std::vector<SamplePackRaw> SamplePacks;
    std::vector<CategoryRaw> Categories;

    // Nullopt (with the reason in error) for text that is not a catalogue. Packs whose id is not
    // a plain name are dropped and a difficulty outside 0..2 counts as Easy, each logged.
    static std::optional<CatalogConfigRaw> Parse(std::string_view text, std::string* error = nullptr);
    // Compact, every member, empty ones as null.
    std::string ToJson() const;
};

struct LessonEvent {
    std::vector<std::string> NotesId;
    float Time = 0;
};

struct LessonRaw {
    std::vector<LessonEvent> Events;
};

struct SampleRaw {
    std::string Group, FileName;
    float Duration = 0;
    int Position = 0;
    bool InterruptGroup = false;
};

struct SamplePackDataRaw {
    std::string SamplePackId;
    std::vector<LessonRaw> Lessons;
    std::vector<SampleRaw> Samples;

    // Nullopt (with the reason in error) for text that is not a pack data document.
    static std::optional<SamplePackDataRaw> Parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace Raw
}  // namespace StompwellScripts::Content::Data
