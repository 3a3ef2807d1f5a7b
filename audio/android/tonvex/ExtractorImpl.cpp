/*
 * Drives the SDK's extraction of packaged and on-disk audio files. A request is created and filled
 * with paths, then handed to Extract, which returns a job whose status is polled until it leaves
 * InProgress. A caller can start the sampler extraction and drop the job, or await one with a
 * routine that turns polling failures into an Error status.
 */
#include "audio/android/tonvex/ExtractorImpl.h"

#include "engine/core/Log.h"

#include "audio/android/tonvex/AudioTonvexAndroidConst.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

namespace jb = platform::android;

ExtractorStatus ExtractorJob::GetStatus() const {
    jb::JavaObject status = _this.Call<jb::JavaObject>("getStatus");
    // A null status counts as Error, because calling name on it would have no object to work with.
    if (!status) return ExtractorStatus::Error;
    return ParseStatus(status.Call<std::string>("name"));
}

ExtractorStatus ExtractorJob::ParseStatus(const std::string& name) {
    if (name == "InProgress") return ExtractorStatus::InProgress;
    if (name == "Success") return ExtractorStatus::Success;
    // Any other name ends as Error, so a status this code does not know stops the wait instead of
    // prolonging it.
    return ExtractorStatus::Error;
}

// The activity is read once here and reused for each later call on this extractor.
ExtractorImpl::ExtractorImpl()
    : _extractionClass(AudioTonvexAndroidConst::ExtractionClass), _context(CurrentActivity()) {}

jb::JavaObject ExtractorImpl::CurrentActivity() {
    return jb::JavaClass(AudioTonvexAndroidConst::ActivityClass)
        .GetStatic<jb::JavaObject>(AudioTonvexAndroidConst::ActivityField);
}

ExtractorRequest ExtractorImpl::Fill(jb::JavaObject request, const std::vector<std::string>& resourcePaths,
                                     const std::vector<std::string>& diskPaths) {
    // Asset paths go in before disk paths, each list in the caller's order. The request is then
    // moved into its wrapper.
    for (const auto& path : resourcePaths) request.Call("addAssetPath", path);
    for (const auto& path : diskPaths) request.Call("addDiskPath", path);
    return ExtractorRequest(std::move(request));
}

ExtractorRequest ExtractorImpl::CreateRequestForSamplerFiles(const std::vector<std::string>& resourcePaths,
                                                             const std::vector<std::string>& diskPaths) {
    return Fill(_extractionClass.CallStatic<jb::JavaObject>("createRequestForSamplerFiles"), resourcePaths,
                diskPaths);
}

ExtractorRequest ExtractorImpl::CreateRequestForSamplingSynthFiles(
    const std::vector<std::string>& resourcePaths, const std::vector<std::string>& diskPaths) {
    return Fill(_extractionClass.CallStatic<jb::JavaObject>("createRequestForSamplingSynthFiles"),
                resourcePaths, diskPaths);
}

void ExtractorImpl::RemoveUnusedFiles(const ExtractorRequest& request) {
    // The request names the files, so it has to be filled before this call.
    _extractionClass.CallStatic("removeUnusedFiles", _context, request.GetAndroidJavaObject());
}

ExtractorJob ExtractorImpl::Extract(const ExtractorRequest& request) {
    return ExtractorJob(
        _extractionClass.CallStatic<jb::JavaObject>("extract", _context, request.GetAndroidJavaObject()));
}

void StartExtractingSamplerFiles(const std::vector<std::string>& resourcePaths,
                                 const std::vector<std::string>& diskPaths) {
    ExtractorImpl extractor;
    // The job runs on without its handle: only the cache it fills is wanted.
    extractor.Extract(extractor.CreateRequestForSamplerFiles(resourcePaths, diskPaths));
}

// A coroutine does not copy what its reference parameters refer to, so the caller must keep job
// and status alive until the routine ends. The tag is taken by value and lives in the routine
// itself.
engine::Routine AwaitExtractorJob(ExtractorJob& job, ExtractorStatus& status, std::string tag) {
    ExtractorJob* polled = &job;
    ExtractorStatus* out = &status;
    // Each poll also writes the status out: with InProgress and then Success, the first poll
    // stores InProgress and returns false, the second stores Success and returns true.
    auto ended = [polled, out, tag] {
        try {
            *out = polled->GetStatus();
        } catch (const std::exception& e) {
            // A poll that throws is logged and becomes Error, which ends the wait instead of
            // letting the exception escape from the condition.
            engine::Log::Error(tag + " : extraction status: " + e.what());
            *out = ExtractorStatus::Error;
        }
        return *out != ExtractorStatus::InProgress;
    };
    co_await engine::WaitUntil(ended);
}

}  // namespace Orvix::Audio::Internal::Android::Tonvex
