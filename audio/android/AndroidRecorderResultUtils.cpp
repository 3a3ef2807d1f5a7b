/*
 * Translates native recorder codes and states into the engine's enumerations, for Android by
 * position in a table and by a switch, for iOS by searching a table of four-character codes. The
 * functions keep no state. An unknown result code becomes NotWrappedException, while an unknown
 * recorder state throws.
 */
#include "audio/android/AndroidRecorderResultUtils.h"

#include <array>
#include <string>
#include <utility>

#include "engine/core/Exception.h"

namespace Orvix::Audio::Internal::Android {

RecorderResult AndroidRecorderResultUtils::GetRecorderResultFromNative(int nativeCode) {
    // The position is the native code, so the order of the entries matters: inserting one shifts
    // the meaning of those after it. Codes 5 and 6 both give IOFileException.
    static constexpr std::array<RecorderResult, 8> kTable = {
        RecorderResult::Success,
        RecorderResult::BadStateIsIdle,
        RecorderResult::BadStateIsRecording,
        RecorderResult::BadStateIsPending,
        RecorderResult::BadStateIsEncoding,
        RecorderResult::IOFileException,
        RecorderResult::IOFileException,
        RecorderResult::MediaServiceException,
    };
    // Negative codes must be caught before the cast to std::size_t, which would turn -1 into a
    // huge index. Code 8 is the first one past the table.
    if (nativeCode < 0 || nativeCode >= static_cast<int>(kTable.size()))
        return RecorderResult::NotWrappedException;
    return kTable[static_cast<std::size_t>(nativeCode)];
}

RecorderState AndroidRecorderResultUtils::ConvertNativeRecorderState(Tonvex::NativeRecorderState state) {
    switch (state) {
        case Tonvex::NativeRecorderState::Idle:
            return RecorderState::Idle;
        case Tonvex::NativeRecorderState::Recording:
            return RecorderState::Recording;
        case Tonvex::NativeRecorderState::Pending:
            return RecorderState::Pending;
        case Tonvex::NativeRecorderState::Encoding:
            return RecorderState::Encoding;
    }
    // Reached when the SDK's number matches none of the enumerators, which an enum value made by a
    // cast can do.
    throw engine::Exception("Unknown NativeRecorderState : " + std::to_string(static_cast<int>(state)));
}

}  // namespace Orvix::Audio::Internal::Android

namespace Orvix::Audio::Internal::iOS {

namespace {
// Packs four characters, first one highest: "alre" is 0x61, 0x6C, 0x72, 0x65 and gives 0x616C7265.
// The array of 5 counts the terminator, so a literal of another length does not compile. Going
// through unsigned char keeps a character above 0x7F from being sign-extended over the higher
// bytes.
constexpr std::int64_t Code(const char (&c)[5]) {
    return (static_cast<std::int64_t>(static_cast<unsigned char>(c[0])) << 24) |
           (static_cast<std::int64_t>(static_cast<unsigned char>(c[1])) << 16) |
           (static_cast<std::int64_t>(static_cast<unsigned char>(c[2])) << 8) |
           static_cast<std::int64_t>(static_cast<unsigned char>(c[3]));
}
}  // namespace

RecorderResult IOSRecorderResultUtils::GetRecorderResultFromCode(std::int64_t code) {
    static constexpr std::array<std::pair<std::int64_t, RecorderResult>, 10> kTable = {{
        {0, RecorderResult::Success},
        {Code("srbs"), RecorderResult::BadStateIsIdle},
        {Code("alre"), RecorderResult::BadStateIsRecording},
        {Code("srwe"), RecorderResult::BadStateIsEncoding},
        {Code("dure"), RecorderResult::IOFileException},
        {Code("ftcr"), RecorderResult::IOFileException},
        {Code("mrdr"), RecorderResult::MediaServiceException},
        {Code("reni"), RecorderResult::RecordStartWithInitNotFinished},
        {Code("fudr"), RecorderResult::UnexpectedFailureDuringRecord},
        {Code("sadr"), RecorderResult::StopEngineCallDuringRecord},
    }};
    for (const auto& [c, result] : kTable)
        if (c == code) return result;
    return RecorderResult::NotWrappedException;
}

}  // namespace Orvix::Audio::Internal::iOS
