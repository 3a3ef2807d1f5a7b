#pragma once
// The media addresses the SDK layer accepts, resolved to files on disk:
//   "file:///abs/path"  any run of slashes after "file:" collapses to one ("file:////abs" too)
//   "asset:///rel/path" relative to the packaged-assets root; no "..", no absolute part
//   anything else       a plain path, as given
#include <string>
#include <string_view>

namespace platform::audio {

struct ResolvedPath {
    std::string path;
    std::string error;
    bool Ok() const { return error.empty(); }
};

ResolvedPath ResolveMediaPath(std::string_view address, const std::string& assetsRoot);

}  // namespace platform::audio
