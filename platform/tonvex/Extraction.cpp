/*
 * Turns a request's entries into disk paths and hands the list to the extraction cache of the
 * request's kind, either to decode the files or to keep only their data. Both entry points reject
 * a null request first, then resolve the whole list, and reach the cache only when every entry
 * resolved. A refused extraction still yields a job object, so the caller polls it like any other.
 */
#include "platform/tonvex/Extraction.h"

#include "engine/core/Log.h"
#include "platform/audio/MediaPath.h"
#include "platform/tonvex/ContextFolders.h"
#include "platform/tonvex/Tonvex.h"
#include "platform/tonvex/surface/TonvexNames.h"

namespace platform::tonvex {

namespace jb = platform::android;

namespace {
const engine::Logger kLog("TonvexExtraction");

// The kind is fixed when the request is created, so removal and extraction for one request reach
// the same cache.
std::shared_ptr<audio::ExtractionCache> CacheFor(const ExtractionRequestObject& request) {
    return request.GetKind() == ExtractionRequestObject::Kind::Sampler ? Tonvex::SamplerCache()
                                                                       : Tonvex::SynthCache();
}

// The request's files as paths on disk; false (with the reason logged) when one cannot be named.
bool ResolveAll(const ExtractionRequestObject& request, const std::string& assetsRoot,
                std::vector<std::string>& out) {
    // A bad entry does not end the loop, so each one is logged. On false, out holds a partial
    // list: disk paths "/a.wav", "" and "/b.wav" leave two paths in it.
    bool ok = true;
    for (const auto& entry : request.Entries()) {
        // An asset path is resolved under assetsRoot; a disk path is passed on unchanged, and only
        // an empty one is refused here.
        const audio::ResolvedPath resolved =
            entry.asset ? audio::ResolveMediaPath("asset:///" + entry.path, assetsRoot)
                        : (entry.path.empty() ? audio::ResolvedPath{{}, "empty file path"}
                                              : audio::ResolvedPath{entry.path, {}});
        if (!resolved.Ok()) {
            kLog.Error(resolved.error);
            ok = false;
            continue;
        }
        out.push_back(resolved.path);
    }
    return ok;
}

// Has to run before the request is dereferenced; method only completes the message, as in
// "Extraction.extract(context, null)".
void Require(const std::shared_ptr<ExtractionRequestObject>& request, const char* method) {
    if (!request)
        throw jb::JavaException(std::string("NullPointerException: Extraction.") + method +
                                "(context, null)");
}
}  // namespace

audio::ExtractionStatus ExtractionJobObject::Status() const {
    return job_ ? job_->Status() : audio::ExtractionStatus::Error;
}

std::shared_ptr<jb::EnumObject> ExtractionJobObject::getStatus() const {
    // The status value is the index into the name table, so the table must keep the order of the
    // audio::ExtractionStatus enumerators.
    return jb::EnumConstant(names::kExtractionStatus,
                            names::kExtractionStatusNames[static_cast<std::size_t>(Status())]);
}

std::shared_ptr<ExtractionRequestObject> NewExtractionRequest(ExtractionRequestObject::Kind kind) {
    return jb::JavaBridge::Make<ExtractionRequestObject>(names::kExtractionRequest, kind);
}

void RemoveUnusedFiles(const std::shared_ptr<jb::ObjectBase>& context,
                       const std::shared_ptr<ExtractionRequestObject>& request) {
    Require(request, "removeUnusedFiles");
    std::vector<std::string> keep;
    // A request naming a file that cannot be resolved keeps everything: dropping data on a
    // partial list would throw away what is still wanted.
    if (!ResolveAll(*request, ContextFolders::Of(context).assets, keep)) return;
    CacheFor(*request)->RemoveUnused(keep);
}

std::shared_ptr<ExtractionJobObject> Extract(const std::shared_ptr<jb::ObjectBase>& context,
                                             const std::shared_ptr<ExtractionRequestObject>& request) {
    Require(request, "extract");
    std::vector<std::string> paths;
    // The job made without an argument holds no audio job, which Status() reports as Error.
    if (!ResolveAll(*request, ContextFolders::Of(context).assets, paths))
        return jb::JavaBridge::Make<ExtractionJobObject>(names::kExtractionJob);
    return jb::JavaBridge::Make<ExtractionJobObject>(names::kExtractionJob,
                                                     CacheFor(*request)->Extract(std::move(paths)));
}

}  // namespace platform::tonvex
