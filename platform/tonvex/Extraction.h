#pragma once
// The SDK's file extraction: a request names asset and disk files; extract() decodes them on
// worker threads into the SDK's cache behind a job whose status is polled; the sampler's and the
// synth's loads then take the decoded data from there.
#include <memory>
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"
#include "platform/audio/ExtractionCache.h"

namespace platform::tonvex {

class ExtractionRequestObject : public platform::android::ObjectBase {
public:
    enum class Kind { Sampler, SamplingSynth };
    struct Entry {
        bool asset;
        std::string path;
    };

    explicit ExtractionRequestObject(Kind kind) : kind_(kind) {}
    void addAssetPath(std::string path) { entries_.push_back({true, std::move(path)}); }
    void addDiskPath(std::string path) { entries_.push_back({false, std::move(path)}); }

    Kind GetKind() const { return kind_; }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    Kind kind_;
    std::vector<Entry> entries_;
};

// A running extraction, or one refused before it started (it then reads Error).
class ExtractionJobObject : public platform::android::ObjectBase {
public:
    explicit ExtractionJobObject(std::shared_ptr<audio::ExtractionJob> job) : job_(std::move(job)) {}
    ExtractionJobObject() = default;

    std::shared_ptr<platform::android::EnumObject> getStatus() const;
    audio::ExtractionStatus Status() const;

private:
    std::shared_ptr<audio::ExtractionJob> job_;
};

// The static methods of the Java class "Extraction". A null request throws the Java
// NullPointerException.
std::shared_ptr<ExtractionRequestObject> NewExtractionRequest(ExtractionRequestObject::Kind kind);
void RemoveUnusedFiles(const std::shared_ptr<platform::android::ObjectBase>& context,
                       const std::shared_ptr<ExtractionRequestObject>& request);
std::shared_ptr<ExtractionJobObject> Extract(const std::shared_ptr<platform::android::ObjectBase>& context,
                                             const std::shared_ptr<ExtractionRequestObject>& request);

}  // namespace platform::tonvex
