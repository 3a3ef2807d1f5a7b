/*
 * Gives each Java class of the audio SDK one constant, so that registration, parameter class lists
 * and lookups spell it the same way. The class names are built from the package constant when the
 * program starts, and a list gathers those that get registered. Three further lists hold the
 * constants of the enumerations, which are registered from them by name.
 */
#pragma once
// The Java names of the native audio SDK's classes, which the surface table (TonvexSurface.h)
// registers for the real back end and the scripted one alike.
#include <string>
#include <vector>

namespace platform::tonvex::names {

// Must stay above the names built from it: inline variables of one header are initialised in the
// order they are defined, and a name placed earlier would read an unconstructed string.
inline const std::string kPackage = "com.orvix.sdk.audioengine.tonvex";

inline const std::string kAudioEngineConfig = kPackage + ".AudioEngineConfig";
inline const std::string kMultiPlayerConfig = kPackage + ".MultiPlayerConfig";
inline const std::string kSamplerConfig = kPackage + ".SamplerConfig";
inline const std::string kSamplingSynthConfig = kPackage + ".SamplingSynthConfig";
inline const std::string kAudioEngine = kPackage + ".AudioEngine";

inline const std::string kMultiPlayerUnit = kPackage + ".MultiPlayerUnit";
// The dollar sign separates a nested class from its outer one, as in Java binary names. The
// listener names are absent from kAllClasses: they serve as parameter classes, and the listener
// objects come from the caller.
inline const std::string kMultiPlayerListener = kPackage + ".MultiPlayerUnit$Listener";
inline const std::string kSamplerUnit = kPackage + ".SamplerUnit";
inline const std::string kSamplerListener = kPackage + ".SamplerUnit$Listener";
inline const std::string kSamplePathHolder = kPackage + ".SamplerUnit$SamplePathHolder";
inline const std::string kSamplingSynthUnit = kPackage + ".SamplingSynthUnit";
inline const std::string kInstrument = kPackage + ".SamplingSynthUnit$Instrument";
inline const std::string kAudioRecorderUnit = kPackage + ".AudioRecorderUnit";
inline const std::string kRecorderListener = kPackage + ".AudioRecorderUnit$Listener";
inline const std::string kRecorderResult = kPackage + ".AudioRecorderUnit$Result";
inline const std::string kRecorderState = kPackage + ".AudioRecorderUnit$State";

inline const std::string kExtraction = kPackage + ".Extraction";
inline const std::string kExtractionRequest = kPackage + ".Extraction$Request";
inline const std::string kExtractionJob = kPackage + ".Extraction$Job";
inline const std::string kExtractionStatus = kPackage + ".Extraction$Status";

// Used as a parameter class in signatures; it is not registered by the surface table either.
inline const std::string kContext = "android.content.Context";

// Every class either back end registers.
inline const std::vector<std::string> kAllClasses = {
    kAudioEngineConfig, kMultiPlayerConfig, kSamplerConfig,    kSamplingSynthConfig, kAudioEngine,
    kMultiPlayerUnit,   kSamplerUnit,       kSamplePathHolder, kSamplingSynthUnit,   kInstrument,
    kAudioRecorderUnit, kRecorderResult,    kRecorderState,    kExtraction,          kExtractionRequest,
    kExtractionJob,     kExtractionStatus,
};

// Enumeration constants, in ordinal order.
inline const std::vector<std::string> kRecorderResultNames = {
    "SUCCESS",
    "BAD_STATUS_IDLE",
    "BAD_STATUS_RECORDING",
    "BAD_STATUS_PENDING",
    "BAD_STATUS_ENCODING",
    "ENCODER_FAILED_CREATE_OUTPUT_FILE",
    "ENCODER_FAILED_READ_INPUT_FILE",
    "ENCODER_MEDIA_CODEC_ERROR",
    "ENCODER_UNKNOWN_ERROR",
};
inline const std::vector<std::string> kRecorderStateNames = {"Idle", "Recording", "Pending", "Encoding"};
// The spelling is "Success" here but "SUCCESS" in kRecorderResultNames, so the two are not
// interchangeable when compared as text.
inline const std::vector<std::string> kExtractionStatusNames = {"InProgress", "Error", "Success"};

}  // namespace platform::tonvex::names
