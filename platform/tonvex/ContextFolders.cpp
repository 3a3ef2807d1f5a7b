/*
 * Asks the context for its asset and cache folders, then fills whichever is still empty from the
 * app's own paths.
 */
#include "platform/tonvex/ContextFolders.h"

#include "engine/core/Log.h"
#include "engine/io/Paths.h"

namespace platform::tonvex {

namespace jb = platform::android;

ContextFolders ContextFolders::Of(const std::shared_ptr<jb::ObjectBase>& context) {
    ContextFolders folders;
    if (context) {
        const jb::JavaObject object(context);
        try {
            // Both calls share one try: if getAssetsDir throws, getCacheDir is not asked, and if
            // only getCacheDir throws, the assets folder already stored is kept.
            folders.assets = object.Call<std::string>("getAssetsDir");
            folders.cache = object.Call<std::string>("getCacheDir");
        } catch (const jb::JavaException& e) {
            engine::Log::Warning(std::string("[Tonvex] The context gives no folders, the app's are used: ") +
                                 e.what());
        }
    }
    if (folders.assets.empty()) {
        const auto roots = engine::io::Paths::assetRoots();
        // Without a single asset root, assets stays empty.
        if (!roots.empty()) folders.assets = roots.front().string();
    }
    if (folders.cache.empty()) folders.cache = engine::io::Paths::temporaryCachePath();
    return folders;
}

}  // namespace platform::tonvex
