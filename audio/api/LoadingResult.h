/*
 * Holds the outcome types of the audio interface: a load result that pairs a status with a
 * description, and the states and result codes of recording.
 */
#pragma once
#include <string>

namespace Orvix::Audio {

enum class LoadingStatus {
    Ok = 0,
    NotEnoughSpace = 1,
    AudioFormatNotSupported = 2,
    AlreadyLoading = 3,
    Failed = 4
};

// Cannot be changed through its own methods once built; the factories pick the status and the
// caller supplies the text.
class LoadingResult {
public:
    LoadingResult(LoadingStatus status, std::string description)
        : _loadingStatus(status), _description(std::move(description)) {}

    // Success carries an empty description, so test IsSuccess and not the text.
    static LoadingResult Ok() { return {LoadingStatus::Ok, ""}; }
    static LoadingResult AudioFormatNotSupported(std::string d) {
        return {LoadingStatus::AudioFormatNotSupported, std::move(d)};
    }
    static LoadingResult AlreadyLoadingError(std::string d) {
        return {LoadingStatus::AlreadyLoading, std::move(d)};
    }
    // Maps to the general Failed status, so only the description tells the cause.
    static LoadingResult InstrumentLoadingFailure(std::string d) {
        return {LoadingStatus::Failed, std::move(d)};
    }

    bool IsSuccess() const { return _loadingStatus == LoadingStatus::Ok; }
    LoadingStatus GetStatus() const { return _loadingStatus; }
    const std::string& GetDescription() const { return _description; }

private:
    LoadingStatus _loadingStatus;
    std::string _description;
};

// Recording states; Pending: a take waits to be encoded or removed.
enum class RecorderState { Idle = 0, Recording = 1, Pending = 2, Encoding = 3 };

// Not castable from NativeAudioRecorderResultCode: 0 to 4 line up, but 7 is EncoderMediaCodecError
// there and NotWrappedException here.
enum class RecorderResult {
    Success = 0,
    BadStateIsIdle = 1,
    BadStateIsRecording = 2,
    BadStateIsPending = 3,
    BadStateIsEncoding = 4,
    IOFileException = 5,
    MediaServiceException = 6,
    NotWrappedException = 7,
    RecordStartWithInitNotFinished = 8,
    UnexpectedFailureDuringRecord = 9,
    StopEngineCallDuringRecord = 10,
};

}  // namespace Orvix::Audio
