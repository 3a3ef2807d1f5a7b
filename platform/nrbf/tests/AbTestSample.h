#pragma once
// The A/B-test value the app stores, as a tree: shared by the tests and the check tool.
#include <string>

#include "platform/nrbf/Nrbf.h"

namespace platform::nrbf::testing {

inline const std::string kAbClass = "Orvix.Kit.AbtestKit.AbTestValue";
inline const std::string kAbLibrary =
    "com.orvix.kits.abtest-kit, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

inline Value AbTestValue(const std::string& key, const std::string& variation, bool local) {
    ClassObject c(kAbClass, kAbLibrary);
    c.Add("key", Value::String(key));
    c.Add("variation", Value::String(variation));
    c.Add("local", Primitive::Boolean(local));
    return Value(std::move(c));
}

}  // namespace platform::nrbf::testing
