#pragma once
// The folders an Android context gives the SDK: the packaged assets and the cache. A null
// context, or one that cannot answer, falls back to the app's own folders.
#include <memory>
#include <string>

#include "platform/android/JavaBridge.h"

namespace platform::tonvex {

struct ContextFolders {
    std::string assets;
    std::string cache;

    static ContextFolders Of(const std::shared_ptr<platform::android::ObjectBase>& context);
};

}  // namespace platform::tonvex
