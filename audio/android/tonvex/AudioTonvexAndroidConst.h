/*
 * Keeps in one place the strings by which the bridge finds the SDK's classes, its listener
 * interfaces and the current activity. They are looked up at run time, so a misspelt name still
 * compiles and only fails when it is used.
 */
#pragma once
// The Java names the binding calls: the SDK's package and its classes.
#include <string>

namespace Orvix::Audio::Internal::Android::Tonvex {

struct AudioTonvexAndroidConst {
    // Must stay above the names below, which are built from it during initialization in
    // declaration order.
    static inline const std::string JavaPackageName = "com.orvix.sdk.audioengine.tonvex";

    static inline const std::string AudioEngineConfigClass = JavaPackageName + ".AudioEngineConfig";
    static inline const std::string MultiPlayerConfigClass = JavaPackageName + ".MultiPlayerConfig";
    static inline const std::string SamplerConfigClass = JavaPackageName + ".SamplerConfig";
    static inline const std::string SamplingSynthConfigClass = JavaPackageName + ".SamplingSynthConfig";
    static inline const std::string AudioEngineClass = JavaPackageName + ".AudioEngine";
    // Java's binary name for a nested type joins it to its outer class with "$", not a dot.
    static inline const std::string MultiPlayerListenerInterface =
        JavaPackageName + ".MultiPlayerUnit$Listener";
    static inline const std::string SamplerListenerInterface = JavaPackageName + ".SamplerUnit$Listener";
    static inline const std::string SamplePathHolderClass = JavaPackageName + ".SamplerUnit$SamplePathHolder";
    static inline const std::string RecorderListenerInterface =
        JavaPackageName + ".AudioRecorderUnit$Listener";
    static inline const std::string ExtractionClass = JavaPackageName + ".Extraction";

    // Where the engine's player activity exposes the current Android context.
    static inline const std::string ActivityClass = "platform.PlayerActivity";
    // Read as a static field of the activity class.
    static inline const std::string ActivityField = "currentActivity";
};

}  // namespace Orvix::Audio::Internal::Android::Tonvex
