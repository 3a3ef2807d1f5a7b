#pragma once
#include <string>

#include "foundation/base/ValueStorage.h"

namespace Orvix::Kit::AbtestKit {

struct AbTestValue {
    std::string key;
    std::string variation;
    bool local = false;  // true: the caller's default, not the back end's answer
    friend bool operator==(const AbTestValue&, const AbTestValue&) = default;
};

using AbTestStorage = BaseKit::ValueStorage<AbTestValue>;

// Stored as an MS-NRBF stream of the platform's Dictionary<string, AbTestValue>, kept in the
// order the keys were first saved, as the platform's dictionary enumerates it.
class AbTestStorageFile final : public BaseKit::ValueStorageFile<AbTestValue> {
public:
    static std::string AbTestStorageDataPath();

    explicit AbTestStorageFile(const std::string& storageVersion);
};

}  // namespace Orvix::Kit::AbtestKit
