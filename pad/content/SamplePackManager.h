#pragma once
// The pad samples and lessons of a pack, read once from its data file and kept by pack id.
// Pack data that the pads and the sampler cannot use is refused when read: nothing is kept for
// the pack and the error is logged. Pad views, lessons and steps hold plain pointers to a pack's
// samples, so a pack read again after its files were replaced keeps its earlier objects alive.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lessons/engine/Lesson.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/SamplePackContentManager.h"

namespace StompwellScripts {

using PadSampleList = std::vector<std::shared_ptr<Sample::PadSample>>;
using LessonList = std::vector<std::shared_ptr<Lessons::Lesson>>;

class ISamplePackManager {
public:
    virtual ~ISamplePackManager() = default;
    // Throw engine::Exception for a pack not loaded.
    virtual const PadSampleList& GetSamples(const std::string& samplePackId) const = 0;
    virtual const LessonList& GetLessons(const std::string& samplePackId) const = 0;
    // Loads the pack's data unless already loaded from its current files; false when it could
    // not be loaded.
    virtual bool LoadSamplePackData(const std::string& samplePackId) = 0;
    // True when the pack is loaded from its current files.
    virtual bool IsLoaded(const std::string& samplePackId) const = 0;
    // The pack's samples could not be played: it is read again at its next load, and its files
    // are installed or downloaded again.
    virtual void ReportUnplayable(const std::string& /*samplePackId*/) {}
};

class SamplePackManager final : public ISamplePackManager {
public:
    struct SamplePackData {
        PadSampleList Samples;
        LessonList Lessons;
    };

    // The content manager must outlive this one; when it replaces a pack's files, the pack is
    // read again at its next load, and served as it was read until then.
    explicit SamplePackManager(AdditionalContent::ISamplePackContentManager* contentManager);
    ~SamplePackManager() override;

    const PadSampleList& GetSamples(const std::string& samplePackId) const override;
    const LessonList& GetLessons(const std::string& samplePackId) const override;
    bool LoadSamplePackData(const std::string& samplePackId) override;
    void ReportUnplayable(const std::string& samplePackId) override;
    bool IsLoaded(const std::string& samplePackId) const override {
        return _packs.contains(samplePackId) && !_replaced.contains(samplePackId);
    }

    // Builds a pack's samples and lessons from its document, or throws engine::Exception
    // saying why the document is refused.
    static SamplePackData Build(const Content::Data::Raw::SamplePackDataRaw& document,
                                const std::string& samplePackId);
    // Only the samples, checked as Build checks them: what the sounds' decoding needs.
    static PadSampleList BuildSamples(const Content::Data::Raw::SamplePackDataRaw& document,
                                      const std::string& samplePackId);

private:
    AdditionalContent::ISamplePackContentManager* _contentManager;
    engine::Subscription _replacedId;
    std::map<std::string, SamplePackData> _packs;
    std::set<std::string> _replaced;        // loaded packs whose files changed since
    std::vector<SamplePackData> _outdated;  // what replaced packs were read as, still pointed at
};

class RawLessonParser {
public:
    using SampleMap = std::map<std::string, Sample::PadSample*>;
    static LessonList GetLessons(const Content::Data::Raw::SamplePackDataRaw& dataRaw,
                                 const PadSampleList& samples, const std::string& samplePackId);
    static std::shared_ptr<Lessons::Lesson> LessonRawToLesson(const Content::Data::Raw::LessonRaw& lessonRaw,
                                                              const std::string& samplePackId,
                                                              int lessonIndex, const SampleMap& map);
};

}  // namespace StompwellScripts
