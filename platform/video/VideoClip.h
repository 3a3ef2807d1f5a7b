#pragma once
// Reading and writing short video clips with libav: the decoder the player runs on its worker
// thread (frames come out as RGBA, ready to upload), and the writer that makes the app's header
// clips and the tests' clips from code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::video {

struct VideoFrame {
    double time = 0;  // seconds from the clip's start
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // False (with the reason in error()) when the file is missing or holds no decodable video.
    bool Open(const std::string& path);
    // The next frame, false at the end of the clip or on a decoding error.
    bool Next(VideoFrame& frame);
    // Back to the first frame.
    bool Rewind();
    double duration() const { return _duration; }
    int width() const;
    int height() const;
    const std::string& error() const { return _error; }

private:
    struct State;
    std::unique_ptr<State> _state;
    double _duration = 0;
    std::string _error;
};

// Writes `seconds` of an MPEG-4 clip, each frame painted by `paint` (RGBA, row by row).
bool WriteClip(const std::string& path, int width, int height, int fps, double seconds,
               const std::function<void(int frame, std::vector<std::uint8_t>& rgba)>& paint,
               std::string* error = nullptr);
// The app's generated clip: moving colour bands with a frame counter bar, so frames differ.
bool WriteTestPatternClip(const std::string& path, int width, int height, int fps, double seconds,
                          std::string* error = nullptr);

}  // namespace platform::video
