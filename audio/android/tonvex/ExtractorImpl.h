#pragma once
#include "engine/core/Routine.h"
// The SDK's extraction: sample and note files are prepared (decoded, cached) before a load.
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

enum class ExtractorStatus { InProgress = 0, Error = 1, Success = 2 };

class ExtractorRequest {
public:
    explicit ExtractorRequest(platform::android::JavaObject request) : _this(std::move(request)) {}
    const platform::android::JavaObject& GetAndroidJavaObject() const { return _this; }

private:
    platform::android::JavaObject _this;
};

class ExtractorJob {
public:
    explicit ExtractorJob(platform::android::JavaObject job) : _this(std::move(job)) {}
    // A status name the binding does not know counts as Error.
    ExtractorStatus GetStatus() const;
    static ExtractorStatus ParseStatus(const std::string& name);

private:
    platform::android::JavaObject _this;
};

class ExtractorImpl {
public:
    // Takes the Extraction class and the current activity as the context.
    ExtractorImpl();

    ExtractorRequest CreateRequestForSamplerFiles(const std::vector<std::string>& resourcePaths,
                                                  const std::vector<std::string>& diskPaths);
    ExtractorRequest CreateRequestForSamplingSynthFiles(const std::vector<std::string>& resourcePaths,
                                                        const std::vector<std::string>& diskPaths);
    void RemoveUnusedFiles(const ExtractorRequest& request);
    ExtractorJob Extract(const ExtractorRequest& request);

    // The game engine's current Android activity.
    static platform::android::JavaObject CurrentActivity();

private:
    ExtractorRequest Fill(platform::android::JavaObject request,
                          const std::vector<std::string>& resourcePaths,
                          const std::vector<std::string>& diskPaths);

    platform::android::JavaClass _extractionClass;
    platform::android::JavaObject _context;
};

// Starts decoding sampler files ahead of the load that will ask for them; that load then takes
// them from the cache, or waits for these decodes instead of running its own.
void StartExtractingSamplerFiles(const std::vector<std::string>& resourcePaths,
                                 const std::vector<std::string>& diskPaths);

// Waits, once a frame, until the job has ended; a status that cannot be read counts as an error
// and is logged under the tag. The job and the status must outlive the wait.
engine::Routine AwaitExtractorJob(ExtractorJob& job, ExtractorStatus& status, std::string tag);

}  // namespace Orvix::Audio::Internal::Android::Tonvex
