#pragma once
#include <string>

#include "foundation/base/ValueStorage.h"

namespace Orvix::Kit::RemoteConfigKit {

struct RemoteConfigValue {
    std::string key;
    std::string value;
    std::string updateDate;  // local date and time of the update, ISO 8601 with offset
    bool local = false;      // true: the caller's default, not the back end's answer
};

using RemoteConfigStorage = BaseKit::ValueStorage<RemoteConfigValue>;

// Stored as one compact JSON object of key to {"key","value","updateDate","local"}, in key order.
class RemoteConfigStorageFile final : public BaseKit::ValueStorageFile<RemoteConfigValue> {
public:
    static std::string RemoteConfigStorageDataPath();

    explicit RemoteConfigStorageFile(const std::string& storageVersion);
};

}  // namespace Orvix::Kit::RemoteConfigKit
