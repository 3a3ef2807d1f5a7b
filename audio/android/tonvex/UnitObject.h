#pragma once
// A unit's Java object with its raw reference and the method ids of its hot calls, which a unit
// looks up once and then calls on every audio event.
#include <string_view>
#include <utility>

#include "engine/core/Exception.h"
#include "platform/android/JavaBridge.h"

namespace Orvix::Audio::Internal::Android::Tonvex {

class UnitObject {
protected:
    // Throws on a null object: the raw lookups need a live one.
    explicit UnitObject(platform::android::JavaObject unit)
        : _this(Require(std::move(unit))), _raw(_this.GetRawObject()) {}

    platform::android::jmethodID Method(std::string_view name, std::string_view signature) const {
        return platform::android::GetMethodID(_this.GetRawClass(), name, signature);
    }

    platform::android::JavaObject _this;
    platform::android::jobject _raw;

private:
    static platform::android::JavaObject Require(platform::android::JavaObject o) {
        if (!o) throw engine::Exception("Object is null");
        return o;
    }
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
