#pragma once
// The recorder's result codes and states: the SDK's against the engine's.
#include <cstdint>

#include "audio/android/tonvex/NativeAudioRecorderUnitImpl.h"
#include "audio/api/LoadingResult.h"

namespace Orvix::Audio::Internal::Android {

struct AndroidRecorderResultUtils {
    // Codes 0 to 7 by the table; every other code is NotWrappedException.
    static RecorderResult GetRecorderResultFromNative(int nativeCode);
    static RecorderResult GetRecorderResultFromNative(Tonvex::NativeAudioRecorderResultCode code) {
        return GetRecorderResultFromNative(static_cast<int>(code));
    }
    // Throws "Unknown NativeRecorderState : " + the state's name outside 0 to 3.
    static RecorderState ConvertNativeRecorderState(Tonvex::NativeRecorderState state);
};

}  // namespace Orvix::Audio::Internal::Android

namespace Orvix::Audio::Internal::iOS {

struct IOSRecorderResultUtils {
    // Four-character status codes read as big-endian 32-bit numbers ('srbs' is 0x73726273).
    static RecorderResult GetRecorderResultFromCode(std::int64_t code);
};

}  // namespace Orvix::Audio::Internal::iOS
